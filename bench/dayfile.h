#pragma once
// The day file the playback benchmarks replay: 30,240 NX29 message-26
// records (the most one log file may hold, about 238 MB), made with the
// simulator's generator once and kept for later runs. It lives in
// $NUBIRON_BENCH_DATA when that is set, otherwise in "benchdata" beside the
// benchmark program, and is made again when it is missing or its size is not
// the size it must have.
//
// Beside it the two baselines every playback figure is measured against in
// the same run: a plain loop that reads the file and hex-decodes the profile
// text of every record (the limit of decoding), and a pass that only reads
// the file in large blocks.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "files/logfile.h"
#include "files/offlinereader.h"
#include "link/instrument.h"
#include "platform/oledate.h"
#include "sim/generator.h"

namespace nb::bench {

inline constexpr int kDayFileSamples = 1540;
inline constexpr std::size_t kBlockBytes = 1 << 20;

// The day file's records: a few dozen different skies and profiles, repeated,
// one every 15 s. Its size is worked out without building it.
struct DayFileParts {
    OleDate t0 = OleDate::fromParts(2026, 12, 14, 0, 0, 0);
    std::vector<std::string> messages;
    long long bytes = 0;

    DayFileParts() {
        for (uint32_t seed = 1; seed <= 48; ++seed) {
            sim::MessageOptions o;
            o.seed = seed;
            o.timeSeconds = 15.0 * seed;
            messages.push_back(sim::buildMessage(kNX29, 1726, o));
        }
        bytes = static_cast<long long>(headerLines(t0).size() + trailer().size());
        for (int i = 0; i < kMaxOfflineMessages; ++i)
            bytes += static_cast<long long>(logRecord(stamp(i), {}).size() + message(i).size());
    }
    OleDate stamp(int i) const { return addSeconds(t0, 15LL * i); }
    const std::string& message(int i) const { return messages[static_cast<size_t>(i) % messages.size()]; }
    std::string trailer() const { return trailerLine(stamp(kMaxOfflineMessages)); }
};

struct DayFile {
    std::string path;
    long long bytes = 0;
};

inline std::filesystem::path benchDataFolder() {
    if (const char* env = std::getenv("NUBIRON_BENCH_DATA"); env && *env) return env;
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return (ec ? std::filesystem::current_path() : exe.parent_path()) / "benchdata";
}

// The day file, made on first use in this process when the stored one is
// missing or of the wrong size.
inline const DayFile& dayFile() {
    static const DayFile file = [] {
        const std::filesystem::path folder = benchDataFolder();
        std::filesystem::create_directories(folder);
        DayFile f;
        f.path = (folder / "DAY_NX29_26.DAT").string();
        const DayFileParts parts;
        f.bytes = parts.bytes;
        std::error_code ec;
        if (std::filesystem::file_size(f.path, ec) == static_cast<std::uintmax_t>(parts.bytes) && !ec) return f;
        // Written under another name and moved into place, so that a run cut
        // short leaves no half file of a plausible name behind.
        const std::string part = f.path + ".part";
        {
            std::ofstream out(part, std::ios::binary | std::ios::trunc);
            out << headerLines(parts.t0);
            for (int i = 0; i < kMaxOfflineMessages; ++i) out << logRecord(parts.stamp(i), parts.message(i));
            out << parts.trailer();
            if (!out.flush()) throw std::runtime_error("cannot write " + part);
        }
        std::filesystem::rename(part, f.path);
        return f;
    }();
    return file;
}

// Reads the whole file in large blocks and hands each to `use(data, size)`;
// `use` returns how many bytes at the end of what it was given it has not
// used yet; they are kept at the front of the buffer for the next block.
template <typename Use>
long long readInBlocks(const std::string& path, std::vector<char>& buffer, Use&& use) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error("cannot open " + path);
    long long total = 0;
    std::size_t held = 0;
    for (;;) {
        if (buffer.size() < held + kBlockBytes) buffer.resize(held + kBlockBytes);
        const ssize_t n = ::read(fd, buffer.data() + held, kBlockBytes);
        if (n <= 0) break;
        total += n;
        held = use(buffer.data(), held + static_cast<std::size_t>(n));
    }
    ::close(fd);
    return total;
}

