/*
 * Runs the terminal dialog. The constructor builds a menu bar, a toolbar, the text box and a
 * status bar, then copies the main window's port marks so that both windows show the same state.
 * Port commands go through TerminalPortCommands. After each one, copyPortState reads the marks
 * again, and line_.portOpen() is the test of what the command really did. Typed keys come back
 * through send, one byte per line_.output call. Received bursts go through showData, which trims
 * and appends to the box and logs the burst when a log is open. timer1_ and connectStart_ together
 * drive the connect-time panel.
 */
#include "link/terminalwindow.h"

#include <QAction>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTextCursor>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <stdexcept>

#include "link/terminaldialogs.h"
#include "link/terminaltext.h"
#include "link/terminaltextbox.h"

namespace nb {

namespace {

const QString kCaption = QStringLiteral("NUBIRON Terminal");

// Latin-1 turns each byte into exactly one character whatever its value, so no received byte is
// lost or merged when it is shown.
QString fromBytes(const std::string& s) { return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size())); }

}  // namespace

PortControllerCommands::PortControllerCommands(PortController& port, std::function<void()> showPortSettings)
    : port_(port), showPortSettings_(std::move(showPortSettings)) {
    // Failing here, not at the first Port Settings click, avoids calling an empty std::function,
    // which would throw std::bad_function_call.
    if (!showPortSettings_) throw std::invalid_argument("PortControllerCommands: showPortSettings is not set");
}

