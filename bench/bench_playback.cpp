// Off-line playback of the day file (bench/dayfile.h: 30,240 NX29 message-26
// records, the most one file may hold, about 238 MB) through reading,
// acceptance, identification, the instant values, decoding into the profile
// ring and painting the time-height graph, headless; and reading,
// identification and decoding alone. Each reports its best run as a ratio to
// the baselines measured in the same run: x_hexloop (a plain loop that reads
// the file and hex-decodes its profile text) and x_read (reading the file
// only). Targets: reading + decoding within 1.5 x_hexloop, the full playback
// within 3 x_hexloop; with the comma-separated export on (every sample of
// every message, a text about as large as the file) under 4 s.
// Run by hand (Release), on a quiet machine:
//   bench_playback
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/statusbar.h"
#include "dayfile.h"
#include "link/decode.h"
#include "link/identify.h"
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

using namespace nb;

namespace {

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
    TimeHeightGraph graph{pic, st, s, msg, params, values.captions, &panels};
    Playback playback{s, params, msg, link, ring, panels, window, clock, waiter};
    bool paint = true;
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
            if (paint) graph.plotGraphColumn(r.Profile, r.Valid);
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

void BM_HexDecodeLoop(benchmark::State& state) {
    const bench::DayFile& f = bench::dayFile();
    int records = 0;
    for (auto _ : state) benchmark::DoNotOptimize(bench::hexDecodeLoop(f.path, &records));
    if (records != kMaxOfflineMessages) state.SkipWithError("the loop did not find every record");
    state.SetBytesProcessed(f.bytes * static_cast<long long>(state.iterations()));
}
BENCHMARK(BM_HexDecodeLoop)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_ReadOnly(benchmark::State& state) {
    const bench::DayFile& f = bench::dayFile();
    for (auto _ : state) benchmark::DoNotOptimize(bench::readOnlyPass(f.path));
    state.SetBytesProcessed(f.bytes * static_cast<long long>(state.iterations()));
}
BENCHMARK(BM_ReadOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// What playback does per record before painting: read, accept and prepare,
// identify, decode into a profile slot.
void BM_ReadIdentifyDecode(benchmark::State& state) {
    const bench::DayFile& f = bench::dayFile();
    bench::baselines();
    bench::RatioTimer timer;
    ProfileRecord slot;
    int decoded = 0;
    for (auto _ : state) {
        timer.start();
        OfflineReader reader(kNX29);
        reader.openPlaybackFile(f.path);
        std::string message;
        OleDate stamp{};
        int64_t position = 0;
        double samplesPerRow = 1.0;
        decoded = 0;
        while (reader.readNextMessage(message, stamp, position) != kOfflineNone) {
            if (!prepareOfflineMessage(kNX29, message)) continue;
            const Identification id = identifyMessageInPlace(message, kNX29, 87, samplesPerRow);
            samplesPerRow = id.samplesPerRow;
            const std::string_view data = std::string_view(message).substr(id.dataStart, id.dataSize);
            if (decodeProfile(data, slot.Profile, id.kind, kNX29, 1540)) ++decoded;
        }
        benchmark::DoNotOptimize(slot.Profile.data());
        timer.stop();
    }
    if (decoded != kMaxOfflineMessages) state.SkipWithError("not every record was decoded");
    state.SetBytesProcessed(f.bytes * static_cast<long long>(state.iterations()));
    timer.report(state);
}
BENCHMARK(BM_ReadIdentifyDecode)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

void playFullLogFile(benchmark::State& state, bool paint) {
    const bench::DayFile& f = bench::dayFile();
    bench::baselines();
    bench::RatioTimer timer;
    for (auto _ : state) {
        timer.start();
        Rig rig;
        rig.paint = paint;
        rig.playback.openSelection(f.path);
        timer.stop();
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
    timer.report(state);
}

void BM_PlayFullLogFile(benchmark::State& state) { playFullLogFile(state, true); }
BENCHMARK(BM_PlayFullLogFile)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// Everything but painting the graph's columns: what playback costs besides
// the painter.
void BM_PlayWithoutPainting(benchmark::State& state) { playFullLogFile(state, false); }
BENCHMARK(BM_PlayWithoutPainting)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// The same playback with the export on for the full range of the profile.
void BM_PlayFullLogFileWithExport(benchmark::State& state) {
    const bench::DayFile& f = bench::dayFile();
    long long exportBytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string exportPath = exportFileName(f.path);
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
    std::filesystem::remove(exportFileName(f.path));  // as large as the day file
}
BENCHMARK(BM_PlayFullLogFileWithExport)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
