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
#include "displayrig.h"

using namespace nb;

namespace {

// A different profile in every slot.
void fillProfile(ProfileRecord& r, int samples, uint32_t seed) {
    const std::vector<int32_t> p = bench::makeProfile(samples, seed);
    std::copy(p.begin(), p.end(), r.Profile.begin());
    r.Valid = -1;
}

void BM_ProfilePlotBothModeAverageOf30(benchmark::State& state) {
    testutil::ProfilePlotRig rig(1900, 1000);
    rig.s.CEILOMETER = kNX29;
    rig.s.Backscatter_Mode = 3;
    rig.s.Backscatter_Averages = 30;
    rig.s.Backscatter_Show_Grid = static_cast<int16_t>(state.range(0));
    rig.params.ProfileSamples = 1540;
    rig.msg.MsgType = 1;
    rig.msg.SamplesPerRow = 3;  // 514 rows x 3 = 1,542 samples, clipped at 1,540
    rig.st.BackRowLow = 0;
    rig.st.BackRowHigh = 514;
    for (int i = 0; i < kRingSlots; ++i) fillProfile(rig.ring.slot(i), 1540, static_cast<uint32_t>(i + 1));
    rig.ring.RingIndex = 7;
    // The first averaging after start keeps only the newest profile; from
    // then on the spacing is unchanged and all 30 slots count.
    rig.plot.redrawBackscatterProfile();
    for (int i = 0; i < kRingSlots; ++i) rig.ring.slot(i).Valid = -1;

    for (auto _ : state) rig.plot.redrawBackscatterProfile();
    benchmark::DoNotOptimize(rig.lines.image().constBits());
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
