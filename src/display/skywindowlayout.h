#pragma once
// The controls of the sky-condition window (frmSkyCond) with their design
// places, and how they scale with the window: every position and size in
// proportion to the window's width and height, every font with the smaller
// of the two factors. Plain values only, so the scaling is tested without a
// window.
#include <QRect>
#include <QSize>
#include <array>
#include <cstdint>
#include <optional>

#include "model/skylayers.h"

namespace nb {

// Design places are in twips; 15 twips make a pixel at 96 dots per inch.
inline constexpr int kSkyTwipsPerPixel = 15;

// The window's design client area (twips): 5280 wide, 5640 high.
inline constexpr int kSkyDesignWidthTwips = 5280;
inline constexpr int kSkyDesignHeightTwips = 5640;
QSize skyDesignClientPixels();

// Smallest font the scaling hands out, in points: a minimised or tiny window
// must never ask for a font of 0 points or less.
inline constexpr double kSkyMinFontPoints = 1.0;

enum class SkyControlKind { Picture, Label, Frame };

// The controls in the window's control order. Controls inside a frame are
// placed relative to it.
enum class SkyControl : int {
    imgLogo,
    Image1,
    lblKR_2,
    Label1,
    fraStatus,
    lblDateTime,
    lblStatus,
    fraCloud,
    lblCloudtext0,
    lblCloudtext1,
    lblCloudtext2,
    CloudValue0,
    CloudValue1,
    CloudValue2,
    fraSkyCond,
    imgSky0,  // imgSky(0..4): layer i's symbol
    imgSky1,
    imgSky2,
    imgSky3,
    imgSky4,
    lblSkyCond0,  // lblSkyCond(2i) amount, lblSkyCond(2i + 1) height of layer i
    lblSkyCond1,
    lblSkyCond2,
    lblSkyCond3,
    lblSkyCond4,
    lblSkyCond5,
    lblSkyCond6,
    lblSkyCond7,
    lblSkyCond8,
    lblSkyCond9,
};
inline constexpr int kSkyControlCount = static_cast<int>(SkyControl::lblSkyCond9) + 1;

constexpr SkyControl cloudTextControl(int i) { return SkyControl(int(SkyControl::lblCloudtext0) + i); }
constexpr SkyControl cloudValueControl(int i) { return SkyControl(int(SkyControl::CloudValue0) + i); }
constexpr SkyControl skySymbolControl(int i) { return SkyControl(int(SkyControl::imgSky0) + i); }
constexpr SkyControl skyLabelControl(int i) { return SkyControl(int(SkyControl::lblSkyCond0) + i); }

// One control's recorded place (twips) and font size (points; 0 for
// pictures, which have none). The font size keeps its fraction (the value
// fonts are 20.25 points).
struct ControlGeometry {
    int16_t Height = 0;
    int16_t Left = 0;
    int16_t Top = 0;
    int16_t Width = 0;
    double FontSize = 0;
};

struct SkyControlDesign {
    const char* name;
    SkyControlKind kind;
    std::optional<SkyControl> frame;  // the frame it sits in
    ControlGeometry geometry;
};

// The design table, in control order.
const std::array<SkyControlDesign, kSkyControlCount>& skyControlDesigns();
const SkyControlDesign& skyControlDesign(SkyControl c);

// The factors of one window size against the design size: rx, ry and the
// smaller of the two for fonts. nullopt while the window has no area (a
// minimised window may report none): the controls then keep their place.
struct SkyScale {
    double rx = 1, ry = 1;
    double fonts() const { return rx < ry ? rx : ry; }
};
std::optional<SkyScale> skyScaleFor(QSize clientPixels);

// A control's place in pixels (relative to its frame, if any) at a scale.
QRect scaledPlace(const ControlGeometry& g, const SkyScale& scale);
// A control's font size in points at a scale; never below kSkyMinFontPoints.
double scaledFontSize(const ControlGeometry& g, const SkyScale& scale);

// UpDateSkyCond's symbols: each of the five layers its own picture index
// (amount 2 shows picture 1; the empty circle only for layer 0 with 0 oktas;
// any other amount outside 1..9 the blank picture).
std::array<int16_t, kSkyLayerCount> skyWindowSymbols(const SkyCondition& layers);

}  // namespace nb
