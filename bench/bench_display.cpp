// Painting speed of the time-height graph: one full-range NX29 column (1,541
// gates) into a 1,900 x 1,000 graph on each height preset, and a full history
// of 5,760 columns in a row as a replot does. Targets: at most 3 us per
// column on every preset, at most 30 ms for the 5,760 columns. Both are also
// given as a multiple of only writing the same pixels (x_fill). Run by hand:
//   bench_display --benchmark_min_time=1
#include <benchmark/benchmark.h>

#include <QPainter>
#include <chrono>
#include <vector>

#include "benchprofile.h"
#include "display/timeheightgraph.h"
#include "link/instrument.h"
#include "pixelbaseline.h"

using namespace nb;
using nb::bench::makeProfile;

namespace {

constexpr int kWidth = 1900, kHeight = 1000, kColumns = 5760;

struct Setup {
    Canvas pic{kWidth, kHeight};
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

// The painter the graph uses, into the graph's own (column) storage.
void BM_PaintOneColumn(benchmark::State& state) {
    Setup u;
    u.s.Step_Linear = static_cast<int16_t>(state.range(0));
    const ColumnInputs in{u.msg.SamplesPerRow, u.params.ProfileSamples, u.s.CEILOMETER};
    BackscatterPainter painter;
    int16_t column = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        painter.paint(u.pic, column, u.profile, u.st.CloudRowLow, u.st.CloudRowHigh, u.s, in);
        column = static_cast<int16_t>((column + 1) % kWidth);
    }
    const double us = 1000 * bench::msPerIteration(start, state);
    benchmark::DoNotOptimize(u.pic.image().constBits());
    const double fillUs = 1000 * bench::fillBaselineMs(kColumns, kWidth, kHeight) / kColumns;
    state.counters["fill_us"] = fillUs;
    state.counters["x_fill"] = us / fillUs;
}
BENCHMARK(BM_PaintOneColumn)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

// A full replot: 5,760 columns (a day of 15-second messages) through
// PlotGraphColumn, scrolling once the graph is full.
void BM_PlotFullHistory(benchmark::State& state) {
    Setup u;
    u.s.Step_Linear = static_cast<int16_t>(state.range(0));
    const OleDate t0 = OleDate::fromParts(2026, 3, 1, 0, 0, 0);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        u.graph.clearCloudGraph();
        u.st.PrevMessageTime = OleDate{};
        for (int i = 0; i < kColumns; ++i) {
            u.msg.MessageTime = addSeconds(t0, 15LL * i);
            u.graph.plotGraphColumn(u.profile, -1);
        }
    }
    const double ms = bench::msPerIteration(start, state);
    const double fill = bench::fillBaselineMs(kColumns, kWidth, kHeight);
    state.counters["us_per_column"] = 1000 * ms / kColumns;
    state.counters["fill_ms"] = fill;
    state.counters["x_fill"] = ms / fill;
}
BENCHMARK(BM_PlotFullHistory)->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond);

// Turning the graph's columns into the image a widget shows, after a change:
// one more message on a full graph (a new column and a scroll: the columns
// are put together only where they changed), or every column whitened.
void BM_GraphImage(benchmark::State& state) {
    Setup u;
    for (int i = 0; i < kWidth; ++i) u.graph.plotGraphColumn(u.profile, -1);
    QImage out;
    for (auto _ : state) {
        if (state.range(0) == 1)
            u.graph.plotGraphColumn(u.profile, -1);
        else
            u.pic.whiteness(0, 0, kWidth, kHeight);
        u.pic.writeImage(out);
        benchmark::DoNotOptimize(out.constBits());
    }
}
BENCHMARK(BM_GraphImage)->Arg(1)->Arg(kWidth)->Unit(benchmark::kMillisecond);

// What a window does with a graph that scrolled: the whole graph painted
// into the window's image, here of 1,900 x 1,000 and of 3,613 x 2,031 (a
// window as large as a 3,840 x 2,160 screen).
void BM_ShowWholeGraph(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    Canvas pic(w, h);
    pic.setLayout(Canvas::Layout::Columns);
    for (int x = 0; x < w; ++x) pic.fillColumnSpan(x, x % 50, h - 1, qRgb(x % 256, 90, 200));
    QImage window(w + 227, h + 129, QImage::Format_ARGB32_Premultiplied);
    window.fill(Qt::white);
    for (auto _ : state) {
        pic.scrollHorizontal(1);
        QPainter p(&window);
        pic.paintPart(p, QPoint(45, 62), QRect(0, 0, w, h));
    }
    state.counters["ns_per_pixel"] =
        benchmark::Counter(static_cast<double>(w) * h * 1e-9, benchmark::Counter::kIsIterationInvariantRate |
                                                              benchmark::Counter::kInvert);
}
BENCHMARK(BM_ShowWholeGraph)->Args({kWidth, kHeight})->Args({3613, 2031})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
