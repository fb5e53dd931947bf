/*
 * Tests that InstantValues turns one message line into the status and battery panels, the window
 * condition text, the tilt-driven slant mode, the three cloud or visibility values with their
 * labels, and a unit switch. They also check that it refuses to be built with a missing window
 * hook. The fixture places each field at a set position of a blank 90-character line, so each case
 * changes only the field it is about. StatusPanels keeps the last text and colour sent to the
 * status and battery panels, and the rig's notices count the window updates each message causes.
 */
#include <gtest/gtest.h>

#include <vector>

#include "display/instantvalues.h"
#include "display/replot.h"
#include "displayrig.h"
#include "link/status.h"

using namespace nb;
using nb::testutil::ValuesRig;

namespace {
// Keeps only what reaches the status and battery panels; every other setter drops its input, and
// only the status text is read back.
struct StatusPanels : Panels {
    std::string status, battery;
    // Both start at -1, so an expected colour of 0 fails if the panel was never called.
    Colour statusColour = -1, batteryColour = -1;
    void setLogPanel(const std::string&, Colour) override {}
    void setErrorsPanel(const std::string&, Colour) override {}
    void setStatusPanel(const std::string& t, Colour c) override { status = t, statusColour = c; }
    void setActionPanel(const std::string&, Colour) override {}
    void setBatteryPanel(const std::string& t, Colour c) override { battery = t, batteryColour = c; }
    std::string logPanelText() const override { return {}; }
    std::string errorsPanelText() const override { return {}; }
    std::string statusPanelText() const override { return status; }
    void setHourglass() override {}
    void restoreMousePointer() override {}
};

// Field positions of a made-up row of the type table; the tests place the
// fields in a blank message so each case shows one field at work.
struct ValuesFixture : ::testing::Test {
    Settings s;
    GraphState st;
    CurrentMessage msg;
    InstrumentParams p;
    StatusPanels panels;
    SkyCondition layers;
    testutil::ShownSkyPanel skyPanel;
    // Members are initialised in declaration order, so sky and rig must stay below the objects
    // they are built from, and iv below rig.
    SkyConditionDisplay sky{layers, s.Cloud_Amount, s.CEILOMETER, skyPanel};
    ValuesRig rig{s, st, msg, p, &panels, sky};
    InstantValues& iv = rig.values;

    // Positions are 1-based, as put subtracts one. The heights are six apart, leaving room for
    // five characters and a gap. The window field sits at 70, set directly in message.
    void SetUp() override {
        p.PosAlarmChar = 2;
        p.PosDetectionStatus = 3;
        p.PosHeight1 = 5;
        p.PosHeight2 = 11;
        p.PosHeight3 = 17;
        p.PosAltHeight1 = 23;
        p.PosAltHeight2 = 29;
        p.PosStatusField = 40;
        p.PosTilt = 60;
        s.CEILOMETER = kNX17;
        msg.MsgType = 17;
    }
    // Writes v so that its first character lands at 1-based column pos. The line is first grown
    // with spaces when it is shorter than pos + v.size(), so a field can be placed past the end of
    // a short line; put(m, 5, "01234") fills indices 4 to 8.
    static void put(std::string& m, long pos, const std::string& v) {
        if (m.size() < pos + v.size()) m.resize(pos + v.size(), ' ');
        m.replace(static_cast<size_t>(pos - 1), v.size(), v);
    }
    // The defaults are alarm "0", window "100" and tilt "  0". Height 2 is "/////", the unreadable
    // form that is shown as "-----".
    std::string message(const std::string& alarm = "0", const std::string& window = "100",
                        const std::string& tilt = "  0") {
        std::string m(90, ' ');
        put(m, p.PosAlarmChar, alarm);
        put(m, p.PosDetectionStatus, "1");
        put(m, p.PosHeight1, "01234");
        put(m, p.PosHeight2, "/////");
        put(m, p.PosHeight3, "05678");
        put(m, p.PosStatusField, "000000000000");
        put(m, 70, window);
        put(m, p.PosTilt, tilt);
        return m;
    }
};
}  // namespace

