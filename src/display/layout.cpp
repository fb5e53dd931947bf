/*
 * Works out the rectangles of the main window's graphs, label strips, captions and panels from the
 * client size, and decides whether a resize runs a layout pass. computeLayout must run the
 * vertical pass first, because the split pass reads picLines.top and height for the sizer. The
 * horizontal pass then either gives one graph the full width or shares that width by the kept
 * split ratio. splitRatioAfterDrop uses the same width term, so a ratio dropped here places the
 * sizer where it was dropped.
 */
#include "display/layout.h"

#include <cmath>

#include "platform/text.h"

namespace nb {

namespace {
using namespace layoutsize;

float rounded(float v) { return static_cast<float>(roundHalfEven(v)); }

// The common graph width and the graphs' left edge, right of the caption
// image and the height-label strip.
float graphWidthTerm(float clientWidth) { return clientWidth - 16 - ValuesWidth - YLabelsWidth - CaptionImageWidth; }
float graphLeft() { return rounded(CaptionImageWidth + YLabelsWidth); }

float keptRatio(float ratio) {
    // A NaN would pass both comparisons below, so it is caught first and replaced by an even
    // split.
    if (std::isnan(ratio)) return 0.5f;
    if (ratio < MinSplitRatio) return MinSplitRatio;
    if (ratio > MaxSplitRatio) return MaxSplitRatio;
    return ratio;
}

void verticalLayout(const LayoutInput& in, GraphLayout& g) {
    // For example, a client height of 600 with a 20-pixel status bar gives 600 - 1 - 95 - 17 - 27
    // - 20 = 440.
    float h = rounded(in.clientHeight - 1 - TopBand - LblXaxisHeight - XLabelsHeight - in.statusBarHeight);
    if (h < 5) h = 5;
    g.picCombination.top = g.picLines.top = TopBand;
    g.picCombination.height = g.picLines.height = h;
    g.picYLabels.top = TopBand + 1;
    g.picYLabels.height = h - 2;
    g.picYLabels.width = g.picYLabelsBack.width = YLabelsWidth;
    g.picYLabelsBack.top = g.picYLabels.top;
    g.picYLabelsBack.height = g.picYLabels.height;
    g.picXLabels.height = g.picXLabelsBack.height = XLabelsHeight;
    g.picXLabels.top = g.picXLabelsBack.top = g.picPrintXlabel.top = h + TopBand;
    g.lblXaxis.top = g.lblXaxisBack.top = (h + TopBand) + XLabelsHeight;
    g.lblXaxis.width = LblXaxisWidth;
    g.lblXaxis.height = LblXaxisHeight;
    g.lblXaxisBack.width = LblXaxisBackWidth;
    g.lblXaxisBack.height = LblXaxisBackHeight;
    // The caption and print-altitude images are centred on the graph height. With h = 440, the
    // middle is 95 + 220 = 315, so the caption image's top is 255.
    const float middle = g.picCombination.top + g.picCombination.height / 2;
    g.captionImage = {0, middle - CaptionImageHeight / 2, CaptionImageWidth, CaptionImageHeight};
    g.picPrintAltitude = {0, middle - PrintAltitudeHeight / 2, PrintAltitudeWidth, PrintAltitudeHeight};
    g.picPrintXlabel.width = PrintXlabelWidth;
    g.picPrintXlabel.height = PrintXlabelHeight;
}

void singleLayout(const LayoutInput& in, GraphLayout& g) {
    float w = rounded(graphWidthTerm(in.clientWidth));
    if (w < 5) w = 5;
    const float x = graphLeft();
    g.picCombination.width = g.picLines.width = w;
    g.picCombination.left = g.picLines.left = x;
    g.picYLabels.left = g.picYLabelsBack.left = x - YLabelsWidth;
    g.picXLabels.width = g.picXLabelsBack.width = w - 2;
    g.picXLabels.left = g.picXLabelsBack.left = x + 1;
    // For example, a 1000-wide window gives panelsLeft 45 + 826 + 10 = 881.
    g.panelsLeft = x + w + 10;
    g.lblXaxis.left = g.picCombination.left + g.picCombination.width / 2 - LblXaxisWidth / 2;
}

void splitLayout(const LayoutInput& in, GraphLayout& g) {
    float w = rounded(graphWidthTerm(in.clientWidth));
    if (w < 10) w = 10;
    const float x = graphLeft();
    const float ratio = keptRatio(in.splitRatio);
    // The two widths are not rounded here. Each is then held to at least 3 pixels, so at extreme
    // ratios they can add up to more than w.
    g.picCombination.width = w * ratio;
    g.picLines.width = (1 - ratio) * w;
    if (g.picCombination.width < 3) g.picCombination.width = 3;
    if (g.picLines.width < 3) g.picLines.width = 3;
    g.picCombination.left = x;
    g.picLines.left = x + g.picCombination.width;
    // The sizer starts one pixel inside the left graph, over the seam between the two graphs.
    g.picSplitSizer = {x + g.picCombination.width - 1, g.picLines.top, SplitSizerWidth, g.picLines.height};
    g.picYLabels.left = g.picYLabelsBack.left = x - YLabelsWidth;
    g.picXLabels.width = g.picCombination.width - 2;
    g.picXLabels.left = x + 1;
    g.picXLabelsBack.width = g.picLines.width - 2;
    g.picXLabelsBack.left = g.picLines.left + 1;
    g.panelsLeft = x + w + 10;
    g.lblXaxis.left = g.picCombination.left + g.picCombination.width / 2 - LblXaxisWidth / 2;
    // One fifth of the caption's width, not one half: its text is left-aligned.
    g.lblXaxisBack.left = g.picLines.left + g.picLines.width / 2 - LblXaxisBackWidth / 5;
}

}  // namespace

GraphLayout computeLayout(const LayoutInput& in) {
    GraphLayout g;
    verticalLayout(in, g);
    if (in.splitView)
        splitLayout(in, g);
    else
        singleLayout(in, g);
    return g;
}

std::optional<float> splitRatioAfterDrop(float sizerLeft, float clientWidth) {
    const float w0 = rounded(graphWidthTerm(clientWidth));
    // This also catches a NaN width, because the test is written as a negation.
    if (!(w0 > 0)) return std::nullopt;
    // For example, a 1000-wide window has w0 = 826, so a drop at 458 gives (458 - 45) / 826 = 0.5.
    return keptRatio((sizerLeft - graphLeft()) / w0);
}

LayoutPass LayoutGate::onResize(int16_t windowState, bool splitView, bool sizeDiffersFromLastPass) {
    if (windowState == 1) {
        PrevWindowState = 1;
        return LayoutPass::None;
    }
    // Only the value 1 matters to later events. The split path leaves PrevWindowState unchanged,
    // which is harmless because it cannot be 1 at that point.
    if (PrevWindowState == 1) {
        PrevWindowState = 0;
        if (!sizeDiffersFromLastPass) return LayoutPass::None;
    }
    if (splitView) return LayoutPass::Split;
    PrevWindowState = windowState;
    return LayoutPass::Single;
}

}  // namespace nb
