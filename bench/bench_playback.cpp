// Off-line playback of a full log file: 30,240 NX29 message-26 records (the
// most one file may hold, about 240 MB) through reading, acceptance,
// identification, the instant values, decoding into the profile ring and
// painting the time-height graph, headless. Target: under 2 s for the file,
// at least 100 MB/s end to end; with the comma-separated export on (every
// sample of every message, a text about as large as the file) under 4 s.
// Run by hand (Release):
//   bench_playback
#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/statusbar.h"
#include "display/canvas.h"
#include "model/graphstate.h"
#include "display/instantvalues.h"
#include "display/timeheightgraph.h"
#include "files/export.h"
#include "files/logfile.h"
#include "files/offlinereader.h"
#include "files/playback.h"
#include "link/instrument.h"
#include "link/messagewindow.h"
#include "model/records.h"
#include "platform/clock.h"
#include "platform/diskspace.h"
#include "platform/process.h"
#include "platform/waiter.h"
#include "sim/generator.h"

using namespace nb;

namespace {

// Written once per run; a few dozen different skies and profiles, repeated.
struct LogFixture {
    QTemporaryDir dir;
    std::string path;
    long long bytes = 0;

    LogFixture() {
        path = dir.path().toStdString() + "/FULL.DAT";
        std::vector<std::string> messages;
        for (uint32_t seed = 1; seed <= 48; ++seed) {
            sim::MessageOptions o;
            o.seed = seed;
            o.timeSeconds = 15.0 * seed;
            messages.push_back(sim::buildMessage(kNX29, 1726, o));
        }
        const OleDate t0 = OleDate::fromParts(2026, 12, 14, 0, 0, 0);
        std::ofstream out(path, std::ios::binary);
        out << headerLines(t0);
        for (int i = 0; i < kMaxOfflineMessages; ++i)
            out << logRecord(addSeconds(t0, 15LL * i), messages[static_cast<size_t>(i) % messages.size()]);
        out << trailerLine(addSeconds(t0, 15LL * kMaxOfflineMessages));
        out.close();
        bytes = static_cast<long long>(std::filesystem::file_size(path));
    }
};

const LogFixture& fixture() {
    static const LogFixture f;
    return f;
}

// The main window's logic without its widgets: the instant values and the
// graph are real, the rest of the display and the window do nothing.
struct Rig : PlaybackDisplay, ClockTimer {
    Settings s;
    InstrumentParams params;
    CurrentMessage msg;
    LinkState link;
    ProfileRing ring;
    History history;
    MenuState menus;
    PlaybackState playbackState;
    std::string title = "Nubiron";
    CountingBeeper beeper;
    StatusBarModel panels{beeper, [] { return false; }};
    MessageWindowText window;
    FakeClock clock;
    FakeWaiter waiter{clock};
    GraphState st;
    Canvas pic{1900, 1000};
    InstantValues values{s, st, msg, params, &panels};
    TimeHeightGraph graph{pic, st, s, msg, params, values.captions, &panels};
    PosixFileWriter writer;
    FakeProcessStarter starter;
    FakeDiskSpace disk;
    int columns = 0;
    int ends = 0;
    int failures = 0;
    LogFiles logs{s, menus, panels, clock, writer, starter, disk, logHooks()};
    ExcelExport excel{s, params, msg, st, menus, playbackState, clock, exportHooks()};
    Playback playback{PlaybackRecords{.settings = s,
                                      .params = params,
                                      .current = msg,
                                      .link = link,
                                      .ring = ring,
                                      .graph = st,
                                      .history = history,
                                      .menus = menus,
                                      .state = playbackState,
                                      .windowTitle = title},
                      PlaybackCollaborators{.panels = panels,
                                            .messageWindow = window,
                                            .logs = logs,
                                            .excel = excel,
                                            .display = *this,
                                            .clockTimer = *this,
                                            .clock = clock,
                                            .waiter = waiter},
                      windowHooks()};

    Rig() {
        s.CEILOMETER = kNX29;
        s.Cloudmode = 2;
        applyInstrumentType(kNX29, false, params, s.Message_Interval, s.Compress,
                            [](const std::string& d) { return d; });
        st.CloudRowLow = 0;
        st.CloudRowHigh = 514;
    }

