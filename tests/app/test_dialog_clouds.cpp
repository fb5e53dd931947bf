// The cloud graph settings dialog: its checks with their exact messages,
// what OK stores (the interval only at OK, never while the dialog is open),
// the colour boxes, and the dialog itself on the offscreen screen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "app/dialogs/cloudsdialog.h"
#include "app/dialogs/colourbox.h"
#include "drawngrid.h"

using namespace nb;
using nb::testutil::DrawnGrid;

namespace {

// NX17 in feet, the height model every check here uses.
const HeightModel kNx17Feet{kNX17, 0, 770, 1.0};

// Default values from a fresh Settings, with user Y limits switched on and the two given texts.
CloudValues userLimits(const char* low, const char* high) {
    CloudValues v = loadClouds(Settings{});
    v.yUserDefined = true;
    v.yLow = low;
    v.yHigh = high;
    return v;
}

}  // namespace

// Each case runs checkClouds and expects no problem, or the exact message with the field and, for
// a colour limit, its index. Height sentences end in two spaces and colour limit sentences in one.
TEST(CloudsCheck, MessagesInTheOrderOfTheChecks) {
    struct Case {
        const char* what;
        CloudValues v;
        const char* message;  // nullptr: passes
        // limit is only compared when field is CloudField::Limit.
        CloudField field = CloudField::YLow;
        int limit = 0;
    };
    // Default values with the five colour limit texts replaced, and user Y limits off unless asked
    // for.
    auto limits = [](std::array<std::string, 5> l, bool user = false) {
        CloudValues v = loadClouds(Settings{});
        v.limits = std::move(l);
        v.yUserDefined = user;
        return v;
    };
    // Under a preset the low box is inactive, but its text must still fit when stored; the case
    // expects the YLow default field.
    CloudValues presetTooLarge = loadClouds(Settings{});
    presetTooLarge.yLow = "-1e12";
    // Of two unreadable heights the high one is reported. Equal limits count as out of order at
    // the second of the pair, index 2. The limit loop stops at the first unreadable text, so 500 >
    // 2 is never reported. A limit of -400 at index 4 gets both its range and its order sentence.
    // Steps of 0.01 pass even though their binary differences are inexact.
    const Case cases[] = {
        {"high abc, low xyz", userLimits("xyz", "abc"), "\"abc\" cannot be converted to a number.", CloudField::YHigh},
        {"only the low", userLimits("1 0", "3000"), "\"1 0\" cannot be converted to a number.", CloudField::YLow},
        {"NX17 at 30000 ft", userLimits("0", "30000"), "The valid range of altitudes is from 0 to 25300 feet.  ",
         CloudField::YHigh},
        {"1000 to 2500 ft", userLimits("1000", "2500"),
         "The altitude plotting range should be at least 2000 feet.  ", CloudField::YLow},
        {"1000 to 3000 ft", userLimits("1000", "3000"), nullptr},
        {"equal limits", limits({"1.00", "2.00", "2.00", "6.00", "10.00"}),
         "The color limits are not in an ascending order. ", CloudField::Limit, 2},
        {"loop stops at a text", limits({"1", "x", "500", "2", "1"}), "Can not be converted to a number: x ",
         CloudField::Limit, 1},
        {"out of range", limits({"-328", "0", "1", "2", "3"}),
         "The valid range of numbers for color limits is from -327 to 327. ", CloudField::Limit, 0},
        {"both sentences of one limit", limits({"1", "2", "3", "4", "-400"}),
         "The valid range of numbers for color limits is from -327 to 327. "
         "The color limits are not in an ascending order. ",
         CloudField::Limit, 4},
        {"steps of 0.01 in binary", limits({"0.05", "0.06", "0.07", "2.06", "2.07"}), nullptr},
        {"heights and limits together", [&] {
             // Low -5 is out of range, the 1005 foot span is under 2000 and the limits 1, 1
             // repeat, so all three sentences are joined and YLow is reported first.
             CloudValues v = userLimits("-5", "1000");
             v.limits = {"1", "1", "2", "3", "4"};
             return v;
         }(),
         "The valid range of altitudes is from 0 to 25300 feet.  "
         "The altitude plotting range should be at least 2000 feet.  "
         "The color limits are not in an ascending order. ",
         CloudField::YLow},
        {"too large under a preset", presetTooLarge, "The number \"-1e12\" is too large to be stored.  "},
    };
    for (const Case& c : cases) {
        const auto problem = checkClouds(c.v, kNx17Feet);
        if (!c.message) {
            EXPECT_FALSE(problem) << c.what << ": " << problem->message;
            continue;
        }
        ASSERT_TRUE(problem) << c.what;
        EXPECT_EQ(problem->message, c.message) << c.what;
        EXPECT_EQ(problem->field, c.field) << c.what;
        // Only a colour limit problem carries a meaningful index.
        if (c.field == CloudField::Limit) {
            EXPECT_EQ(problem->limit, c.limit) << c.what;
        }
    }
}

