#include "app/mainwindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <cstdio>

#include "app/endrequests.h"
#include "display/graphwidget.h"
#include "display/heights.h"
#include "link/status.h"
#include "platform/configdir.h"
#include "platform/instancelock.h"
#include "platform/palette.h"
#include "platform/serialports.h"
#include "platform/text.h"

namespace nb {

namespace {

QString latin1(const std::string& s) { return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size())); }

// The title is text of the settings file (one byte one character); the path is
// a file name as the kernel keeps it and is shown as file names are.
QString caption(const std::string& title, const std::string& path) {
    if (path.empty()) return latin1(title);
    return latin1(title) + "  [" + QFile::decodeName(QByteArray::fromStdString(path)) + "]";
}

PixelRect pixelRect(const QRect& r) { return {r.x(), r.y(), r.width(), r.height()}; }

ScreenInfo screenInfo() {
    ScreenInfo info;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect g = screen->geometry();
        info.widthTwips = g.width() * info.twipsPerPixelX;
        info.heightTwips = g.height() * info.twipsPerPixelY;
        info.primary = pixelRect(screen->availableGeometry());
        for (const QScreen* s : QGuiApplication::screens()) info.screens.push_back(pixelRect(s->availableGeometry()));
    }
    return info;
}

// The vertical caption beside the height axis: black capitals running from
// bottom to top ("ALTITUDE [ft]" and its three siblings).
class VerticalCaption : public QWidget {
public:
    explicit VerticalCaption(QWidget* parent) : QWidget(parent) { setFixedWidth(16); }
    void setText(const QString& text) {
        if (text == text_) return;
        text_ = text;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setPen(Qt::black);
        p.translate(width() - 3, height() / 2);
        p.rotate(-90);
        const int w = p.fontMetrics().horizontalAdvance(text_);
        p.drawText(-w / 2, 0, text_);
    }

private:
    QString text_;
};

const char* captionImageText(YAxisImage image) {
    switch (image) {
        case YAxisImage::AltitudeM: return "ALTITUDE [m]";
        case YAxisImage::DistanceFt: return "DISTANCE [ft]";
        case YAxisImage::DistanceM: return "DISTANCE [m]";
        case YAxisImage::AltitudeFt: break;
    }
    return "ALTITUDE [ft]";
}

// Width of the height-label strip and height of the time-label strip.
constexpr int kYLabelWidth = 56;
constexpr int kXLabelHeight = 34;

}  // namespace

MainWindow::MainWindow(const std::string& commandLine, Clock* clock, Beeper* beeper, QWidget* parent)
    : QMainWindow(parent),
      beeper_(beeper ? *beeper : systemBeeper_),
      panels_(beeper_, [this] { return com_ && com_->portOpen(); }),
      clock_(clock ? *clock : systemClock_) {
    setObjectName("frmMain");
    // Before anything can put up a box: a copy ended while a start-up box
    // waits for an answer must still save its settings and close its log.
    installSignalHandlers();
    formInitialize();
    buildWidgets();
    buildMenus();
    formLoad(commandLine);
    startingUp_ = false;
    // A signal during start-up waited for the load to complete; the shutdown
    // runs as soon as the event loop does.
    if (terminationRequested_) QTimer::singleShot(0, this, [this] { shutdownAndQuit(); });
}

MainWindow::~MainWindow() { tmrClock_.stop(); }

// Form_Initialize: the column history is three screen widths long.
void MainWindow::formInitialize() {
    const ScreenInfo screen = screenInfo();
    history_.resize(historyCapacity(screen), 0);
    current_.SamplesPerRow = 1.0;
}

