// Renders a small graph with its label strips into one PNG for a look by eye.
// Not part of the test run; start it by hand:
//   test_display --gtest_also_run_disabled_tests --gtest_filter='*RenderPng*'
// and open $TMPDIR/nubiron-display.png (default /tmp).
#include <gtest/gtest.h>

#include <QPainter>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "display/axes.h"
#include "display/timeheightgraph.h"
#include "link/instrument.h"

using namespace nb;

TEST(RenderPng, DISABLED_SmallGraphWithAxes) {
    // The label strips match the graph: the height strip is as tall as the graph, and the time
    // strip is two pixels narrower than it.
    Canvas graph(360, 200), xl(358, 30), yl(33, 200);
    GraphState st;
    Settings s;
    CurrentMessage msg;
    InstrumentParams params;
    HitCaptions captions;
    s.CEILOMETER = kKR90;
    s.Cloudmode = 2;
    s.Message_Interval = 60;
    params.ProfileSamples = 250;
    msg.SamplesPerRow = 1;
    st.CloudRowLow = 0;
    st.CloudRowHigh = 100;
    CloudGrid grid(graph, st, s, msg);
    MenuState menus;
    ValuesFrame frame;
    Axes axes(AxesPictures{&graph, &xl, &yl, nullptr, nullptr, nullptr}, st, s, msg, AxesLinks{grid, menus, frame},
              AxesHooks{[] {}});
    History history;
    TimeHeightGraph g(graph, st, s, msg, params, captions, nullptr, GraphLinks{axes, grid, menus, history},
                      GraphWindowHooks{[] { return false; }, [] {}});
    const OleDate t0 = OleDate::fromParts(2026, 3, 1, 21, 10, 0);
    // There are 251 entries, samples 0 to 250, because ProfileSamples is 250.
    std::vector<int32_t> profile(251);
    // Each of the 420 columns is one message, 60 seconds apart.
    for (int i = 0; i < 420; ++i) {
        const double base = 60 + 20 * std::sin(i / 25.0);
        for (int k = 0; k <= 250; ++k) {
            const double d = (k - base) / 4.0;
            // A decaying background plus a layer about four rows wide, centred on base; base
            // swings between 40 and 80, so the layer wanders.
            profile[k] = static_cast<int32_t>(3000 * std::exp(-k / 15.0) + 1500 * std::exp(-d * d));
        }
        // The caption follows the layer, e.g. base 60 gives "5850".
        captions.CloudValue = {std::to_string(static_cast<int>(base * 100 - 150)), "-----", "-----"};
        msg.MessageTime = addSeconds(t0, 60LL * i + (i >= 200 && i < 210 ? 0 : 0));
        // Time still advances for i 200 to 207, so these eight skipped messages leave a time gap
        // in the graph.
        if (i >= 200 && i < 208) continue;  // a gap of missed columns
        // Only column 150 is passed 0; all the others get -1.
        g.plotGraphColumn(profile, i == 150 ? 0 : -1);
    }
    axes.requestTimeLabels();
    axes.requestHeightLabels();
    axes.redrawAxisLabels();

    // The canvas is 397 x 234: the height strip, a two-pixel gap, the graph and a margin across;
    // the graph, a three-pixel gap and the 30-pixel time strip down.
    QImage out(33 + 360 + 4, 200 + 34, QImage::Format_RGB32);
    out.fill(Qt::lightGray);
    QPainter p(&out);
    p.drawImage(0, 0, yl.image());
    p.drawImage(35, 0, graph.image());
    p.drawImage(36, 203, xl.image());
    p.end();
    const char* tmp = std::getenv("TMPDIR");
    const std::string path = std::string(tmp ? tmp : "/tmp") + "/nubiron-display.png";
    ASSERT_TRUE(out.save(QString::fromStdString(path)));
}
