// The settings dialogs opened from the real main window's commands: each
// command opens its own dialog, modal over the window, and an accepted
// instrument type reaches the graphs and the values frame.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QAction>

#include <sys/stat.h>

#include "app/dialogs/ctypedialog.h"
#include "link/terminalwindow.h"
#include "app/mainwindow.h"
#include "files/logfile.h"
#include "platform/pty.h"
#include "sim/generator.h"
#include "test_util.h"
#include "windowrig.h"

using namespace nb;

namespace {

class WindowDialogs : public ::testing::Test, protected testutil::WindowRig {
protected:
    void SetUp() override {
        writeSettings("[NUBIRON]\r\nPort_open=0\r\nCEILOMETER=29\r\nLog_File_Path=" + folders.logs + "\r\n" +
                      extraKeys());
        w = open({.clock = &clock, .shownAt = {1200, 700}});
    }

    // Keys a fixture adds to the settings file before the window starts.
    virtual std::string extraKeys() const { return {}; }

    // Runs `c` while a timer watches for the modal dialog it opens; `act`
    // gets that dialog and must close it. Returns the dialog's object name.
    std::string runWithDialog(Command c, const std::function<void(QDialog&)>& act) {
        std::string seen;
        QTimer watch;
        watch.setInterval(10);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!d || !d->isVisible()) return;
            seen = d->objectName().toStdString();
            watch.stop();
            act(*d);
        });
        watch.start();
        w->runCommand(c);
        watch.stop();
        return seen;
    }

    FakeClock clock{OleDate::fromParts(2026, 12, 14, 9, 30, 0)};
    std::unique_ptr<MainWindow> w;
};

// Every dialog command's menu item is enabled and opens its own dialog, as a
// child of the main window; the close box stores nothing.
TEST_F(WindowDialogs, EveryDialogCommandOpensItsDialog) {
    ASSERT_TRUE(w->startedOk());
    const struct {
        Command command;
        const char* dialog;
    } cases[] = {
        {Command::RozerType, "frmCType"},           {Command::PortSettings, "ConfigScrn"},
        {Command::LogSettings, "frmSetLog"},        {Command::BackscatterSettings, "frmBackScatter"},
        {Command::CloudSettings, "frmClouds"},      {Command::About, "frmAbout"},
        {Command::Startup, "frmStart"},             {Command::SkyCondSettings, "frmSkyCondSettings"},
    };
    const std::string settingsBefore = testutil::readFile(folders.settingsFile());
    const Settings before = w->settings();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dialog);
        EXPECT_TRUE(w->menus().available(c.command));
        EXPECT_TRUE(w->menus().menuItem(c.command)->isEnabled());
        QWidget* parent = nullptr;
        const std::string seen = runWithDialog(c.command, [&](QDialog& d) {
            parent = d.parentWidget();
            d.reject();
        });
        EXPECT_EQ(seen, c.dialog);
        EXPECT_EQ(parent, w.get());
        // Kept for the next time: one instance only (the sky settings dialog
        // is built for each run).
        if (c.command != Command::SkyCondSettings) {
            EXPECT_EQ(w->findChildren<QDialog*>(c.dialog, Qt::FindDirectChildrenOnly).size(), 1);
        }
    }
    EXPECT_EQ(testutil::readFile(folders.settingsFile()), settingsBefore);
    EXPECT_EQ(w->settings().CEILOMETER, before.CEILOMETER);
    EXPECT_EQ(w->settings().Message_Interval, before.Message_Interval);
    EXPECT_TRUE(boxes.empty());
}