void MainWindow::buildWidgets() {
    auto* central = new QWidget(this);
    auto* outer = new QHBoxLayout(central);
    outer->setContentsMargins(4, 4, 4, 4);

    graphArea_ = new QWidget(central);
    auto* grid = new QGridLayout(graphArea_);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    yLabelsWidget_ = new GraphWidget(picYLabels_, graphArea_);
    yLabelsWidget_->setObjectName("picYLabels");
    yLabelsWidget_->setFixedWidth(kYLabelWidth);
    graphWidget_ = new GraphWidget(picCombination_, graphArea_);
    graphWidget_->setObjectName("picCombination");
    graphWidget_->setMinimumSize(120, 80);
    graphWidget_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    xLabelsWidget_ = new GraphWidget(picXLabels_, graphArea_);
    xLabelsWidget_->setObjectName("picXLabels");
    xLabelsWidget_->setFixedHeight(kXLabelHeight);
    // A click on the time axis restarts the interval measurement.
    xLabelsWidget_->setToolTip("TIME (h)");
    xLabelsWidget_->installEventFilter(this);
    imgYaxis_ = new VerticalCaption(graphArea_);
    imgYaxis_->setObjectName("imgYaxis");
    lblXaxis_ = new QLabel("TIME (h)", graphArea_);
    lblXaxis_->setObjectName("lblXaxis");
    lblXaxis_->setAlignment(Qt::AlignHCenter);
    lblXaxis_->installEventFilter(this);
    grid->addWidget(imgYaxis_, 0, 0);
    grid->addWidget(yLabelsWidget_, 0, 1);
    grid->addWidget(graphWidget_, 0, 2);
    grid->addWidget(xLabelsWidget_, 1, 2);
    grid->addWidget(lblXaxis_, 2, 2);
    outer->addWidget(graphArea_, 1);

    fraValues_ = new ValuesView(central);
    outer->addWidget(fraValues_, 0);
    setCentralWidget(central);

    statusView_ = new StatusBarView(statusBar(), panels_);
    panels_.changed = [this] { statusView_->refresh(); };
    panels_.pointerChanged = [this](bool busy) {
        if (busy)
            setCursor(Qt::WaitCursor);
        else
            unsetCursor();
    };
}

void MainWindow::buildMenus() {
    QMenu* file = menuBar()->addMenu("&File");
    mnuFileOpen_ = file->addAction("&Open Off-line File...");
    mnuFileOpen_->setObjectName("mnuFileOpen");
    mnuFileOpen_->setCheckable(true);
    connect(mnuFileOpen_, &QAction::triggered, this, [this] {
        mnuFileOpen_->setChecked(playback_ && playback_->offlineFileOpen());
        if (playback_) playback_->openOfflineFile();
    });
    file->addSeparator();
    QAction* exit = file->addAction("&Exit");
    connect(exit, &QAction::triggered, this, [this] { shutdownAndQuit(); });

    QMenu* portMenu = menuBar()->addMenu("&Port");
    mnuOpenPort_ = portMenu->addAction("&Open Port");
    mnuOpenPort_->setObjectName("mnuOpenPort");
    mnuOpenPort_->setCheckable(true);
    mnuClosePort_ = portMenu->addAction("&Close Port");
    mnuClosePort_->setObjectName("mnuClosePort");
    mnuClosePort_->setCheckable(true);
    mnuClosePort_->setChecked(true);

    QMenu* logMenu = menuBar()->addMenu("&Log");
    mnuLogOn_ = logMenu->addAction("Log &On");
    mnuLogOn_->setObjectName("mnuLogOn");
    mnuLogOn_->setCheckable(true);
    mnuLogOff_ = logMenu->addAction("Log O&ff");
    mnuLogOff_->setObjectName("mnuLogOff");
    mnuLogOff_->setCheckable(true);
    mnuLogOff_->setChecked(true);

    // The playback commands; shown while an off-line file is open.
    QMenu* playMenu = menuBar()->addMenu("Pla&yback");
    const std::pair<PlaybackButton, const char*> buttons[] = {
        {PlaybackButton::Play, "&Play"},          {PlaybackButton::Forward, "Step &Forward"},
        {PlaybackButton::Back, "Step &Back"},     {PlaybackButton::Start, "&Rewind"},
        {PlaybackButton::Stop, "&Stop"},          {PlaybackButton::CloseFile, "&Close Off-line File"}};
    for (const auto& [button, text] : buttons) {
        QAction* a = playMenu->addAction(text);
        a->setEnabled(false);
        playbackButtons_[static_cast<size_t>(button)] = a;
        connect(a, &QAction::triggered, this, [this, button = button] {
            if (!playback_) return;
            switch (button) {
                case PlaybackButton::Play: playback_->playOfflineFile(); break;
                case PlaybackButton::Forward: playback_->stepForwardOffline(); break;
                case PlaybackButton::Back: playback_->stepBackOffline(); break;
                case PlaybackButton::Start: playback_->goToStartOfFile(); break;
                case PlaybackButton::Stop: playback_->stop(); break;
                case PlaybackButton::CloseFile: playback_->closeOfflineFile(); break;
                default: break;
            }
            refreshPictures();
        });
    }

    QMenu* settingsMenu = menuBar()->addMenu("&Settings");
    QAction* saveNow = settingsMenu->addAction("Save Settings &Now");
    connect(saveNow, &QAction::triggered, this, [this] { saveSettingsNow(); });
    mnuSaveSettings_ = settingsMenu->addAction("&Save Settings on Exit");
    mnuSaveSettings_->setCheckable(true);
    mnuSaveSettings_->setChecked(true);
    connect(mnuSaveSettings_, &QAction::toggled, this, [this](bool on) { saveOnExit_ = on; });
    QAction* restore = settingsMenu->addAction("&Restore Defaults");
    connect(restore, &QAction::triggered, this, [this] { restoreSettings(); });
}