// The panel gets colour values: red is 128 (palette colour 4), which the
// status bar takes as red; the palette index 4 itself would not be.
TEST_F(ValuesFixture, StatusCharacterTable) {
    struct Case {
        const char *c, *text;
        Colour colour;
    };
    const Colour red = 128;
    // Every alarm digit from 1 and 4 to 6, and "A", gives the same ALARM text. "2" gives a text of
    // its own, and the unknown "B" and "3" fall back to "Status: ?".
    for (const Case& k : {Case{"0", "Status: OK", 0}, Case{"W", "Status: WARN", red},
                          Case{"A", "Status: ALARM", red}, Case{"1", "Status: ALARM", red},
                          Case{"4", "Status: ALARM", red}, Case{"5", "Status: ALARM", red},
                          Case{"6", "Status: ALARM", red}, Case{"2", "Setup altered", red},
                          Case{"B", "Status: ?", red}, Case{"3", "Status: ?", red}}) {
        iv.updateInstantValues(message(k.c));
        EXPECT_EQ(panels.status, k.text) << k.c;
        EXPECT_EQ(panels.statusColour, k.colour) << k.c;
    }
    iv.updateInstantValues(" 0");  // cut short before the alarm character's neighbours
    EXPECT_EQ(panels.status, "Status: OK");
    // An empty line has no alarm character at all, so the unknown status is shown.
    iv.updateInstantValues("");
    EXPECT_EQ(panels.status, "Status: ?");
}

// The percentage bands are: up to 20 inoperative, 21 to 34 cleaning required, 35 to 69 cleaning
// recommended, 70 and over Ok. A field with slashes gives "//" and no verdict.
TEST_F(ValuesFixture, WindowConditionVerdicts) {
    struct Case {
        const char *field, *text;
    };
    for (const Case& k : {Case{"020", "20% (Ceilometer Inoperative)"}, Case{"021", "21% (Cleaning Required)"},
                          Case{"034", "34% (Cleaning Required)"}, Case{"035", "35% (Cleaning Recommended)"},
                          Case{"045", "45% (Cleaning Recommended)"}, Case{"069", "69% (Cleaning Recommended)"},
                          Case{"070", "70% (Ok)"}, Case{"100", "100% (Ok)"}, Case{"0//", "//"}}) {
        iv.updateInstantValues(message("0", k.field));
        EXPECT_EQ(msg.WindowConditionText, k.text) << k.field;
    }
}

// With reference 5, the distance is |tilt - 5| and slant mode starts at 14. So 18 (13 off) stays
// vertical and 19 turns it on. captionsChanged counts only changes of mode.
TEST_F(ValuesFixture, SlantModeTurnsOnAtFourteenDegreesOffTheReference) {
    p.ReferenceAngle = 5;
    iv.updateInstantValues(message("0", "100", " 18"));  // 13 off: still vertical
    EXPECT_EQ(msg.TiltAngle, 18);
    EXPECT_EQ(st.SlantMode, 0);
    EXPECT_EQ(rig.notices.captionsChanged, 0);
    iv.updateInstantValues(message("0", "100", " 19"));  // 14 off
    EXPECT_EQ(st.SlantMode, 1);
    EXPECT_EQ(rig.notices.captionsChanged, 1);
    iv.updateInstantValues(message("0", "100", " 25"));  // same state: no second update
    EXPECT_EQ(rig.notices.captionsChanged, 1);
    iv.updateInstantValues(message("0", "100", "///"));  // unreadable: the angle is kept
    EXPECT_EQ(msg.TiltAngle, 25);
    EXPECT_EQ(st.SlantMode, 1);
    // A tilt below the reference counts the same way: -9 is 14 off and keeps slant mode, and -8 is
    // 13 off and ends it.
    iv.updateInstantValues(message("0", "100", " -9"));
    EXPECT_EQ(st.SlantMode, 1);
    iv.updateInstantValues(message("0", "100", " -8"));
    EXPECT_EQ(st.SlantMode, 0);
}

