// The backscatter profile settings dialog: its checks with their exact
// messages, what OK stores and what it gives the time-height graph in the
// split view, and the dialog itself on the offscreen screen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "app/dialogs/backscatterdialog.h"
#include "drawngrid.h"

using namespace nb;
using nb::testutil::DrawnGrid;

namespace {

// The NX17 height model in feet (second field 0); the metres twin below differs only in that
// field, and the cases show it gives 25300 feet as the altitude ceiling.
const HeightModel kNx17Feet{kNX17, 0, 770, 1.0};
// With the second field 1 the altitude messages switch to meters, and the minimum plotting span
// becomes 600 meters instead of 2000 feet.
const HeightModel kNx17Metres{kNX17, 1, 770, 1.0};
// KR30 with a gate scale of 1: 255 samples, one per row.
const HeightModel kKr30Feet{kKR30, 0, 255, 1.0};
// The same KR30 model in metres: the cases expect a ceiling of 7650 meters here, against 25500
// feet for kKr30Feet.
const HeightModel kKr30Metres{kKR30, 1, 255, 1.0};

}  // namespace

// Each case fills the two user flags and the six text boxes, runs checkBackscatter, and expects
// either no problem or the exact joined message with the box it names. Every sentence ends in two
// spaces, so several sentences can be compared as one string.
TEST(BackscatterCheck, MessagesInTheOrderOfTheChecks) {
    struct Case {
        const char* what;
        HeightModel model;
        bool xUser;
        const char *xLow, *xHigh;
        bool yUser;
        const char *yLow, *yHigh;
        const char* message;  // nullptr: passes
        // The box a failing check reports; passing cases leave it at XLow, and the loop never
        // reads it for them.
        BackscatterField field = BackscatterField::XLow;
    };
    using F = BackscatterField;
    // The cases show the order of the checks. Numbers are read even in an inactive box, and of two
    // unreadable boxes the later one is reported. The 0.1 minimum span is compared with tolerance:
    // 0.3 - 0.2 is 0.09999999999999998 in binary yet passes, while 10.05 - 10 = 0.05 fails. A user
    // Y limit of 1e12 meets the altitude range check before the storage check, so it gets the
    // range sentence rather than "too large".
    const Case cases[] = {
        {"letter in the inactive box", kNx17Feet, false, "1a", "10", false, "0", "25500",
         "\"1a\" cannot be converted to a number.", F::XLow},
        {"the later of two bad boxes", kNx17Feet, true, "x", "10", false, "0", "b",
         "\"b\" cannot be converted to a number.", F::YHigh},
        {"empty is no number", kNx17Feet, false, "-10", "10", true, "", "2000",
         "\"\" cannot be converted to a number.", F::YLow},
        {"limits +-327", kNx17Feet, true, "-327", "327", false, "0", "25500", nullptr},
        {"limit -327.01", kNx17Feet, true, "-327.01", "327", false, "0", "25500",
         "The valid range of numbers for X-Axis is from -327 to 327.  ", F::XLow},
        {"limit 327.01", kNx17Feet, true, "0", "327.01", false, "0", "25500",
         "The valid range of numbers for X-Axis is from -327 to 327.  ", F::XHigh},
        {"10 to 10.05", kNx17Feet, true, "10", "10.05", false, "0", "25500",
         "The minimum difference is 0.1 for X-Axis.  ", F::XHigh},
        {"10 to 10.1", kNx17Feet, true, "10", "10.1", false, "0", "25500", nullptr},
        {"0.2 to 0.3 in binary", kNx17Feet, true, "0.2", "0.3", false, "0", "25500", nullptr},
        {"0 to 600 m", kNx17Metres, false, "-10", "10", true, "0", "600", nullptr},
        {"0 to 599 m", kNx17Metres, false, "-10", "10", true, "0", "599",
         "The altitude plotting range should be at least 600 meters.  ", F::YLow},
        {"NX17 maximum in feet", kNx17Feet, false, "-10", "10", true, "0", "25300", nullptr},
        {"above the NX17 maximum", kNx17Feet, false, "-10", "10", true, "0", "25301",
         "The valid range of altitudes is from 0 to 25300 feet.  ", F::YHigh},
        {"KR30 maximum in feet", kKr30Feet, false, "-10", "10", true, "0", "25500", nullptr},
        {"KR30 maximum in metres", kKr30Metres, false, "-10", "10", true, "7000", "7651",
         "The valid range of altitudes is from 0 to 7650 meters.  ", F::YHigh},
        {"all sentences in one box", kNx17Feet, true, "-400", "-400", true, "-100", "1000",
         "The valid range of numbers for X-Axis is from -327 to 327.  The minimum difference is 0.1 for X-Axis.  "
         "The valid range of altitudes is from 0 to 25300 feet.  "
         "The altitude plotting range should be at least 2000 feet.  ",
         F::XLow},
        // Stored whatever the option: a number beyond 32 bits is refused, not
        // cast.
        {"too large under Full", kNx17Feet, false, "1e12", "10", false, "0", "25500",
         "The number \"1e12\" is too large to be stored.  ", F::XLow},
        {"beyond double under Full", kNx17Feet, false, "-10", "1e400", false, "0", "25500",
         "The number \"1e400\" is too large to be stored.  ", F::XHigh},
        {"too large under a preset", kNx17Feet, false, "-10", "10", false, "0", "1e12",
         "The number \"1e12\" is too large to be stored.  ", F::YHigh},
        {"too large as a user limit", kNx17Feet, false, "-10", "10", true, "0", "1e12",
         "The valid range of altitudes is from 0 to 25300 feet.  ", F::YHigh},
    };
    for (const Case& c : cases) {
        BackscatterValues v;
        v.xUserDefined = c.xUser;
        v.xLow = c.xLow;
        v.xHigh = c.xHigh;
        v.yUserDefined = c.yUser;
        v.yLow = c.yLow;
        v.yHigh = c.yHigh;
        // The result converts to false when the values pass, and otherwise carries the message and
        // the field to focus.
        const auto problem = checkBackscatter(v, c.model);
        if (!c.message) {
            // The streamed text is only built when the expectation fails, so problem is
            // dereferenced only when it holds a value.
            EXPECT_FALSE(problem) << c.what << ": " << problem->message;
            continue;
        }
        // ASSERT ends the test here, so the two checks below never read an empty result.
        ASSERT_TRUE(problem) << c.what;
        EXPECT_EQ(problem->message, c.message) << c.what;
        EXPECT_EQ(problem->field, c.field) << c.what;
    }
}