void MainWindow::wireLogic() {
    com_ = std::make_unique<ComKRLine>([this](int16_t n) {
        return resolvePortDevice(n, [this](const std::string& key) {
            return settingsFile_ ? settingsFile_->readString("Ports", key, "") : std::string();
        });
    });
    com_->onLineLosing = [this] {
        if (receiveClock_) receiveClock_->tick();
    };
    com_->onLineLost = [this](const std::string& reason) {
        messageWindow_.add("Receiving Error, got the following message\r\n" + reason);
        panels_.setErrorsPanel("Port lost", kColourRed);
        if (port_) port_->portLost();
    };

    PortHooks portHooks;
    portHooks.marksChanged = [this](const PortMarks& m) { setPortMarks(m); };
    portHooks.showError = [this](const RuntimeError& e) { showErrorBox(e); };
    portHooks.addToMessageWindow = [this](const std::string& t) { messageWindow_.add(t); };
    port_ = std::make_unique<PortController>(*com_, waiter_, clock_, panels_, settings_, link_, current_, portHooks);
    com_->onComm = [this] { port_->comKRLineOnComm(); };

    // Drawing: the graph and its label strips.
    AxesPictures pictures;
    pictures.picCombination = &picCombination_;
    pictures.picXLabels = &picXLabels_;
    pictures.picYLabels = &picYLabels_;
    axes_ = std::make_unique<Axes>(pictures, graph_, settings_, current_);

    instant_ = std::make_unique<InstantValues>(settings_, graph_, current_, params_, &panels_);
    fraValues_->attach(*instant_);
    graphPlot_ = std::make_unique<TimeHeightGraph>(picCombination_, graph_, settings_, current_, params_,
                                                   instant_->captions, &panels_);
    graphPlot_->hooks.redrawAxisLabels = [this] { redrawAxisLabels(false, false); };
    graphPlot_->hooks.emptyHistory = [this] { history_.clear(); };
    graphPlot_->hooks.autoPrintChecked = [] { return false; };

    axes_->hooks.setValuesCaption = [this](const std::string& c) { instant_->setValuesCaption(c); };
    axes_->hooks.linePlotChecked = [] { return false; };
    axes_->hooks.splitScreenChecked = [] { return false; };
    axes_->hooks.captionsChanged = [this] { showAxisCaptions(); };

    instant_->hooks.updateStatusText = [this] { current_.StatusText = statusTextNow(); };
    instant_->hooks.updateAxisCaptions = [this] { axes_->updateAxisCaptions(); };
    instant_->hooks.computeCloudRanges = [this] {
        computeCloudRanges(graph_, settings_, [this] { graphPlot_->clearCloudGraph(); });
    };
    instant_->hooks.computeBackscatterRanges = [this] { computeBackscatterRanges(graph_, settings_); };
    instant_->hooks.formResize = [this] { layoutGraphs(); };

    // Log files
    LogHooks logHooks;
    logHooks.setLogMenus = [this](bool on) {
        mnuLogOn_->setChecked(on);
        mnuLogOff_->setChecked(!on);
    };
    logHooks.setCaption = [this](const std::string& t, const std::string& path) { setWindowTitle(caption(t, path)); };
    logHooks.showError = [this](const RuntimeError& e) { showErrorBox(e); };
    logHooks.showMessage = [this](const std::string& t) { showMessage(t); };
    logs_ = std::make_unique<LogFiles>(settings_, panels_, clock_, fileWriter_, processStarter_, diskSpace_, logHooks);
    connect(mnuLogOn_, &QAction::triggered, this, [this] { logCommand(true); });
    connect(mnuLogOff_, &QAction::triggered, this, [this] { logCommand(false); });
    connect(mnuOpenPort_, &QAction::triggered, this, [this] { port_->mnuOpenPortClick(); });
    connect(mnuClosePort_, &QAction::triggered, this, [this] { port_->mnuClosePortClick(); });

    // The message road
    MessageHandler::Hooks h;
    h.updateInstantValues = [this](const std::string& framed) { instant_->updateInstantValues(framed); };
    h.cloudValueCaption = [this](int i) { return instant_->captions.CloudValue[static_cast<size_t>(i)]; };
    h.cloudTextCaption0 = [this] { return instant_->captions.lblCloudtext[0]; };
    h.plotGraphColumn = [this](const ProfileRecord& r) { plotColumn(r); };
    h.logOn = [this] { return logs_->loggingOn(); };
    h.logOk = [this] { return logs_->state.LogOk != 0; };
    h.writeMessageToLog = [this](const std::string& framed) {
        logs_->writeMessageToLog(logs_->state.LogFileNum, framed);
    };
    h.appendStatusLog = [this](const std::vector<std::string>& lines) {
        std::string text;
        for (const auto& l : lines) text += l + "\r\n";
        logs_->writeStatusText(text);
    };
    h.alarmWarningText = [this] { return getAlarmWarningText(settings_.CEILOMETER, current_.StatusDigits); };
    h.sendModemInit = [this](const std::string& s) { port_->sendModemInit(s); };
    h.redrawAxisLabels = [this](bool x, bool y) { redrawAxisLabels(x, y); };
    h.formResize = [this] { layoutGraphs(); };
    handler_ = std::make_unique<MessageHandler>(settings_, params_, current_, link_, ring_, history_, panels_, clock_,
                                                messageWindow_, h);

    ReceiveClock::Hooks c;
    c.playing = [this] { return playback_ && playback_->playing(); };
    c.logOn = [this] { return logs_->loggingOn(); };
    c.rollLogSliceIfDue = [this] { logs_->rollLogSliceIfDue(); };
    c.logDriveFreeBytes = [this] { return logs_->logDriveFreeBytes(); };
    c.setDateTimeLabel = [this](const std::string& caption, Colour colour) { instant_->setDateTime(caption, colour); };
    c.valuesFrameCaption = [this] { return instant_->valuesCaption(); };
    c.setValuesFrame = [this](const std::string& caption, Colour colour) { instant_->setValuesFrame(caption, colour); };
    c.unitText = [this] { return graph_.UnitText; };
    c.sendModemInit = [this](const std::string& s) { port_->sendModemInit(s); };
    wirePlayback();
    receiveClock_ = std::make_unique<ReceiveClock>(*com_, clock_, settings_, params_, current_, link_, panels_,
                                                   [this](const std::string& m) { handler_->handleMessage(m); }, c);
}