TEST_F(ValuesFixture, ValuesAndLabelsOfCloudsAndVerticalVisibility) {
    iv.updateInstantValues(message());
    EXPECT_EQ(iv.captions.CloudValue, (std::array<std::string, 3>{"01234", "-----", "05678"}));
    EXPECT_EQ(iv.captions.lblCloudtext[0], "Cloud Height 1");
    std::string m = message();
    // Detection status 4 relabels all three values and blanks the third one.
    put(m, p.PosDetectionStatus, "4");
    iv.updateInstantValues(m);
    EXPECT_EQ(iv.captions.lblCloudtext, (std::array<std::string, 3>{"V-Visibility", "Highest Signal", "Not Used"}));
    EXPECT_EQ(iv.captions.CloudValue[2], "");
    // A message cut off before its values shows dashes, never a failure.
    iv.updateInstantValues(m.substr(0, 4));
    EXPECT_EQ(iv.captions.CloudValue[0], "-----");
    EXPECT_EQ(iv.captions.CloudValue[1], "-----");
}

// For this model, the values at the alternative positions fill the first two places even though
// the detection status is still 1. The first label becomes V-Visibility.
TEST_F(ValuesFixture, VisibilityModelTakesTheAlternativeValues) {
    s.CEILOMETER = kMV66;
    std::string m = message();
    put(m, p.PosHeight1, "/////");
    put(m, p.PosAltHeight1, "00150");
    put(m, p.PosAltHeight2, "00900");
    iv.updateInstantValues(m);
    EXPECT_EQ(iv.captions.CloudValue, (std::array<std::string, 3>{"00150", "00900", ""}));
    EXPECT_EQ(iv.captions.lblCloudtext[0], "V-Visibility");
}

// The third label and value stay unused whatever the status. With status 3, the second value comes
// from the field at PosHeight3.
TEST_F(ValuesFixture, OldestModelNeverShowsAThirdValue) {
    s.CEILOMETER = kKR15;
    iv.updateInstantValues(message());
    EXPECT_EQ(iv.captions.lblCloudtext[2], "Not Used");
    EXPECT_EQ(iv.captions.CloudValue[2], "");
    std::string m = message();
    put(m, p.PosDetectionStatus, "3");
    iv.updateInstantValues(m);
    EXPECT_EQ(iv.captions.lblCloudtext[0], "V-Visibility");
    EXPECT_EQ(iv.captions.CloudValue[1], "05678");
    EXPECT_EQ(iv.captions.CloudValue[2], "");
}

TEST_F(ValuesFixture, FirstMetricMessageSwitchesUnitsOnce) {
    s.Clouds_Y_User_Defined = -1;
    s.Clouds_Y_High_Value = 9000;
    s.Backscatter_Y_User_Defined = -1;
    // One history record is given a height in feet, read back at index 1, so the unit switch can
    // be seen converting it.
    rig.history.resize(3, 8);
    rig.history.advance().Height1 = "01000";
    std::string m = message();
    put(m, p.PosStatusField, "0000000000" "8" "0");  // digit 10 bit 8: metres
    iv.updateInstantValues(m);
    EXPECT_EQ(s.Units, 1);
    // The two settings that were -1 are reset to 0 by the first metric message.
    EXPECT_EQ(s.Clouds_Y_User_Defined, 0);
    EXPECT_EQ(s.Backscatter_Y_User_Defined, 0);
    const std::string metres = convertHeightText("01000", 1);
    EXPECT_EQ(rig.history.records[1].Height1, metres);
    EXPECT_EQ(rig.notices.captionsChanged, 1);
    EXPECT_EQ(rig.notices.layOuts, 1);
    // The axes name the new unit in the frame both share.
    EXPECT_EQ(iv.valuesCaption(), "Instant Values [m]");
    EXPECT_EQ(st.UnitText, "[m]");
    // A second metric message must not convert the history again, and must not lay out or change
    // the captions again. The frame keeps the new caption.
    iv.updateInstantValues(m);
    EXPECT_EQ(rig.history.records[1].Height1, metres);
    EXPECT_EQ(rig.notices.layOuts, 1);
    EXPECT_EQ(rig.notices.captionsChanged, 1);
    EXPECT_EQ(rig.frame.caption, "Instant Values [m]");
}