// OK on another type resets the graphs and the history to its profile length
// and shows its model caption, as start-up does.
TEST_F(WindowDialogs, AcceptedTypeReachesTheGraphsAndTheValuesFrame) {
    ASSERT_TRUE(w->startedOk());
    const std::string seen = runWithDialog(Command::RozerType, [](QDialog& d) {
        auto& dialog = static_cast<CTypeDialog&>(d);
        dialog.option(0)->setChecked(true);  // KR90
        for (QPushButton* b : d.findChildren<QPushButton*>())
            if (b->isDefault()) {
                b->click();
                return;
            }
        ADD_FAILURE() << "no OK button";
        d.reject();
    });
    ASSERT_EQ(seen, "frmCType");
    EXPECT_EQ(w->settings().CEILOMETER, kKR90);
    EXPECT_EQ(w->instrumentParams().ModelCaption, "KR90");
    bool captionShown = false;
    for (QLabel* l : w->findChildren<QLabel*>())
        if (l->text() == "KR90") captionShown = true;
    EXPECT_TRUE(captionShown);
    EXPECT_EQ(w->history().HistoryIndex, 0);
    EXPECT_EQ(w->history().records.at(1).Profile.size(), static_cast<size_t>(w->instrumentParams().ProfileSamples) + 1);
}

}  // namespace

namespace {

QWidget* skyWindow() {
    for (QWidget* t : QApplication::topLevelWidgets())
        if (t->objectName() == "frmSkyCond") return t;
    return nullptr;
}

// "SkyCond" shows the one sky window and checks its item; a second click
// hides it. Its place goes into the Sky_Win_* keys when the settings are
// saved, and the next start opens it there when it is kept on top.
TEST_F(WindowDialogs, SkyWindowTogglesAndItsPlaceIsSaved) {
    ASSERT_TRUE(w->startedOk());
    QWidget* sky = skyWindow();
    ASSERT_NE(sky, nullptr);
    EXPECT_FALSE(sky->isVisible());
    w->runCommand(Command::SkyCond);
    EXPECT_TRUE(sky->isVisible());
    EXPECT_TRUE(w->menuState().mnuSkyCond);
    EXPECT_TRUE(w->menus().menuItem(Command::SkyCond)->isChecked());
    EXPECT_EQ(skyWindow(), sky) << "one window for the run";

    sky->setGeometry(120, 90, 400, 300);
    QCoreApplication::processEvents();
    w->runCommand(Command::SaveSettingsNow);
    const std::string file = testutil::readFile(folders.settingsFile());
    const QRect frame = sky->frameGeometry();
    EXPECT_NE(file.find("Sky_Win_Left=" + std::to_string(frame.x() * 15) + "\r\n"), std::string::npos) << file;
    EXPECT_NE(file.find("Sky_Win_Top=" + std::to_string(frame.y() * 15) + "\r\n"), std::string::npos) << file;
    EXPECT_NE(file.find("Sky_Win_Width=6000"), std::string::npos) << file;
    EXPECT_NE(file.find("Sky_Win_Height=4500"), std::string::npos) << file;

    w->runCommand(Command::SkyCond);
    EXPECT_FALSE(sky->isVisible());
    EXPECT_FALSE(w->menuState().mnuSkyCond);
}

}  // namespace

namespace {

// "Open..." of the Terminal menu runs the terminal modally: while it is open
// the serial events are its own and the one-second clock stands; both come
// back when it closes.
TEST_F(WindowDialogs, TerminalTakesTheLineWhileItIsOpen) {
    ASSERT_TRUE(w->startedOk());
    ASSERT_TRUE(w->menus().menuItem(Command::OpenTerminal)->isEnabled());
    bool active = false, clockRan = true, isTerminal = false;
    runWithDialog(Command::OpenTerminal, [&](QDialog& d) {
        isTerminal = qobject_cast<TerminalWindow*>(&d) != nullptr;
        active = w->core().link.TerminalActive;
        clockRan = w->core().clockRunning();
        d.reject();
    });
    EXPECT_TRUE(isTerminal);
    EXPECT_TRUE(active);
    EXPECT_FALSE(clockRan);
    EXPECT_FALSE(w->core().link.TerminalActive);
    EXPECT_TRUE(w->core().clockRunning());
    EXPECT_EQ(w->core().terminal, nullptr);
    EXPECT_TRUE(boxes.empty());
}

}  // namespace

