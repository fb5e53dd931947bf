// Painting speed of the time-height graph: one full-range NX29 column (1,541
// gates) into a 1,900 x 1,000 graph, and a full history of 5,760 columns in a
// row as a replot does. Target: at most 20 us per column. Run by hand:
//   bench_display --benchmark_min_time=1s
#include <benchmark/benchmark.h>

#include <vector>

#include "benchprofile.h"
#include "display/timeheightgraph.h"
#include "link/instrument.h"

using namespace nb;
using nb::bench::makeProfile;

namespace {

struct Setup {
    Canvas pic{1900, 1000};
    GraphState st;
    Settings s;
    CurrentMessage msg;
    InstrumentParams params;
    HitCaptions captions;
    CloudGrid grid{pic, st, s, msg};
    MenuState menus;
    ValuesFrame frame;
    Axes axes{AxesPictures{}, st, s, msg, AxesLinks{grid, menus, frame}, AxesHooks{[] {}}};
    History history;
    TimeHeightGraph graph{pic, st, s, msg, params, captions, nullptr, GraphLinks{axes, grid, menus, history},
                          GraphWindowHooks{[] { return false; }, [] {}}};
    std::vector<int32_t> profile = makeProfile(1540, 7);

    Setup() {
        s.CEILOMETER = kNX29;
        s.Cloudmode = 2;
        params.ProfileSamples = 1540;
        msg.SamplesPerRow = 3;  // 514 rows x 3 = 1,542 gates, clipped at 1,540
        st.CloudRowLow = 0;
        st.CloudRowHigh = 514;
        captions.CloudValue = {"01234", "04500", "-----"};
    }
};

void BM_PaintOneColumn(benchmark::State& state) {
    Setup u;
    u.s.Step_Linear = static_cast<int16_t>(state.range(0));
    ColumnInputs in{u.msg.SamplesPerRow, u.params.ProfileSamples, u.s.CEILOMETER};
    int16_t column = 0;
    for (auto _ : state) {
        drawBackscatterColumn(u.pic, column, u.profile, u.st.CloudRowLow, u.st.CloudRowHigh, u.s, in);
        column = static_cast<int16_t>((column + 1) % 1900);
    }
    benchmark::DoNotOptimize(u.pic.image().constBits());
}
BENCHMARK(BM_PaintOneColumn)->Arg(0)->Arg(3)->Unit(benchmark::kMicrosecond);

// A full replot: 5,760 columns (a day of 15-second messages) through
// PlotGraphColumn, scrolling once the graph is full.
void BM_PlotFullHistory(benchmark::State& state) {
    Setup u;
    const OleDate t0 = OleDate::fromParts(2026, 3, 1, 0, 0, 0);
    for (auto _ : state) {
        u.graph.clearCloudGraph();
        u.st.PrevMessageTime = OleDate{};
        for (int i = 0; i < 5760; ++i) {
            u.msg.MessageTime = addSeconds(t0, 15LL * i);
            u.graph.plotGraphColumn(u.profile, -1);
        }
    }
    state.counters["us_per_column"] = benchmark::Counter(
        5760.0 * state.iterations(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlotFullHistory)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
