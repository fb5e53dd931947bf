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

// The main window's logic without its widgets.
struct Rig {
    Settings s;
    InstrumentParams params;
    CurrentMessage msg;
    LinkState link;
    ProfileRing ring;
    CountingBeeper beeper;
    StatusBarModel panels{beeper, [] { return false; }};
    MessageWindowText window;
    FakeClock clock;
    FakeWaiter waiter{clock};
    GraphState st;
    Canvas pic{1900, 1000};
    InstantValues values{s, st, msg, params, &panels};
    Axes axes{AxesPictures{}, st, s, msg};
    CloudGrid grid{pic, st, s, msg};
    MenuState menus;
    History history;
    TimeHeightGraph graph{pic, st, s, msg, params, values.captions, &panels, GraphLinks{axes, grid, menus, history},
                          GraphWindowHooks{[] { return false; }, [] {}}};
    Playback playback{s, params, msg, link, ring, panels, window, clock, waiter};
    int columns = 0;
    int ends = 0;
    PlaybackHooks hooks;

    Rig() {
        s.CEILOMETER = kNX29;
        s.Cloudmode = 2;
        applyInstrumentType(kNX29, false, params, s.Message_Interval, s.Compress,
                            [](const std::string& d) { return d; });
        st.CloudRowLow = 0;
        st.CloudRowHigh = 514;
        PlaybackHooks& h = hooks;
        h.updateInstantValues = [this](const std::string& m) { values.updateInstantValues(m); };
        h.clearInstantValues = [this] { values.clearInstantValues(); };
        h.plotGraphColumn = [this](const ProfileRecord& r) {
            graph.plotGraphColumn(r.Profile, r.Valid);
            ++columns;
        };
        h.clearCloudGraph = [this] { graph.clearCloudGraph(); };
        h.resetPrevMessageTime = [this] { st.PrevMessageTime = OleDate{}; };
        h.showMessage = [this](const std::string& text) {
            if (text == kEndOfFileText) ++ends;
        };
        h.showError = [](const RuntimeError& e) { std::fprintf(stderr, "error %d: %s\n", e.number, e.what()); };
        playback.setHooks(h);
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
        MenuState menus;
        menus.mnuExcel = true;
        rig.st.BackRowLow = 0;
        int failures = 0;
        ExportHooks eh;
        eh.showMessage = [&](const std::string&) { ++failures; };
        eh.showError = [&](const RuntimeError& e) {
            std::fprintf(stderr, "export error %d: %s\n", e.number, e.what());
            ++failures;
        };
        eh.menuStateChanged = [] {};
        ExcelExport exp{rig.s, rig.params, rig.msg, rig.st, menus, rig.playback.state(), rig.clock, eh};
        PlaybackHooks h = rig.hooks;
        h.excelChecked = [&] { return menus.mnuExcel; };
        h.createExportFile = [&](const std::string& name) { exp.openForOfflineFile(name); };
        h.closeExportFile = [&] { exp.closeExcelFile(); };
        h.writeExportRow = [&](const ProfileRecord& slot, OleDate stamp, const std::string& m) {
            exp.writeExcelRow(slot, stamp, m);
        };
        rig.playback.setHooks(h);
        state.ResumeTiming();

        rig.playback.openSelection(f.path);
        rig.playback.closeOfflineFile();

        state.PauseTiming();
        if (rig.columns != kMaxOfflineMessages || rig.ends != 1 || failures != 0) {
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
