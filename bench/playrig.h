/*
 * Playback is given the rig itself as its display and clock timer, so each column it plays arrives
 * at plotGraphColumn, which paints it into the 1900 by 1000 canvas when paint is set, counts it
 * and then calls afterColumn. The members are declared in the order they depend on one another:
 * members are built in declaration order, so grid, axes, graph, values, logs, excel and playback
 * each receive references to members already built above them, and moving one below a member it is
 * handed would give it an unbuilt object. The hooks count end-of-file messages in ends and export
 * messages and errors in failures, and print errors to stderr.
 */
#pragma once
// The main window's playback logic without its widgets, for the benchmarks
// and the digest tool: the instant values and the graph are real, the log
// files and the export are real in whatever folder the settings name, the
// rest of the display and the window do nothing.
#include <cstdio>
#include <functional>
#include <optional>
#include <string>

#include "app/statusbar.h"
#include "display/axes.h"
#include "display/canvas.h"
#include "display/cloudgrid.h"
#include "display/instantvalues.h"
#include "display/skycondition.h"
#include "display/timeheightgraph.h"
#include "files/export.h"
#include "files/logfile.h"
#include "files/playback.h"
#include "link/instrument.h"
#include "link/messagewindow.h"
#include "model/graphstate.h"
#include "model/records.h"
#include "platform/clock.h"
#include "platform/diskspace.h"
#include "platform/process.h"
#include "platform/waiter.h"

namespace nb::bench {

// The main window's logic without its widgets: the instant values and the
// graph are real, the rest of the display and the window do nothing.
struct Rig : PlaybackDisplay, ClockTimer, SkyPanelSink {
    Settings s;
    InstrumentParams params;
    CurrentMessage msg;
    LinkState link;
    ProfileRing ring;
    History history;
    MenuState menus;
    PlaybackState playbackState;
    CountingBeeper beeper;
    StatusBarModel panels{beeper, [] { return false; }};
    MessageWindowText window;
    FakeClock clock;
    // Built on clock, so clock has to stay declared above it.
    FakeWaiter waiter{clock};
    GraphState st;
    Canvas pic{1900, 1000};
    HitCaptions captions;
    ValuesFrame frame;
    SkyCondition layers;
    CloudGrid grid{pic, st, s, msg};
    Axes axes{AxesPictures{}, st, s, msg, AxesLinks{grid, menus, frame}, AxesHooks{[] {}}};
    TimeHeightGraph graph{pic, st, s, msg, params, captions, &panels, GraphLinks{axes, grid, menus, history},
                          GraphWindowHooks{[] { return false; }, [] {}}};
    SkyConditionDisplay sky{layers, s.Cloud_Amount, s.CEILOMETER, *this};
    InstantValues values{s,
                         st,
                         msg,
                         params,
                         ValuesLinks{captions, frame, link, axes, graph, history, sky, &panels},
                         InstantValuesHooks{[] {}, [] {}, [] {}}};
    // With paint cleared, columns are still counted and afterColumn still runs; only the graph's
    // painting is skipped.
    bool paint = true;
    // Watchers for the digest tool.
    std::function<void(const ProfileRecord&)> afterColumn;
    // Receives every text playback shows, the end-of-file text included.
    std::function<void(const std::string&)> onMessage;
    PosixFileWriter writer;
    FakeProcessStarter starter;
    FakeDiskSpace disk;
    // Counts the columns playback handed over, whether painted or not.
    int columns = 0;
    int ends = 0;
    int failures = 0;
    LogFiles logs{s, menus, panels, clock, writer, starter, disk, logHooks()};
    ExcelExport excel{s, params, msg, st, menus, playbackState, clock, exportHooks()};
    // Both reference bundles point back into this rig, so the rig must not be copied or moved once
    // built.
    Playback playback{PlaybackRecords{.settings = s,
                                      .params = params,
                                      .current = msg,
                                      .link = link,
                                      .ring = ring,
                                      .graph = st,
                                      .history = history,
                                      .menus = menus,
                                      .state = playbackState},
                      PlaybackCollaborators{.panels = panels,
                                            .messageWindow = window,
                                            .logs = logs,
                                            .excel = excel,
                                            .display = *this,
                                            .clockTimer = *this,
                                            .clock = clock,
                                            .waiter = waiter},
                      windowHooks()};