// Loading turns the stored hundredths into text and leaves empty any option whose stored value no
// button shows. Applying stores the boxes and keeps the settings of those empty options.
TEST(BackscatterLoadApply, StoresTheFieldsAndKeepsValuesNoOptionShows) {
    Settings s;
    // Back_Step_Linear 3 is beyond KR15's two presets, so loading gives no preset.
    s.CEILOMETER = kKR15;    // offers two presets only
    s.Back_Step_Linear = 3;  // a hand-edited file
    s.Backscatter_Mode = 7;
    s.Backscatter_Averages = 12;
    s.Backscatter_X_Low_Value = -1234;
    // -1234 hundredths become "-12.34". Mode 7 and 12 averages have no button, so they load as
    // empty as well.
    BackscatterValues v = loadBackscatter(s);
    EXPECT_EQ(v.xLow, "-12.34");
    EXPECT_EQ(v.xHigh, "10");
    EXPECT_FALSE(v.preset);
    EXPECT_FALSE(v.mode);
    EXPECT_FALSE(v.averages);
    EXPECT_EQ(v.showGrid, 0);
    EXPECT_EQ(v.drawWidth, 1);

    v.xUserDefined = true;
    v.xLow = "2.675";  // 267.49999999999997 in binary: the typed half stays a half
    v.xHigh = "10.05";
    v.showGrid = 1;
    v.drawWidth = 3;
    DrawnGrid g;
    // applyBackscatter is only given values that have passed the check, here against a KR15 feet
    // model.
    ASSERT_FALSE(checkBackscatter(v, {kKR15, 0, 250, 1.0}));
    applyBackscatter(v, s, false, g.grid);
    // The rounding works on the typed decimal, half to even: "2.675" gives 267.5, which becomes
    // 268, and "10.05" gives exactly 1005.
    EXPECT_EQ(s.Backscatter_X_Low_Value, 268);
    EXPECT_EQ(s.Backscatter_X_High_Value, 1005);
    // A set user flag is stored as -1; a cleared one is stored as 0.
    EXPECT_EQ(s.Backscatter_X_User_Defined, -1);
    EXPECT_EQ(s.Back_Step_Linear, 3);  // nothing selected: kept
    // Mode and averages loaded as empty, so apply leaves the hand-edited values.
    EXPECT_EQ(s.Backscatter_Mode, 7);
    EXPECT_EQ(s.Backscatter_Averages, 12);
    EXPECT_EQ(s.Backscatter_Show_Grid, 1);
    EXPECT_EQ(s.Back_Draw_Width, 3);

    // User limits reset the preset; the limits are stored under a preset too.
    v.yUserDefined = true;
    v.yLow = "100.5";
    v.yHigh = "3000";
    applyBackscatter(v, s, false, g.grid);
    EXPECT_EQ(s.Backscatter_Y_User_Defined, -1);
    // Choosing user Y limits stores preset 0 in Back_Step_Linear.
    EXPECT_EQ(s.Back_Step_Linear, 0);
    EXPECT_EQ(s.Backscatter_Y_Low_Value, 100);  // half to even
    v.yUserDefined = false;
    // A preset with user limits off: the preset index is stored, and the Y text "7" is stored as
    // well.
    v.preset = 1;
    v.yLow = "7";
    applyBackscatter(v, s, false, g.grid);
    EXPECT_EQ(s.Backscatter_Y_User_Defined, 0);
    EXPECT_EQ(s.Back_Step_Linear, 1);
    EXPECT_EQ(s.Backscatter_Y_Low_Value, 7);
}

