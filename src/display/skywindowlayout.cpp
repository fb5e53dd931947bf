/*
 * Keeps the sky window's constant design table in twips and turns entries into pixel places and
 * font sizes for a given client size. The sky frame's five rows come from skySymbol and skyLabel,
 * one row step apart. skyScaleFor compares a client size with the design size, and scaledPlace and
 * scaledFontSize apply the resulting factors to one entry. skyWindowSymbols maps each layer's
 * amount to a skySymbolImage index.
 */
#include "display/skywindowlayout.h"

#include <cmath>

#include "display/skycondition.h"

namespace nb {

namespace {

using K = SkyControlKind;
using C = SkyControl;

constexpr double kValueFont = 20.25;
constexpr int16_t kRowStep = 720;

// Takes left, top, width, height in reading order and stores them in ControlGeometry's field
// order, which starts with Height.
constexpr ControlGeometry at(int left, int top, int width, int height, double font = 0) {
    return {int16_t(height), int16_t(left), int16_t(top), int16_t(width), font};
}

// Even indices are a layer's amount and odd ones its height, on the same row: i = 7 is layer 3's
// height at top 360 + 3 × 720 = 2520.
constexpr SkyControlDesign skyLabel(int i) {
    const int layer = i / 2;
    const int top = 360 + kRowStep * layer;
    return i % 2 == 0 ? SkyControlDesign{"lblSkyCond", K::Label, C::fraSkyCond, at(120, top, 975, 495, kValueFont)}
                      : SkyControlDesign{"lblSkyCond", K::Label, C::fraSkyCond, at(1200, top, 1095, 495, kValueFont)};
}

// Same left and top as the layer's amount label and square at the row height, so the amount lies
// over its symbol.
constexpr SkyControlDesign skySymbol(int i) {
    return {"imgSky", K::Picture, C::fraSkyCond, at(120, 360 + kRowStep * i, 495, 495)};
}

constexpr std::array<SkyControlDesign, kSkyControlCount> kDesigns{{
    {"imgLogo", K::Picture, std::nullopt, at(0, 0, 2265, 780)},
    // The banner reaches past the right edge at every size.
    {"Image1", K::Picture, std::nullopt, at(2160, 0, 30000, 780)},
    {"lblKR_2", K::Label, std::nullopt, at(2085, 150, 975, 495, 12)},
    {"Label1", K::Label, std::nullopt, at(1965, 150, 135, 495, 12)},
    {"fraStatus", K::Frame, std::nullopt, at(120, 840, 5055, 675, 8.25)},
    {"lblDateTime", K::Label, C::fraStatus, at(120, 240, 1575, 255, 9)},
    {"lblStatus", K::Label, C::fraStatus, at(3240, 240, 1575, 255, 9)},
    {"fraCloud", K::Frame, std::nullopt, at(120, 1560, 2415, 3975, 8.25)},
    {"lblCloudtext", K::Label, C::fraCloud, at(480, 360, 1335, 255, 8.25)},
    {"lblCloudtext", K::Label, C::fraCloud, at(480, 1272, 1335, 255, 8.25)},
    {"lblCloudtext", K::Label, C::fraCloud, at(480, 2184, 1335, 255, 8.25)},
    {"CloudValue", K::Label, C::fraCloud, at(480, 690, 1455, 495, kValueFont)},
    {"CloudValue", K::Label, C::fraCloud, at(480, 1605, 1455, 495, kValueFont)},
    {"CloudValue", K::Label, C::fraCloud, at(480, 2520, 1455, 495, kValueFont)},
    {"fraSkyCond", K::Frame, std::nullopt, at(2640, 1560, 2535, 3975, 8.25)},
    skySymbol(0), skySymbol(1), skySymbol(2), skySymbol(3), skySymbol(4),
    skyLabel(0), skyLabel(1), skyLabel(2), skyLabel(3), skyLabel(4),
    skyLabel(5), skyLabel(6), skyLabel(7), skyLabel(8), skyLabel(9),
}};

int pixels(double twips) { return static_cast<int>(std::lround(twips / kSkyTwipsPerPixel)); }

}  // namespace

// 5280 / 15 = 352 by 5640 / 15 = 376 pixels.
QSize skyDesignClientPixels() { return {kSkyDesignWidthTwips / kSkyTwipsPerPixel, kSkyDesignHeightTwips / kSkyTwipsPerPixel}; }

const std::array<SkyControlDesign, kSkyControlCount>& skyControlDesigns() { return kDesigns; }

const SkyControlDesign& skyControlDesign(SkyControl c) { return kDesigns[static_cast<size_t>(c)]; }

std::optional<SkyScale> skyScaleFor(QSize clientPixels) {
    if (clientPixels.width() <= 0 || clientPixels.height() <= 0) return std::nullopt;
    const QSize design = skyDesignClientPixels();
    // A 704 × 376 client gives rx 2 and ry 1, so fonts keep their design size.
    return SkyScale{double(clientPixels.width()) / design.width(), double(clientPixels.height()) / design.height()};
}

QRect scaledPlace(const ControlGeometry& g, const SkyScale& scale) {
    // Both edges are scaled and the size taken between them, so neighbours
    // that touch at the design size still touch at every other size.
    const int left = pixels(g.Left * scale.rx);
    const int top = pixels(g.Top * scale.ry);
    // With Left 120, Width 1095 and rx 1.1: left = round(132 / 15) = 9, right = round(1336.5 / 15)
    // = 89, width 80.
    const int right = pixels((g.Left + g.Width) * scale.rx);
    const int bottom = pixels((g.Top + g.Height) * scale.ry);
    return QRect(left, top, right - left, bottom - top);
}

double scaledFontSize(const ControlGeometry& g, const SkyScale& scale) {
    const double size = g.FontSize * scale.fonts();
    // NaN or a vanishing size: the smallest font, never none.
    return size >= kSkyMinFontPoints ? size : kSkyMinFontPoints;
}

std::array<int16_t, kSkyLayerCount> skyWindowSymbols(const SkyCondition& layers) {
    std::array<int16_t, kSkyLayerCount> out{};
    for (size_t i = 0; i < out.size(); ++i) {
        const int16_t a = layers.Amount[i];
        // Only layer 0 shows the empty circle for 0 oktas; another layer with 0 gets the blank
        // picture. Amount 2 maps to picture 1, since picture 2 is blank.
        if (i == 0 && a == 0)
            out[i] = 0;
        else if (a < 1 || a > 9)
            out[i] = kBlankSkySymbol;
        else
            out[i] = a == 2 ? int16_t{1} : a;
    }
    return out;
}

}  // namespace nb