// The graph clips the column at the type's sample count itself.
void MainWindow::plotColumn(const ProfileRecord& r) {
    graphPlot_->plotGraphColumn(std::span<const int32_t>(r.Profile.data(), r.Profile.size()), r.Valid);
    graphWidget_->update();
    xLabelsWidget_->update();
}

void MainWindow::redrawAxisLabels(bool redrawX, bool redrawY) {
    if (redrawX) graph_.RedrawXLabels = -1;
    if (redrawY) graph_.RedrawYLabels = -1;
    axes_->redrawAxisLabels();
    refreshPictures();
}

// Log On / Log Off. The menu items are checkable, so a command that changed
// nothing has still toggled its own check: set both from the real state.
void MainWindow::logCommand(bool on) {
    if (on)
        logs_->mnuLogOnClick();
    else
        logs_->mnuLogOffClick();
    mnuLogOn_->setChecked(logs_->loggingOn());
    mnuLogOff_->setChecked(!logs_->loggingOn());
}

void MainWindow::wirePlayback() {
    PlaybackHooks p;
    p.chooseFiles = [this](const std::string& preset) -> std::optional<std::string> {
        const auto bytes = [](const QString& name) { return QFile::encodeName(name).toStdString(); };
        const QStringList files = QFileDialog::getOpenFileNames(
            this, "Open Off-line File", QFile::decodeName(QByteArray::fromStdString(preset)),
            "Log files (*.DAT *.dat);;All files (*)");
        if (files.isEmpty()) return std::nullopt;
        if (files.size() == 1) return bytes(files[0]);
        // Several files: the folder, then the names, separated by NUL, as the
        // playback's selection splitter expects.
        std::string out = bytes(QFileInfo(files[0]).absolutePath());
        for (const QString& f : files) out += std::string(1, '\0') + bytes(QFileInfo(f).fileName());
        return out;
    };
    p.portOpen = [this] { return port_ && port_->portMarkedOpen(); };
    p.cloudHitChecked = [] { return false; };
    p.setMenuEnabled = [this](PlaybackMenu m, bool enabled) {
        switch (m) {
            case PlaybackMenu::LogOn: mnuLogOn_->setEnabled(enabled); break;
            case PlaybackMenu::LogOff: mnuLogOff_->setEnabled(enabled); break;
            case PlaybackMenu::OpenPort: mnuOpenPort_->setEnabled(enabled); mnuClosePort_->setEnabled(enabled); break;
            case PlaybackMenu::FileOpen: mnuFileOpen_->setEnabled(enabled); break;
            default: break;
        }
    };
    p.setMenuChecked = [this](PlaybackMenu m, bool checked) {
        if (m == PlaybackMenu::FileOpen) mnuFileOpen_->setChecked(checked);
    };
    auto setButton = [this](PlaybackButton b, bool on) {
        if (QAction* a = playbackButtons_[static_cast<size_t>(b)]) a->setEnabled(on);
    };
    p.setButtonEnabled = setButton;
    p.setButtonVisible = setButton;
    p.windowTitle = [this] { return windowTitle_; };
    p.setCaption = [this](const std::string& t, const std::string& path) { setWindowTitle(caption(t, path)); };
    p.setTimeLabel = [this](const std::string& text, Colour colour) { instant_->setDateTime(text, colour); };
    p.updateInstantValues = [this](const std::string& m) { instant_->updateInstantValues(m); };
    p.clearInstantValues = [this] { instant_->clearInstantValues(); };
    p.plotGraphColumn = [this](const ProfileRecord& r) { plotColumn(r); };
    p.plotGraphColumnBackward = [this](const ProfileRecord& r) {
        graphPlot_->plotGraphColumnBackward(std::span<const int32_t>(r.Profile.data(), r.Profile.size()));
        graphWidget_->update();
        xLabelsWidget_->update();
    };
    p.clearCloudGraph = [this] {
        graphPlot_->clearCloudGraph();
        graphWidget_->update();
    };
    p.resetPrevMessageTime = [this] { graph_.PrevMessageTime = OleDate{}; };
    p.emptyHistory = [this] { history_.clear(); };
    p.redrawAxisLabels = [this](bool x, bool y) { redrawAxisLabels(x, y); };
    p.refreshGraphPicture = [this] { graphWidget_->update(); };
    p.stopClock = [this] { tmrClock_.stop(); };
    p.startClock = [this] { tmrClock_.start(1000); };
    p.logOff = [this] { logCommand(false); };
    p.showError = [this](const RuntimeError& e) { showErrorBox(e); };
    p.showMessage = [this](const std::string& t) { showMessage(t); };
    p.requestClose = [this] { close(); };
    playback_ = std::make_unique<Playback>(settings_, params_, current_, link_, ring_, panels_, messageWindow_, clock_,
                                           waiter_, p);
}

