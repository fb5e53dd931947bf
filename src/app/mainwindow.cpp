#include "app/mainwindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>

#include "app/mainwidgets.h"
#include "link/terminalwindow.h"
#include "display/graphpicture.h"
#include "display/printer.h"
#include "display/printing.h"
#include "app/skywindowlink.h"
#include "display/skypanel.h"
#include "display/skywindow.h"
#include "files/windowtitle.h"
#include "link/messagewindows.h"
#include "link/statusdialog.h"

namespace nb {

namespace {

QString latin1(const std::string& s) { return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size())); }

// Space left between the toolbar and the graphs' top edge.
constexpr float kGapBelowToolbar = 4;

}  // namespace

MainWindow::MainWindow(const std::string& commandLine, Clock* clock, Beeper* beeper, QWidget* parent)
    : QMainWindow(parent) {
    setObjectName("frmMain");
    // Before anything can put up a box: a copy ended while a start-up box
    // waits for an answer must still save its settings and close its log.
    installSignalHandlers();
    skyPanel_ = new SkyPanel(this);
    heldSky_ = std::make_unique<HeldSkyPanel>(*skyPanel_, [this] {
        if (pacer_)
            pacer_->request(kShowValues);
        else
            heldSky_->show();
    });
    core_ = std::make_unique<ProgramCore>(static_cast<WindowEffects&>(*this), *heldSky_, clock, beeper);
    // A file plays far faster than a screen shows: while it does, the
    // widgets take up what was drawn once a frame.
    showTimer_.setSingleShot(true);
    connect(&showTimer_, &QTimer::timeout, this, [this] { pacer_->wake(); });
    pacer_ = std::make_unique<ShowPacer>(
        core_->clock, ShowPacerHooks{[this] { return playing(); },
                                     [this](unsigned parts) { showParts(parts); },
                                     [this](int ms) { showTimer_.start(ms); }});
    auto* central = new QWidget(this);
    setCentralWidget(central);
    widgets_ = std::make_unique<MainWidgets>(central, *core_, skyPanel_, [this](int left) { splitBarDropped(left); });
    widgets_->picXLabels->installEventFilter(this);
    widgets_->lblXaxis->installEventFilter(this);

    buildSkyWindow();
    statusView_ = new StatusBarView(statusBar(), core_->panels);
    core_->panels.changed = [this] { pacer_->request(kShowPanels); };
    core_->panels.pointerChanged = [this](bool busy) {
        if (busy)
            setCursor(Qt::WaitCursor);
        else
            unsetCursor();
    };
    buildMenus();
    buildOutput();
    buildMessageWindows();
    formLoad(commandLine);
    startingUp_ = false;
    layOut();
    // A signal during start-up waited for the load to complete; the shutdown
    // runs as soon as the event loop does.
    if (terminationRequested_) QTimer::singleShot(0, this, [this] { shutdownAndQuit(); });
}

MainWindow::~MainWindow() {
    showTimer_.stop();
    core_->printGraph = nullptr;
    core_->stopClock();
    core_->resizeTimer.stop();
}

// ---- What the logic asks of the window ----

void MainWindow::showErrorBox(const RuntimeError& e) {
    const bool open = core_->com && core_->com->portOpen();
    const std::string text = composeErrorMessage(e.number, e.what(), open);
    core_->beeper.beep();
    if (messageBoxHook) {
        messageBoxHook(text);
        return;
    }
    if (reportWithoutBox(text)) return;
    QMessageBox::warning(this, "NUBIRON", latin1(text));
}

void MainWindow::showMessage(const std::string& text) {
    if (messageBoxHook) {
        messageBoxHook(text);
        return;
    }
    if (reportWithoutBox(text)) return;
    QMessageBox::information(this, "NUBIRON", latin1(text));
}

void MainWindow::showCaption() {
    ProgramCore& k = *core_;
    const int16_t port = k.com->commPort();
    k.windowTitle = nb::windowTitle(k.settings.Main_Caption, port);
    const bool offline = k.playback && k.playback->offlineFileOpen();
    setWindowTitle(mainWindowCaption(k.settings.Main_Caption, port,
                                     k.logs->loggingOn() ? k.logs->state.LogFileName : std::string(),
                                     offline ? k.playbackState.OfflineFileName : std::string()));
}

