/*
 * Converts between 0x00BBGGRR colour values and Qt's QRgb by swapping the red and blue bytes.
 */
#include "platform/palette.h"

namespace nb {

QRgb paletteRgb(PaletteIndex index) { return bgrToRgb(paletteColour(index)); }

QRgb bgrToRgb(Colour bgr) {
    const auto v = static_cast<uint32_t>(bgr);
    return qRgb(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
}

Colour rgbToBgr(QRgb rgb) { return static_cast<Colour>(qRed(rgb) | (qGreen(rgb) << 8) | (qBlue(rgb) << 16)); }

}  // namespace nb