// The "1" is the ninth character of the status field. It gives the battery text in red (128); a
// message with a zero there clears the text and sets colour 0.
TEST_F(ValuesFixture, BatteryBitOfTheNewerFamily) {
    std::string m = message();
    put(m, p.PosStatusField, "00000000" "1" "000");
    iv.updateInstantValues(m);
    EXPECT_EQ(panels.battery, "Working from Battery");
    EXPECT_EQ(panels.batteryColour, 128);
    iv.updateInstantValues(message());
    EXPECT_EQ(panels.battery, "");
    EXPECT_EQ(panels.batteryColour, 0);
}

// The cleared status text is spaced wider than the per-message "Status: OK". Clearing also resets
// the labels to their defaults, empties the values and zeroes the stored status digits.
TEST_F(ValuesFixture, ClearShowsTheWideOkAndEmptiesTheValues) {
    iv.updateInstantValues(message("W"));
    msg.StatusDigits[3] = 9;
    iv.clearInstantValues();
    EXPECT_EQ(panels.status, "Status:    OK");
    EXPECT_EQ(panels.statusColour, 0);
    EXPECT_EQ(iv.captions.CloudValue, (std::array<std::string, 3>{"", "", ""}));
    EXPECT_EQ(iv.captions.lblCloudtext[2], "Cloud Height 3");
    EXPECT_EQ(msg.StatusDigits[3], 0);
}

// Each message stores the same status text that statusTextOf builds, and raises exactly one
// status-text notice and one values notice.
TEST_F(ValuesFixture, EachMessageStoresTheStatusTextAndTellsTheWindow) {
    iv.updateInstantValues(message("W"));
    EXPECT_EQ(msg.StatusText, statusTextOf(s, msg, rig.link));
    EXPECT_FALSE(msg.StatusText.empty());
    EXPECT_EQ(rig.notices.statusTextChanged, 1);
    EXPECT_EQ(rig.notices.valuesChanged, 1);
}

TEST_F(ValuesFixture, TheSkyDisplayFollowsEachMessageAndTheClear) {
    // Fills two layers and checks that the sky panel shows something, so the following reset can
    // be seen.
    const auto someClouds = [&] {
        layers.Valid = 1;
        layers.Amount = {2, 5, 0, 0, 0};
        sky.updateSkyConditionDisplay();
        ASSERT_NE(skyPanel.shown, SkyPanelView{});
    };
    someClouds();
    iv.updateInstantValues(message());  // a kind without a sky block
    EXPECT_EQ(layers.Valid, 0);
    someClouds();
    iv.clearInstantValues();
    EXPECT_EQ(skyPanel.shown, SkyPanelView{});
}

// The rig is built with no panels. Each pass nulls one hook, and construction must throw
// invalid_argument whose message names that hook. If nothing is thrown, the test fails under that
// name.
TEST(InstantValuesWiring, AMissingWindowHookIsAConstructionError) {
    Settings s;
    GraphState st;
    CurrentMessage msg;
    InstrumentParams p;
    SkyCondition layers;
    testutil::ShownSkyPanel skyPanel;
    SkyConditionDisplay sky{layers, s.Cloud_Amount, s.CEILOMETER, skyPanel};
    ValuesRig rig{s, st, msg, p, nullptr, sky};
    const ValuesLinks links{rig.captions, rig.frame, rig.link, rig.axes, rig.graph, rig.history, sky};
    for (const char* name : {"changed", "statusTextChanged", "layOut"}) {
        InstantValuesHooks hooks = rig.notices.valuesHooks();
        if (std::string(name) == "changed") hooks.changed = nullptr;
        if (std::string(name) == "statusTextChanged") hooks.statusTextChanged = nullptr;
        if (std::string(name) == "layOut") hooks.layOut = nullptr;
        try {
            InstantValues v(s, st, msg, p, links, hooks);
            ADD_FAILURE() << name;
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
        }
    }
}
