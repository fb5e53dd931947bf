#pragma once
// SkyCondition: the cloud layers of the newest message's sky block (the one
// program-wide instance is called SkyLayers). Several windows read it (the
// main sky panel, the sky-condition window, the settings dialog's redraw), so
// it is a plain record with no dependencies of its own.
#include <array>
#include <cstdint>
#include <string>

namespace nb {

constexpr int kSkyLayerCount = 5;

struct SkyCondition {
    // Oktas 0..8, 9 vertical visibility, 99 not available, -1 missing (also
    // an amount field that cannot be read as a whole number). Layer 0 is the
    // first group of the block.
    std::array<int16_t, kSkyLayerCount> Amount{};
    // The height field exactly as the message carries it (leading blanks and
    // zeros kept), or the missing-height text " ///" / " ////".
    std::array<std::string, kSkyLayerCount> Height{};
    // 1 after a block was parsed, 0 when the newest message carried none (the
    // old layers then stay in place but are no longer shown).
    int16_t Valid = 0;
};

}  // namespace nb