    void setTimeLabel(const std::string&, Colour) override {}
    void showCloudHitView() override {}
    void updateInstantValues(const std::string& m) override { values.updateInstantValues(m); }
    void clearInstantValues() override { values.clearInstantValues(); }
    void plotGraphColumn(const ProfileRecord& r) override {
        graph.plotGraphColumn(r.Profile, r.Valid);
        ++columns;
    }
    void plotGraphColumnBackward(const ProfileRecord&) override {}
    void clearCloudGraph() override { graph.clearCloudGraph(); }
    void redrawAxisLabels(bool, bool) override {}
    void redrawBackscatterProfile() override {}
    void startClock() override {}
    void stopClock() override {}

    static void report(const RuntimeError& e) { std::fprintf(stderr, "error %d: %s\n", e.number, e.what()); }
    PlaybackHooks windowHooks() {
        PlaybackHooks h;
        h.chooseFiles = [](const std::string&) { return std::optional<std::string>(); };
        h.setMenuEnabled = [](PlaybackMenu, bool) {};
        h.setButtonEnabled = [](PlaybackButton, bool) {};
        h.setButtonVisible = [](PlaybackButton, bool) {};
        h.menuStateChanged = [] {};
        h.setCaption = [](const std::string&, const std::string&) {};
        h.refreshPictures = [] {};
        h.printGraph = [] {};
        h.showMessage = [this](const std::string& text) {
            if (text == kEndOfFileText) ++ends;
        };
        h.showError = [](const RuntimeError& e) { report(e); };
        h.requestClose = [] {};
        return h;
    }
    LogHooks logHooks() {
        LogHooks h;
        h.menuStateChanged = [] {};
        h.setCaption = [](const std::string&, const std::string&) {};
        h.showError = [](const RuntimeError& e) { report(e); };
        h.showMessage = [](const std::string&) {};
        return h;
    }
    ExportHooks exportHooks() {
        ExportHooks h;
        h.showMessage = [this](const std::string&) { ++failures; };
        h.showError = [this](const RuntimeError& e) {
            report(e);
            ++failures;
        };
        h.menuStateChanged = [] {};
        return h;
    }
};

void BM_PlayFullLogFile(benchmark::State& state) {
    const LogFixture& f = fixture();
    for (auto _ : state) {
        Rig rig;
        rig.playback.openSelection(f.path);
        if (rig.columns != kMaxOfflineMessages || rig.ends != 1) {
            state.SkipWithError("the file did not play whole");
            break;
        }
        benchmark::DoNotOptimize(rig.pic.image().constBits());
        state.PauseTiming();
        rig.playback.closeOfflineFile();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(f.bytes * static_cast<long long>(state.iterations()));
    state.counters["file_MB"] = static_cast<double>(f.bytes) / 1e6;
    state.counters["messages"] = kMaxOfflineMessages;
}
BENCHMARK(BM_PlayFullLogFile)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// The same playback with the export on for the full range of the profile.
void BM_PlayFullLogFileWithExport(benchmark::State& state) {
    const LogFixture& f = fixture();
    long long exportBytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string exportPath = f.dir.path().toStdString() + "/FULL.txt";
        std::filesystem::remove(exportPath);
        Rig rig;
        rig.menus.mnuExcel = true;
        rig.st.BackRowLow = 0;
        state.ResumeTiming();

        rig.playback.openSelection(f.path);
        rig.playback.closeOfflineFile();

        state.PauseTiming();
        if (rig.columns != kMaxOfflineMessages || rig.ends != 1 || rig.failures != 0) {
            state.SkipWithError("the file did not play and export whole");
            break;
        }
        exportBytes = static_cast<long long>(std::filesystem::file_size(exportPath));
        state.ResumeTiming();
    }
    state.SetBytesProcessed(f.bytes * static_cast<long long>(state.iterations()));
    state.counters["file_MB"] = static_cast<double>(f.bytes) / 1e6;
    state.counters["export_MB"] = static_cast<double>(exportBytes) / 1e6;
}
BENCHMARK(BM_PlayFullLogFileWithExport)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