namespace {

// A caption of the operator's own, with logging on from the start.
class CaptionedLoggingWindow : public WindowDialogs {
protected:
    std::string extraKeys() const override { return "Main_Caption=Roof\r\nLog_on=1\r\n"; }

    std::string title() const { return w->windowTitle().toStdString(); }

    // The start-up options, `edit` applied to them, then OK.
    void acceptStartOptions(const std::function<void(QDialog&)>& edit) {
        const std::string seen = runWithDialog(Command::Startup, [&](QDialog& d) {
            edit(d);
            auto* ok = d.findChild<QPushButton*>("cmdOk");
            if (!ok) {
                ADD_FAILURE() << "no OK button";
                d.reject();
                return;
            }
            ok->click();
        });
        EXPECT_EQ(seen, "frmStart");
    }
};

// The title follows one rule whichever road changes it: a caption of the
// operator's own stands alone; without one the log file follows the port.
TEST_F(CaptionedLoggingWindow, OkInASettingsDialogKeepsTheUserCaptionAlone) {
    ASSERT_TRUE(w->startedOk());
    ASSERT_TRUE(w->menuState().mnuLogOn);
    const std::string log = w->core().logs->state.LogFileName;
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(title(), "NUBIRON - Roof");

    acceptStartOptions([](QDialog&) {});
    EXPECT_EQ(title(), "NUBIRON - Roof");

    acceptStartOptions([](QDialog& d) { d.findChild<QLineEdit*>("txtCaption")->clear(); });
    EXPECT_EQ(title(), "NUBIRON - Port 1  [" + log + "]");

    acceptStartOptions([](QDialog& d) { d.findChild<QLineEdit*>("txtCaption")->setText("Mast"); });
    EXPECT_EQ(title(), "NUBIRON - Mast");

    w->runCommand(Command::LogOff);
    EXPECT_EQ(title(), "NUBIRON - Mast");
    w->runCommand(Command::LogOn);
    EXPECT_EQ(title(), "NUBIRON - Mast");
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

}  // namespace

namespace {

// Text settings a hand-edited settings file gave a NUL, and an archive path
// whose name is no UTF-8.
class HandEditedTextWindow : public WindowDialogs {
protected:
    std::string extraKeys() const override {
        return "Enable_Zip=1\r\n" + line("Modem_Initialization_String", kModem) + line("Zip_File_Path", kZipPath) +
               line("Zip_Exe", kZipExe);
    }
    static std::string line(const std::string& key, const std::string& value) { return key + "=" + value + "\r\n"; }

