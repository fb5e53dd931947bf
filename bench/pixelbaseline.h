#pragma once
// The least painting a graph can cost: writing each column's pixels once,
// one contiguous run per column, into a store of `width` columns of `height`
// pixels (kept by columns, as the graph keeps them). Graph benchmarks report
// their time as a multiple of this.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

namespace nb::bench {

// Milliseconds for `columns` column fills, the best of `runs`.
inline double fillBaselineMs(int columns, int width, int height, int runs = 7) {
    std::vector<uint32_t> store(static_cast<size_t>(width) * static_cast<size_t>(height));
    double best = 1e300;
    for (int r = 0; r < runs; ++r) {
        const auto t0 = std::chrono::steady_clock::now();
        for (int c = 0; c < columns; ++c) {
            uint32_t* col = store.data() + static_cast<size_t>(c % width) * static_cast<size_t>(height);
            std::fill(col, col + height, 0xFF000000u | static_cast<uint32_t>(c));
            benchmark::ClobberMemory();
        }
        benchmark::DoNotOptimize(store.data());
        const std::chrono::duration<double, std::milli> d = std::chrono::steady_clock::now() - t0;
        best = std::min(best, d.count());
    }
    return best;
}

// Milliseconds per iteration of a benchmark loop timed from `start`.
inline double msPerIteration(std::chrono::steady_clock::time_point start, const benchmark::State& state) {
    const std::chrono::duration<double, std::milli> d = std::chrono::steady_clock::now() - start;
    return state.iterations() ? d.count() / static_cast<double>(state.iterations()) : 0;
}

}  // namespace nb::bench
