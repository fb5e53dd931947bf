#pragma once
// Where the main window puts its graphs, label strips, captions and panels.
// The window only moves widgets to these rectangles; the numbers come from
// here so that tests can check them without a screen. All values are pixels
// in the window's client area, computed in single precision as the design
// states them; a widget rounds them when it is placed (roundedRect).
#include <cstdint>
#include <optional>

namespace nb {

struct LayoutRect {
    float left = 0, top = 0, width = 0, height = 0;
};

// Sizes the layout reads and never changes (pixels at 96 dots per inch).
namespace layoutsize {
constexpr float TopBand = 95;  // toolbar and logo strip above the graphs
constexpr float YLabelsWidth = 33;
constexpr float XLabelsHeight = 27;
constexpr float LblXaxisWidth = 217, LblXaxisHeight = 17;
constexpr float LblXaxisBackWidth = 177, LblXaxisBackHeight = 25;
constexpr float CaptionImageWidth = 12, CaptionImageHeight = 120;
constexpr float PrintAltitudeWidth = 16, PrintAltitudeHeight = 145;
constexpr float PrintXlabelWidth = 193, PrintXlabelHeight = 17;
constexpr float ValuesWidth = 112.8f;
constexpr float SplitSizerWidth = 4;
constexpr float MinSplitRatio = 0.02f, MaxSplitRatio = 0.98f;
}  // namespace layoutsize

struct LayoutInput {
    float clientWidth = 0;
    float clientHeight = 0;
    float statusBarHeight = 0;
    bool splitView = false;
    float splitRatio = 0.5f;  // Split_Ratio
};

struct GraphLayout {
    LayoutRect picCombination, picLines;
    LayoutRect picYLabels, picYLabelsBack;
    LayoutRect picXLabels, picXLabelsBack;
    LayoutRect lblXaxis, lblXaxisBack;  // lblXaxisBack is placed in the split view only
    LayoutRect captionImage;            // the four vertical caption images share it
    LayoutRect picPrintAltitude, picPrintXlabel;
    LayoutRect picSplitSizer;  // split view only
    float panelsLeft = 0;      // fraValues and fraSkyCond
};

// One layout pass (the vertical layout and the single or split horizontal
// layout). A Split_Ratio outside 0.02..0.98 (a hand-edited file) is taken
// at the nearest end so both graphs keep a width.
GraphLayout computeLayout(const LayoutInput& in);

// Split_Ratio after the split bar was dropped with its left edge at
// `sizerLeft` (client pixels), kept within 0.02..0.98. Nothing when the
// window is narrower than the panels and strips together: there is no graph
// width to share, and the drop is ignored.
std::optional<float> splitRatioAfterDrop(float sizerLeft, float clientWidth);

// Which pass a resize event runs, with the minimise/restore rule: the event
// that minimises lays nothing out, and neither does the first one after the
// window comes back when its size is the one laid out before (the layout
// still fits). The toolkit may send no resize event at all for a restore to
// the same size, so a first event with a new size is laid out rather than
// swallowed. windowState: 0 normal, 1 minimised, 2 maximised.
enum class LayoutPass : int16_t { None, Single, Split };
class LayoutGate {
public:
    LayoutPass onResize(int16_t windowState, bool splitView, bool sizeDiffersFromLastPass);
    int16_t PrevWindowState = 0;
};

}  // namespace nb