// In the split view, a changed height range is copied to the cloud graph's Y limits and its grid
// is erased. Otherwise the cloud graph's settings and grid stay as DrawnGrid set them.
TEST(BackscatterLoadApply, SplitViewGivesAChangedHeightRangeToTheGraphAfterErasingItsGrid) {
    struct Case {
        bool split;
        const char* yHigh;  // the graph shows 0..25500 by preset 0
        bool changed, shared;
    };
    const Case cases[] = {
        {true, "25500", false, false},  // unchanged: the graph keeps its range
        {true, "12000", true, true},
        {false, "12000", true, false},  // single view: the graph is never touched
    };
    for (const Case& c : cases) {
        DrawnGrid g;
        // The grid starts drawn, so an erase by apply shows up as drawn() turning false.
        ASSERT_TRUE(g.grid.drawn());
        Settings& s = g.s;
        BackscatterValues v = loadBackscatter(s);
        v.yUserDefined = true;
        v.yHigh = c.yHigh;
        // Unchanged case: with user limits off, preset 0 still gives 0..25500, so heightsChanged
        // is false.
        if (!c.changed) v.yUserDefined = false;
        const BackscatterApplied applied = applyBackscatter(v, s, c.split, g.grid);
        EXPECT_EQ(applied.heightsChanged, c.changed) << c.yHigh << " split " << c.split;
        EXPECT_EQ(applied.sharedWithGraph, c.shared) << c.yHigh << " split " << c.split;
        // The grid is erased exactly when the range was shared with the graph.
        EXPECT_EQ(g.grid.drawn(), !c.shared);
        EXPECT_EQ(s.Clouds_Y_User_Defined, c.shared ? -1 : 0);
        EXPECT_EQ(s.Clouds_Y_High_Value, c.shared ? 12000 : 25500);
    }
}

