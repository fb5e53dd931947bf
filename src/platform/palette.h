#pragma once
// The 16 standard colours by index, and settings colours stored as decimal
// 0x00BBGGRR numbers (red in the low byte).
#include <QColor>
#include <cstdint>

namespace nb {

enum PaletteIndex : int16_t {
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

QRgb paletteRgb(int index);
// The colour value of a palette index as the settings and labels store it
// (0x00BBGGRR): palette 4 is 128, palette 12 is 255.
int32_t paletteBgr(int index);
QRgb bgrToRgb(int32_t bgr);
int32_t rgbToBgr(QRgb rgb);

}  // namespace nb