// Colour limits load from hundredths into two-decimal text and are stored back by rounding half to
// even. Point size and preset values that no option shows load as empty and are kept on apply.
TEST(CloudsLoadApply, LimitsColoursModesAndOptionsNoneShows) {
    DrawnGrid g;
    Settings& s = g.s;
    // Hundredths: -20 loads as "-0.20" and 350 as "3.50".
    s.Clouds_Limit = {-20, 100, 350, 600, 1000};
    s.Chit_Point_Size = 9;
    s.Step_Linear = 3;  // NX17 offers three presets
    CloudValues v = loadClouds(s);
    EXPECT_EQ(v.limits[0], "-0.20");
    EXPECT_EQ(v.limits[2], "3.50");
    EXPECT_FALSE(v.pointSize);
    EXPECT_FALSE(v.preset);

    // Exponent notation is read: "0.015e3" is 15, stored as 1500.
    v.limits = {"1", "2.125", "2.135", "5", "0.015e3"};
    // Box colours go into the settings unchanged by apply.
    v.classColours[4] = 0x00FF00;
    v.hitColours[1] = 0x0000FF;
    ASSERT_FALSE(checkClouds(v, kNx17Feet));
    applyClouds(v, s, g.menus, false, g.grid);
    EXPECT_EQ(s.Clouds_Limit, (std::array<int32_t, 5>{100, 212, 214, 500, 1500}));  // 212.5 and 213.5 to even
    EXPECT_EQ(s.Clouds_Color[4], 0x00FF00);
    EXPECT_EQ(s.HitColor[1], 0x0000FF);
    EXPECT_EQ(s.Chit_Point_Size, 9);  // nothing selected: kept
    EXPECT_EQ(s.Step_Linear, 3);

    // One row per case: ceilometer type, Cloudmode and SavedCloudmode before apply; the
    // both-graphs choice; the two modes expected afterwards; and whether the hit button stays
    // pressed.
    struct Mode {
        int16_t type, cloudmode, saved;
        bool both;
        int16_t wantMode, wantSaved;
        bool hitPressed;
    };
    // Both graphs sets mode 2. NX17 also sets the saved mode to 2, while KR15 keeps its saved
    // mode. Leaving mode 2 gives mode 0 and releases the hit button.
    const Mode modes[] = {
        {kNX17, 0, 0, true, 2, 2, true},
        {kKR15, 1, 1, true, 2, 1, true},  // KR15 keeps the mode to return to
        {kNX17, 2, 2, false, 0, 0, false},
        {kKR15, 2, 1, false, 0, 1, false},
        {kNX17, 1, 1, false, 1, 1, true},  // "No" outside mode 2 changes nothing
    };
    for (const Mode& m : modes) {
        s.CEILOMETER = m.type;
        s.Cloudmode = m.cloudmode;
        s.SavedCloudmode = m.saved;
        // The buttons are reset for each row, so the expected state comes from this apply alone.
        g.menus.buttons.CloudHit = true;
        g.menus.buttons.CloudIntensity = false;
        CloudValues mv = loadClouds(s);
        mv.bothGraphs = m.both;
        applyClouds(mv, s, g.menus, false, g.grid);
        EXPECT_EQ(s.Cloudmode, m.wantMode) << m.type << " " << m.cloudmode;
        EXPECT_EQ(s.SavedCloudmode, m.wantSaved) << m.type << " " << m.cloudmode;
        EXPECT_EQ(g.menus.buttons.CloudHit, m.hitPressed) << m.type << " " << m.cloudmode;
        // The intensity button ends up pressed exactly when both graphs were chosen.
        EXPECT_EQ(g.menus.buttons.CloudIntensity, m.both);
    }
}

