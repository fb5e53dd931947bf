#pragma once
// A sky for the simulator that changes slowly from one message to the next,
// as a real one does: a few layers whose bases wander, whose amounts grow
// and shrink, and of which one now and then dissolves or forms. The layers
// keep to the lower half of the model's height range, so a graph of the
// full range shows them as bands from its first columns on.
#include <cstdint>
#include <random>
#include <vector>

#include "sim/generator.h"

namespace nb::sim {

// The top of the model's full height range in the message's unit (feet or
// metres): its height rows of 100 ft or 30 m.
double rangeTop(int16_t type, bool metres);

class DriftingSky {
public:
    DriftingSky(int16_t type, bool metres, uint32_t seed);

    // The sky of the next message, lowest layer first (one to three layers).
    std::vector<CloudLayer> next();

    double lowest() const { return low_; }
    double highest() const { return high_; }

private:
    struct Layer {
        double base;
        double speed;  // change of the base per message
        int amount;
    };
    void form(double base);
    double unit() const { return high_ / 400; }

    double low_, high_;
    std::mt19937 rng_;
    std::vector<Layer> layers_;
};

}  // namespace nb::sim
