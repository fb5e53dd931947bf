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
#include <memory>
#include <string>
#include <vector>

#include "app/statusbar.h"
#include "dayfile.h"
#include "playrig.h"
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
#include "platform/diskspace.h"
#include "platform/process.h"
#include "platform/waiter.h"

using namespace nb;

namespace {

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
        // The window is made, and its history sized, at start-up: a file's
        // playback is timed from its opening.
        state.PauseTiming();
        auto rig = std::make_unique<bench::Rig>();
        rig->paint = paint;
        state.ResumeTiming();
        timer.start();
        rig->playback.openSelection(f.path);
        timer.stop();
        if (rig->columns != kMaxOfflineMessages || rig->ends != 1) {
            state.SkipWithError("the file did not play whole");
            break;
        }
        benchmark::DoNotOptimize(rig->pic.image().constBits());
        state.PauseTiming();
        rig->playback.closeOfflineFile();
        rig.reset();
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
        bench::Rig rig;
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
    std::filesystem::remove(exportFileName(f.path));  // as large as the day file
}
BENCHMARK(BM_PlayFullLogFileWithExport)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