    inline static const std::string kModem = std::string("ATDT\0 555", 9);
    inline static const std::string kZipPath = std::string("/data/Archiv\xE9\0alt", 17);
    inline static const std::string kZipExe = std::string("/usr/bin/zi\0p", 13);
};

// OK in a dialog that shows such a setting, with nothing edited, keeps it
// byte for byte, in the settings and in the file a save writes.
TEST_F(HandEditedTextWindow, OkWithNothingEditedKeepsTheBytesOfTextSettings) {
    ASSERT_TRUE(w->startedOk());
    ASSERT_EQ(w->settings().Zip_File_Path, kZipPath);
    const struct {
        Command command;
        const char* dialog;
        const char* ok;
    } cases[] = {
        {Command::PortSettings, "ConfigScrn", "OKButton"},
        {Command::LogSettings, "frmSetLog", "Command1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dialog);
        bool closed = false;
        const std::string seen = runWithDialog(c.command, [&](QDialog& d) {
            if (auto* ok = d.findChild<QPushButton*>(c.ok)) ok->click();
            closed = !d.isVisible();
            if (!closed) d.reject();
        });
        EXPECT_EQ(seen, c.dialog);
        EXPECT_TRUE(closed) << "OK was refused";
    }
    EXPECT_EQ(w->settings().Modem_Initialization_String, kModem);
    EXPECT_EQ(w->settings().Zip_File_Path, kZipPath);
    EXPECT_EQ(w->settings().Zip_Exe, kZipExe);
    EXPECT_EQ(w->settings().Enable_Zip, 1);

    w->runCommand(Command::SaveSettingsNow);
    const std::string file = testutil::readFile(folders.settingsFile());
    for (const std::string& expected : {line("Modem_Initialization_String", kModem),
                                        line("Zip_File_Path", kZipPath), line("Zip_Exe", kZipExe)})
        EXPECT_NE(file.find(expected), std::string::npos) << expected.substr(0, expected.find('='));
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

}  // namespace

namespace {

// Off-line playback changes the title through the same rule as everything
// else: the played file follows WindowTitle whether or not the operator has
// a caption of his own, and a refused or failed opening leaves no file in it.
// The port starts open with logging on, so the first opening is refused.
TEST(PlaybackTitleE2E, EveryPlaybackStepShowsTheTitleOfTheOneRule) {
    for (const std::string caption : {"", "Roof"}) {
        SCOPED_TRACE("Main_Caption=" + caption);
        testutil::WindowRig rig;
        const std::string& root = rig.root;
        Pty pty(root + "/ttyTEST");
        rig.folders.writeLoggingSettings(29, pty.devicePath(), "Main_Caption=" + caption + "\r\n");
        const std::string a = root + "/a.dat", b = root + "/b.dat", c = root + "/c.dat", pipe = root + "/pipe.dat";
        testutil::writeFile(a, testutil::recordedFile(3, OleDate::fromParts(2026, 12, 14, 8, 0, 0)));
        testutil::writeFile(b, testutil::recordedFile(2, OleDate::fromParts(2026, 12, 14, 8, 30, 0)));
        testutil::writeFile(c, testutil::recordedFile(2, OleDate::fromParts(2026, 12, 14, 9, 0, 0)));
        ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);

        FakeClock clock(OleDate::fromParts(2026, 12, 14, 9, 30, 0));
        const auto w = rig.open({.clock = &clock, .shownAt = {900, 600}});
        ASSERT_TRUE(w->startedOk());
        ASSERT_TRUE(w->menuState().mnuOpenPort);
        const std::string log = rig.folders.logs + "/A6121409.DAT";
        ASSERT_TRUE(std::filesystem::exists(log));

        const std::string title = caption.empty() ? "NUBIRON - Port 1" : "NUBIRON - " + caption;
        const std::string logging = caption.empty() ? title + "  [" + log + "]" : title;
        auto with = [&](const std::string& file) { return title + "  [" + file + "]"; };
        const std::string nul(1, '\0');
        const struct {
            const char* step;
            std::function<void()> run;
            std::string shown;
        } steps[] = {
            {"refused while the port is open", [&] { w->playback().openSelection(a); }, logging},
            {"port closed", [&] { w->runCommand(Command::ClosePort); }, logging},
            {"a pipe refused", [&] { w->playback().openSelection(pipe); }, logging},
            {"a missing file", [&] { w->playback().openSelection(root + "/gone.dat"); }, title},
            {"one file played", [&] { w->playback().openSelection(a); }, with(a)},
            {"a selection played into its last file", [&] { w->playback().openSelection(root + nul + "c.dat" + nul + "b.dat"); }, with(c)},
            {"back to the start of the selection", [&] { w->runCommand(Command::GoToStartOfFile); }, with(b)},
            {"played on into the next file", [&] { w->runCommand(Command::PlayOfflineFile); }, with(c)},
            {"a pipe refused off-line", [&] { w->playback().openSelection(pipe); }, with(c)},
            {"closed", [&] { w->runCommand(Command::CloseOfflineFile); }, title},
            {"logging again", [&] { w->runCommand(Command::LogOn); }, logging},
        };
        for (const auto& s : steps) {
            s.run();
            QCoreApplication::processEvents();
            EXPECT_EQ(w->windowTitle().toStdString(), s.shown) << s.step;
        }
        EXPECT_FALSE(rig.boxes.empty());
        w->shutdownAndQuit();
    }
}

}  // namespace