    // Sets the instrument to NX29 before any file is opened, and sizes the history at 3 × 1900 =
    // 5700 columns of that type's profile samples.
    Rig() {
        s.CEILOMETER = kNX29;
        s.Cloudmode = 2;
        // The last argument returns each string it is given unchanged.
        applyInstrumentType(kNX29, false, params, s.Message_Interval, s.Compress,
                            [](const std::string& d) { return d; });
        st.CloudRowLow = 0;
        st.CloudRowHigh = 514;
        // The column history as the window holds it from start-up, three
        // screen widths of the type's profiles (the graph stands for the
        // screen here): a played file keeps its columns there.
        history.resize(static_cast<int16_t>(3 * pic.width()), params.ProfileSamples);
    }

    void showSkyPanel(const SkyPanelView&) override {}
    void setTimeLabel(const std::string&, Colour) override {}
    void showCloudHitView() override {}
    void updateInstantValues(const std::string& m) override { values.updateInstantValues(m); }
    void clearInstantValues() override { values.clearInstantValues(); }
    // Runs the graph first, so afterColumn sees the canvas and captions as they are after this
    // column.
    void plotGraphColumn(const ProfileRecord& r) override {
        if (paint) graph.plotGraphColumn(r.Profile, r.Valid);
        ++columns;
        if (afterColumn) afterColumn(r);
    }
    void plotGraphColumnBackward(const ProfileRecord&) override {}
    void clearCloudGraph() override { graph.clearCloudGraph(); }
    void redrawAxisLabels(bool, bool) override {}
    void redrawBackscatterProfile() override {}
    void formResize() override {}
    // Forwarded to the real instant values, so the captions read back are the ones playback's
    // decoding set.
    std::string cloudValueCaption(size_t index) const override { return values.cloudValueCaption(index); }
    std::string cloudTextCaption(size_t index) const override { return values.cloudTextCaption(index); }
    void startClock() override {}
    void stopClock() override {}

    // Error number and text go to stderr; playback carries on.
    static void report(const RuntimeError& e) { std::fprintf(stderr, "error %d: %s\n", e.number, e.what()); }
    PlaybackHooks windowHooks() {
        PlaybackHooks h;
        // No file dialog: the empty answer means files reach playback only through openSelection.
        h.chooseFiles = [](const std::string&) { return std::optional<std::string>(); };
        h.setMenuEnabled = [](PlaybackMenu, bool) {};
        h.setButtonEnabled = [](PlaybackButton, bool) {};
        h.setButtonVisible = [](PlaybackButton, bool) {};
        h.menuStateChanged = [] {};
        h.captionChanged = [] {};
        h.refreshPictures = [] {};
        h.printGraph = [] {};
        // Compared with the exact end-of-file text; any other message adds nothing to ends but
        // still reaches onMessage.
        h.showMessage = [this](const std::string& text) {
            if (text == kEndOfFileText) ++ends;
            if (onMessage) onMessage(text);
        };
        h.showError = [](const RuntimeError& e) { report(e); };
        h.requestClose = [] {};
        return h;
    }
    LogHooks logHooks() {
        LogHooks h;
        h.menuStateChanged = [] {};
        h.captionChanged = [] {};
        h.showError = [](const RuntimeError& e) { report(e); };
        h.showMessage = [](const std::string&) {};
        return h;
    }
    ExportHooks exportHooks() {
        ExportHooks h;
        // Any message from the export is counted as a failure, not only errors.
        h.showMessage = [this](const std::string&) { ++failures; };
        h.showError = [this](const RuntimeError& e) {
            report(e);
            ++failures;
        };
        h.menuStateChanged = [] {};
        return h;
    }
};

}  // namespace nb::bench
