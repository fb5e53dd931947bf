// Reading a full log file: 30,240 newer-family records (the most one file
// may hold), as playback reads them. Run by hand.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <fstream>
#include <string>

#include "files/logfile.h"
#include "files/offlinereader.h"
#include "link/instrument.h"

namespace {

// Builds header lines, then 1500 / 60 = 25 lines of 300 zero digits (7,500 characters of profile
// text), then a fixed end block.
std::string newerFamilyMessage() {
    std::string m = "\x01NX170001\r\n10 00100 ///// ///// 00000000\r\n00100 0064 0007 0000 +31 12\r\n";
    for (int i = 0; i < 1500 / 60; ++i) m += std::string(300, '0') + "\r\n";
    return m + "\x03" "1a2b\x04\r\n";
}

void BM_ReadFullLogFile(benchmark::State& state) {
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/FULL.DAT";
    {
        const std::string msg = newerFamilyMessage();
        nb::OleDate t = nb::OleDate::fromParts(2026, 12, 14, 0, 0, 0);
        std::ofstream out(path, std::ios::binary);
        out << nb::headerLines(t);
        for (int i = 0; i < nb::kMaxOfflineMessages; ++i) out << nb::logRecord(nb::addSeconds(t, i * 15), msg);
        out << nb::trailerLine(t);
    }
    // Each iteration opens a fresh reader and reads until it reports kOfflineNone. Only the
    // reading is timed; QTemporaryDir removes the file when the function returns.
    for (auto _ : state) {
        nb::OfflineReader reader(nb::kNX17);
        reader.openPlaybackFile(path);
        std::string message;
        nb::OleDate stamp{};
        int64_t position = 0;
        int count = 0;
        while (reader.readNextMessage(message, stamp, position) != nb::kOfflineNone) ++count;
        benchmark::DoNotOptimize(count);
    }
}
BENCHMARK(BM_ReadFullLogFile)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