TerminalWindow::TerminalWindow(SerialLine& line, TerminalPortCommands& port, const Clock& clock, QWidget* parent,
                               const TerminalIcons& icons, TerminalDialogs* dialogs)
    : QDialog(parent), line_(line), port_(port), clock_(clock), dialogs_(dialogs), log_(clock) {
    // The window makes and owns a dialogs object only when none was passed in; it hands that
    // object shuttingDown_, the flag closeLogAtShutdown sets.
    if (!dialogs_) {
        ownDialogs_ = std::make_unique<WidgetTerminalDialogs>(this, shuttingDown_);
        dialogs_ = ownDialogs_.get();
    }
    setModal(true);
    setWindowTitle(kCaption);
    resize(640, 420);

    txtTerm_ = new TerminalTextBox(this);
    QFont courier(QStringLiteral("Courier"));
    courier.setStyleHint(QFont::TypeWriter);
    courier.setFixedPitch(true);
    courier.setPointSizeF(9.75);
    txtTerm_->setFont(courier);
    QPalette palette = txtTerm_->palette();
    palette.setColor(QPalette::Text, Qt::black);
    txtTerm_->setPalette(palette);
    // The box asks the line at every key instead of keeping a copy. Its bytes go through the
    // window's send, so a failed write is reported there.
    txtTerm_->portOpen = [this] { return line_.portOpen(); };
    txtTerm_->send = [this](char byte) { send(byte); };

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The order of these calls sets the top-to-bottom order: menu bar, toolbar, text box (the one
    // stretching row), then status bar.
    buildMenus();
    buildToolbar(icons);
    layout->addWidget(txtTerm_, 1);
    buildStatusBar();

    // Each one-second tick recomputes the time from connectStart_, so a late or missed tick never
    // makes the shown time drift.
    timer1_.setInterval(1000);
    connect(&timer1_, &QTimer::timeout, this, [this] { timer1Timer(); });

    // Form_Load: the port as the main window has it, the connect time
    // running at once when the port is already open.
    copyPortState();
    // Both the main window's mark and the line must say open. A checked mark on a line that is not
    // open leaves the panel without settings and the timer stopped.
    if (mnuOpenPort_->isChecked() && line_.portOpen()) {
        setSettingsPanel(true);
        startConnectTimer();
    } else {
        setSettingsPanel(false);
    }
    txtTerm_->setFocus();
}

TerminalWindow::~TerminalWindow() {
    timer1_.stop();
    // The log object closes a log still open on its way out.
}

void TerminalWindow::buildMenus() {
    auto* bar = new QMenuBar(this);
    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    mnuOpenLog_ = file->addAction(QStringLiteral("&Open Log File..."));
    mnuCloseLog_ = file->addAction(QStringLiteral("&Close Log File"));
    mnuCloseLog_->setEnabled(false);
    file->addSeparator();
    mnuFileExit_ = file->addAction(QStringLiteral("&Close Terminal"));
    QMenu* com = bar->addMenu(QStringLiteral("&ComPort"));
    mnuOpenPort_ = com->addAction(QStringLiteral("&Open Port"));
    mnuClosePort_ = com->addAction(QStringLiteral("&Close Port"));
    mnuOpenPort_->setCheckable(true);
    mnuClosePort_->setCheckable(true);
    com->addSeparator();
    mnuPortSettings_ = com->addAction(QStringLiteral("Port Settings..."));
    layout()->setMenuBar(bar);

    connect(mnuOpenLog_, &QAction::triggered, this, [this] { mnuOpenLogClick(); });
    connect(mnuCloseLog_, &QAction::triggered, this, [this] { mnuCloseLogClick(); });
    connect(mnuFileExit_, &QAction::triggered, this, [this] { reject(); });
    connect(mnuOpenPort_, &QAction::triggered, this, [this] { mnuOpenPortClick(); });
    connect(mnuClosePort_, &QAction::triggered, this, [this] { mnuClosePortClick(); });
    connect(mnuPortSettings_, &QAction::triggered, this, [this] { mnuPortSettingsClick(); });
}

void TerminalWindow::buildToolbar(const TerminalIcons& icons) {
    auto* bar = new QToolBar(this);
    bar->setMovable(false);
    bar->setFloatable(false);
    auto button = [&](const QIcon& icon, const QString& name, const QString& tip) {
        QAction* a = bar->addAction(icon, name);
        a->setToolTip(tip);
        return a;
    };
    btnOpenPort_ = button(icons.openPort, QStringLiteral("Open Port"), QStringLiteral("Open Port"));
    btnClosePort_ = button(icons.closePort, QStringLiteral("Close Port"), QStringLiteral("Close Port"));
    bar->addSeparator();
    btnLog_ = button(icons.log, QStringLiteral("Log"), QStringLiteral("Log On / Off"));
    // Only when all three pictures exist are the buttons icon-only; if any one is missing, every
    // button shows its name, so none is blank.
    const bool pictures = !icons.openPort.isNull() && !icons.closePort.isNull() && !icons.log.isNull();
    bar->setToolButtonStyle(pictures ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextOnly);
    // The toolbar takes no keys: they belong to the text box.
    bar->setFocusPolicy(Qt::NoFocus);
    static_cast<QVBoxLayout*>(layout())->addWidget(bar);

    // Each button's command runs on any change of its pressed state: a click,
    // the keyboard or an assistive tool's toggle.
    checkButtons_.add(btnOpenPort_, this, [this](bool) { openPortButtonClick(); });
    checkButtons_.add(btnClosePort_, this, [this](bool) { closePortButtonClick(); });
    checkButtons_.add(btnLog_, this, [this](bool pressed) {
        if (pressed)
            mnuOpenLogClick();
        else
            mnuCloseLogClick();
    });
}

void TerminalWindow::buildStatusBar() {
    auto* bar = new QStatusBar(this);
    bar->setSizeGripEnabled(true);
    auto panel = [&](const QString& text, const QString& tip, int stretch) {
        auto* label = new QLabel(text, bar);
        label->setToolTip(tip);
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        // Each panel is at least as wide as "00:00:00 " plus 8 pixels, so a connect time fits
        // without the bar reflowing.
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QStringLiteral("00:00:00 ")) + 8);
        bar->addWidget(label, stretch);
        return label;
    };
    panelStatus_ = panel(QStringLiteral("Status:"), QStringLiteral("Communications Port Status"), 0);
    panelSettings_ = panel(QStringLiteral("Settings:"), QStringLiteral("Communications Port Settings"), 1);
    panelConnectTime_ = panel(QString(), QStringLiteral("Connect Time"), 0);
    static_cast<QVBoxLayout*>(layout())->addWidget(bar);
}

