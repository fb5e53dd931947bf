// The day file (bench/dayfile.h) played through the real main window, as
// the operator does it: File > Off-Line File Open..., the file picked in the
// file dialog, until the "End of file" box; against the headless playback of
// bench_playback (BM_PlayFullLogFile) measured in the same run, alternating
// with it so that a busy moment elsewhere on the machine weighs on both.
// Targets: the window within 2x the headless playback with a graph of about
// 1,900 x 1,000 pixels, within 3x maximised on a 3,840 x 2,160 screen.
// Run by hand (Release), under Xvfb or offscreen:
//   xvfb-run -a -s '-screen 0 2560x1440x24' bench_windowplayback
//   xvfb-run -a -s '-screen 0 3840x2160x24' bench_windowplayback --maximized
//   QT_QPA_PLATFORM=offscreen bench_windowplayback --graph 1900x1000
// Options: --graph WxH (the time-height graph's size; default 1900x1000),
// --maximized (the window at full screen size instead), --grid (the graph's
// grid on, in both), --sky (the sky panel and the sky-condition window
// shown), --split (the split view with the profile plot), --profile (the
// profile plot alone), --runs N (pairs of runs; default 3), --shot FILE (the
// screen after the last run as a PNG picture).
#include <sys/resource.h>

#include <QAction>
#include <QApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/mainwindow.h"
#include "display/graphwidget.h"
#include "dayfile.h"
#include "playrig.h"
#include "filedialogchoice.h"

using namespace nb;
using Seconds = std::chrono::duration<double>;
using SteadyClock = std::chrono::steady_clock;

namespace {

struct Options {
    int graphWidth = 1900, graphHeight = 1000;
    bool maximized = false;
    bool grid = false;
    bool sky = false;
    bool split = false;
    bool profile = false;
    int runs = 3;
    std::string shot;
};

Options parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--maximized") {
            o.maximized = true;
        } else if (a == "--grid") {
            o.grid = true;
        } else if (a == "--sky") {
            o.sky = true;
        } else if (a == "--split") {
            o.split = true;
        } else if (a == "--profile") {
            o.profile = true;
        } else if (a == "--graph" && i + 1 < argc) {
            if (std::sscanf(argv[++i], "%dx%d", &o.graphWidth, &o.graphHeight) != 2) {
                std::fprintf(stderr, "--graph wants WIDTHxHEIGHT\n");
                std::exit(2);
            }
        } else if (a == "--shot" && i + 1 < argc) {
            o.shot = argv[++i];
        } else if (a == "--runs" && i + 1 < argc) {
            o.runs = std::max(1, std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr, "usage: bench_windowplayback [--graph WxH | --maximized] [--grid] [--sky] [--split | --profile] [--runs N] [--shot FILE]\n");
            std::exit(2);
        }
    }
    return o;
}