// Messages keep arriving under the modal dialog and interval learning may
// set Message_Interval meanwhile: the dialog must neither hold nor rewrite it
// while open, and OK scales the interval it finds by the change of
// compression alone.
TEST(CloudsLoadApply, IntervalIsLeftAloneWhileOpenAndScaledOnlyByAChangeOfCompression) {
    // A row gives the compression and interval at load, any interval learnt while the dialog is
    // open, the new compression, the interval expected after OK, and whether the compression
    // change is reported.
    struct Case {
        int16_t compress, interval;  // when the dialog opens
        int16_t learnt;              // set by interval learning while it is open (0: none)
        int16_t newCompress;
        int16_t want;
        bool cleared;
    };
    // Every row matches scaling by (new + 1) / (old + 1), rounded half to even. From 0 to 1, 15
    // becomes 30; from 1 to 2, 20 becomes 30; from 2 to 0, the learnt 45 becomes 15. The 32767 row
    // would give 98301 and is held at 32767.
    const Case cases[] = {
        {2, 36, 45, 2, 45, false},  // divide-then-multiply would make 135
        {2, 36, 45, 0, 15, true},
        {2, 36, 0, 2, 36, false},
        {0, 15, 0, 1, 30, true},
        {1, 20, 0, 2, 30, true},
        {2, 20, 0, 1, 13, true},   // 13.33
        {1, 25, 0, 0, 12, true},   // 12.5 to even
        {0, 32767, 0, 2, 32767, true},  // held to 16 bits
    };
    for (const Case& c : cases) {
        DrawnGrid g;
        g.s.Compress = c.compress;
        g.s.Message_Interval = c.interval;
        CloudValues v = loadClouds(g.s);
        // Loading only reads the interval; it must not write it.
        EXPECT_EQ(g.s.Message_Interval, c.interval) << "changed by loading";
        // Simulates learning, so OK has to use the interval it finds at that moment.
        if (c.learnt) g.s.Message_Interval = c.learnt;
        v.compress = c.newCompress;
        const CloudsApplied applied = applyClouds(v, g.s, g.menus, false, g.grid);
        EXPECT_EQ(g.s.Message_Interval, c.want) << c.compress << "->" << c.newCompress << " from " << c.interval;
        EXPECT_EQ(g.s.Compress, c.newCompress);
        // compressionChanged is true only when the new compression differs from the stored one.
        EXPECT_EQ(applied.compressionChanged, c.cleared);
        // Erased whether or not the compression changed; the new layout
        // draws it again.
        EXPECT_FALSE(g.grid.drawn());
    }

    // A compression no option shows is kept with its interval.
    DrawnGrid g;
    // Compression 5 has no option button, so it loads as empty and apply keeps both it and the
    // interval.
    g.s.Compress = 5;
    g.s.Message_Interval = 40;
    const CloudValues v = loadClouds(g.s);
    EXPECT_FALSE(v.compress);
    EXPECT_FALSE(applyClouds(v, g.s, g.menus, false, g.grid).compressionChanged);
    EXPECT_EQ(g.s.Compress, 5);
    EXPECT_EQ(g.s.Message_Interval, 40);
}

// User Y limits set Step_Linear to 0. In the split view they are also copied to the profile plot's
// Y settings; in the single view those stay at 0, 0 and 25500.
TEST(CloudsLoadApply, SplitViewGivesTheRangeToTheProfilePlot) {
    for (bool split : {false, true}) {
        DrawnGrid g;
        CloudValues v = userLimits("1000", "9000");
        const CloudsApplied applied = applyClouds(v, g.s, g.menus, split, g.grid);
        EXPECT_EQ(g.s.Clouds_Y_User_Defined, -1);
        EXPECT_EQ(g.s.Step_Linear, 0);
        EXPECT_EQ(applied.sharedWithProfile, split);
        EXPECT_EQ(g.s.Backscatter_Y_User_Defined, split ? -1 : 0);
        EXPECT_EQ(g.s.Backscatter_Y_Low_Value, split ? 1000 : 0);
        EXPECT_EQ(g.s.Backscatter_Y_High_Value, split ? 9000 : 25500);
    }
}