// The offscreen dialog loads the settings into its controls. A failing OK shows the check's
// message and keeps the dialog open with the typed text; a passing OK accepts.
TEST(BackscatterDialogWindow, OpensLoadedAndKeepsItsInputUntilTheCheckPasses) {
    Settings s;
    s.CEILOMETER = kKR90;
    s.Units = 1;
    // Preset 4 selects the fifth combo entry, "Step 75k", which KR90 offers.
    s.Back_Step_Linear = 4;
    s.Backscatter_Averages = 20;
    BackscatterDialog dialog;
    std::vector<std::string> messages;
    // Messages are collected through this hook instead of a message box, so OK can be clicked
    // without anything blocking.
    dialog.showMessage = [&](const std::string& m) { messages.push_back(m); };
    dialog.load(s, {kKR90, 1, 500, 1.0});
    dialog.show();
    // Lets the show take effect before visibility is checked.
    QApplication::processEvents();
    EXPECT_EQ(dialog.windowTitle(), "Backscatter Profile Settings");
    auto* combo = dialog.findChild<QComboBox*>("cboYRange");
    ASSERT_TRUE(combo);
    EXPECT_EQ(combo->count(), 5);
    EXPECT_EQ(combo->itemText(4), "Step 75k");
    EXPECT_EQ(combo->currentIndex(), 4);
    EXPECT_TRUE(combo->isEnabled());
    EXPECT_FALSE(dialog.findChild<QLineEdit*>("txtYLow")->isEnabled());
    EXPECT_TRUE(dialog.findChild<QLabel*>("MetersLabel")->isVisible());
    EXPECT_FALSE(dialog.findChild<QLabel*>("FeetLabel")->isVisible());
    EXPECT_TRUE(dialog.findChild<QRadioButton*>("optNAverages20")->isChecked());

    // Choosing user limits enables the text boxes and disables the preset combo; with a preset
    // chosen it is the other way round.
    dialog.findChild<QRadioButton*>("optYUser1")->click();
    EXPECT_TRUE(dialog.findChild<QLineEdit*>("txtYLow")->isEnabled());
    EXPECT_FALSE(combo->isEnabled());
    dialog.findChild<QLineEdit*>("txtYHigh")->setText("599");
    auto* ok = dialog.findChild<QPushButton*>("cmdOk");
    // 599 meters fails the 600 meter span, so only the message appears and the dialog stays
    // visible.
    ok->click();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "The altitude plotting range should be at least 600 meters.  ");
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.findChild<QLineEdit*>("txtYHigh")->text(), "599");

    dialog.findChild<QLineEdit*>("txtYHigh")->setText("6000");
    ok->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // accepted() returns the values the dialog held at the passing OK.
    EXPECT_TRUE(dialog.accepted().yUserDefined);
    EXPECT_EQ(dialog.accepted().yHigh, "6000");
}

// run opens the dialog modally; the zero-delay timer fires inside its event loop, changes the mode
// and then clicks Command2. run then returns false, the mode stays 2 and the grid stays drawn.
TEST(BackscatterDialogWindow, CancelStoresNothing) {
    DrawnGrid g;
    g.s.Backscatter_Mode = 2;
    BackscatterDialog dialog;
    QTimer::singleShot(0, &dialog, [&] {
        dialog.findChild<QRadioButton*>("optAverageMode3")->click();
        dialog.findChild<QPushButton*>("Command2")->click();
    });
    EXPECT_FALSE(dialog.run(g.s, kNx17Feet, true, g.grid));
    EXPECT_EQ(g.s.Backscatter_Mode, 2);
    EXPECT_TRUE(g.grid.drawn());
}
