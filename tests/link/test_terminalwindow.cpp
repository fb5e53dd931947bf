// The terminal window over a scripted line and the real port commands:
// typed keys go down the line while the port is open and into the box while
// it is closed, nothing else can put text into the box while it is open, the
// port marks follow the main window's, the connect time runs only over a real
// connection, and the log opens, logs and closes as the operator expects.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>

#include <memory>
#include <string>

#include "accessibletoggle.h"
#include "link/portcontroller.h"
#include "link/terminaltext.h"
#include "link/terminaltextbox.h"
#include "link/terminalwindow.h"
#include "model/settings.h"
#include "terminal_fakes.h"
#include "test_util.h"

using namespace nb;

namespace {

void press(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {}) {
    QKeyEvent down(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(w, &down);
    QKeyEvent up(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(w, &up);
}

void typeText(QWidget* w, const QString& text) {
    for (const QChar c : text) press(w, c.isLetter() ? Qt::Key_A + (c.toUpper().unicode() - 'A') : 0, {}, c);
}

struct TerminalWindowFixture : ::testing::Test {
    TerminalWindowFixture() {
        PortHooks hooks;
        hooks.marksChanged = [this](const PortMarks&) {
            if (term) term->portMarksChanged();
        };
        hooks.showError = [this](const RuntimeError& e) { portErrors.push_back(e.what()); };
        hooks.addToMessageWindow = [](const std::string&) {};
        hooks.terminalOnComm = [this] {
            if (term) term->onComm();
        };
        port = std::make_unique<PortController>(line, waiter, clock, panels, settings, link, current, hooks);
        line.onComm = [this] { port->comKRLineOnComm(); };
        commands = std::make_unique<PortControllerCommands>(*port, [this] {
            ++settingsShown;
            line.setSettings("9600,e,7,1");
        });
        link.TerminalActive = true;
    }
    void makeTerminal() { term = std::make_unique<TerminalWindow>(line, *commands, clock, nullptr, TerminalIcons{}, &dialogs); }
    QWidget* box() const { return term->textBox(); }
    std::string shown() const { return term->textBox()->toPlainText().toStdString(); }
    std::string logPath() const { return dir.path() + "/term.log"; }

    FakeSerialLine line;
    FakeClock clock;
    FakeWaiter waiter{clock};
    testutil::KeyedPanels panels;
    Settings settings;
    LinkState link;
    CurrentMessage current;
    std::unique_ptr<PortController> port;
    std::unique_ptr<PortControllerCommands> commands;
    testutil::ScriptedTerminalDialogs dialogs;
    testutil::ByteNamedTempDir dir;
    std::vector<std::string> portErrors;
    int settingsShown = 0;
    std::unique_ptr<TerminalWindow> term;
};

TEST(TerminalKeys, EachKeySendsItsByte) {
    struct Row {
        int key;
        Qt::KeyboardModifiers mods;
        QString text;
        std::optional<char> byte;
    };
    const Row rows[] = {
        {Qt::Key_Return, Qt::NoModifier, "\r", '\r'},
        {Qt::Key_Enter, Qt::KeypadModifier, "\r", '\r'},
        {Qt::Key_Backspace, Qt::NoModifier, "\b", '\b'},
        {Qt::Key_Tab, Qt::NoModifier, "\t", '\t'},
        {Qt::Key_Escape, Qt::NoModifier, "\x1b", '\x1b'},
        {Qt::Key_A, Qt::ControlModifier, "\x01", '\x01'},
        {Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier, "\x03", '\x03'},
        {Qt::Key_Z, Qt::ControlModifier, "\x1a", '\x1a'},
        {Qt::Key_A, Qt::NoModifier, "a", 'a'},
        {Qt::Key_Space, Qt::NoModifier, " ", ' '},
        {Qt::Key_AsciiTilde, Qt::ShiftModifier, "~", '~'},
        {Qt::Key_Eacute, Qt::NoModifier, QString(QChar(0xE9)), '\xe9'},
        {Qt::Key_yen, Qt::NoModifier, QString(QChar(0xA5)), '\xa5'},
        {0, Qt::NoModifier, QString(QChar(0x20AC)), std::nullopt},  // the euro sign is not Latin-1
        {Qt::Key_F, Qt::AltModifier, "f", std::nullopt},
        {Qt::Key_Left, Qt::NoModifier, "", std::nullopt},
        {Qt::Key_Delete, Qt::NoModifier, "\x7f", std::nullopt},
        {Qt::Key_1, Qt::ControlModifier, "1", std::nullopt},
    };
    for (const Row& r : rows)
        EXPECT_EQ(terminalKeyByte(r.key, r.mods, r.text), r.byte) << r.key << " " << r.text.toStdString();
}

TEST_F(TerminalWindowFixture, TypedKeysAreSentAndNotShownWhileOpen) {
    makeTerminal();
    term->mnuOpenPort()->trigger();
    ASSERT_TRUE(line.portOpen());
    term->show();
    typeText(box(), "ab");
    press(box(), Qt::Key_Return, {}, "\r");
    press(box(), Qt::Key_Backspace, {}, "\b");
    press(box(), Qt::Key_Tab, {}, "\t");
    press(box(), Qt::Key_Escape, {}, "\x1b");
    press(box(), Qt::Key_C, Qt::ControlModifier, "\x03");
    press(box(), Qt::Key_Eacute, {}, QString(QChar(0xE9)));
    press(box(), 0, {}, QString(QChar(0x20AC)));
    EXPECT_EQ(line.sent, std::string("ab\r\b\t\x1b\x03\xe9", 8));
    EXPECT_EQ(shown(), "");
    EXPECT_TRUE(term->isVisible());  // Esc went down the line, it did not close the terminal

    // Only what the instrument sends back is shown, with the caret after it.
    line.feed("ab\r\n");
    line.raise(kCommEvReceive);
    EXPECT_EQ(shown(), "ab\n");
    EXPECT_EQ(term->textBox()->textCursor().position(), 3);
}

TEST_F(TerminalWindowFixture, TypedKeysAreShownAndNotSentWhileClosed) {
    makeTerminal();
    term->show();
    typeText(box(), "ab");
    press(box(), Qt::Key_Return, {}, "\r");
    typeText(box(), "c");
    press(box(), Qt::Key_Escape, {}, "\x1b");
    EXPECT_EQ(shown(), "ab\nc");
    EXPECT_EQ(line.sent, "");
    EXPECT_TRUE(term->isVisible());
}

TEST_F(TerminalWindowFixture, PasteDropMiddleClickAndInputMethodCannotBypassTheKeysWhileOpen) {
    makeTerminal();
    term->show();
    auto* textBox = term->textBox();
    QApplication::clipboard()->setText("pasted");
    const bool selectionClipboard = QApplication::clipboard()->supportsSelection();
    if (selectionClipboard) QApplication::clipboard()->setText("selected", QClipboard::Selection);

    auto dropText = [&] {
        QMimeData data;
        data.setText("dropped");
        const QPointF at(5, 5);
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(textBox->viewport(), &enter);
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(textBox->viewport(), &drop);
    };
    auto middleClick = [&] {
        const QPointF at(5, 5);
        QMouseEvent down(QEvent::MouseButtonPress, at, at, Qt::MiddleButton, Qt::MiddleButton, Qt::NoModifier);
        QApplication::sendEvent(textBox->viewport(), &down);
        QMouseEvent up(QEvent::MouseButtonRelease, at, at, Qt::MiddleButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(textBox->viewport(), &up);
    };
    auto compose = [&](const QString& text) {
        QInputMethodEvent im;
        im.setCommitString(text);
        QApplication::sendEvent(textBox, &im);
    };

    // Closed: an ordinary text box (and so the tools below do reach it).
    textBox->paste();
    EXPECT_EQ(shown(), "pasted");
    textBox->clear();
    dropText();
    EXPECT_EQ(shown(), "dropped");
    textBox->clear();
    compose(QString(QChar(0xE9)));
    EXPECT_EQ(shown(), "\xc3\xa9");
    textBox->clear();

    term->mnuOpenPort()->trigger();
    ASSERT_TRUE(line.portOpen());
    textBox->paste();
    dropText();
    if (selectionClipboard) middleClick();
    compose(QString(QChar(0xE9)));
    EXPECT_EQ(shown(), "");
    // A composed character is a typed key: it goes down the line.
    EXPECT_EQ(line.sent, "\xe9");
}

TEST_F(TerminalWindowFixture, PortCommandsGoThroughTheMainWindowAndItsMarksAreCopied) {
    makeTerminal();
    EXPECT_TRUE(term->mnuClosePort()->isChecked());
    EXPECT_FALSE(term->mnuOpenPort()->isChecked());
    EXPECT_EQ(term->settingsPanel(), "Settings: ");
    EXPECT_EQ(term->statusPanel(), "Status:");

    // "Closeport" on a closed port stays pressed and does nothing else.
    term->closePortButton()->trigger();
    EXPECT_TRUE(term->closePortButton()->isChecked());
    EXPECT_FALSE(line.portOpen());

    term->openPortButton()->trigger();
    ASSERT_TRUE(line.portOpen());
    EXPECT_TRUE(port->marks().openPortChecked);  // the main window's own marks
    EXPECT_TRUE(term->mnuOpenPort()->isChecked());
    EXPECT_FALSE(term->mnuClosePort()->isChecked());
    EXPECT_TRUE(term->openPortButton()->isChecked());
    EXPECT_FALSE(term->closePortButton()->isChecked());
    EXPECT_EQ(term->settingsPanel(), "Settings: 19200,n,8,1");
    EXPECT_TRUE(term->connectTimeRunning());

    // "Openport" on an open port stays pressed; the connect time goes on.
    clock.advanceSeconds(10);
    term->openPortButton()->trigger();
    term->mnuOpenPort()->trigger();
    EXPECT_TRUE(term->openPortButton()->isChecked());
    term->timer1Timer();
    EXPECT_EQ(term->connectTimePanel(), "00:00:10 ");

    term->mnuPortSettings()->trigger();
    EXPECT_EQ(settingsShown, 1);
    EXPECT_EQ(term->settingsPanel(), "Settings: 9600,e,7,1");

    term->mnuClosePort()->trigger();
    EXPECT_FALSE(line.portOpen());
    EXPECT_TRUE(port->marks().closePortChecked);
    EXPECT_TRUE(term->closePortButton()->isChecked());
    EXPECT_EQ(term->settingsPanel(), "Settings: ");
    EXPECT_FALSE(term->connectTimeRunning());
    EXPECT_EQ(term->connectTimePanel(), "");
}

TEST_F(TerminalWindowFixture, ConnectTimeRunsOnlyOverARealConnection) {
    // The port does not open: the failure is the main window's to report,
    // and no connect time starts.
    makeTerminal();
    line.failOpen = true;
    term->mnuOpenPort()->trigger();
    EXPECT_FALSE(line.portOpen());
    EXPECT_EQ(portErrors.size(), 1u);
    EXPECT_FALSE(term->connectTimeRunning());
    EXPECT_TRUE(term->mnuClosePort()->isChecked());

    // Opened in the main window long before: the time counts from the
    // terminal's opening, hours modulo 24.
    line.failOpen = false;
    term.reset();
    port->mnuOpenPortClick();
    clock.advanceSeconds(600);
    makeTerminal();
    EXPECT_TRUE(term->connectTimeRunning());
    EXPECT_EQ(term->settingsPanel(), "Settings: 19200,n,8,1");
    EXPECT_EQ(term->connectTimePanel(), "");  // the first value comes with the first tick
    clock.advanceSeconds(25 * 3600 + 5);
    term->timer1Timer();
    EXPECT_EQ(term->connectTimePanel(), "01:00:05 ");

    // The line goes away under the terminal: its marks follow, the time stops.
    line.setPortOpen(false);
    port->portLost();
    EXPECT_FALSE(term->connectTimeRunning());
    EXPECT_TRUE(term->mnuClosePort()->isChecked());
    EXPECT_TRUE(term->closePortButton()->isChecked());
}

TEST_F(TerminalWindowFixture, OnlyReceivedCharactersAreShownAndTheBoxFollowsShowData) {
    makeTerminal();
    port->mnuOpenPortClick();
    line.feed("junk");
    line.raise(kCommEventOverrun);  // ignored by the terminal: no recovery, nothing dumped
    EXPECT_EQ(shown(), "");
    EXPECT_EQ(panels.text("Action"), "");

    // The box holds exactly what the logic says, across drops at the front.
    std::string model;
    const std::string bursts[] = {"junk", "abc\r\n", "\bX", std::string(9000, 'm') + "\r", std::string(9000, 'n'),
                                  "tail\n\b!"};
    for (const std::string& b : bursts) {
        applyBurst(model, showData(model.size(), b));
        if (b != "junk") line.feed(b);
        line.raise(kCommEvReceive);
        ASSERT_EQ(shown(), model);
    }
    EXPECT_LT(model.size(), 18000u);  // a drop did happen on the way
}

TEST_F(TerminalWindowFixture, LogButtonMenusCaptionAndClosing) {
    makeTerminal();
    // Cancelled: the button comes back up.
    term->logButton()->trigger();
    EXPECT_FALSE(term->logButton()->isChecked());
    EXPECT_TRUE(term->mnuOpenLog()->isEnabled());

    // A folder is refused, and the button comes back up too.
    dialogs.files = {dir.path()};
    term->logButton()->trigger();
    EXPECT_FALSE(term->logButton()->isChecked());
    EXPECT_EQ(dialogs.errors.size(), 1u);
    EXPECT_EQ(term->windowTitle().toStdString(), "NUBIRON Terminal");

    dialogs.files = {logPath()};
    term->logButton()->trigger();
    ASSERT_TRUE(term->log().isOpen());
    EXPECT_TRUE(term->logButton()->isChecked());
    EXPECT_FALSE(term->mnuOpenLog()->isEnabled());
    EXPECT_TRUE(term->mnuCloseLog()->isEnabled());
    EXPECT_EQ(term->windowTitle().toStdString(), "NUBIRON Terminal - term.log");

    term->showData("abc");
    term->showData("\bd\n");
    term->logButton()->trigger();  // released: the log closes
    EXPECT_FALSE(term->log().isOpen());
    EXPECT_TRUE(term->mnuOpenLog()->isEnabled());
    EXPECT_FALSE(term->mnuCloseLog()->isEnabled());
    EXPECT_EQ(term->windowTitle().toStdString(), "NUBIRON Terminal");
    const std::string header = "-NUBIRON Terminal logfile\r\n-File created: 14.12.2026 12:00:00\r\n";
    const std::string closing = "-File Closed: 14.12.2026 12:00:00\r\n";
    EXPECT_EQ(testutil::readFile(logPath()), header + "abcd" + closing);

    // Continued by the menu, then the terminal is closed with the log open.
    dialogs.files = {logPath()};
    dialogs.answers = {ReplaceAnswer::No};
    term->mnuOpenLog()->trigger();
    ASSERT_TRUE(term->log().isOpen());
    term->showData("e\r");
    term->mnuFileExit()->trigger();
    EXPECT_FALSE(term->log().isOpen());
    EXPECT_EQ(testutil::readFile(logPath()), header + "abcd" + closing + header + "e\r\n" + closing);
}

// An assistive tool's "Toggle" flips a button without a click: it still
// runs the button's command, and the button then shows what really happened.
TEST_F(TerminalWindowFixture, AnAssistiveToggleRunsTheButtonsCommand) {
    makeTerminal();
    term->show();

    // "Log": pressed, the log opens (or the button comes back up when the
    // choice is cancelled); released, it closes.
    ASSERT_TRUE(testutil::accessibleToggle(term->logButton()));
    EXPECT_EQ(dialogs.chosen, 1);
    EXPECT_FALSE(term->logButton()->isChecked());
    dialogs.files = {logPath()};
    ASSERT_TRUE(testutil::accessibleToggle(term->logButton()));
    ASSERT_TRUE(term->log().isOpen());
    EXPECT_TRUE(term->logButton()->isChecked());
    EXPECT_FALSE(term->mnuOpenLog()->isEnabled());
    term->showData("abc");
    ASSERT_TRUE(testutil::accessibleToggle(term->logButton()));
    EXPECT_FALSE(term->log().isOpen());
    EXPECT_FALSE(term->logButton()->isChecked());
    EXPECT_TRUE(term->mnuOpenLog()->isEnabled());
    EXPECT_NE(testutil::readFile(logPath()).find("abc-File Closed: "), std::string::npos);

    // The port buttons go through the main window's commands.
    ASSERT_TRUE(testutil::accessibleToggle(term->openPortButton()));
    ASSERT_TRUE(line.portOpen());
    EXPECT_TRUE(port->marks().openPortChecked);
    EXPECT_TRUE(term->openPortButton()->isChecked());
    EXPECT_FALSE(term->closePortButton()->isChecked());
    // Released while the port is open: it is pressed again and nothing else happens.
    ASSERT_TRUE(testutil::accessibleToggle(term->openPortButton()));
    EXPECT_TRUE(line.portOpen());
    EXPECT_TRUE(term->openPortButton()->isChecked());
    ASSERT_TRUE(testutil::accessibleToggle(term->closePortButton()));
    EXPECT_FALSE(line.portOpen());
    EXPECT_TRUE(term->closePortButton()->isChecked());
    EXPECT_FALSE(term->openPortButton()->isChecked());
    EXPECT_TRUE(dialogs.errors.empty());
}

TEST_F(TerminalWindowFixture, ShutdownClosesTheLogAndAsksNothingMore) {
    makeTerminal();
    dialogs.files = {logPath()};
    term->mnuOpenLog()->trigger();
    ASSERT_TRUE(term->log().isOpen());
    term->closeLogAtShutdown();
    EXPECT_FALSE(term->log().isOpen());
    EXPECT_NE(testutil::readFile(logPath()).find("-File Closed: "), std::string::npos);
    // The opening is not offered again while the program ends.
    const int asked = dialogs.chosen;
    term->mnuOpenLog()->trigger();
    EXPECT_EQ(dialogs.chosen, asked);
    EXPECT_FALSE(term->logButton()->isChecked());
}

}  // namespace
