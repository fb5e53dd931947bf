// What the real main window shows in its status bar and values frame, read
// from its widgets: every caption and colour the logic sets reaches the
// screen at once, also while the one-second clock stands still, and a red
// alarm shows its square and beeps only while the port is open.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QStatusBar>
#include <QTimer>
#include <chrono>
#include <set>
#include <thread>

#include "app/mainwindow.h"
#include "eventwait.h"
#include "files/logfile.h"
#include "platform/beeper.h"
#include "platform/pty.h"
#include "sim/generator.h"
#include "test_util.h"
#include "windowrig.h"
#include "windowsettle.h"

using namespace nb;

namespace {

// Whether the widget's rendered text has pixels of this colour (the full
// stems of the glyphs carry the pen colour exactly, or nearly so).
bool rendersColour(QWidget* w, QRgb colour) {
    const QImage img = w->grab().toImage();
    auto near = [](int a, int b) { return std::abs(a - b) <= 24; };
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = img.pixel(x, y);
            if (near(qRed(p), qRed(colour)) && near(qGreen(p), qGreen(colour)) && near(qBlue(p), qBlue(colour)))
                return true;
        }
    return false;
}

// Counts the paint events of the widgets it watches, and which of them have
// been painted.
class PaintCounter : public QObject {
public:
    void watch(QWidget* w) {
        w->installEventFilter(this);
        watched.insert(w);
    }
    bool allPainted() const { return painted == watched; }
    int paints = 0;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint) {
            ++paints;
            painted.insert(o);
        }
        return false;
    }

private:
    std::set<QObject*> watched, painted;
};

// The window's first showing lasts past show(): the replot after its layout
// repaints the graphs until it has run. Once it has, a repaint of every
// watched widget asked for then is painted in one pass with whatever was
// still pending. The clock line retakes its picture of what lies behind it
// after that pass (the frame's painting shows in it); the window has settled
// once a repaint of the clock line alone paints nothing else.
void waitForFirstShowing(MainWindow& w, QWidget* clockLine, const std::vector<QWidget*>& others) {
    const QTimer& replot = w.core().resizeTimer;
    // A layout pass while this waits (one queued by the showing) starts the
    // replot again: the wait starts again with it.
    for (int round = 0; round == 0 || replot.isActive(); ++round) {
        ASSERT_LT(round, 10) << "the window keeps laying itself out";
        ASSERT_TRUE(testutil::waitForReplotAfterLayout(w));
        PaintCounter all;
        for (QWidget* widget : others)
            if (widget->isVisible()) {  // a hidden widget is never painted
                all.watch(widget);
                widget->update();
            }
        ASSERT_TRUE(testutil::waitUntil([&] { return all.allPainted(); })) << "the first showing painted";
        PaintCounter alone;
        alone.watch(clockLine);
        for (int pass = 0;; ++pass) {
            ASSERT_LT(pass, 10) << "the clock line keeps painting what lies behind it";
            all.paints = alone.paints = 0;
            clockLine->update();
            ASSERT_TRUE(testutil::waitUntil([&] { return alone.paints > 0; }));
            if (all.paints == 0) break;
        }
    }
}

const QRgb kRedRgb = qRgb(128, 0, 0);
const QRgb kGreenRgb = qRgb(0, 128, 0);

// An NX29 message whose lowest cloud lies at `feet`.
std::string nx29(double feet, std::optional<char> alarm = std::nullopt) {
    sim::MessageOptions o;
    o.layers = std::vector<sim::CloudLayer>{{feet, 3}};
    o.alarmChar = alarm;
    return sim::buildMessage(29, 1726, o);
}

class WindowPanels : public ::testing::Test, protected testutil::WindowRig {
protected:
    // Builds the window on a settings file that opens the port (or not).
    std::unique_ptr<MainWindow> window(bool portOpen, int type = 29) {
        writeSettings(std::string("[NUBIRON]\r\nPort_open=") + (portOpen ? "1" : "0") + "\r\nCEILOMETER=" +
                      std::to_string(type) + "\r\n[Ports]\r\nCOM1=" + pty.devicePath() + "\r\n");
        return open({.clock = &clock, .beeper = &beeper, .shownAt = {1400, 700}});
    }

    // One chunk on the line, taken in by one tick of the clock.
    void send(MainWindow& w, const std::string& bytes) {
        ASSERT_TRUE(pty.writeAll(bytes));
        for (int i = 0; i < 2000 && pty.pendingForReader() != 0; ++i) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        QCoreApplication::processEvents();
        w.tickNow();
    }