std::string TerminalWindow::settingsPanel() const { return panelSettings_->text().toLatin1().toStdString(); }
std::string TerminalWindow::connectTimePanel() const { return panelConnectTime_->text().toLatin1().toStdString(); }
std::string TerminalWindow::statusPanel() const { return panelStatus_->text().toLatin1().toStdString(); }

void TerminalWindow::showEvent(QShowEvent* e) {
    // The window is centred only on its first show; later shows keep where the operator moved it.
    // Example: available area 1920x1040 at (0,0) and a 656x460 frame give (632, 290).
    if (!placed_) {
        placed_ = true;
        if (const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen()) {
            const QRect r = s->availableGeometry();
            const QSize size = frameGeometry().size();
            move(r.x() + (r.width() - size.width()) / 2, r.y() + (r.height() - size.height()) / 2);
        }
    }
    QDialog::showEvent(e);
}

void TerminalWindow::copyPortState() {
    const PortMarks marks = port_.portMarks();
    checkButtons_.show(btnOpenPort_, marks.openPortPressed);
    checkButtons_.show(btnClosePort_, marks.closePortPressed);
    mnuOpenPort_->setChecked(marks.openPortChecked);
    mnuClosePort_->setChecked(marks.closePortChecked);
    // The box's read-only state is brought into line with the port after every change of marks.
    txtTerm_->followPort();
}

void TerminalWindow::setSettingsPanel(bool withSettings) {
    std::string text = "Settings: ";
    if (withSettings) {
        // If the line cannot give its settings, the panel reads just "Settings: ".
        try {
            text += line_.settings();
        } catch (const std::exception&) {
            // Only the panel is missing something.
        }
    }
    panelSettings_->setText(fromBytes(text));
}

void TerminalWindow::report(const std::exception& e) { dialogs_->showError(e.what(), false); }

void TerminalWindow::mnuOpenPortClick() {
    // This is taken before the command runs. Example: port already open and timer running means no
    // restart, so the count goes on; port already open but timer stopped means it starts now.
    const bool wasOpen = line_.portOpen();
    try {
        port_.openPort();
    } catch (const std::exception& e) {
        report(e);
    }
    copyPortState();
    setSettingsPanel(true);
    // The connect time counts a connection that was really made; asked again
    // while it runs, it goes on counting.
    if (line_.portOpen() && (!wasOpen || !timer1_.isActive())) startConnectTimer();
}

// When the close fails, the settings panel and the connect time stay as they were.
void TerminalWindow::mnuClosePortClick() {
    try {
        port_.closePort();
    } catch (const std::exception& e) {
        report(e);
    }
    copyPortState();
    if (line_.portOpen()) return;  // the close failed and has been reported
    setSettingsPanel(false);
    stopConnectTimer();
}

void TerminalWindow::mnuPortSettingsClick() {
    try {
        port_.portSettings();
    } catch (const std::exception& e) {
        report(e);
    }
    setSettingsPanel(true);
}

void TerminalWindow::openPortButtonClick() {
    // Clicking the button of a port that is already open only shows it pressed again. Its press
    // cannot be undone while the port stays open.
    if (line_.portOpen()) {
        checkButtons_.show(btnOpenPort_, true);
        return;
    }
    mnuOpenPortClick();
}

void TerminalWindow::closePortButtonClick() {
    if (!line_.portOpen()) {
        checkButtons_.show(btnClosePort_, true);
        return;
    }
    mnuClosePortClick();
}

void TerminalWindow::portMarksChanged() {
    copyPortState();
    // Acting only while the timer runs means a lost line that never started the timer leaves the
    // panel as it is.
    if (!line_.portOpen() && timer1_.isActive()) {
        setSettingsPanel(false);
        stopConnectTimer();
    }
}

