#pragma once
// Colours as every piece of code hands them to another: colour values
// 0x00BBGGRR (red in the low byte), the form the settings file stores them
// in. The 16 standard palette colours are named by index only where a colour
// is chosen; the index is turned into its value right there, so no index can
// pass for a value (an index is a distinct type that does not convert).
#include <QColor>
#include <cstdint>

namespace nb {

using Colour = int32_t;

enum class PaletteIndex : int16_t {
    kBlack = 0,
    kDarkBlue = 1,
    kGreen = 2,
    kDarkCyan = 3,
    kRed = 4,  // dark red, RGB 128,0,0: the error colour of labels and panels
    kDarkMagenta = 5,
    kDarkYellow = 6,
    kLightGrey = 7,
    kGrey = 8,
    kBlue = 9,
    kLightGreen = 10,
    kCyan = 11,
    kLightRed = 12,  // RGB 255,0,0: missing data marks
    kMagenta = 13,
    kYellow = 14,
    kWhite = 15,
};

constexpr Colour paletteColour(PaletteIndex index) {
    constexpr Colour values[16] = {
        0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
        0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
    };
    return values[static_cast<int>(index) & 15];
}

// The colours the program's texts and panels are given.
constexpr Colour kColourBlack = paletteColour(PaletteIndex::kBlack);
constexpr Colour kColourGreen = paletteColour(PaletteIndex::kGreen);  // 0x008000
constexpr Colour kColourRed = paletteColour(PaletteIndex::kRed);      // 128: the only red of the status bar
constexpr Colour kColourLightRed = paletteColour(PaletteIndex::kLightRed);
static_assert(kColourRed == 128 && kColourLightRed == 255 && kColourGreen == 0x008000);

QRgb paletteRgb(PaletteIndex index);
QRgb bgrToRgb(Colour bgr);
Colour rgbToBgr(QRgb rgb);

}  // namespace nb