    // A log file of `count` messages 15 s apart, the lowest cloud rising by
    // 100 ft from message to message.
    std::string writeLog(int count, std::optional<char> alarm = std::nullopt) {
        const std::string log = root + "/logs/A6121409.DAT";
        OleDate t = OleDate::fromParts(2026, 12, 14, 9, 0, 0);
        std::string bytes = headerLines(t);
        for (int i = 0; i < count; ++i) {
            t = addSeconds(t, 15);
            bytes += logRecord(t, nx29(1000 + 100 * i, alarm));
        }
        testutil::writeFile(log, bytes + trailerLine(t));
        return log;
    }

    template <typename T = QLabel>
    T* widget(MainWindow& w, const char* name) {
        T* found = w.findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    Pty pty{root + "/ttyTEST"};
    FakeClock clock{OleDate::fromParts(2026, 12, 14, 9, 30, 0)};
    CountingBeeper beeper;
};

// The alarm character of a live message goes through the real handler and
// instant values: the Status panel turns red with its square and the alarm
// beeps once. Replayed with the port closed, the same alarm shows red without
// a beep: the status bar asks the serial control itself.
TEST_F(WindowPanels, AlarmShowsTheRedSquareAndBeepsOnlyWhileThePortIsOpen) {
    const std::string log = writeLog(1, 'A');
    auto w = window(true);
    ASSERT_TRUE(w->startedOk());
    QLabel* square = widget(*w, "Status_Image");
    QLabel* gap = widget(*w, "Status_Image_Void");
    ASSERT_TRUE(square && gap);

    send(*w, nx29(1500, '0'));
    EXPECT_EQ(w->panels().statusPanelText(), "Status: OK");
    EXPECT_TRUE(square->isHidden());
    EXPECT_FALSE(gap->isHidden());
    QCoreApplication::processEvents();
    const int barHeight = w->statusBar()->height();

    send(*w, nx29(1500, 'A'));
    EXPECT_EQ(w->panels().statusPanelText(), "Status: ALARM");
    EXPECT_FALSE(square->isHidden()) << "the red square shows";
    EXPECT_TRUE(gap->isHidden());
    EXPECT_EQ(beeper.count, 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(w->statusBar()->height(), barHeight) << "a square never stretches the bar";

    widget<QAction>(*w, "mnuClosePort")->trigger();
    ASSERT_EQ(w->panels().errorsPanelText(), "OFF-line");
    EXPECT_FALSE(widget(*w, "Errors_Image")->isHidden()) << "OFF-line is red";
    w->playback().openSelection(log);
    ASSERT_TRUE(w->playback().offlineFileOpen());
    EXPECT_EQ(w->panels().statusPanelText(), "Status: ALARM");
    EXPECT_FALSE(square->isHidden());
    EXPECT_EQ(beeper.count, 1) << "no beep for an alarm played back off-line";
    w->playback().closeOfflineFile();
}

// At start-up only the Errors panel's "OFF-line" asks for red. The Battery
// panel of a KR15 is never set, and it shows its gap for the whole run, as
// does the Status panel until a message sets it; with the port open too.
TEST_F(WindowPanels, AtStartUpOnlyTheErrorsPanelShowsItsRedSquare) {
    for (const int type : {15, 29}) {
        for (const bool portOpen : {false, true}) {
            auto w = window(portOpen, type);
            ASSERT_TRUE(w->startedOk());
            ASSERT_EQ(w->panels().errorsPanelText(), "OFF-line");
            const struct {
                const char* square;
                const char* gap;
                bool red;
            } pairs[] = {{"Errors_Image", "Errors_Image_Void", true},
                         {"Status_Image", "Status_Image_Void", false},
                         {"Battery_Image", "Battery_Image_Void", false}};
            for (const auto& p : pairs) {
                QLabel* square = widget(*w, p.square);
                QLabel* gap = widget(*w, p.gap);
                ASSERT_TRUE(square && gap);
                EXPECT_EQ(square->isVisible(), p.red) << p.square << ", type " << type << ", port open " << portOpen;
                EXPECT_EQ(gap->isVisible(), !p.red) << p.gap << ", type " << type << ", port open " << portOpen;
            }
            EXPECT_EQ(beeper.count, 0);
        }
    }
}

// The squares keep their sizes, the panels theirs.
TEST_F(WindowPanels, SquaresAndPanelsKeepTheirDesignSizes) {
    auto w = window(false);
    for (const auto& [name, side] : {std::pair{"Errors_Image", 32}, {"Status_Image", 32}, {"Battery_Image", 16}}) {
        QLabel* label = widget(*w, name);
        ASSERT_TRUE(label);
        ASSERT_EQ(label->pixmap().size(), QSize(side, side)) << name;
        EXPECT_EQ(label->pixmap().toImage().pixel(side / 2, side / 2), qRgb(255, 0, 0)) << name;
    }
    // 3419 twips at 15 twips a pixel, in a window far wider than the panels.
    EXPECT_EQ(widget(*w, "Action")->width(), 3419 / 15);
}

// A file played to its end with the clock stopped: the values frame shows
// the last message, its time in green.
TEST_F(WindowPanels, PlaybackShowsTheLastMessageWithItsTimeInGreen) {
    const std::string log = writeLog(40);
    auto w = window(false);
    w->playback().openSelection(log);
    ASSERT_TRUE(w->playback().offlineFileOpen());
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), "End of file");
    QCoreApplication::processEvents();

