// The label of the values frame that changes every second: on the screen it
// is pixel for pixel a plain label in the same frame, the frame measures the
// same, and a new time of the same size repaints and lays out nothing else.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

#include "app/clocklabel.h"
#include "eventwait.h"

using namespace nb;

namespace {

// Counts the paint events and layout requests of the widgets it watches.
class EventCounter : public QObject {
public:
    void watch(QWidget* w) { w->installEventFilter(this); }
    void reset() { paints = layouts = 0; }
    int paints = 0, layouts = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        if (e->type() == QEvent::LayoutRequest) ++layouts;
        return false;
    }
};

// Two frames side by side, as the values frame is built: a title, a line
// above, the label, a line below and room to spare. The left one holds a
// plain label, the right one the clock label.
struct TwinFrames {
    TwinFrames() {
        window.resize(520, 260);
        auto* row = new QHBoxLayout(&window);
        for (int i = 0; i < 2; ++i) {
            frame[i] = new QGroupBox("Instant Values [ft]", &window);
            auto* column = new QVBoxLayout(frame[i]);
            column->addWidget(new QLabel("NX29", frame[i]));
            if (i == 0) {
                label[i] = new QLabel(frame[i]);
                column->addWidget(label[i]);
            } else {
                auto* clock = new ClockLabel(frame[i]);
                label[i] = clock;
                column->addWidget(clock->holder());
            }
            column->addWidget(new QLabel("Cloud Height 1", frame[i]));
            column->addStretch(1);
            row->addWidget(frame[i]);
            painted[i].watch(label[i]);
        }
        window.show();
    }

    // Both labels painted since the last reset.
    bool bothPainted() const { return painted[0].paints > 0 && painted[1].paints > 0; }
    void resetPaints() {
        painted[0].reset();
        painted[1].reset();
    }

    // The two frames as the screen shows them (the window's backing store,
    // not a fresh rendering).
    std::pair<QImage, QImage> shown() {
        const QImage all = window.screen()->grabWindow(window.winId()).toImage();
        return {all.copy(frame[0]->geometry()), all.copy(frame[1]->geometry())};
    }

    QWidget window;
    QGroupBox* frame[2] = {};
    QLabel* label[2] = {};
    EventCounter painted[2];
};

struct Step {
    const char* text;
    const char* labelSheet;
    const char* frameSheet;
    const char* title;
};

}  // namespace

TEST(ClockLabel, ShowsAndMeasuresAsAPlainLabel) {
    TwinFrames twins;
    const Step steps[] = {
        {"14-Dec 09:30:00", "color: #000000;", "", "Instant Values [ft]"},
        {"14-Dec 09:30:01", "color: #000000;", "", "Instant Values [ft]"},
        {"3-May 23:59:59", "color: #800000;", "QGroupBox::title { color: #800000; }", "Last Values [ft]"},
        {"28-Sep 00:00:00 and a text far wider than the frame", "color: #008000;", "", "Instant Values [m]"},
        {"", "color: #000000;", "QGroupBox { background-color: #e0e0ff; }", "Instant Values [m]"},
        {"2-Jan 00:00:00", "color: #000000;", "QGroupBox::title { color: #000000; }", "Instant Values [m]"},
        {"1-Jan 00:00:00", "color: #000000;", "", "Instant Values [m]"},
    };
    for (const Step& s : steps) {
        twins.resetPaints();
        for (int i = 0; i < 2; ++i) {
            twins.label[i]->setText(s.text);
            twins.label[i]->setStyleSheet(s.labelSheet);
            twins.frame[i]->setStyleSheet(s.frameSheet);
            twins.frame[i]->setTitle(s.title);
        }
        ASSERT_TRUE(testutil::waitUntil([&] { return twins.bothPainted(); })) << s.text;
        EXPECT_EQ(twins.frame[1]->sizeHint(), twins.frame[0]->sizeHint()) << s.text;
        EXPECT_EQ(twins.label[1]->mapTo(twins.frame[1], QPoint(0, 0)),
                  twins.label[0]->mapTo(twins.frame[0], QPoint(0, 0)))
            << s.text;
        EXPECT_EQ(twins.label[1]->size(), twins.label[0]->size()) << s.text;
        // A change behind the clock label reaches it one pass later.
        EXPECT_TRUE(testutil::waitUntil([&] {
            const auto [plain, clock] = twins.shown();
            return clock == plain;
        })) << s.text;
    }
}

TEST(ClockLabel, ANewTimeOfTheSameSizeRepaintsOnlyTheLabel) {
    TwinFrames twins;
    QLabel* clock = twins.label[1];
    EventCounter frame;
    frame.watch(twins.frame[1]);
    frame.watch(clock->parentWidget());  // the holder
    clock->setText("14-Dec 09:30:01");
    ASSERT_TRUE(testutil::waitUntil([&] { return twins.painted[1].paints > 0; }));
    const QSize hint = clock->sizeHint();
    // What the window's first showing still has queued (a layout request of
    // the holder on a loaded machine) belongs to the showing, not the tick.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();

    // The same digits in another order: the same size.
    frame.reset();
    twins.painted[1].reset();
    clock->setText("14-Dec 09:30:10");
    ASSERT_TRUE(testutil::waitUntil([&] { return twins.painted[1].paints > 0; }));
    ASSERT_EQ(clock->sizeHint(), hint);
    EXPECT_EQ(frame.paints, 0) << "the frame and the holder stay as they were";
    EXPECT_EQ(frame.layouts, 1) << "only the holder heard of the new text";

    // A text that needs more room is laid out again.
    clock->setText("14-Dec 09:30:10 and a great deal more text than fits");
    EXPECT_TRUE(testutil::waitUntil([&] { return twins.frame[1]->sizeHint().width() >= clock->sizeHint().width(); }));
}