// Form_Load, in its order. A setting that cannot be taken is reported and
// takes its default, so the rest of the load still runs.
void MainWindow::formLoad(const std::string& commandLine) {
    graph_.CursorColumn = -1;
    graph_.SlantMode = 0;
    current_.LastStatusField = "00000";

    claim_ = claimInstance(instanceLockDir(), commandLine);
    if (!claim_.refusal.empty()) {
        startedOk_ = false;
        QMessageBox::critical(nullptr, "NUBIRON", latin1(claim_.refusal));
        return;
    }
    if (!claim_.warning.empty()) loadReports_.push_back(claim_.warning);
    settingsFile_ = std::make_unique<ProfileFile>(settingsFilePath(claim_.IniFileName));

    wireLogic();

    const ScreenInfo screen = screenInfo();
    auto reports = loadAllSettings(*settingsFile_, claim_.IniFileName, screen, settings_, windowAndPort_);
    loadReports_.insert(loadReports_.end(), reports.begin(), reports.end());

    // Placement: the place loading settled on (on a screen), in pixels.
    const PixelRect place = windowPixels(windowAndPort_, screen);
    setGeometry(place.x, place.y, place.width, place.height);
    if (windowAndPort_.WindowState == 2) setWindowState(Qt::WindowMaximized);
    if (windowAndPort_.WindowState == 1) setWindowState(Qt::WindowMinimized);

    try {
        com_->setSettings(windowAndPort_.Comm_Settings);
    } catch (const RuntimeError& e) {
        loadReports_.push_back("Comm_Settings \"" + windowAndPort_.Comm_Settings + "\": " + e.what() +
                               "; 19200,n,8,1 is used.");
        windowAndPort_.Comm_Settings = "19200,n,8,1";
        com_->setSettings(windowAndPort_.Comm_Settings);
    }
    com_->setCommPort(windowAndPort_.Comm_Port);

    windowTitle_ = nb::windowTitle(settings_.Main_Caption, com_->commPort());
    logs_->windowTitle = windowTitle_;
    setWindowTitle(latin1(windowTitle_));

    // The interval was read with the type's default and compressed already.
    int16_t intervalUnused = settings_.Message_Interval;
    applyInstrumentType(settings_.CEILOMETER, false, params_, intervalUnused, settings_.Compress,
                        [](const std::string& def) { return def; });
    fraValues_->setModelCaption(params_.ModelCaption);
    setFullRangeRows(graph_, params_.RangeRows0);
    history_.resize(history_.HistoryCapacity, params_.ProfileSamples);

    try {
        computeBackscatterRanges(graph_, settings_);
        computeCloudRanges(graph_, settings_, [this] { graphPlot_->clearCloudGraph(); });
    } catch (const RuntimeError& e) {
        loadReports_.push_back(std::string("Height range: ") + e.what());
    }
    graph_.UnitText = settings_.Units ? "[m]" : "[ft]";
    instant_->setValuesCaption("Instant Values " + graph_.UnitText);

    const OleDate now = clock_.now();
    current_.MessageTime = now;
    current_.MessageTimeOfDay = now.timeOfDay();

    connect(&tmrClock_, &QTimer::timeout, this, [this] { tmrClockTimer(); });
    tmrClock_.start(1000);

    if (settings_.Port_open != 0) port_->mnuOpenPortClick();
    if (settings_.Log_on != 0) logCommand(true);
    panels_.setErrorsPanel("OFF-line", kColourRed);
    showAxisCaptions();

    if (!loadReports_.empty()) {
        std::string text = "Some settings in " + settingsFile_->path() + " could not be used:\n";
        for (const auto& r : loadReports_) text += "\n" + r;
        // Shown once the window is up; the load has gone on with defaults.
        QTimer::singleShot(0, this, [this, text] { showMessage(text); });
    }
}