// Baseline: only read the file, 1 MiB at a time. Returns the bytes read.
inline long long readOnlyPass(const std::string& path) {
    static std::vector<char> buffer(kBlockBytes);
    return readInBlocks(path, buffer, [](const char*, std::size_t) { return std::size_t{0}; });
}

// Baseline: read the file in 1 MiB blocks, find each record's profile text
// (the line before its ETX) and turn its five-digit hexadecimal samples into
// values in a buffer. Returns a sum over all values so nothing is skipped.
inline long long hexDecodeLoop(const std::string& path, int* recordsOut = nullptr) {
    static constexpr auto kHex = [] {
        std::array<int8_t, 256> t{};
        for (int c = 0; c < 256; ++c)
            t[static_cast<size_t>(c)] = static_cast<int8_t>(c >= '0' && c <= '9'   ? c - '0'
                                                            : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                                            : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                                                   : 0);
        return t;
    }();
    static std::vector<char> buffer;
    static std::vector<int32_t> values(kDayFileSamples);
    constexpr std::size_t kText = static_cast<std::size_t>(kDayFileSamples) * 5;
    long long sum = 0;
    int records = 0;
    readInBlocks(path, buffer, [&](char* data, std::size_t size) {
        std::size_t from = 0;
        for (;;) {
            const void* etx = std::memchr(data + from, '\x03', size - from);
            if (!etx) break;
            const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(etx) - data);
            if (at >= kText + 2) {
                const auto* p = reinterpret_cast<const unsigned char*>(data + at - 2 - kText);
                for (int k = 0; k < kDayFileSamples; ++k, p += 5) {
                    int32_t v = kHex[p[0]] << 16 | kHex[p[1]] << 12 | kHex[p[2]] << 8 | kHex[p[3]] << 4 | kHex[p[4]];
                    if (p[0] == 'f') v -= 0x100000;
                    values[static_cast<size_t>(k)] = v;
                }
                sum += values[static_cast<size_t>(records % kDayFileSamples)];
                ++records;
            }
            from = at + 1;
        }
        // What follows the last ETX (the start of the next record) is kept.
        const std::size_t keep = size - from;
        std::memmove(data, data + from, keep);
        return keep;
    });
    if (recordsOut) *recordsOut = records;
    return sum;
}

// Seconds per run of both baselines on the day file, measured once per
// process (the best of a few runs after a warm-up, so that a busy moment
// elsewhere on the machine does not flatter the ratios).
struct Baselines {
    double hexLoop = 0;
    double readOnly = 0;
};

template <typename F>
double bestSeconds(int runs, F&& f) {
    f();
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    return best;
}

inline const Baselines& baselines() {
    static const Baselines b = [] {
        const std::string& path = dayFile().path;
        Baselines out;
        out.hexLoop = bestSeconds(5, [&] { return hexDecodeLoop(path); });
        out.readOnly = bestSeconds(5, [&] { return readOnlyPass(path); });
        return out;
    }();
    return b;
}

// Times the part of each iteration that counts and reports the best one as
// ratios to the baselines: x_hexloop (times the hex-decode loop) and x_read
// (times the read-only pass).
class RatioTimer {
public:
    void start() { t0_ = std::chrono::steady_clock::now(); }
    void stop() {
        best_ = std::min(best_, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0_).count());
    }
    void report(benchmark::State& state) const {
        const Baselines& b = baselines();
        state.counters["x_hexloop"] = best_ / b.hexLoop;
        state.counters["x_read"] = best_ / b.readOnly;
        state.counters["best_ms"] = best_ * 1e3;
    }

private:
    std::chrono::steady_clock::time_point t0_;
    double best_ = 1e30;
};

}  // namespace nb::bench
