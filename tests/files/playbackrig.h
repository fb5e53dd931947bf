#pragma once
// Off-line playback with everything it drives, headless: the program's
// records, real log files and a real export (written into a temporary
// folder), and fakes for the display, the one-second clock and the main
// window that keep what they were asked. The playback, export and robustness
// tests share it.
#include <QTemporaryDir>
#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "files/export.h"
#include "files/logfile.h"
#include "files/playback.h"
#include "files/windowtitle.h"
#include "link/instrument.h"
#include "platform/diskspace.h"
#include "platform/process.h"
#include "test_util.h"

namespace nb::testutil {

// A waiter whose yield lets a test press a button in the middle of a play.
class ButtonWaiter final : public Waiter {
public:
    std::function<void(int yieldCount)> onYield;
    void waitStep(int) override {}
    void yield() override {
        ++yields;
        if (onYield) onYield(yields);
    }
    int yields = 0;
};

class PlaybackRig : public PlaybackDisplay, public ClockTimer {
public:
    explicit PlaybackRig(int16_t type = kNX29) {
        useType(type);
        settings.Log_File_Path = dir.path().toStdString();
    }

    void useType(int16_t code) {
        settings.CEILOMETER = code;
        applyInstrumentType(code, false, params, settings.Message_Interval, settings.Compress,
                            [](const std::string& d) { return d; });
    }

    std::string path(const std::string& name) const { return dir.path().toStdString() + "/" + name; }
    std::string write(const std::string& name, const std::string& bytes) {
        writeFile(path(name), bytes);
        return path(name);
    }

    // The data rows of the export file (each begins with its date).
    std::vector<std::string> exportRows() const {
        std::vector<std::string> rows;
        const std::string text = readFile(excel.fileName());
        for (std::size_t i = 0; i < text.size();) {
            std::size_t end = text.find("\r\n", i);
            if (end == std::string::npos) end = text.size();
            if (end > i && text[i] >= '0' && text[i] <= '9') rows.push_back(text.substr(i, end - i));
            i = end + 2;
        }
        return rows;
    }

    // From now on every entry added to the message window is kept whole and
    // in order (the window itself keeps only its newest characters).
    void keepWindowEntries() {
        window.onChanged = [this] {
            if (window.text().empty()) return;
            windowEntries.push_back(window.text());
            window.clear();
        };
    }

    // What the main window does with a caption notice from playback or the
    // log files: its caption made again by the one rule from the user
    // caption, port 1, the log file and the file being played.
    void showCaption() {
        caption = mainWindowCaption(settings.Main_Caption, 1, logs.loggingOn() ? logs.state.LogFileName : std::string(),
                                    pb.offlineFileOpen() ? state.OfflineFileName : std::string())
                      .toStdString();
    }

    PlaybackHooks windowHooks() {
        PlaybackHooks h;
        h.chooseFiles = [this](const std::string& preset) {
            calls.push_back("chooseFiles:" + preset);
            return chosen;
        };
        h.setMenuEnabled = [this](PlaybackMenu m, bool on) { menuEnabled[m] = on; };
        h.setButtonEnabled = [this](PlaybackButton b, bool on) { buttonEnabled[b] = on; };
        h.setButtonVisible = [this](PlaybackButton b, bool on) { buttonVisible[b] = on; };
        h.menuStateChanged = [this] { ++menuChanges; };
        h.captionChanged = [this] { showCaption(); };
        h.refreshPictures = [this] { ++refreshes; };
        h.printGraph = [this] { calls.push_back("print"); };
        h.showError = [this](const RuntimeError& e) { errors.push_back(e.number); };
        h.showMessage = [this](const std::string& t) {
            boxes.push_back(t);
            refreshesAtBox.push_back(refreshes);
        };
        h.requestClose = [this] { calls.push_back("requestClose"); };
        return h;
    }