void MainWindow::refreshPictures() {
    pacer_->request(kShowPictures);
    pacer_->flush();
}

void MainWindow::picturesDrawn() { pacer_->request(kShowPictures); }

void MainWindow::showParts(unsigned parts) {
    if ((parts & kShowPictures) && widgets_) widgets_->showChanges();
    if (parts & kShowValues) {
        if (widgets_) widgets_->fraValues->refresh();
        heldSky_->show();
        if (heldSkyWindow_) heldSkyWindow_->show();
        if (skyLink_) skyLink_->instantValuesChanged();
    }
    if ((parts & kShowPanels) && statusView_) statusView_->refresh();
    if ((parts & kShowStatus) && frmStatus_ && core_->port)
        frmStatus_->setStatus(core_->current.StatusText, core_->port->portMarkedOpen());
    // While a file plays, the next messages would be drawn before the event
    // loop came round to paint this frame, and a picture drawn only when it
    // is looked at (the profile plot) drawn a second time for the paint: the
    // frame is painted now, as it was made ready.
    if ((parts & kShowPictures) && playing()) QCoreApplication::sendPostedEvents(this, QEvent::UpdateRequest);
}

bool MainWindow::playing() const { return core_->playback && core_->playback->playing(); }

void MainWindow::showAxisCaptions() {
    if (widgets_) widgets_->showCaptions(core_->axes->captions);
}

void MainWindow::valuesChanged() { pacer_->request(kShowValues); }

void MainWindow::viewChanged(bool layOutAgain) {
    widgets_->showSurfaces(core_->views->surfaces());
    showAxisCaptions();
    if (layOutAgain) layOut();
    refreshPictures();
}

void MainWindow::showMenuState() {
    if (menus_) menus_->showMenuState(core_->menuState);
}

void MainWindow::setMenuEnabled(Command item, bool enabled) {
    if (menus_) menus_->setMenuEnabled(item, enabled);
}

void MainWindow::setButtonEnabled(std::string_view key, bool enabled) {
    if (menus_) menus_->setButtonEnabled(key, enabled);
}

void MainWindow::setButtonVisible(std::string_view key, bool visible) {
    if (menus_) menus_->setButtonVisible(key, visible);
}

std::optional<std::string> MainWindow::chooseOfflineFiles(const std::string& preset) {
    const auto bytes = [](const QString& name) { return QFile::encodeName(name).toStdString(); };
    const QStringList files =
        QFileDialog::getOpenFileNames(this, "Open Off-line File", QFile::decodeName(QByteArray::fromStdString(preset)),
                                      "Log files (*.DAT *.dat);;All files (*)");
    if (files.isEmpty()) return std::nullopt;
    if (files.size() == 1) return bytes(files[0]);
    // Several files: the folder, then the names, separated by NUL, as the
    // playback's selection splitter expects.
    std::string out = bytes(QFileInfo(files[0]).absolutePath());
    for (const QString& f : files) out += std::string(1, '\0') + bytes(QFileInfo(f).fileName());
    return out;
}

void MainWindow::requestClose() { close(); }

// Disabling the window itself would disable every window it parents with it:
// a settings dialog, the about box or an error box open at that moment would
// stand frozen until the enquiry ends. The window's own parts (menu bar,
// toolbar, client area, status bar) are disabled instead, which shuts the
// operator out of this window alone and looks the same. A part that was
// disabled already is left as it was.
void MainWindow::setMainWindowEnabled(bool enabled) {
    if (!enabled) {
        if (!disabledParts_.empty()) return;
        for (QObject* child : children()) {
            auto* part = qobject_cast<QWidget*>(child);
            if (!part || part->isWindow() || !part->isEnabled()) continue;
            part->setEnabled(false);
            disabledParts_.emplace_back(part);
        }
        return;
    }
    for (const QPointer<QWidget>& part : disabledParts_)
        if (part) part->setEnabled(true);
    disabledParts_.clear();
}

void MainWindow::statusWindowBusy(bool busy) {
    if (busy) frmSmsg_->showWindow();
    frmSmsg_->setBusyPointer(busy);
}