void TerminalWindow::mnuOpenLogClick() {
    // With a log already open, or with shutdown begun, nothing is opened, and the marks below then
    // show the log's real state.
    if (!log_.isOpen() && !shuttingDown_ && log_.open(*dialogs_)) {
        logMarks(true);
        return;
    }
    // Cancelled or refused: the button does not claim a log that is not there.
    logMarks(log_.isOpen());
}

void TerminalWindow::mnuCloseLogClick() {
    try {
        log_.close();
    } catch (const std::exception& e) {
        report(e);
    }
    // The marks are cleared even when the close threw, after the error has been shown.
    logMarks(false);
}

void TerminalWindow::logMarks(bool open) {
    mnuOpenLog_->setEnabled(!open);
    mnuCloseLog_->setEnabled(open);
    checkButtons_.show(btnLog_, open);
    // The file title is decoded with the local file-name encoding, so names outside ASCII show as
    // the file system has them.
    setWindowTitle(open ? kCaption + QStringLiteral(" - ") + QFile::decodeName(QByteArray::fromStdString(log_.fileTitle()))
                        : kCaption);
}

void TerminalWindow::closeLogAtShutdown() {
    // This is set first, so mnuOpenLogClick refuses any new log from here on, even when the close
    // below throws.
    shuttingDown_ = true;
    if (!log_.isOpen()) return;
    try {
        log_.close();
    } catch (...) {
        // The marks are cleared before the exception goes on, so the window does not claim a log
        // that the failed close has left behind.
        logMarks(false);
        throw;
    }
    logMarks(false);
}

void TerminalWindow::done(int result) {
    // Every way of closing ends here, including Close Terminal through reject(). The timer stops
    // and the log closes before the base class ends exec().
    stopConnectTimer();
    if (log_.isOpen()) mnuCloseLogClick();
    QDialog::done(result);
}

void TerminalWindow::startConnectTimer() {
    // The start is reset at each start, so a new connection counts from zero.
    connectStart_ = clock_.now();
    timer1_.start();
}

void TerminalWindow::stopConnectTimer() {
    timer1_.stop();
    panelConnectTime_->setText(QString());
}

void TerminalWindow::timer1Timer() {
    panelConnectTime_->setText(fromBytes(formatConnectTime(secondsBetween(connectStart_, clock_.now()))));
}

void TerminalWindow::send(char byte) {
    try {
        line_.output(std::string(1, byte));
    } catch (const std::exception& e) {
        report(e);
    }
}

void TerminalWindow::onComm() {
    // Events other than receive leave the line's data alone.
    if (line_.commEvent() != kCommEvReceive) return;
    takeInput();
}

void TerminalWindow::takeInput() {
    const std::string data = line_.input();
    if (!data.empty()) showData(data);
}

void TerminalWindow::showData(const std::string& data) {
    // Given the current shown length, nb::showData returns how much to drop from the front,
    // whether to replace the last character, what to append and what to log.
    const TerminalBurst burst = nb::showData(txtTerm_->shownLength(), data);
    QTextCursor cursor(txtTerm_->document());
    // The edit block groups the drop, the replace and the insert into one document change.
    cursor.beginEditBlock();
    if (burst.dropFront > 0) {
        cursor.setPosition(0);
        // The min keeps the selection inside the box when dropFront exceeds what is shown.
        cursor.setPosition(static_cast<int>(std::min(burst.dropFront, txtTerm_->shownLength())),
                           QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    cursor.movePosition(QTextCursor::End);
    // On an empty box there is no last character to replace.
    if (burst.replaceLast && cursor.position() > 0) {
        cursor.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    cursor.insertText(fromBytes(burst.show));
    cursor.endEditBlock();
    // The caret is moved to the end of the new text so the view follows what arrives.
    txtTerm_->setTextCursor(cursor);
    txtTerm_->ensureCursorVisible();

    if (log_.isOpen()) {
        try {
            log_.write(burst.log);
        } catch (const std::exception& e) {
            // This burst is missing from the file; the next one is written.
            report(e);
        }
    }
}

}  // namespace nb
