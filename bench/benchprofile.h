#pragma once
// The profile the benchmarks draw: shaped like a real one, falling noise, a
// cloud layer, a few values in every class and some below the first limit;
// different for every seed.
#include <cmath>
#include <cstdint>
#include <vector>

namespace nb::bench {

inline std::vector<int32_t> makeProfile(int samples, uint32_t seed) {
    std::vector<int32_t> p(static_cast<size_t>(samples) + 1);
    uint32_t x = seed * 2654435761u + 1;
    for (int g = 0; g <= samples; ++g) {
        x = x * 1664525u + 1013904223u;
        const double noise = static_cast<double>(x >> 16) / 65536.0;
        double v = 30000.0 * std::exp(-g / 200.0) + 1500 * noise;
        if (g > 600 && g < 660) v += 40000;
        p[static_cast<size_t>(g)] = static_cast<int32_t>(v);
    }
    return p;
}

}  // namespace nb::bench
