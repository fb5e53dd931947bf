/*
 * Tests the status-bar model: which picture of each image/void pair shows for a panel colour, when
 * the alarm beeps, when a status reaches the sky window, and the error box text. The fixture wires
 * a counting beeper, a port-open flag and two sky-window callbacks into one model. Each test
 * drives the model through its setters, then reads back texts, visibilities and the recorded beeps
 * or forwarded texts.
 */
#include <gtest/gtest.h>

#include "app/statusbar.h"
#include "platform/palette.h"

using namespace nb;

namespace {
const Colour kRedColour = paletteColour(PaletteIndex::kRed);            // 128
const Colour kLightRedColour = paletteColour(PaletteIndex::kLightRed);  // 255
const Colour kBlackColour = 0;

struct StatusBarFixture : ::testing::Test {
    CountingBeeper beeper;
    bool portIsOpen = false;
    // The lambda reads portIsOpen at each call, so a test can change the flag after the model is
    // built and the next setter sees it.
    StatusBarModel model{beeper, [this] { return portIsOpen; }};
    bool skyChecked = false;
    std::vector<std::string> skyTexts;
    void SetUp() override {
        // These hooks read skyChecked and append to skyTexts at call time, so a test that flips
        // skyChecked halfway changes what is forwarded from then on.
        model.skyWindowChecked = [this] { return skyChecked; };
        model.updateSkyWindowStatus = [this](const std::string& t, Colour) { skyTexts.push_back(t); };
    }
};
}  // namespace

// A red square means an alarm: before any setter asks for red, every pair
// shows its empty gap.
TEST_F(StatusBarFixture, NoPairShowsRedBeforeASetterAsksForIt) {
    EXPECT_EQ(model.logPanelText(), "LOG OFF");
    EXPECT_EQ(model.errorsPanelText(), "OFF-Line");
    for (PanelKey k : {PanelKey::ErrorsImage, PanelKey::StatusImage, PanelKey::BatteryImage})
        EXPECT_FALSE(model.visible(k)) << static_cast<int>(k);
    for (PanelKey k : {PanelKey::ErrorsImageVoid, PanelKey::StatusImageVoid, PanelKey::BatteryImageVoid})
        EXPECT_TRUE(model.visible(k)) << static_cast<int>(k);
    // An image panel and its void partner are equally wide, so the bar keeps its places.
    EXPECT_EQ(panelSpecs()[2].widthTwips, panelSpecs()[3].widthTwips);
}

TEST_F(StatusBarFixture, PicturePairFollowsOnlyPaletteRed) {
    struct Case {
        void (StatusBarModel::*setter)(const std::string&, Colour);
        PanelKey image, imageVoid;
    } pairs[] = {{&StatusBarModel::setErrorsPanel, PanelKey::ErrorsImage, PanelKey::ErrorsImageVoid},
                 {&StatusBarModel::setStatusPanel, PanelKey::StatusImage, PanelKey::StatusImageVoid},
                 {&StatusBarModel::setBatteryPanel, PanelKey::BatteryImage, PanelKey::BatteryImageVoid}};
    // Each pair is driven through its setter by member pointer. Only the exact palette red colour
    // shows the image. Black, light red (255) and the raw value 4 all leave the void showing.
    for (const auto& p : pairs) {
        (model.*p.setter)("Frame Error", kRedColour);
        EXPECT_TRUE(model.visible(p.image));
        EXPECT_FALSE(model.visible(p.imageVoid));
        (model.*p.setter)("Msg 7, No Errors", kBlackColour);
        EXPECT_FALSE(model.visible(p.image));
        EXPECT_TRUE(model.visible(p.imageVoid));
        (model.*p.setter)("x", kLightRedColour);
        EXPECT_FALSE(model.visible(p.image)) << "light red is not red";
        (model.*p.setter)("x", 4);
        EXPECT_FALSE(model.visible(p.image)) << "the palette index of red is not the colour red";
    }
    // The last errors setter call was ("x", 4), so the text is kept whatever the colour.
    EXPECT_EQ(model.errorsPanelText(), "x");
}

TEST_F(StatusBarFixture, AlarmBeepsOnlyWhenRedWithOpenPortAndExactWord) {
    struct Case {
        const char* text;
        Colour colour;
        bool open;
        int beeps;
    } cases[] = {{"Status: ALARM", kRedColour, true, 1},  {"Status: ALARM", kRedColour, false, 0},
                 {"Status: alarm", kRedColour, true, 0},  {"Status: WARN", kRedColour, true, 0},
                 {"Status: ALARM", kBlackColour, true, 0}, {"Status: ALARM", kLightRedColour, true, 0}};
    for (const auto& c : cases) {
        // The count is reset per case, so each case checks the beeps of its one setter call alone.
        beeper.count = 0;
        portIsOpen = c.open;
        // A beep needs all three at once: palette red, an open port, and the text exactly "Status:
        // ALARM" with the same case. The first case meets all three and beeps once.
        model.setStatusPanel(c.text, c.colour);
        EXPECT_EQ(beeper.count, c.beeps) << c.text << " open=" << c.open;
    }
}

TEST_F(StatusBarFixture, StatusReachesSkyWindowOnlyWhileItsMenuIsChecked) {
    // skyChecked is still false here, so "Status: OK" is not forwarded. That is why only the WARN
    // call lands in skyTexts.
    model.setStatusPanel("Status: OK", kBlackColour);
    skyChecked = true;
    model.setStatusPanel("Status: WARN", kRedColour);
    ASSERT_EQ(skyTexts.size(), 1u);
    EXPECT_EQ(skyTexts[0], "Status: WARN");
}

TEST_F(StatusBarFixture, LogAndActionIgnoreColour) {
    model.setLogPanel("LOG ON", kRedColour);
    model.setActionPanel("Handling message", kRedColour);
    EXPECT_EQ(model.logPanelText(), "LOG ON");
    EXPECT_EQ(model.text(PanelKey::Action), "Handling message");
    EXPECT_FALSE(model.visible(PanelKey::ErrorsImage));  // untouched pairs stay as they were
}

TEST(ErrorBox, DeviceUnavailableAddsPortLinesOnlyWhenClosed) {
    EXPECT_EQ(composeErrorMessage(53, "File not found", false),
              "The following Error occurred:\r\n\r\nFile not found\r\nError Number: 53");
    EXPECT_EQ(composeErrorMessage(68, "Device unavailable", true),
              "The following Error occurred:\r\n\r\nDevice unavailable\r\nError Number: 68");
    // The two port lines are added only for error 68 with the flag false. Error 53 with false, or
    // 68 with true, gets just the base text.
    EXPECT_EQ(composeErrorMessage(68, "Device unavailable", false),
              "The following Error occurred:\r\n\r\nDevice unavailable\r\nError Number: 68\r\n\r\n"
              "Communication port may already be in use\r\nor disk drive is not available.\r\n");
}
