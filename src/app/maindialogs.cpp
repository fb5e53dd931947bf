// The main window's settings dialogs: each one built on first use with the
// main window as its parent, kept for the rest of the run, and run through
// the modal opener; what an accepted dialog changed is shown here.
#include "app/dialogs/aboutdialog.h"
#include "app/dialogs/backscatterdialog.h"
#include "app/dialogs/cloudsdialog.h"
#include "app/dialogs/configscrndialog.h"
#include "app/dialogs/ctypedialog.h"
#include "app/dialogs/heightrange.h"
#include "app/dialogs/setlogdialog.h"
#include "app/dialogs/skycondsettings.h"
#include "app/dialogs/startdialog.h"
#include "app/mainwidgets.h"
#include "app/mainwindow.h"
#include "app/skywindowlink.h"
#include "display/heights.h"
#include "platform/instancelock.h"

namespace nb {

// Every dialog runs through opener_->open with its ModalDialog value. About and Start are built
// here on first use; the other dialogs are built in their own run functions.
void MainWindow::openModalDialog(ModalDialog dialog) {
    ProgramCore& k = *core_;
    switch (dialog) {
        case ModalDialog::CType: opener_->open(dialog, [this] { runCTypeDialog(); }); break;
        case ModalDialog::ConfigScrn: opener_->open(dialog, [this] { runPortSettingsDialog(); }); break;
        case ModalDialog::SetLog: opener_->open(dialog, [this] { runLogSettingsDialog(); }); break;
        case ModalDialog::BackScatter: opener_->open(dialog, [this] { runBackscatterDialog(); }); break;
        case ModalDialog::Clouds: opener_->open(dialog, [this] { runCloudsDialog(); }); break;
        case ModalDialog::About:
            opener_->open(dialog, [this] {
                if (!frmAbout_) frmAbout_ = new AboutDialog(this);
                frmAbout_->run(claim_.InstanceNumber, claim_.IniFileName, instanceLockDir());
            });
            break;
        case ModalDialog::Start:
            opener_->open(dialog, [this, &k] {
                // With no settings file (the instance claim was refused at start-up), the start
                // dialog is not shown at all.
                if (!settingsFile_) return;
                if (!frmStart_) frmStart_ = new StartDialog(this);
                const auto applied = frmStart_->run(k.settings, k.com->commPort(), *settingsFile_);
                // An empty result means nothing was applied; only an applied result refreshes the
                // caption and reports a failed write.
                if (!applied) return;
                showCaption();
                if (applied->writeFailure) showMessage(*applied->writeFailure);
            });
            break;
        case ModalDialog::SkyCondSettings: opener_->open(dialog, [this] { runSkyCondSettingsDialog(); }); break;
    }
}

void MainWindow::showModelCaption() {
    widgets_->fraValues->setModelCaption(core_->params.ModelCaption);
    skyLink_->setModelCaption(core_->params.ModelCaption);
}

// Not kept: its OK and Cancel give the sky window's topmost state back.
void MainWindow::runSkyCondSettingsDialog() {
    ProgramCore& k = *core_;
    // Built on the stack each time and destroyed when run returns, unlike the other dialogs, which
    // are kept.
    SkyCondSettingsDialog d(k.settings, k.menuState, {*skyPanel_, *k.sky, *skyLink_}, this);
    d.run();
}

void MainWindow::runCTypeDialog() {
    ProgramCore& k = *core_;
    if (!frmCType_) {
        CTypeDialog::Hooks h;
        // With no settings file open, the interval text is the default passed in.
        h.readIntervalText = [this](const std::string& def) {
            return settingsFile_ ? readMessageIntervalText(*settingsFile_, def) : def;
        };
        h.clearCloudGraph = [this] { core_->graphPlot->clearCloudGraph(); };
        frmCType_ = new CTypeDialog(CTypeTargets{k.settings, k.params, k.graph, k.history, k.ring}, h, this);
    }
    const auto effects = frmCType_->run();
    // Only an accepted dialog leads to the redraw below: model caption, axis labels, profile, axis
    // captions, then the pictures. The interval report and any range failure are shown after all
    // of it.
    if (!effects) return;
    showModelCaption();
    k.redrawAxisLabels(true, true);
    k.profilePlot->redrawBackscatterProfile();
    k.axes->updateAxisCaptions();
    refreshPictures();
    if (!effects->intervalReport.empty()) showMessage(effects->intervalReport);
    if (effects->rangeFailure) showErrorBox(*effects->rangeFailure);
}

// One instance for the main window and the terminal's "Port Settings...".
void MainWindow::runPortSettingsDialog() {
    ProgramCore& k = *core_;
    // The same dialog object serves the terminal's Port Settings, since both callers come through
    // here; the caption is refreshed only when run returns true.
    if (!configScrn_) configScrn_ = new ConfigScrnDialog(k.settings, *k.com, *k.port, this);
    if (configScrn_->run()) showCaption();
}

void MainWindow::runLogSettingsDialog() {
    ProgramCore& k = *core_;
    if (!frmSetLog_)
        frmSetLog_ = new SetLogDialog(k.settings, k.diskSpace,
                                      SetLogDialog::Hooks{[this](const RuntimeError& e) { showErrorBox(e); }}, this);
    const auto result = frmSetLog_->run();
    // The status file name is derived from the log file name only when the status log was just
    // switched on and logging is already running.
    if (result && result->statusLogSwitchedOn && k.logs->loggingOn())
        k.logs->state.StatusFileName = statusFileName(k.logs->state.LogFileName);
}

void MainWindow::runBackscatterDialog() {
    ProgramCore& k = *core_;
    if (!frmBackScatter_) frmBackScatter_ = new BackscatterDialog(this);
    const auto applied = frmBackScatter_->run(k.settings, heightModel(k.settings, k.params, k.current),
                                              k.menuState.mnuSplitScreen, *k.grid);
    if (!applied) return;
    // When the range is shared with the graph, cloud and backscatter ranges are both recomputed
    // and layOut redraws everything, so the direct redraw below is skipped.
    if (applied->sharedWithGraph) {
        k.computeCloudRanges();
        computeBackscatterRanges(k.graph, k.settings);
        layOut();
        return;
    }
    refreshPictures();
    // The backscatter ranges are recomputed before the captions, axis labels and profile are
    // redrawn.
    computeBackscatterRanges(k.graph, k.settings);
    k.axes->updateAxisCaptions();
    k.redrawAxisLabels(true, true);
    k.profilePlot->redrawBackscatterProfile();
    refreshPictures();
}

void MainWindow::runCloudsDialog() {
    ProgramCore& k = *core_;
    if (!frmClouds_) frmClouds_ = new CloudsDialog(this);
    const auto applied = frmClouds_->run(k.settings, k.menuState, heightModel(k.settings, k.params, k.current),
                                         k.menuState.mnuSplitScreen, *k.grid);
    if (!applied) return;
    // The cloud graph is cleared on a compression change before the cloud ranges are recomputed.
    if (applied->compressionChanged) k.graphPlot->clearCloudGraph();
    k.computeCloudRanges();
    // The profile's ranges are recomputed only when the dialog reports a height range shared with
    // it.
    if (applied->sharedWithProfile) computeBackscatterRanges(k.graph, k.settings);
    // The dialog was handed menuState, so the menus are shown again from it.
    showMenuState();
    // The layout pass replots the graph and draws its grid again.
    layOut();
}

}  // namespace nb
