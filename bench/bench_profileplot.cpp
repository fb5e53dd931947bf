// Redraw speed of the backscatter profile plot: one redraw in "Both" mode
// (the newest NX29 profile in black, the average of 30 in green, axes and
// label strips) on a plot as large as the whole graph area, 1,900 x 1,000.
// Target: at most 1 ms per redraw. Run by hand:
//   bench_profileplot --benchmark_min_time=1
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "benchprofile.h"
#include "display/cloudgrid.h"
#include "display/profileplot.h"

using namespace nb;

namespace {

// A different profile in every slot.
void fillProfile(ProfileRecord& r, int samples, uint32_t seed) {
    const std::vector<int32_t> p = bench::makeProfile(samples, seed);
    std::copy(p.begin(), p.end(), r.Profile.begin());
    r.Valid = -1;
}

void BM_ProfilePlotBothModeAverageOf30(benchmark::State& state) {
    Canvas lines{1900, 1000}, xback{1898, 30}, yback{33, 1000};
    GraphState st;
    Settings s;
    CurrentMessage msg;
    InstrumentParams params;
    ProfileRing ring;
    s.CEILOMETER = kNX29;
    s.Backscatter_Mode = 3;
    s.Backscatter_Averages = 30;
    s.Backscatter_Show_Grid = static_cast<int16_t>(state.range(0));
    params.ProfileSamples = 1540;
    msg.MsgType = 1;
    msg.SamplesPerRow = 3;  // 514 rows x 3 = 1,542 samples, clipped at 1,540
    st.BackRowLow = 0;
    st.BackRowHigh = 514;
    for (int i = 0; i < kRingSlots; ++i) fillProfile(ring.slot(i), 1540, static_cast<uint32_t>(i + 1));
    ring.RingIndex = 7;
    Canvas graph{10, 10};
    CloudGrid grid{graph, st, s, msg};
    MenuState menus;
    ValuesFrame frame;
    Axes axes{AxesPictures{nullptr, nullptr, nullptr, &lines, &xback, &yback}, st, s, msg,
              AxesLinks{grid, menus, frame}, AxesHooks{[] {}}};
    ProfilePlot plot{lines, axes, ring, msg, params, s, st};
    // The first averaging after start keeps only the newest profile; from
    // then on the spacing is unchanged and all 30 slots count.
    plot.redrawBackscatterProfile();
    for (int i = 0; i < kRingSlots; ++i) ring.slot(i).Valid = -1;

    for (auto _ : state) plot.redrawBackscatterProfile();
    benchmark::DoNotOptimize(lines.image().constBits());
}
BENCHMARK(BM_ProfilePlotBothModeAverageOf30)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

// The axis labels are text, and text needs an application object.
int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