void MainWindow::installSignalHandlers() {
    new EndRequests(this, [this] { terminationSignalled(); }, [this] { runShutdown(); });
}

void MainWindow::terminationSignalled() {
    terminationRequested_ = true;
    EndRequests::dismissModalBoxes();
    // During start-up the shutdown waits until the load is complete: it must
    // not save settings that are only half read.
    if (!startingUp_) shutdownAndQuit();
}

void MainWindow::tmrClockTimer() {
    if (!receiveClock_) return;
    receiveClock_->tick();
    refreshPictures();
}

// The captions and colours of the values frame and the status bar follow
// their models' change notices; the axis captions follow this one.
void MainWindow::showAxisCaptions() {
    if (!axes_) return;
    lblXaxis_->setText(latin1(axes_->captions.lblXaxis));
    static_cast<VerticalCaption*>(imgYaxis_)->setText(captionImageText(axes_->captions.image));
}

// The drawing surfaces are painted by the logic; their widgets show the
// new pixels at the next paint.
void MainWindow::refreshPictures() {
    graphWidget_->update();
    xLabelsWidget_->update();
    yLabelsWidget_->update();
}

// Sizes the drawing surfaces to their widgets and redraws the axes. The graph
// is drawn anew from the next message on.
void MainWindow::layoutGraphs() {
    if (!graphPlot_ || !graphWidget_) return;
    const QSize size = graphWidget_->size();
    if (size.width() < 2 || size.height() < 2) return;
    if (size != laidOutGraph_) {
        laidOutGraph_ = size;
        picCombination_.resize(size.width(), size.height());
        picXLabels_.resize(size.width() + kYLabelWidth, kXLabelHeight);
        picYLabels_.resize(kYLabelWidth, size.height());
        graph_.GraphColumn = 0;
        graph_.CursorColumn = -1;
        graph_.PrevMessageTime = OleDate{};
    }
    try {
        redrawAxisLabels(true, true);
        axes_->updateAxisCaptions();
    } catch (const std::exception&) {
        // A drawing failure leaves the strips as they were; the next layout tries again.
    }
    refreshPictures();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    QTimer::singleShot(0, this, [this] { layoutGraphs(); });
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    QTimer::singleShot(0, this, [this] { layoutGraphs(); });
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == xLabelsWidget_ || watched == lblXaxis_) && event->type() == QEvent::MouseButtonPress && port_)
        port_->lblXaxisClick();
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::setPortMarks(const PortMarks& m) {
    mnuOpenPort_->setChecked(m.openPortChecked);
    mnuClosePort_->setChecked(m.closePortChecked);
}