void processEventsFor(double seconds) {
    const auto end = SteadyClock::now() + Seconds(seconds);
    while (SteadyClock::now() < end) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// BM_PlayFullLogFile's run: the day file through headless playback.
double headlessSeconds(const std::string& path, bool grid) {
    // Timed from the file's opening, as the window's run is: both hold their
    // column history from start-up.
    bench::Rig rig;
    rig.s.Cloud_Show_Grid = grid ? 1 : 0;
    const auto t0 = SteadyClock::now();
    rig.playback.openSelection(path);
    const double s = Seconds(SteadyClock::now() - t0).count();
    if (rig.columns != kMaxOfflineMessages || rig.ends != 1) {
        std::fprintf(stderr, "the headless playback did not play the whole file\n");
        std::exit(1);
    }
    rig.playback.closeOfflineFile();
    return s;
}

// One playback through the window's menu and file dialog: from the moment
// the file is chosen until the "End of file" box.
double windowSeconds(MainWindow& w, const std::string& path, std::vector<std::string>& boxes) {
    SteadyClock::time_point chosen{};
    QTimer poll;
    testutil::chooseInNextFileDialog(poll, QString::fromStdString(path), [&] { chosen = SteadyClock::now(); });
    boxes.clear();
    SteadyClock::time_point ended{};
    w.messageBoxHook = [&](const std::string& text) {
        boxes.push_back(text);
        if (text == "End of file" && ended == SteadyClock::time_point{}) ended = SteadyClock::now();
    };
    w.findChild<QAction*>("mnuFileOpen")->trigger();  // plays the file to its end
    if (ended == SteadyClock::time_point{} || chosen == SteadyClock::time_point{} ||
        w.playback().state().OfflineMsgNumber != kMaxOfflineMessages) {
        std::fprintf(stderr, "the window did not play the whole file (%d messages)%s%s\n",
                     w.playback().state().OfflineMsgNumber, boxes.empty() ? "" : "; last box: ",
                     boxes.empty() ? "" : boxes.back().c_str());
        std::exit(1);
    }
    return Seconds(ended - chosen).count();
}

// CPU seconds this process has used so far (the X server's are not counted).
double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    const Options opt = parse(argc, argv);
    const std::string path = bench::dayFile().path;

    // The program's settings and instance lock in a folder of their own.
    QTemporaryDir home;
    if (!home.isValid()) return 1;
    const std::string root = home.path().toStdString();
    const std::string config = root + "/config", run = root + "/run";
    std::filesystem::create_directories(config + "/nubiron");
    std::filesystem::create_directories(run);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
    // The headless rig's instrument and graph mode.
    std::ofstream(config + "/nubiron/NUBIRON1.INI")
        << "[NUBIRON]\r\nCEILOMETER=29\r\nCloudmode=2\r\nCloud_Show_Grid=" << (opt.grid ? 1 : 0) << "\r\n"
        << (opt.sky ? "Show_Sky_Cond=1\r\nSky_Cond_On_Top=1\r\n" : "");

    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    app.setQuitOnLastWindowClosed(false);
    MainWindow w;
    if (!w.startedOk()) return 1;
    std::vector<std::string> boxes;
    w.messageBoxHook = [&](const std::string& text) { boxes.push_back(text); };
    if (opt.maximized) {
        w.showMaximized();
    } else {
        w.resize(opt.graphWidth + 300, opt.graphHeight + 200);
        w.show();
    }
    processEventsFor(0.5);
    if (opt.maximized && w.screen() && w.size() != w.screen()->availableGeometry().size()) {
        // Without a window manager nobody maximises: the window takes the screen itself.
        w.setGeometry(w.screen()->availableGeometry());
        processEventsFor(0.5);
    }
    if (!opt.maximized) {
        // The window's size that gives the graph the asked size.
        for (int i = 0; i < 3; ++i) {
            const QSize g = w.findChild<QWidget*>("picCombination")->size();
            if (g == QSize(opt.graphWidth, opt.graphHeight)) break;
            w.resize(w.width() + opt.graphWidth - g.width(), w.height() + opt.graphHeight - g.height());
            processEventsFor(0.3);
        }
    }
    if (opt.split || opt.profile) {
        w.runCommand(opt.split ? Command::SplitScreen : Command::LinePlot);
        processEventsFor(0.5);
    }
    const QWidget* graph = w.findChild<QWidget*>("picCombination");
    const QSize screen = w.screen() ? w.screen()->size() : QSize();
    std::printf("platform %s, screen %dx%d, window %dx%d, graph %dx%d\n",
                QGuiApplication::platformName().toStdString().c_str(), screen.width(), screen.height(), w.width(),
                w.height(), graph->width(), graph->height());

    headlessSeconds(path, opt.grid);  // warm-up: the file in the page cache, the code paged in
    std::vector<double> headless, window, ratios;
    for (int i = 0; i < opt.runs; ++i) {
        const double c0 = cpuSeconds();
        const double h = headlessSeconds(path, opt.grid);
        const double c1 = cpuSeconds();
        // The graph in view: the time-height graph, or the profile plot alone.
        auto* shown = w.findChild<GraphWidget*>(opt.profile ? "picLines" : "picCombination");
        const int paintsBefore = shown->paints();
        const int drawingsBefore = w.core().profilePlot->drawings();
        const double s = windowSeconds(w, path, boxes);
        const int paints = shown->paints() - paintsBefore;
        const int drawings = w.core().profilePlot->drawings() - drawingsBefore;
        const double c2 = cpuSeconds();
        if (i + 1 == opt.runs && !opt.shot.empty()) {
            processEventsFor(0.5);
            w.screen()->grabWindow(0).save(QString::fromStdString(opt.shot));
        }
        w.runCommand(Command::CloseOfflineFile);
        processEventsFor(0.2);
        headless.push_back(h);
        window.push_back(s);
        ratios.push_back(s / h);
        std::printf("run %d: headless %.0f ms (cpu %.0f), window %.0f ms (cpu %.0f, graph shown %d times, profile "
                    "drawn %d times), ratio %.2f\n",
                    i + 1, h * 1e3, (c1 - c0) * 1e3, s * 1e3, (c2 - c1) * 1e3, paints, drawings, s / h);
        std::fflush(stdout);
    }
    const double hb = *std::min_element(headless.begin(), headless.end());
    const double wb = *std::min_element(window.begin(), window.end());
    std::printf("headless best %.0f ms, typical %.0f ms\n", hb * 1e3, median(headless) * 1e3);
    std::printf("window   best %.0f ms, typical %.0f ms\n", wb * 1e3, median(window) * 1e3);
    std::printf("ratio best/best %.2f, typical %.2f (best pair %.2f)\n", wb / hb, median(ratios),
                *std::min_element(ratios.begin(), ratios.end()));
    w.shutdownAndQuit();
    return 0;
}