    // PlaybackDisplay
    void setTimeLabel(const std::string& text, Colour colour) override {
        timeLabel = text;
        timeColour = colour;
    }
    void showCloudHitView() override { calls.push_back("cloudHitView"); }
    void updateInstantValues(const std::string& message) override {
        if (onInstantValues) onInstantValues(message);
    }
    void clearInstantValues() override {}
    void plotGraphColumn(const ProfileRecord& slot) override {
        ++columns;
        if (onColumn) onColumn(slot);
    }
    void plotGraphColumnBackward(const ProfileRecord& slot) override {
        if (onBackward) onBackward(slot);
    }
    void clearCloudGraph() override { calls.push_back("clearGraph"); }
    void redrawAxisLabels(bool x, bool y) override {
        calls.push_back(std::string("axes:") + (x ? "x" : "-") + (y ? "y" : "-"));
    }
    void redrawBackscatterProfile() override {}
    void formResize() override { calls.push_back("formResize"); }
    std::string cloudValueCaption(size_t index) const override { return cloudValues.at(index); }
    std::string cloudTextCaption(size_t index) const override { return cloudTexts.at(index); }

    // ClockTimer
    void startClock() override { calls.push_back("startClock"); }
    void stopClock() override { calls.push_back("stopClock"); }

    QTemporaryDir dir;
    Settings settings;
    InstrumentParams params;
    CurrentMessage current;
    LinkState link;
    ProfileRing ring;
    GraphState graph;
    History history;
    MenuState menus;
    PlaybackState state;
    KeyedPanels panels;
    MessageWindowText window;
    FakeClock clock{OleDate::fromParts(2027, 1, 2, 3, 4, 5)};
    ButtonWaiter waiter;
    PosixFileWriter writer;
    FakeProcessStarter starter;
    FakeDiskSpace disk;

    // What the window and the display were asked.
    std::vector<std::string> calls;
    std::vector<std::string> boxes;
    std::vector<int> errors;
    std::string caption;
    std::string timeLabel;
    Colour timeColour = -1;
    std::map<PlaybackMenu, bool> menuEnabled;
    std::map<PlaybackButton, bool> buttonEnabled, buttonVisible;
    int menuChanges = 0;
    int refreshes = 0;
    std::vector<int> refreshesAtBox;  // `refreshes` as each box came
    long long columns = 0;
    std::vector<std::string> windowEntries;
    std::optional<std::string> chosen;  // the file dialog's answer
    std::function<void(const ProfileRecord&)> onColumn, onBackward;
    std::function<void(const std::string&)> onInstantValues;
    // The value captions the display shows.
    std::array<std::string, 3> cloudValues{"-----", "-----", "-----"}, cloudTexts;

    LogFiles logs{settings, menus, panels, clock, writer, starter, disk, logHooks()};
    ExcelExport excel{settings, params, current, graph, menus, state, clock, exportHooks()};
    Playback pb{records(), parts(), windowHooks()};

    PlaybackRecords records() {
        return {.settings = settings,
                .params = params,
                .current = current,
                .link = link,
                .ring = ring,
                .graph = graph,
                .history = history,
                .menus = menus,
                .state = state};
    }
    PlaybackCollaborators parts() {
        return {.panels = panels,
                .messageWindow = window,
                .logs = logs,
                .excel = excel,
                .display = *this,
                .clockTimer = *this,
                .clock = clock,
                .waiter = waiter};
    }

private:
    LogHooks logHooks() {
        LogHooks h;
        h.menuStateChanged = [this] { ++menuChanges; };
        h.captionChanged = [this] { showCaption(); };
        h.showError = [this](const RuntimeError& e) { errors.push_back(e.number); };
        h.showMessage = [this](const std::string& t) { boxes.push_back(t); };
        return h;
    }
    ExportHooks exportHooks() {
        ExportHooks h;
        h.showMessage = [this](const std::string& t) { boxes.push_back(t); };
        h.showError = [this](const RuntimeError& e) { errors.push_back(e.number); };
        h.menuStateChanged = [this] { ++menuChanges; };
        return h;
    }
};

}  // namespace nb::testutil
