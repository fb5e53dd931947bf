#include "sim/generator_sky.h"

#include <algorithm>
#include <cmath>

namespace nb::sim {

double rangeTop(int16_t type, bool metres) {
    int rows = 514;
    switch (type) {
    case 90: rows = 751; break;
    case 30: rows = 255; break;
    case 15: rows = 128; break;
    case 17: rows = 257; break;
    case 66: rows = 512; break;
    default: break;
    }
    return rows * (metres ? 30.0 : 100.0);
}

DriftingSky::DriftingSky(int16_t type, bool metres, uint32_t seed)
    : low_(rangeTop(type, metres) * 0.06), high_(rangeTop(type, metres) * 0.5), rng_(seed) {
    // Three layers spread over the band, each placed at random in its third.
    const double third = (high_ - low_) / 3;
    std::uniform_real_distribution<double> within(0.15, 0.85);
    for (int i = 0; i < 3; ++i) form(low_ + third * (i + within(rng_)));
}

void DriftingSky::form(double base) {
    std::uniform_int_distribution<int> amount(2, 7);
    layers_.push_back({base, 0.0, amount(rng_)});
}

std::vector<CloudLayer> DriftingSky::next() {
    std::normal_distribution<double> push(0.0, 0.04 * unit());
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    const double maxSpeed = 0.6 * unit();
    for (Layer& l : layers_) {
        // A damped random walk: the base keeps its course for a while and
        // turns slowly, never jumps.
        l.speed = std::clamp(0.97 * l.speed + push(rng_), -maxSpeed, maxSpeed);
        l.base += l.speed;
        if (l.base < low_ || l.base > high_) {
            l.base = std::clamp(l.base, low_, high_);
            l.speed = -l.speed;
        }
        if (chance(rng_) < 0.05) l.amount = std::clamp(l.amount + (chance(rng_) < 0.5 ? -1 : 1), 1, 8);
    }
    // Now and then a layer dissolves or a new one forms, keeping one to three.
    if (layers_.size() > 1 && chance(rng_) < 0.004) {
        layers_.erase(layers_.begin() + static_cast<long>(chance(rng_) * static_cast<double>(layers_.size())));
    } else if (layers_.size() < 3 && chance(rng_) < 0.01) {
        form(low_ + chance(rng_) * (high_ - low_));
    }
    std::sort(layers_.begin(), layers_.end(), [](const Layer& a, const Layer& b) { return a.base < b.base; });
    // Layers that drift into one another merge: the upper one goes.
    for (std::size_t i = 1; i < layers_.size();) {
        if (layers_[i].base - layers_[i - 1].base < 8 * unit()) layers_.erase(layers_.begin() + static_cast<long>(i));
        else ++i;
    }
    std::vector<CloudLayer> sky;
    const double step = high_ > 10000 ? 10 : 1;
    const double lowest = std::ceil(low_ / step) * step, highest = std::floor(high_ / step) * step;
    for (const Layer& l : layers_) sky.push_back({std::clamp(std::round(l.base / step) * step, lowest, highest), l.amount});
    return sky;
}

}  // namespace nb::sim
