// The main window's start-up (Form_Load), its settings commands and its end
// (Form_Unload), with the signals that ask for the end.
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <cstdio>

#include "app/dialogs/reportbox.h"
#include "app/endrequests.h"
#include "app/dialogs/skycondsettings.h"
#include "app/mainwidgets.h"
#include "app/skywindowlink.h"
#include "app/mainwindow.h"
#include "display/heights.h"
#include "display/replot.h"
#include "link/terminalwindow.h"
#include "display/skypanel.h"
#include "display/typereset.h"
#include "platform/configdir.h"
#include "platform/instancelock.h"
#include "platform/palette.h"

namespace nb {

namespace {

QString latin1(const std::string& s) { return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size())); }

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

}  // namespace

// Form_Initialize and Form_Load, in their order. A setting that cannot be
// taken is reported and takes its default, so the rest of the load still runs.
void MainWindow::formLoad(const std::string& commandLine) {
    ProgramCore& k = *core_;
    const ScreenInfo screen = screenInfo();
    // The column history is three screen widths long.
    k.history.resize(historyCapacity(screen), 0);
    k.graph.CursorColumn = -1;
    k.graph.SlantMode = 0;
    k.current.LastStatusField = "00000";

    claim_ = claimInstance(instanceLockDir(), commandLine);
    if (!claim_.refusal.empty()) {
        startedOk_ = false;
        QMessageBox::critical(nullptr, "NUBIRON", latin1(claim_.refusal));
        return;
    }
    settingsFile_ = std::make_unique<ProfileFile>(settingsFilePath(claim_.IniFileName));
    k.setSettingsFile(settingsFile_.get());

    auto reports = loadAllSettings(*settingsFile_, claim_.IniFileName, screen, k.settings, k.windowAndPort);
    loadReports_.insert(loadReports_.end(), reports.begin(), reports.end());

    // Placement: the place loading settled on (on a screen), in pixels.
    const PixelRect place = windowPixels(k.windowAndPort, screen);
    setGeometry(place.x, place.y, place.width, place.height);
    if (k.windowAndPort.WindowState == 2) setWindowState(Qt::WindowMaximized);
    if (k.windowAndPort.WindowState == 1) setWindowState(Qt::WindowMinimized);

    // The interval was read with the type's default and compressed already.
    int16_t intervalUnused = k.settings.Message_Interval;
    applyInstrumentType(k.settings.CEILOMETER, false, k.params, intervalUnused, k.settings.Compress,
                        [](const std::string& def) { return def; });
    showModelCaption();
    sizeGraphsToType(k.params, k.graph, k.history, k.ring);
    skyLink_->formLoad(QRect(pos(), size()), screen);
    applySettings([this](const std::string& line, const RuntimeError&) { loadReports_.push_back(line); });
    if (k.settings.Sky_Cond_On_Top == 1) skyLink_->toggleSkyCondWindow();

    const OleDate now = k.clock.now();
    k.current.MessageTime = now;
    k.current.MessageTimeOfDay = now.timeOfDay();

    k.startClock();
    // The port buttons start as the menu says, whether or not the port opens
    // below: a closed port shows "Close Communication Port" pressed.
    k.port->settleButtons();
    if (k.settings.Port_open != 0) k.port->mnuOpenPortClick();
    if (k.settings.Log_on != 0) k.logCommand(true);
    k.panels.setErrorsPanel("OFF-line", kColourRed);
    // The program starts in the intensity view.
    k.views->mnuPointsClick();
    showMenuState();
    k.updateStatusText();

    const StartupReport report = startupReport(settingsFile_->path(), loadReports_, claim_.warnings);
    if (!report.heading.empty()) {
        // Shown once the window is up; the load has gone on with defaults.
        QTimer::singleShot(0, this, [this, report] { showStartupReport(report.heading, report.lines); });
    }
}

void MainWindow::saveSettingsNow() {
    if (!settingsFile_) return;
    ProgramCore& k = *core_;
    WindowAndPort w = k.windowAndPort;
    w.WindowState = isMaximized() ? 2 : isMinimized() ? 1 : 0;
    auto reports = storeWindowPlace(w, pixelRect(normalGeometry()), screenInfo());
    w.Comm_Settings = k.com->settings();
    w.Comm_Port = k.com->commPort();
    const auto saved = saveSettings(*settingsFile_, k.settings, w, skyLink_->geometryForSave(screenInfo()));
    reports.insert(reports.end(), saved.begin(), saved.end());
    if (!reports.empty()) {
        std::string text;
        for (const auto& r : reports) text += r + "\n";
        showMessage(text);
    }
}

void MainWindow::mnuRestoreClick() {
    ProgramCore& k = *core_;
    if (auto refusal = restoreRefusal(k.com->portOpen(), k.playback->offlineFileOpen())) {
        showMessage(*refusal);
        return;
    }
    const int16_t unitsBefore = k.settings.Units;
    restoreDefaults(k.settings, k.windowAndPort);
    k.graph.CompressCounter = 0;
    // The history keeps heights in the unit shown, as a change of units the
    // instrument reports leaves it: a replot must not draw metres on a feet
    // scale, nor the next metric message convert them a second time.
    if (k.settings.Units != unitsBefore) convertStoredHeights(k.history, k.settings.Units);
    applySettings([this](const std::string&, const RuntimeError& e) { showErrorBox(e); });
    // The layout pass redraws the axis labels and the profile, and replots the graph.
    layOut();
}