void MainWindow::showErrorBox(const RuntimeError& e) {
    const bool open = com_ && com_->portOpen();
    const std::string text = composeErrorMessage(e.number, e.what(), open);
    beeper_.beep();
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

std::string MainWindow::statusTextNow() const {
    StatusTextInput in;
    in.type = settings_.CEILOMETER;
    in.msgType = current_.MsgType;
    in.intervalState = link_.IntervalState;
    in.messageInterval = settings_.Message_Interval;
    in.compress = settings_.Compress;
    in.tiltAngleText = current_.TiltAngleText;
    in.windowConditionText = current_.WindowConditionText;
    in.digits = current_.StatusDigits;
    return buildStatusText(in);
}

void MainWindow::saveSettingsNow() {
    if (!settingsFile_) return;
    WindowAndPort w = windowAndPort_;
    w.WindowState = isMaximized() ? 2 : isMinimized() ? 1 : 0;
    auto reports = storeWindowPlace(w, pixelRect(normalGeometry()), screenInfo());
    w.Comm_Settings = com_->settings();
    w.Comm_Port = com_->commPort();
    // No sky window yet: its keys go back as they were loaded.
    const auto saved = saveSettings(*settingsFile_, settings_, w, std::nullopt);
    reports.insert(reports.end(), saved.begin(), saved.end());
    if (!reports.empty()) {
        std::string text;
        for (const auto& r : reports) text += r + "\n";
        showMessage(text);
    }
}

void MainWindow::restoreSettings() {
    if (auto refusal = restoreRefusal(com_->portOpen(), playback_ && playback_->offlineFileOpen())) {
        showMessage(*refusal);
        return;
    }
    restoreDefaults(settings_, windowAndPort_);
    try {
        com_->setSettings(windowAndPort_.Comm_Settings);
        com_->setCommPort(windowAndPort_.Comm_Port);
    } catch (const RuntimeError& e) {
        showErrorBox(e);
    }
    windowTitle_ = nb::windowTitle(settings_.Main_Caption, com_->commPort());
    logs_->windowTitle = windowTitle_;
    setWindowTitle(caption(windowTitle_, logs_->loggingOn() ? logs_->state.LogFileName : std::string()));
    graph_.CompressCounter = 0;
    try {
        computeBackscatterRanges(graph_, settings_);
        computeCloudRanges(graph_, settings_, [this] { graphPlot_->clearCloudGraph(); });
    } catch (const RuntimeError& e) {
        showErrorBox(e);
    }
    layoutGraphs();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (!startedOk_ || shuttingDown_) {
        event->accept();
        return;
    }
    const auto answer = QMessageBox::question(this, "NUBIRON", "Are you sure you want to Exit?",
                                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes) {
        event->ignore();
        return;
    }
    event->accept();
    shutdownAndQuit();
}

// Once the program is being ended a modal box would stop the shutdown until
// someone answers it, and often nobody is there (SIGTERM, the end of the
// session): the report goes to the standard error instead.
bool MainWindow::reportWithoutBox(const std::string& text) {
    if (!shuttingDown_ && !terminationRequested_) return false;
    const std::string line = "NUBIRON: " + text + (text.empty() || text.back() != '\n' ? "\n" : "");
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    return true;
}

void MainWindow::shutdownAndQuit() {
    runShutdown();
    QCoreApplication::quit();
}

// Form_Unload: each step reported when it fails, the next one runs anyway.
void MainWindow::runShutdown() {
    if (shuttingDown_) return;
    shuttingDown_ = true;
    // A second signal ends the process at once, should a step ever hang.
    EndRequests::restoreDefaultSignals();
    tmrClock_.stop();
    if (startedOk_ && com_) {
        ShutdownRunner steps;
        steps.add("Close port", [this] {
            if (com_->portOpen()) com_->setPortOpen(false);
        });
        steps.add("Save settings", [this] {
            if (saveOnExit_) {
                showNormal();
                saveSettingsNow();
            }
        });
        steps.add("Close log file", [this] {
            if (logs_->loggingOn()) logs_->closeAtShutdown();
        });
        // The number is given back only now: a copy starting in between could
        // otherwise take it and read the settings file before it is saved.
        steps.add("Release instance", [this] { claim_.locks.clear(); });
        std::vector<std::string> failures;
        steps.run([&](const std::string& step, const std::string& message) { failures.push_back(step + ": " + message); });
        if (!failures.empty()) {
            std::string text;
            for (const auto& f : failures) text += f + "\n";
            // The steps have all run; the report does not wait for an answer.
            showMessage(text);
        }
    }
}

}  // namespace nb
