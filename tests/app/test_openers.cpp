/*
 * Tests for ModalOpener and TerminalOpener. ModalOpener runs a dialog callback. It lowers the sky
 * condition window first if that window is shown. Afterwards it puts the window on top according
 * to Sky_Cond_On_Top, read after the dialog, even if the dialog throws. TerminalOpener marks the
 * line as taken by the terminal and stops the clock while the terminal callback runs. It gives
 * both back before passing any failure to reportFailure. FakeSky and the fixture's hooks record
 * calls and states, so the order can be asserted.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "app/openers.h"
#include "platform/errors.h"

using namespace nb;

namespace {

// Writes what happens to the sky window into the same journal as the dialog.
struct FakeSky : SkyWindowControl {
    // Shared with the dialog callback, so one vector shows the order of window calls and the
    // dialog.
    std::vector<std::string>& journal;
    explicit FakeSky(std::vector<std::string>& j) : journal(j) {}
    void lower() override { journal.push_back("lower"); }
    void setTop() override { journal.push_back("setTop"); }
};

// The eight dialogs tested here; EachSettingsCommandOpensItsDialog maps one command to each.
const ModalDialog kFamily[] = {ModalDialog::About,  ModalDialog::BackScatter, ModalDialog::CType,
                               ModalDialog::Clouds, ModalDialog::SetLog,      ModalDialog::ConfigScrn,
                               ModalDialog::Start,  ModalDialog::SkyCondSettings};

}  // namespace

TEST(ModalOpener, SkyWindowGoesBackDuringTheDialogAndOnTopAfter) {
    // All 32 combinations of dialog, window shown or hidden, and the on-top setting off or on.
    for (ModalDialog dialog : kFamily)
        for (bool shown : {false, true})
            for (int16_t onTop : {0, 1}) {
                std::vector<std::string> journal;
                FakeSky sky(journal);
                MenuState menus;
                menus.mnuSkyCond = shown;
                Settings settings;
                settings.Sky_Cond_On_Top = onTop;
                ModalOpener(sky, menus, settings).open(dialog, [&] { journal.push_back("dialog"); });

                std::vector<std::string> expected;
                // The window is lowered only when the View menu marks it shown.
                if (shown) expected.push_back("lower");
                expected.push_back("dialog");
                // Also for a hidden window; the sky settings dialog does it itself.
                if (onTop == 1 && dialog != ModalDialog::SkyCondSettings) expected.push_back("setTop");
                EXPECT_EQ(journal, expected) << "dialog " << static_cast<int>(dialog) << " shown " << shown
                                             << " on top " << onTop;
            }
}

TEST(ModalOpener, OnTopIsReadAfterTheDialogAndKeptWhenItFails) {
    std::vector<std::string> journal;
    FakeSky sky(journal);
    MenuState menus;
    menus.mnuSkyCond = true;
    Settings settings;
    ModalOpener opener(sky, menus, settings);
    // The dialog itself switches on-top on. The setTop afterwards shows the setting is read after
    // the dialog, not before.
    opener.open(ModalDialog::Start, [&] { settings.Sky_Cond_On_Top = 1; });
    EXPECT_EQ(journal, (std::vector<std::string>{"lower", "setTop"}));

    journal.clear();
    // The setting is still 1 from the previous opening, so setTop must still happen while the
    // exception passes out of open.
    EXPECT_THROW(opener.open(ModalDialog::Clouds, [] { throw std::runtime_error("dialog failed"); }),
                 std::runtime_error);
    EXPECT_EQ(journal, (std::vector<std::string>{"lower", "setTop"}));
}

TEST(ModalOpener, EachSettingsCommandOpensItsDialog) {
    const std::pair<Command, ModalDialog> family[] = {
        {Command::About, ModalDialog::About},          {Command::BackscatterSettings, ModalDialog::BackScatter},
        {Command::RozerType, ModalDialog::CType},      {Command::CloudSettings, ModalDialog::Clouds},
        {Command::LogSettings, ModalDialog::SetLog},   {Command::PortSettings, ModalDialog::ConfigScrn},
        {Command::Startup, ModalDialog::Start},        {Command::SkyCondSettings, ModalDialog::SkyCondSettings}};
    // modalDialogFor returns an optional; commands without a modal dialog give none.
    for (const auto& [command, dialog] : family) EXPECT_EQ(modalDialogFor(command), dialog);
    for (Command other : {Command::OpenTerminal, Command::Contents, Command::ShowStatus, Command::FileOpen})
        EXPECT_FALSE(modalDialogFor(other).has_value());
}

namespace {

struct TerminalFixture : ::testing::Test {
    LinkState link;
    bool clockRunning = true;
    int reports = 0;
    std::string reported;
    bool activeWhenReported = true;
    bool clockWhenReported = false;
    // Each hook records into the fixture. reportFailure also snapshots the line and the clock, so
    // a test can see what state the error box ran in.
    TerminalOpener::Hooks hooks() {
        TerminalOpener::Hooks h;
        h.stopClock = [this] { clockRunning = false; };
        h.startClock = [this] { clockRunning = true; };
        h.reportFailure = [this](std::exception_ptr e) {
            ++reports;
            activeWhenReported = link.TerminalActive;
            clockWhenReported = clockRunning;
            try {
                // The failure arrives as an exception_ptr; rethrowing it is the way to read its
                // message.
                std::rethrow_exception(e);
            } catch (const std::exception& x) {
                reported = x.what();
            }
        };
        return h;
    }
};

}  // namespace

TEST_F(TerminalFixture, TerminalTakesTheLineAndTheClockWhileOpen) {
    TerminalOpener opener(link, hooks());
    bool activeInside = false;
    bool clockInside = true;
    // Samples the line and the clock from inside the terminal callback.
    opener.open([&] {
        activeInside = link.TerminalActive;
        clockInside = clockRunning;
    });
    EXPECT_TRUE(activeInside);
    EXPECT_FALSE(clockInside);
    EXPECT_FALSE(link.TerminalActive);
    EXPECT_TRUE(clockRunning);
    EXPECT_EQ(reports, 0);
}

TEST_F(TerminalFixture, AFailingTerminalGivesEverythingBackThenReports) {
    TerminalOpener opener(link, hooks());
    // open does not throw: the failure is caught and passed to reportFailure exactly once.
    opener.open([] { throw RuntimeError(kErrDeviceUnavailable, "Device unavailable"); });
    EXPECT_FALSE(link.TerminalActive);
    EXPECT_TRUE(clockRunning);
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(reported, "Device unavailable");
    // The error box runs with the serial events back at the main window.
    EXPECT_FALSE(activeWhenReported);
    EXPECT_TRUE(clockWhenReported);

    // The next opening works as ever.
    opener.open([] {});
    EXPECT_EQ(reports, 1);
    EXPECT_FALSE(link.TerminalActive);
}

TEST_F(TerminalFixture, AClockThatWillNotStopStillEndsInOrder) {
    TerminalOpener::Hooks h = hooks();
    // The clock never stops, so clockRunning stays true.
    h.stopClock = [] { throw std::runtime_error("timer"); };
    TerminalOpener opener(link, h);
    bool terminalShown = false;
    // The terminal must not be shown, the line must not stay taken, and the failure is reported
    // once.
    opener.open([&] { terminalShown = true; });
    EXPECT_FALSE(terminalShown);
    EXPECT_FALSE(link.TerminalActive);
    EXPECT_TRUE(clockRunning);
    EXPECT_EQ(reports, 1);
}

TEST_F(TerminalFixture, EveryHookMustBeSet) {
    // Removes each of the three hooks in turn; each missing one must be refused with
    // std::invalid_argument.
    for (int missing = 0; missing < 3; ++missing) {
        TerminalOpener::Hooks h = hooks();
        if (missing == 0) h.stopClock = nullptr;
        if (missing == 1) h.startClock = nullptr;
        if (missing == 2) h.reportFailure = nullptr;
        EXPECT_THROW(TerminalOpener(link, h), std::invalid_argument) << missing;
    }
}
