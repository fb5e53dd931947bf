#pragma once
// Graph pictures for the printer and the clipboard. The graphs on the main
// window are separate surfaces (the graph, its height-label strip, its lower
// label strip, a corner piece); a picture puts them together with
// black-and-white captions on the hidden composing surface picPrinting:
// ComposeGraphImage for one graph, ComposeSplitGraphImage for both graphs of
// the split view. While a picture is composed the label strips are drawn on
// white (WhiteLabelStrips), and they get their colours back on every path.
#include <QFont>
#include <QImage>
#include <cstdint>
#include <functional>
#include <string>

#include "display/axes.h"
#include "display/canvas.h"
#include "model/graphstate.h"
#include "model/menustate.h"
#include "model/settings.h"

class QClipboard;

namespace nb {

// lblPrintXlabel's captions.
inline constexpr const char* kPrintTimeCaption = "                   TIME (h)";
inline constexpr const char* kPrintBackscatterCaption = "Backscatter (100*srad*km)^-1";
inline constexpr const char* kPrintSplitBackscatterCaption = "Backscatter ";

// The hidden caption holders (pixels at 96 dots per inch).
namespace picturesize {
constexpr int PrintAltitudeWidth = 16, PrintAltitudeHeight = 145;  // a, ah
constexpr int CaptionImageWidth = 12, CaptionImageHeight = 120;
constexpr int PrintXlabelWidth = 193, PrintXlabelHeight = 17;  // cw, ch (and e: no border)
constexpr int PrintXlabelTextLeft = 16;
}  // namespace picturesize

// The black-and-white vertical caption for the units (0 feet) and the slant
// mode (1 distance): one of imgYaxisaltftBW, imgYaxisaltMbw, imgYaxisdisFTBW,
// imgYaxisdisMbw.
YAxisImage blackWhiteCaption(int16_t units, int16_t slantMode);
std::string blackWhiteCaptionText(YAxisImage image);  // "ALTITUDE [ft]" ...
// The face of the black-and-white vertical captions.
QFont printCaptionFont();
// picPrintAltitude with the chosen caption visible: black capitals on white
// running from bottom to top.
QImage printAltitudeHolder(YAxisImage image);
// picPrintXlabel with lblPrintXlabel showing `caption`, left-aligned.
QImage printXLabelHolder(const std::string& caption);

// DrawFrame: four lines in black from (x1, y1) round to (x2, y2).
void drawFrame(QImage& picture, int x1, int y1, int x2, int y2);

// ComposeGraphImage: `graph` with its height-label strip `yLabels` and
// lower strip `xLabels`, the corner piece (a null image leaves its place
// white) and the captions: the time caption for the time-height graph, the
// backscatter caption for the profile plot. The picture is
// graph + yLabels + 2 + 16 wide and graph + xLabels + 2 + 17 high. False,
// with `picPrinting` left empty, when there is nothing to compose (an empty
// graph) or the picture cannot be made.
bool composeGraphImage(QImage& picPrinting, const QImage& graph, const QImage& yLabels, const QImage& xLabels,
                       const QImage& corner, bool timeHeightGraph, YAxisImage caption);

// Where the window shows what the split picture needs: the outer width of
// picCombination (G1) and the left edges of lblXaxis and lblXaxisBack.
struct SplitPlacement {
    int timeHeightOuterWidth = 0;
    int lblXaxisLeft = 0;
    int lblXaxisBackLeft = 0;
};

// ComposeSplitGraphImage: both graphs side by side, the profile plot at its
// own width directly right of the time-height graph; the picture is
// timeHeight + yLabels + profile + 2 + 16 wide.
bool composeSplitGraphImage(QImage& picPrinting, const QImage& timeHeight, const QImage& profile,
                            const QImage& yLabels, const QImage& xLabels, const QImage& xLabelsBack,
                            const QImage& corner, const SplitPlacement& placement, YAxisImage caption);

// The main window's surfaces that pictures are made of. The time-height
// graph comes as it is shown (with its grid: CloudGrid::shownImage); the
// others are the canvases themselves, so a picture always takes them as
// they are drawn at that moment. picCorner may be absent.
struct GraphSurfaces {
    std::function<QImage()> timeHeightImage;
    Canvas* picLines = nullptr;
    Canvas* picYLabels = nullptr;
    Canvas* picXLabels = nullptr;
    Canvas* picYLabelsBack = nullptr;
    Canvas* picXLabelsBack = nullptr;
    Canvas* picCorner = nullptr;
    // Asks the axes for both label strips and runs RedrawAxisLabels and
    // DrawBackscatterAxes: all labels drawn again in the strips' colours.
    std::function<void()> redrawLabels;
    // The split view's placement as the window shows it now.
    std::function<SplitPlacement()> splitPlacement;
};

enum class PictureView { TimeHeight, Profile, Split };
// By the view's check marks: mnuSplitScreen, else mnuLinePlot, else the
// time-height graph.
PictureView pictureView(const MenuState& menus);

// The white label strips: the constructor remembers each strip's colour,
// gives all five white (which clears them) and redraws the labels; the
// colours come back, with the labels redrawn, at restore() or at the end of
// the scope, whichever comes first, also when composing or printing failed.
class WhiteLabelStrips {
public:
    explicit WhiteLabelStrips(const GraphSurfaces& surfaces);
    ~WhiteLabelStrips();
    WhiteLabelStrips(const WhiteLabelStrips&) = delete;
    WhiteLabelStrips& operator=(const WhiteLabelStrips&) = delete;
    void restore() noexcept;

private:
    const GraphSurfaces& s_;
    Canvas* strips_[5];
    QRgb saved_[5];
    bool restored_ = false;
};

// The pictures of one main window.
class GraphPictures {
public:
    // `surfaces` must name every graph and strip (picCorner aside) and set
    // both functions.
    GraphPictures(GraphSurfaces surfaces, const Settings& settings, const GraphState& state);

    const GraphSurfaces& surfaces() const { return s_; }

    // Composes the picture of `view` into picPrinting from the surfaces as
    // they are; the caller whitens the strips first. False when nothing
    // could be composed (picPrinting is then empty).
    bool compose(PictureView view);
    // The composed picture (picPrinting's persistent image).
    const QImage& picture() const { return picPrinting_; }

    // mnuCopyPicture_Click: the visible graphs, composed on white strips, on
    // the clipboard. The clipboard is set only when a picture was composed;
    // otherwise it keeps what it had. True when it got the picture.
    bool copyToClipboard(const MenuState& menus, QClipboard& clipboard);

private:
    GraphSurfaces s_;
    const Settings& settings_;
    const GraphState& state_;
    QImage picPrinting_;
};

}  // namespace nb
