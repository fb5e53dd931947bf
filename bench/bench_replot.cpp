// The replot after a resize: a full history of 5,700 full-range NX29
// messages (1,541 samples each) redrawn into a 1,900 x 1,000 graph with
// Compress 2, yielding to a real event loop on every tenth record, then the
// axis labels (and the grid, when on) drawn again. Target: at most 30 ms;
// x_fill gives it as a multiple of only writing a column's pixels for every
// record; x_hexloop and x_read its best run as a multiple of the playback
// baselines (bench/dayfile.h), so both benchmarks speak one measure. Also the cost of showing the graph with its grid laid over it.
// Run by hand:
//   QT_QPA_PLATFORM=offscreen bench_replot --benchmark_min_time=2
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <chrono>
#include <vector>

#include "benchprofile.h"
#include "dayfile.h"
#include "display/cloudgrid.h"
#include "display/replot.h"
#include "link/instrument.h"
#include "pixelbaseline.h"

using namespace nb;
using nb::bench::makeProfile;

namespace {

struct NoPanels : Panels {
    void setLogPanel(const std::string&, Colour) override {}
    void setErrorsPanel(const std::string&, Colour) override {}
    void setStatusPanel(const std::string&, Colour) override {}
    void setActionPanel(const std::string&, Colour) override {}
    void setBatteryPanel(const std::string&, Colour) override {}
    std::string logPanelText() const override { return {}; }
    std::string errorsPanelText() const override { return {}; }
    std::string statusPanelText() const override { return {}; }
    void setHourglass() override {}
    void restoreMousePointer() override {}
};

struct Setup {
    Canvas pic{1900, 1000}, xLabels{1900, 24}, yLabels{33, 1000};
    GraphState st;
    Settings s;
    CurrentMessage msg;
    InstrumentParams params;
    HitCaptions captions;
    NoPanels panels;
    EventLoopWaiter waiter;
    History history;
    CloudGrid grid{pic, st, s, msg};
    MenuState menus;
    ValuesFrame frame;
    Axes axes{AxesPictures{&pic, &xLabels, &yLabels, nullptr, nullptr, nullptr}, st, s, msg,
              AxesLinks{grid, menus, frame}, AxesHooks{[] {}}};
    TimeHeightGraph graph{pic, st, s, msg, params, captions, &panels, GraphLinks{axes, grid, menus, history},
                          GraphWindowHooks{[] { return false; }, [] {}}};
    int stops = 0;
    HistoryReplot replot{history, graph, axes, st, s, msg, captions, waiter,
                         panels, ReplotHooks{[this] { ++stops; }, [] {}}};

    explicit Setup(int16_t showGrid) {
        s.CEILOMETER = kNX29;
        s.Cloudmode = 2;
        s.Compress = 2;
        s.Message_Interval = 45;
        s.Cloud_Show_Grid = showGrid;
        params.ProfileSamples = 1540;
        st.CloudRowLow = 0;
        st.CloudRowHigh = 514;

        const OleDate t0 = OleDate::fromParts(2026, 3, 1, 0, 0, 0);
        history.resize(5701, 1540);  // records 1..5700
        for (int n = 0; n < 5700; ++n) {
            HistoryRecord& r = history.advance();
            r.Profile = makeProfile(1540, static_cast<uint32_t>(n % 16));
            r.Valid = -1;
            r.Time = addSeconds(t0, 15LL * n);
            r.Height1 = n % 3 ? "01234" : "-----";
            r.Height2 = "04500";
            r.Height3 = "-----";
            r.CloudText = "Cloud Height 1";
            r.MsgType = 2;
            r.SamplesPerRow = 3;
        }
        replot.resizeTimerTick();  // the first tick records the size
    }
};

void BM_ReplotFullHistory(benchmark::State& state) {
    Setup u(static_cast<int16_t>(state.range(0)));
    bench::baselines();  // measured before the clock starts
    bench::RatioTimer timer;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        timer.start();
        u.replot.resizeTimerTick();
        timer.stop();
    }
    const double ms = bench::msPerIteration(start, state);
    if (u.history.ReplotCount != 5685 || u.stops != static_cast<int>(state.iterations()))
        state.SkipWithError("the replot did not draw (1900 - 5) * 3 records");
    const double fill = bench::fillBaselineMs(5685, 1900, 1000);
    state.counters["fill_ms"] = fill;
    state.counters["x_fill"] = ms / fill;
    timer.report(state);
}
BENCHMARK(BM_ReplotFullHistory)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// What the widget does on a repaint with the grid on after a new column
// (the graph changed, so the shown image is made again), and on one with
// nothing changed.
void BM_ShownImageWithGrid(benchmark::State& state) {
    Setup u(1);
    u.replot.resizeTimerTick();
    if (u.st.GridDrawn != -1) state.SkipWithError("no grid drawn");
    const bool changed = state.range(0) != 0;
    for (auto _ : state) {
        if (changed) u.pic.setPixelRaw(0, 0, 0);
        benchmark::DoNotOptimize(u.grid.shownImage().constBits());
    }
}
BENCHMARK(BM_ShownImageWithGrid)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// Taking the grid away and drawing it again, as every scroll with the grid on does.
void BM_EraseAndDrawGrid(benchmark::State& state) {
    Setup u(1);
    u.replot.resizeTimerTick();
    for (auto _ : state) {
        u.grid.toggleCloudGrid();
        u.grid.toggleCloudGrid();
    }
    if (u.st.GridDrawn != -1) state.SkipWithError("no grid drawn");
}
BENCHMARK(BM_EraseAndDrawGrid)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // The yields run a real event loop; the labels need fonts.
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
