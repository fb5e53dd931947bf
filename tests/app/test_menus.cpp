/*
 * Tests for the menu bar and toolbar that Menus builds on a QMainWindow. They check the layout
 * against fixed tables of names, captions, marks and buttons. They check how toolbar keys map to
 * commands. They check that clicks, assistive toggles and failing commands leave every mark
 * matching the MenuState record. MenusFixture builds one Menus over a window and a state; its
 * dispatcher logs each command in `ran` and then calls the test's `onCommand`, so a test can
 * change `state` as the main window would and compare the widgets with expectShows.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <iterator>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "accessibletoggle.h"
#include "app/menus.h"
#include "app/toolbaricons.h"

using namespace nb;

namespace {

// Counts from 0 up to CloseOfflineFile, so it covers only enumerators whose values lie in that
// range; the fixture makes all of them available.
std::set<Command> allCommands() {
    std::set<Command> all;
    for (int c = 0; c <= static_cast<int>(Command::CloseOfflineFile); ++c) all.insert(static_cast<Command>(c));
    return all;
}

// Gives gtest a std::string, so failures print the text and comparisons with the const char*
// design strings work.
std::string str(const QString& s) { return s.toStdString(); }

struct MenusFixture : ::testing::Test {
    QMainWindow window;
    // The record Menus shows and dispatches from; tests change it after Menus is built, as the
    // main window would, and expect later clicks and checks to follow it.
    MenuState state;
    // Every command the dispatcher received, in order.
    std::vector<Command> ran;
    std::function<void(Command)> onCommand;  // what the main window does with a command
    // Declared after window, state, ran and onCommand, so those are built before Menus and
    // destroyed after it; the lambda captures `this` and touches ran and onCommand.
    Menus menus{window, state,
                [this](Command c) {
                    // Logged before onCommand runs, so a command whose handler throws still
                    // appears in `ran`.
                    ran.push_back(c);
                    if (onCommand) onCommand(c);
                },
                allCommands()};

    // Every check mark and pressed button shows exactly `s`.
    void expectShows(const MenuState& s) {
        // Walks the same menuTree and toolbarButtons tables that Menus is built from, so a new
        // mark or pressed button is covered without editing this helper.
        for (const MenuDef& m : menuTree())
            for (const MenuItemDef& item : m.items) {
                // Items with no mark, such as plain commands and separators, have no check to
                // compare.
                if (!item.mark) continue;
                // `item.mark` is a pointer to a MenuState member; `s.*item.mark` reads that member
                // from the expected record.
                EXPECT_EQ(menus.menuItemByName(item.name)->isChecked(), s.*item.mark) << item.name;
            }
        for (const ToolbarButtonDef& b : toolbarButtons()) {
            // Only buttons with a `pressed` member into the ToolbarPressed part of the record can
            // be compared.
            if (!b.pressed) continue;
            EXPECT_EQ(menus.button(b.key)->isChecked(), s.buttons.*b.pressed) << b.key;
        }
    }
};

}  // namespace

TEST_F(MenusFixture, MenuTreeIsTheDesignsInOrderWithDesignChecks) {
    struct Menu {
        const char* name;
        const char* caption;
        std::vector<std::pair<const char*, const char*>> items;
    };
    // Each pair is an object name and its caption; a caption of "-" marks a separator, whose text
    // is not compared.
    const std::vector<Menu> design = {
        {"mnuMode",
         "&File",
         {{"mnuOpenPort", "&Open Port"},
          {"mnuClosePort", "&Close Port"},
          {"mnuPortSettings", "Port S&ettings..."},
          {"mnuFileSep4", "-"},
          {"mnuFileOpen", "O&ff-Line File Open..."},
          {"mnuExcel", "E&xcel Data Conversion"},
          {"mnuFileSep1", "-"},
          {"mnuPrintGraph", "&Print Graph"},
          {"mnuAutoPrint", "&Automatic Print Graph"},
          {"mnuPrintScreen", "Print &Screen"},
          {"mnuPrintSetup", "Print S&etup..."},
          {"mnuFileSep2", "-"},
          {"mnuRozerType", "Rozer &Type..."},
          {"mnuFileSep5", "-"},
          {"mnuSaveSettingsNow", "Save Settings &Now"},
          {"mnuSaveSettings", "&Save Settings on Exit"},
          {"mnuRestore", "&Restore Defaults"},
          {"mnuStartup", "Start &Up Options..."},
          {"mnuFileSep3", "-"},
          {"mnuExit", "&Exit"}}},
        {"mnuEdit", "&Edit", {{"mnuCopyPicture", "&Copy Graph"}}},
        {"mnuLog", "&Log", {{"mnuLogOn", "&On"}, {"mnuLogOff", "O&ff"}, {"mnuLogSettings", "&Settings..."}}},
        {"mnuShow",
         "&View",
         {{"mnuLinePlot", "Backscatter &Profile"},
          {"mnuPoints", "Cloud &Intensity Graph"},
          {"mnuCloudhit", "Cloud &Detection Graph"},
          {"mnuSplitScreen", "Cloud Graph &and Backscatter"},
          {"mnuSkyCond", "Sky Condition &Window"},
          {"mnuShowStep1", "-"},
          {"mnuBackscatterSettings", "&Backscatter Profile Settings..."},
          {"mnuCloudSettings", "&Cloud Graph Settings..."},
          {"mnuSkyCondSettings", "S&ky Condition Settings..."},
          {"mnuShowStep2", "-"},
          {"mnuShowMessage", "&Message"},
          {"mnuShowStatus", "&Status"}}},
        {"mnuTerminal", "&Terminal", {{"mnuOpenTerminal", "&Open..."}}},
        {"mnuHelp", "&Help", {{"mnuContents", "&Contents"}, {"Bar", "-"}, {"mnuAbout", "&About"}}},
    };
    // The only items checked in a fresh MenuState; every other item must start unchecked.
    const std::set<std::string> checkedAtDesign = {"mnuClosePort", "mnuSaveSettings", "mnuLogOff", "mnuCloudhit"};
    // Fifteen checkable items; every item not listed here must not be checkable.
    const std::set<std::string> checkable = {"mnuOpenPort",    "mnuClosePort",    "mnuLogOn",    "mnuLogOff",
                                             "mnuFileOpen",    "mnuExcel",        "mnuLinePlot", "mnuPoints",
                                             "mnuCloudhit",    "mnuSplitScreen",  "mnuSkyCond",  "mnuShowMessage",
                                             "mnuShowStatus",  "mnuAutoPrint",    "mnuSaveSettings"};

    const QList<QAction*> bar = window.menuBar()->actions();
    // ASSERT rather than EXPECT, because the loop below indexes `bar` by the design's size and
    // would read past its end on a mismatch.
    ASSERT_EQ(bar.size(), static_cast<qsizetype>(design.size()));
    for (size_t m = 0; m < design.size(); ++m) {
        QMenu* menu = bar[static_cast<qsizetype>(m)]->menu();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(str(menu->objectName()), design[m].name);
        EXPECT_EQ(str(menu->title()), design[m].caption);
        const QList<QAction*> items = menu->actions();
        // Same guard for the items of one menu before they are indexed.
        ASSERT_EQ(items.size(), static_cast<qsizetype>(design[m].items.size())) << design[m].name;
        for (size_t i = 0; i < design[m].items.size(); ++i) {
            const QAction* a = items[static_cast<qsizetype>(i)];
            const std::string name = design[m].items[i].first;
            const std::string caption = design[m].items[i].second;
            EXPECT_EQ(str(a->objectName()), name);
            EXPECT_EQ(a->isSeparator(), caption == "-") << name;
            if (caption != "-") {
                EXPECT_EQ(str(a->text()), caption);
            }
            // With every command available, every item, separators included, starts visible and
            // enabled.
            EXPECT_TRUE(a->isVisible()) << name;
            EXPECT_TRUE(a->isEnabled()) << name;
            EXPECT_EQ(a->isCheckable(), checkable.count(name) == 1) << name;
            EXPECT_EQ(a->isChecked(), checkedAtDesign.count(name) == 1) << name;
        }
    }
}

TEST_F(MenusFixture, ToolbarHasTheDesignsButtonsInOrder) {
    struct Button {
        const char* key;  // "" separator
        char style;       // 's' separator, 'c' check, 'b' button
        int image;
        const char* tip;
        bool hidden;
    };
    // Twenty-three entries: five separators, seven check buttons and eleven plain buttons. The
    // last six are the playback buttons, which start hidden. Picture numbers are not in button
    // order: SkyCond uses 8 and OpenPort uses 7.
    const Button design[] = {
        {"", 's', 0, "", false},
        {"CloudHit", 'c', 1, "Cloud Detection Graph", false},
        {"CloudIntensity", 'c', 2, "Cloud Intensity Graph", false},
        {"BackScat", 'c', 3, "BackScatter Graph", false},
        {"Split", 'c', 4, "Cloud Graph and BackScatter", false},
        {"", 's', 0, "", false},
        {"Status", 'b', 5, "Status of Ceilometer", false},
        {"Message", 'b', 6, "Measurement Message", false},
        {"SkyCond", 'b', 8, "Sky Condition Window", false},
        {"", 's', 0, "", false},
        {"OpenPort", 'c', 7, "Open Communication Port", false},
        {"ClosePort", 'c', 9, "Close Communication Port", false},
        {"", 's', 0, "", false},
        {"OpenFile", 'b', 10, "Off-line File Open", false},
        {"Log", 'c', 11, "Log On / Off", false},
        {"Grid", 'b', 12, "Grid On / Off", false},
        {"", 's', 0, "", false},
        {"Start", 'b', 13, "Goto Start of File", true},
        {"Back", 'b', 14, "One Step Backward", true},
        {"Forward", 'b', 15, "One Step Forward", true},
        {"Play", 'b', 16, "Play Message", true},
        {"Stop", 'b', 17, "Stop Message Play", true},
        {"CloseFile", 'b', 18, "Close Off-line FIle", true},
    };
    QToolBar* bar = menus.toolbar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(str(bar->objectName()), "Toolbar1");
    const QList<QAction*> actions = bar->actions();
    // Both the toolbar's actions and the toolbarButtons table must have 23 entries, so index i
    // means the same button in design, actions and the table.
    ASSERT_EQ(actions.size(), 23);
    ASSERT_EQ(toolbarButtons().size(), 23u);
    for (int i = 0; i < 23; ++i) {
        const Button& d = design[i];
        const QAction* a = actions[i];
        EXPECT_EQ(a->isSeparator(), d.style == 's') << i;
        // The picture number is compared on the table before separators are skipped, so separators
        // must carry picture 0.
        EXPECT_EQ(toolbarButtons()[static_cast<size_t>(i)].image, d.image) << i;
        if (d.style == 's') continue;
        EXPECT_EQ(str(a->objectName()), d.key);
        EXPECT_EQ(str(a->toolTip()), d.tip);
        EXPECT_EQ(a->isCheckable(), d.style == 'c') << d.key;
        EXPECT_FALSE(a->isChecked()) << d.key << ": nothing is pressed at design";
        EXPECT_EQ(a->isVisible(), !d.hidden) << d.key;
        // A hidden button is also disabled; a visible one is enabled.
        EXPECT_EQ(a->isEnabled(), !d.hidden) << d.key;
        EXPECT_FALSE(a->icon().isNull()) << d.key;
    }
}

TEST(ToolbarDispatch, EveryKeyRunsItsCommand) {
    // The sixteen keys whose command does not depend on the record; Log and CloseFile are checked
    // separately below.
    const std::pair<const char*, Command> table[] = {
        {"CloudHit", Command::Cloudhit},
        {"CloudIntensity", Command::Points},
        {"BackScat", Command::LinePlot},
        {"Split", Command::SplitScreen},
        {"Status", Command::ShowStatus},
        {"Message", Command::ShowMessage},
        {"SkyCond", Command::SkyCond},
        {"OpenPort", Command::OpenPort},
        {"ClosePort", Command::ClosePort},
        {"OpenFile", Command::FileOpen},
        {"Grid", Command::ToggleGrid},
        {"Start", Command::GoToStartOfFile},
        {"Back", Command::StepBackOffline},
        {"Forward", Command::StepForwardOffline},
        {"Play", Command::PlayOfflineFile},
        {"Stop", Command::StopPlayback},
    };
    // A fresh record; these sixteen keys must give the same command whatever it holds.
    const MenuState state;
    for (const auto& [key, command] : table) EXPECT_EQ(toolbarAction(key, state), ToolbarAction{command}) << key;

    // "Log" follows mnuLogOff: off starts logging, on stops it.
    MenuState off;
    off.mnuLogOff = true;
    off.mnuLogOn = false;
    // With logging off, the button's command turns it on.
    EXPECT_EQ(toolbarAction("Log", off), ToolbarAction{Command::LogOn});
    MenuState on;
    on.mnuLogOff = false;
    on.mnuLogOn = true;
    EXPECT_EQ(toolbarAction("Log", on), ToolbarAction{Command::LogOff});

    // CloseFile is the one key checked here whose action also carries a second value, set to true.
    EXPECT_EQ(toolbarAction("CloseFile", state), (ToolbarAction{Command::CloseOfflineFile, true}));

    // A separator's empty key, another case, a near miss: nothing.
    for (const char* key : {"", "cloudhit", "Log ", "Separator", "CLOSEFILE"})
        EXPECT_FALSE(toolbarAction(key, state).has_value()) << key;

    // Every button of the toolbar has its row.
    for (const ToolbarButtonDef& b : toolbarButtons())
        EXPECT_EQ(toolbarAction(b.key, state).has_value(), b.style != ButtonStyle::Separator) << b.key;
}

TEST_F(MenusFixture, ToolbarClickDispatchesByKeyAndState) {
    // With the fresh record, which has mnuLogOff set, this runs LogOn.
    menus.button("Log")->trigger();
    state.mnuLogOff = false;
    state.mnuLogOn = true;
    // The record now says logging is on, so the same button runs LogOff. This shows the click
    // reads the record at click time.
    menus.button("Log")->trigger();
    // Neither the separator key nor an unknown key may add a command to `ran`.
    menus.toolbarButtonClick("");  // a separator
    menus.toolbarButtonClick("NoSuchKey");
    EXPECT_EQ(ran, (std::vector<Command>{Command::LogOn, Command::LogOff}));
}

TEST_F(MenusFixture, CloseFileGivesTheTerminalBackBeforeClosing) {
    // The playback buttons start hidden and disabled, and QAction::trigger does nothing on a
    // disabled action, so CloseFile is shown first.
    menus.showPlaybackButtons();
    menus.setMenuEnabled(Command::OpenTerminal, false);  // as entering off-line mode leaves it
    ASSERT_FALSE(menus.menuItem(Command::OpenTerminal)->isEnabled());
    bool terminalEnabledWhenClosing = false;
    // Samples the Open Terminal item while CloseOfflineFile runs. The check below therefore proves
    // the item was enabled before dispatch, not afterwards.
    onCommand = [&](Command c) {
        if (c == Command::CloseOfflineFile)
            terminalEnabledWhenClosing = menus.menuItem(Command::OpenTerminal)->isEnabled();
    };
    menus.button("CloseFile")->trigger();
    EXPECT_EQ(ran, std::vector<Command>{Command::CloseOfflineFile});
    EXPECT_TRUE(terminalEnabledWhenClosing);
}

TEST_F(MenusFixture, MarksShowTheRecordAfterEveryCommand) {
    // A command that changes nothing: Qt's own toggle of the item is undone.
    menus.menuItemByName("mnuLogOn")->trigger();
    menus.button("OpenPort")->trigger();
    menus.menuItemByName("mnuSaveSettings")->trigger();
    EXPECT_EQ(ran.size(), 3u);
    expectShows(state);

    // The split view: its menu marks and its one pressed button differ.
    onCommand = [&](Command c) {
        if (c != Command::SplitScreen) return;
        state.mnuLinePlot = state.mnuSplitScreen = state.mnuPoints = true;
        state.buttons = ToolbarPressed{};
        state.buttons.Split = true;
    };
    menus.button("Split")->trigger();
    expectShows(state);
    // Menu marks and pressed buttons are separate parts of the record. Points is marked in the
    // menu while its CloudIntensity button stays released.
    EXPECT_TRUE(menus.menuItemByName("mnuPoints")->isChecked());
    EXPECT_FALSE(menus.button("CloudIntensity")->isChecked());

    // Clicking the pressed button again while the command keeps the view: it stays pressed.
    onCommand = nullptr;
    menus.button("Split")->trigger();
    EXPECT_TRUE(menus.button("Split")->isChecked());

    // A failing command still leaves the record on show (Qt's toggle done by hand:
    // an exception must not pass through a signal).
    onCommand = [](Command) { throw std::runtime_error("dialog failed"); };
    // Sets the item to a value the record does not hold, then calls menuItemClick directly, so the
    // thrown exception reaches EXPECT_THROW instead of a Qt signal.
    menus.menuItemByName("mnuAutoPrint")->setChecked(true);
    EXPECT_THROW(menus.menuItemClick(Command::AutoPrint), std::runtime_error);
    expectShows(state);
}

// An assistive tool's "Toggle" flips a button without a click. Every button
// that stays pressed runs its command for it, as for a click, whether the
// toggle pressed or released it, and then shows the record.
TEST_F(MenusFixture, AToggleOfAButtonThatStaysPressedRunsItsCommand) {
    window.show();
    const struct {
        const char* key;
        Command command;
    } cases[] = {
        {"CloudHit", Command::Cloudhit},    {"CloudIntensity", Command::Points}, {"BackScat", Command::LinePlot},
        {"Split", Command::SplitScreen},    {"OpenPort", Command::OpenPort},     {"ClosePort", Command::ClosePort},
        {"Log", Command::LogOn},
    };
    // Looks up the button's pointer into ToolbarPressed. An unknown key gives an empty ButtonMark,
    // which the ASSERT below reports.
    const auto pressedMark = [](std::string_view key) {
        for (const ToolbarButtonDef& b : toolbarButtons())
            if (b.key == key) return b.pressed;
        return ButtonMark{};
    };
    size_t checkButtons = 0;
    for (const ToolbarButtonDef& b : toolbarButtons()) checkButtons += b.style == ButtonStyle::Check;
    // The cases must cover exactly the seven check buttons, so adding a check button fails here
    // until it gets a case.
    ASSERT_EQ(std::size(cases), checkButtons);

    for (const auto& c : cases) {
        const ButtonMark mark = pressedMark(c.key);
        ASSERT_TRUE(mark) << c.key;
        // A toggle presses a released button and releases a pressed one; in both cases the command
        // must run once and the button end pressed.
        for (const bool pressedBefore : {false, true}) {
            state = MenuState{};
            state.buttons.*mark = pressedBefore;
            // Brings the widgets to the record before the toggle. `ran` is cleared afterwards, so
            // only the toggle's commands are compared.
            menus.showMenuState(state);
            ran.clear();
            // Like the real commands, this one leaves its button pressed.
            onCommand = [&](Command) { state.buttons.*mark = true; };
            ASSERT_TRUE(testutil::accessibleToggle(menus.button(c.key))) << c.key;
            EXPECT_EQ(ran, std::vector<Command>{c.command}) << c.key << ", pressed before: " << pressedBefore;
            EXPECT_TRUE(menus.button(c.key)->isChecked()) << c.key << ", pressed before: " << pressedBefore;
            expectShows(state);
        }
    }

    // Showing the record runs nothing.
    ran.clear();
    MenuState other;
    // Presses three buttons and then releases them by showing the records. Setting check states
    // from the record must not dispatch anything.
    other.buttons.Log = other.buttons.OpenPort = other.buttons.Split = true;
    menus.showMenuState(other);
    menus.showMenuState(MenuState{});
    EXPECT_TRUE(ran.empty());
}

TEST_F(MenusFixture, UnavailableCommandsStayDisabledWithTheirCaptions) {
    std::set<Command> some = allCommands();
    some.erase(Command::About);
    some.erase(Command::LogOff);  // the toolbar's "Log" needs both logging commands
    some.erase(Command::GoToStartOfFile);
    // Leaves out About, LogOff and GoToStartOfFile; their items and buttons stay but are disabled.
    menus.setAvailable(some);
    EXPECT_FALSE(menus.menuItem(Command::About)->isEnabled());
    EXPECT_EQ(str(menus.menuItem(Command::About)->text()), "&About");
    // Log can run either logging command, so losing only LogOff disables the button.
    EXPECT_FALSE(menus.button("Log")->isEnabled());
    menus.setMenuEnabled(Command::About, true);
    // setMenuEnabled cannot enable an item whose command is unavailable.
    EXPECT_FALSE(menus.menuItem(Command::About)->isEnabled());
    menus.showPlaybackButtons();
    EXPECT_TRUE(menus.button("Start")->isVisible());
    // Showing the playback buttons makes Start visible but keeps it disabled, because its command
    // is unavailable; Play's command is available.
    EXPECT_FALSE(menus.button("Start")->isEnabled());
    EXPECT_TRUE(menus.button("Play")->isEnabled());

    menus.setAvailable(allCommands());
    EXPECT_TRUE(menus.menuItem(Command::About)->isEnabled());
    EXPECT_TRUE(menus.button("Log")->isEnabled());
    // Making all commands available again enables Start, which is still shown from before.
    EXPECT_TRUE(menus.button("Start")->isEnabled());
}

TEST_F(MenusFixture, PlaybackButtonsAppearOnlyWhileAFileIsOpen) {
    for (const char* key : playbackButtonKeys()) EXPECT_FALSE(menus.button(key)->isVisible()) << key;
    menus.showPlaybackButtons();
    for (const char* key : playbackButtonKeys()) {
        EXPECT_TRUE(menus.button(key)->isVisible()) << key;
        EXPECT_TRUE(menus.button(key)->isEnabled()) << key;
    }
    // Disabling a button leaves it visible.
    menus.setButtonEnabled("Stop", false);
    EXPECT_TRUE(menus.button("Stop")->isVisible());
    EXPECT_FALSE(menus.button("Stop")->isEnabled());
    menus.hidePlaybackButtons();
    for (const char* key : playbackButtonKeys()) {
        EXPECT_FALSE(menus.button(key)->isVisible()) << key;
        // After hiding, buttonEnabled reports false for each playback button, Stop included, which
        // was already disabled.
        EXPECT_FALSE(menus.buttonEnabled(key)) << key;
    }
}

TEST(Menus, ADispatcherIsRequired) {
    QMainWindow window;
    MenuState state;
    // A null dispatcher is refused at construction with std::invalid_argument.
    EXPECT_THROW(Menus(window, state, nullptr, {}), std::invalid_argument);
}

TEST(ToolbarIcons, EighteenDistinctPictures) {
    std::vector<QImage> images;
    // Pictures are numbered from 1, as in the toolbar table, where separators use 0.
    for (int i = 1; i <= kToolbarImageCount; ++i) {
        QImage img = toolbarImage(i, 24);
        ASSERT_EQ(img.size(), QSize(24, 24)) << i;
        // Something is drawn, and the corners stay see-through.
        int opaque = 0;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x) opaque += qAlpha(img.pixel(x, y)) > 128;
        EXPECT_GT(opaque, 40) << "picture " << i << " is too faint";
        // Compares each picture with every earlier one, so any two equal pictures fail.
        for (const QImage& earlier : images) EXPECT_NE(img, earlier) << "picture " << i;
        images.push_back(img);
    }
    // Numbers just outside 1 to 18 give a null image instead of a picture.
    EXPECT_TRUE(toolbarImage(0, 24).isNull());
    EXPECT_TRUE(toolbarImage(19, 24).isNull());
}