TEST(CloudsColourBoxes, TakeColoursDraggedInTheirOwnDialogOnly) {
    // A second dialog is the source of a drag from another window, which every box must refuse.
    CloudsDialog dialog, other;
    dialog.load(Settings{}, kNx17Feet);
    other.load(Settings{}, kNx17Feet);
    dialog.show();
    other.show();
    QApplication::processEvents();
    auto* red = dialog.findChild<ColourBox*>("Cred");
    ASSERT_TRUE(red);
    // Box 0 feeds classColours[0] and box 5 feeds hitColours[0], as the checks at the end show.
    ColourBox* first = dialog.colourBox(0);
    ColourBox* hit = dialog.colourBox(5);
    EXPECT_EQ(red->colour(), 0x0000FF);  // red as a colour value

    // A swatch onto a class box, then that box onto a hit box. (The toolkit
    // sends a drop to the widget that accepted the drag's enter.)
    auto data = red->dragData();
    // The enter event must be accepted before the drop, as for a real drag.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(first, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(first, &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(first->colour(), 0x0000FF);
    // colourOfDrop gives the colour a drop would set, without setting it: here the colour box 0
    // just took.
    EXPECT_EQ(hit->colourOfDrop(first->dragData().get()), 0x0000FF);

    // Never onto a swatch, never from another window, never a text.
    EXPECT_FALSE(red->colourOfDrop(dialog.colourBox(1)->dragData().get()));
    auto foreign = other.findChild<ColourBox*>("Cyellow")->dragData();
    QDragEnterEvent foreignEnter(QPoint(5, 5), Qt::CopyAction, foreign.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(hit, &foreignEnter);
    // The drag from the other dialog is refused at enter, and colourOfDrop gives nothing for it.
    EXPECT_FALSE(foreignEnter.isAccepted());
    EXPECT_FALSE(hit->colourOfDrop(foreign.get()));
    // Plain text is no colour, even when it reads as a number.
    QMimeData text;
    text.setText("255");
    EXPECT_FALSE(hit->colourOfDrop(&text));
    EXPECT_EQ(hit->colour(), Settings{}.HitColor[0]);

    // Picking: the chooser's colour, or nothing on its Cancel.
    std::optional<Colour> chosen = 0x123456;
    dialog.chooseColour = [&](Colour) { return chosen; };
    emit hit->pickRequested();
    EXPECT_EQ(hit->colour(), 0x123456);
    chosen.reset();
    emit hit->pickRequested();
    EXPECT_EQ(hit->colour(), 0x123456);
    // values() reads the boxes' current colours, including the colour dropped on box 0 and the one
    // picked for box 5.
    EXPECT_EQ(dialog.values().classColours[0], 0x0000FF);
    EXPECT_EQ(dialog.values().hitColours[0], 0x123456);
}

// The loaded settings are shown in the controls. Each Limit label shows the text of the next limit
// box and updates as it is typed in; Limit4 shows 327, the top of the range. OK only accepts once
// the check passes.
TEST(CloudsDialogWindow, OpensLoadedAndStoresOnOkOnly) {
    Settings s;
    s.Units = 1;
    s.Compress = 2;
    s.Message_Interval = 36;
    // With Cloudmode 2, OptbothGraph0 is the button checked at load.
    s.Cloudmode = 2;
    CloudsDialog dialog;
    std::vector<std::string> messages;
    dialog.showMessage = [&](const std::string& m) { messages.push_back(m); };
    dialog.load(s, {kNX17, 1, 770, 1.0});
    dialog.show();
    QApplication::processEvents();
    EXPECT_EQ(dialog.windowTitle(), "Cloud Graph Settings");
    // NX17 offers three presets.
    EXPECT_EQ(dialog.findChild<QComboBox*>("cboYRange")->count(), 3);
    EXPECT_TRUE(dialog.findChild<QRadioButton*>("OptbothGraph0")->isChecked());
    EXPECT_TRUE(dialog.findChild<QRadioButton*>("OptCompress2")->isChecked());
    EXPECT_TRUE(dialog.findChild<QLabel*>("MetersLabel")->isVisible());
    EXPECT_EQ(dialog.findChild<QLineEdit*>("txtLimit0")->text(), "1.00");
    EXPECT_EQ(dialog.findChild<QLabel*>("Limit0")->text(), "2.00");
    EXPECT_EQ(dialog.findChild<QLabel*>("Limit4")->text(), "327");
    dialog.findChild<QLineEdit*>("txtLimit1")->setText("1.5");
    EXPECT_EQ(dialog.findChild<QLabel*>("Limit0")->text(), "1.5");

    // 1 after 1.5 and "3.50"-style values breaks the ascending order, so OK only shows the message
    // and the dialog stays open.
    dialog.findChild<QLineEdit*>("txtLimit3")->setText("1");
    auto* ok = dialog.findChild<QPushButton*>("cmdOk");
    ok->click();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "The color limits are not in an ascending order. ");
    EXPECT_TRUE(dialog.isVisible());
    dialog.findChild<QLineEdit*>("txtLimit3")->setText("6.00");
    ok->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.accepted().limits[1], "1.5");
}

// Cancel and the close box both make run return false and store nothing: the compression stays 2
// although OptCompress0 was clicked, and the grid stays drawn. The interval learnt meanwhile, 45,
// is left as it is.
TEST(CloudsDialogWindow, CancelAndTheCloseBoxStoreNothing) {
    for (bool closeBox : {false, true}) {
        DrawnGrid g;
        g.s.Compress = 2;
        g.s.Message_Interval = 36;
        CloudsDialog dialog;
        QTimer::singleShot(0, &dialog, [&] {
            // The dialog has not rewritten the interval since opening.
            EXPECT_EQ(g.s.Message_Interval, 36);  // not the interval of one message while open
            g.s.Message_Interval = 45;            // learnt while the dialog is open
            dialog.findChild<QRadioButton*>("OptCompress0")->click();
            if (closeBox)
                dialog.close();
            else
                dialog.findChild<QPushButton*>("Command2")->click();
        });
        EXPECT_FALSE(dialog.run(g.s, g.menus, kNx17Feet, false, g.grid));
        EXPECT_EQ(g.s.Message_Interval, 45);
        EXPECT_EQ(g.s.Compress, 2);
        EXPECT_TRUE(g.grid.drawn());
    }
}