void MainWindow::statusTextChanged() { pacer_->request(kShowStatus); }

// ---- Layout ----

// The toolbar lies above the central widget in this toolkit, the status bar
// below it; the central widget is the client area without them. The layout's
// top band (toolbar and logo strip) is thus already placed, save a small gap.
float MainWindow::bandAbove() const { return layoutsize::TopBand - kGapBelowToolbar; }

// Form_Resize when another part changed what is shown.
void MainWindow::layOut() {
    if (isMinimized()) {
        layoutPending_ = true;
        return;
    }
    layOutPass(core_->menuState.mnuSplitScreen ? LayoutPass::Split : LayoutPass::Single);
}

void MainWindow::layOutPass(LayoutPass pass) {
    if (pass == LayoutPass::None || !widgets_) return;
    ProgramCore& k = *core_;
    const QWidget* client = centralWidget();
    LayoutInput in;
    // The values frame's texts need more than the design's width in this
    // toolkit's fonts; the graphs give up the difference.
    const float valuesExtra = std::max(
        0.0f, static_cast<float>(std::max(widgets_->fraValues->sizeHint().width(), widgets_->fraValues->minimumWidth())) - layoutsize::ValuesWidth - 4.0f);
    in.clientWidth = static_cast<float>(client->width()) - valuesExtra;
    in.clientHeight = static_cast<float>(client->height()) + bandAbove();
    in.statusBarHeight = 0;
    in.splitView = pass == LayoutPass::Split;
    in.splitRatio = static_cast<float>(k.settings.Split_Ratio);
    const bool graphResized = widgets_->place(computeLayout(in), bandAbove());
    laidOutSize_ = size();
    layoutPending_ = false;
    k.graph.LayoutChanged = 1;
    // A new size starts an empty graph; the replot fills it from the history.
    if (graphResized) k.graphPlot->clearCloudGraph();
    if (!startingUp_) {
        try {
            k.profilePlot->redrawBackscatterProfile();
            k.redrawAxisLabels(true, true);
        } catch (const std::exception&) {
            // A drawing failure leaves the pictures as they were; the next pass tries again.
        }
    }
    // A graph emptied by a new size is filled again also behind the profile
    // plot: it is printed whatever the view, and nothing else would replot it
    // when it is shown again.
    if (in.splitView || k.menuState.mnuCloudhit || k.menuState.mnuPoints || graphResized) k.resizeTimer.start();
    refreshPictures();
}

void MainWindow::splitBarDropped(int left) {
    const auto ratio = splitRatioAfterDrop(static_cast<float>(left), static_cast<float>(centralWidget()->width()));
    if (ratio) core_->settings.Split_Ratio = *ratio;
    if (core_->menuState.mnuSplitScreen) layOutPass(LayoutPass::Split);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    if (startingUp_) return;
    const int16_t state = isMinimized() ? 1 : isMaximized() ? 2 : 0;
    layOutPass(gate_.onResize(state, core_->menuState.mnuSplitScreen, size() != laidOutSize_ || layoutPending_));
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    QTimer::singleShot(0, this, [this] {
        if (size() != laidOutSize_ || layoutPending_) layOut();
    });
}

// Minimise and restore may come without a resize event.
void MainWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || startingUp_) return;
    if (isMinimized()) {
        gate_.onResize(1, core_->menuState.mnuSplitScreen, false);
    } else if (layoutPending_ || size() != laidOutSize_) {
        QTimer::singleShot(0, this, [this] { layOut(); });
    }
}

// The window's repaint: every widget that asked to be painted again, and
// the new pixels handed to the screen. Its cost tells the pacer how often
// the screen can be asked to show.
bool MainWindow::event(QEvent* event) {
    if (event->type() != QEvent::UpdateRequest || !pacer_) return QMainWindow::event(event);
    const int64_t start = core_->clock.milliseconds();
    const bool handled = QMainWindow::event(event);
    pacer_->painted(core_->clock.milliseconds() - start);
    return handled;
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (widgets_ && (watched == widgets_->picXLabels || watched == widgets_->lblXaxis) &&
        event->type() == QEvent::MouseButtonPress)
        core_->port->lblXaxisClick();
    return QMainWindow::eventFilter(watched, event);
}

}  // namespace nb
