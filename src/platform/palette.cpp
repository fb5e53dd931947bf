#include "platform/palette.h"

namespace nb {

namespace {
const QRgb kPalette[16] = {
    qRgb(0, 0, 0),       qRgb(0, 0, 128),     qRgb(0, 128, 0),     qRgb(0, 128, 128),
    qRgb(128, 0, 0),     qRgb(128, 0, 128),   qRgb(128, 128, 0),   qRgb(192, 192, 192),
    qRgb(128, 128, 128), qRgb(0, 0, 255),     qRgb(0, 255, 0),     qRgb(0, 255, 255),
    qRgb(255, 0, 0),     qRgb(255, 0, 255),   qRgb(255, 255, 0),   qRgb(255, 255, 255),
};
}  // namespace

QRgb paletteRgb(int index) { return kPalette[index & 15]; }

int32_t paletteBgr(int index) { return rgbToBgr(paletteRgb(index)); }

QRgb bgrToRgb(int32_t bgr) {
    const auto v = static_cast<uint32_t>(bgr);
    return qRgb(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
}

int32_t rgbToBgr(QRgb rgb) {
    return static_cast<int32_t>(qRed(rgb) | (qGreen(rgb) << 8) | (qBlue(rgb) << 16));
}

}  // namespace nb