// What the settings show, wherever they came from: start-up runs this after
// reading them, Restore Defaults after resetting them. Both run this one
// list, so neither can leave out what the other shows. The layout pass
// that follows each draws the axes and the graphs.
void MainWindow::applySettings(const SettingRefused& refused) {
    ProgramCore& k = *core_;
    try {
        k.com->setSettings(k.windowAndPort.Comm_Settings);
    } catch (const RuntimeError& e) {
        const std::string fallback = WindowAndPort{}.Comm_Settings;
        refused(std::string(settingsKey(&WindowAndPort::Comm_Settings).name) + " \"" +
                    k.windowAndPort.Comm_Settings + "\": " + e.what() + "; " + fallback + " is used.",
                e);
        k.windowAndPort.Comm_Settings = fallback;
        k.com->setSettings(k.windowAndPort.Comm_Settings);
    }
    try {
        k.com->setCommPort(k.windowAndPort.Comm_Port);
    } catch (const RuntimeError& e) {
        refused(std::string(settingsKey(&WindowAndPort::Comm_Port).name) + ": " + e.what(), e);
    }
    showCaption();

    skyPanel_->setVisible(k.settings.Show_Sky_Cond == 1);
    SkyCondSettingsDialog::reShape(*skyPanel_, k.settings);
    // Lays the sky window out for Cloud_Amount and gives it the topmost
    // state Sky_Cond_On_Top asks for, shown or not.
    skyLink_->reShape();
    if (skyLink_->visible()) skyLink_->upDateSkyCond();

    try {
        computeGraphRanges(k.graph, k.settings, [&k] { k.graphPlot->clearCloudGraph(); });
    } catch (const RuntimeError& e) {
        refused(std::string("Height range: ") + e.what(), e);
    }
    // The unit of the captions, the caption image and UnitText follow Units.
    k.axes->updateAxisCaptions();
}

void MainWindow::installSignalHandlers() {
    new EndRequests(
        this, [this] { terminationSignalled(); }, [this] { return quitRequested(); }, [this] { runShutdown(); });
}

void MainWindow::terminationSignalled() {
    terminationRequested_ = true;
    EndRequests::dismissModalBoxes();
    // During start-up the shutdown waits until the load is complete: it must
    // not save settings that are only half read.
    if (!startingUp_) shutdownAndQuit();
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
    if (core_->enquiry->busy()) {
        // The window goes when the shutdown has run, after the enquiry.
        event->ignore();
    } else {
        event->accept();
    }
    shutdownAndQuit();
}

// Once the program is being ended a modal box would stop the shutdown until
// someone answers it, and often nobody is there (SIGTERM, the end of the
// session): the report goes to the standard error instead.
// A file full of unusable values gives a report taller than any message box:
// it scrolls in a box that fits the screen.
void MainWindow::showStartupReport(const std::string& heading, const std::string& lines) {
    const std::string text = heading + "\n\n" + lines;
    if (messageBoxHook) {
        messageBoxHook(text);
        return;
    }
    if (reportWithoutBox(text)) return;
    ReportBox box(latin1(heading), latin1(lines), this);
    box.exec();
}

bool MainWindow::reportWithoutBox(const std::string& text) {
    if (!shuttingDown_ && !terminationRequested_) return false;
    const std::string line = "NUBIRON: " + text + (text.empty() || text.back() != '\n' ? "\n" : "");
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    return true;
}

void MainWindow::shutdownAndQuit() {
    // A running status enquiry holds the line and sits in a wait further down
    // the stack. Waiting for it here would run the event loop on top of that
    // wait, which could then never return: the shutdown comes back from the
    // top of the loop once the enquiry has ended by itself (its waits are
    // bounded).
    if (core_->enquiry->busy()) {
        if (!shutdownPending_) {
            shutdownPending_ = true;
            QTimer::singleShot(200, this, [this] {
                shutdownPending_ = false;
                shutdownAndQuit();
            });
        }
        return;
    }
    runShutdown();
    // Not QCoreApplication::quit(): that asks every window to close first and
    // gives up when one refuses, and the sky-condition window refuses (it
    // hides itself instead), which left the program running after its
    // shutdown.
    endProgramLoop();
}

// The application told to quit (the end of the desktop session, anyone's
// quit call): the shutdown runs, now or after a running enquiry, and ends
// the program itself.
bool MainWindow::quitRequested() {
    shutdownAndQuit();
    return true;
}

// Form_Unload: each step reported when it fails, the next one runs anyway.
void MainWindow::runShutdown() {
    if (shuttingDown_) return;
    shuttingDown_ = true;
    ProgramCore& k = *core_;
    // A second signal ends the process at once, should a step ever hang.
    EndRequests::restoreDefaultSignals();
    k.stopClock();
    k.resizeTimer.stop();
    // A file playing stops with them: the shutdown may run in one of the
    // play loop's yields, which would otherwise play on to the end of the
    // selection after the files are closed.
    if (k.playback) k.playback->stopForEnding();
    if (startedOk_ && k.com) {
        ShutdownRunner steps;
        steps.add("Close terminal log", [&k] {
            if (k.terminal) k.terminal->closeLogAtShutdown();
        });
        steps.add("Close port", [&k] {
            if (k.com->portOpen()) k.com->setPortOpen(false);
        });
        steps.add("Save settings", [this, &k] {
            if (k.menuState.mnuSaveSettings) {
                showNormal();
                saveSettingsNow();
            }
        });
        steps.add("Close log file", [&k] {
            if (k.logs->loggingOn()) k.logs->closeAtShutdown();
        });
        steps.add("Close export file", [&k] { k.excel->closeAtShutdown(); });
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