    EXPECT_EQ(widget(*w, "CloudValue0")->text(), "04900") << "the 40th message, not the 39th";
    EXPECT_EQ(widget(*w, "lblCloudtext0")->text(), "Cloud Height 1");
    QLabel* dateTime = widget(*w, "lblDateTime");
    EXPECT_EQ(dateTime->text(), "14-Dec 09:10:00");
    EXPECT_TRUE(rendersColour(dateTime, kGreenRgb));

    // Leaving off-line mode starts the clock, whose next tick writes now in black.
    w->playback().closeOfflineFile();
    w->tickNow();
    EXPECT_EQ(dateTime->text(), "14-Dec 09:30:00");
    EXPECT_FALSE(rendersColour(dateTime, kGreenRgb));
}

// Messages overdue: the frame's "Last Values" and the date label turn red
// together; the next message brings both back to black.
TEST_F(WindowPanels, OverdueMessagesTurnTheDateLabelRedWithTheFrame) {
    auto w = window(true);
    auto* frame = widget<QGroupBox>(*w, "fraValues");
    QLabel* dateTime = widget(*w, "lblDateTime");
    ASSERT_TRUE(frame && dateTime);
    send(*w, nx29(1500));
    EXPECT_EQ(widget(*w, "CloudValue0")->text(), "01500") << "shown as the message is handled";
    EXPECT_FALSE(rendersColour(dateTime, kRedRgb));

    clock.advanceSeconds(200);
    w->tickNow();
    EXPECT_EQ(w->panels().errorsPanelText(), "NO MESSAGE");
    EXPECT_TRUE(frame->title().startsWith("Last Values"));
    EXPECT_EQ(dateTime->text(), "14-Dec 09:30:00") << "the time of the last message";
    EXPECT_TRUE(rendersColour(dateTime, kRedRgb));

    send(*w, nx29(1600));
    EXPECT_TRUE(frame->title().startsWith("Instant Values"));
    EXPECT_EQ(dateTime->text(), "14-Dec 09:33:20");
    EXPECT_FALSE(rendersColour(dateTime, kRedRgb));
}

// While nothing arrives the clock still shows each second, but repaints
// only the date-time line: no graph and no other part of the values frame.
// A message repaints the graphs as before.
TEST_F(WindowPanels, AQuietSecondRepaintsOnlyTheClock) {
    auto w = window(true);
    QLabel* dateTime = widget(*w, "lblDateTime");
    ASSERT_TRUE(dateTime);
    PaintCounter graphs, frame, clockLine;
    std::vector<QWidget*> others;
    for (const char* name : {"picCombination", "picLines", "picXLabels", "picYLabels", "picXLabelsBack", "picYLabelsBack"}) {
        others.push_back(widget<QWidget>(*w, name));
        graphs.watch(others.back());
    }
    others.push_back(widget<QWidget>(*w, "fraValues"));
    frame.watch(others.back());
    clockLine.watch(dateTime);
    waitForFirstShowing(*w, dateTime, others);
    ASSERT_FALSE(HasFatalFailure());

    for (int second = 1; second <= 3; ++second) {
        // Every update asked for in a tick is painted in one pass: once the
        // clock line has been painted, so would a graph have been.
        graphs.paints = frame.paints = clockLine.paints = 0;
        clock.advanceSeconds(1);
        w->tickNow();
        ASSERT_TRUE(testutil::waitUntil([&] { return clockLine.paints > 0; })) << "second " << second;
        EXPECT_EQ(dateTime->text(), QString("14-Dec 09:30:0%1").arg(second));
        EXPECT_EQ(graphs.paints, 0) << "second " << second;
        EXPECT_EQ(frame.paints, 0) << "second " << second;
    }

    send(*w, nx29(1500));
    EXPECT_TRUE(testutil::waitUntil([&] { return graphs.paints > 0; })) << "a message repaints the graphs";
}

}  // namespace
