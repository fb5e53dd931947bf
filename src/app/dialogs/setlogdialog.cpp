/*
 * Runs the log settings dialog over a Settings record. The constructor builds a Log tab and a Zip
 * tab and wires browsing, the free-space labels and OK. prepare loads LogValues and fills the
 * fields. OK rebuilds the values from the fields on top of the loaded ones and runs checkLog. On
 * failure it focuses and reports the failing field; otherwise it applies the values and merges the
 * outcome into what run returns. The three path boxes go through LoadedText so untouched paths
 * keep their exact bytes.
 */
#include "app/dialogs/setlogdialog.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <stdexcept>

#include "app/dialogs/dialogsupport.h"

namespace nb {

namespace {

QLabel* label(const char* text, QWidget* buddy, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setBuddy(buddy);
    return l;
}

}  // namespace

SetLogDialog::SetLogDialog(Settings& settings, const DiskSpace& disk, Hooks hooks, QWidget* mainWindow)
    : QDialog(mainWindow), settings_(settings), disk_(disk), hooks_(std::move(hooks)), mainWindow_(mainWindow) {
    // Only showError is required; messageBoxHook may stay empty.
    if (!hooks_.showError) throw std::invalid_argument("SetLogDialog: a hook is not set");
    setObjectName("frmSetLog");
    setWindowTitle("Log Settings");
    setModal(true);

    auto* outer = new QVBoxLayout(this);
    tabLogSet_ = new QTabWidget(this);
    tabLogSet_->setObjectName("tabLogSet");
    outer->addWidget(tabLogSet_);

    // The log page.
    auto* logPage = new QWidget;
    auto* logPageLayout = new QVBoxLayout(logPage);
    auto* fraLog = new QGroupBox("Log File Settings", logPage);
    fraLog->setObjectName("fraLog");
    logPageLayout->addWidget(fraLog);
    logPageLayout->addStretch(1);
    auto* logGrid = new QGridLayout(fraLog);
    txtLogPath_ = new QLineEdit(fraLog);
    txtLogPath_->setObjectName("txtLogPath");
    txtLogPath_->setMinimumWidth(260);
    auto* browseLog = new QPushButton("Browse...", fraLog);
    browseLog->setObjectName("cmdBrowseLogPath");
    lblFreeSpace_ = new QLabel(">2000 MB", fraLog);
    lblFreeSpace_->setObjectName("lblFreeSpace");
    medLogFileLength_ = new QLineEdit(fraLog);
    medLogFileLength_->setObjectName("medLogFileLength");
    // Two digit places with "_" as the blank character.
    medLogFileLength_->setInputMask("00;_");
    // Room for four zeros plus padding, enough for the two digits and the mask.
    medLogFileLength_->setFixedWidth(medLogFileLength_->fontMetrics().horizontalAdvance("0000") + 12);
    tboFileChar_ = new QLineEdit(fraLog);
    tboFileChar_->setObjectName("tboFileChar");
    tboFileChar_->setFixedWidth(medLogFileLength_->width());
    chkStatusLog_ = new QCheckBox("Enable Status Message Logging", fraLog);
    chkStatusLog_->setObjectName("chkStatusLog");

    auto* length = new QHBoxLayout;
    length->addWidget(medLogFileLength_);
    length->addWidget(new QLabel("hours (1-24)", fraLog));
    length->addStretch(1);
    logGrid->addWidget(label("Log Path:", txtLogPath_, fraLog), 0, 0);
    logGrid->addWidget(txtLogPath_, 0, 1);
    logGrid->addWidget(browseLog, 0, 2);
    logGrid->addWidget(new QLabel("Free Disk Space:", fraLog), 1, 0);
    logGrid->addWidget(lblFreeSpace_, 1, 1, 1, 2);
    logGrid->addWidget(label("Log File Length:", medLogFileLength_, fraLog), 2, 0);
    logGrid->addLayout(length, 2, 1, 1, 2);
    logGrid->addWidget(label("File Char", tboFileChar_, fraLog), 3, 0);
    logGrid->addWidget(tboFileChar_, 3, 1, Qt::AlignLeft);
    logGrid->addWidget(chkStatusLog_, 4, 0, 1, 3);
    tabLogSet_->addTab(logPage, "Log");

    // The zip page.
    auto* zipPage = new QWidget;
    auto* zipPageLayout = new QVBoxLayout(zipPage);
    auto* fraZip = new QGroupBox("Log File Zipping", zipPage);
    fraZip->setObjectName("fraZip");
    zipPageLayout->addWidget(fraZip);
    zipPageLayout->addStretch(1);
    auto* zipGrid = new QGridLayout(fraZip);
    chkEnableZip_ = new QCheckBox("Enable Log File Zipping", fraZip);
    chkEnableZip_->setObjectName("chkEnableZip");
    chkDelAfterZip_ = new QCheckBox("Remove Log File after Zipping", fraZip);
    chkDelAfterZip_->setObjectName("chkDelAfterZip");
    txtZipPath_ = new QLineEdit(fraZip);
    txtZipPath_->setObjectName("txtZipPath");
    txtZipPath_->setMinimumWidth(260);
    auto* browseZip = new QPushButton("Browse...", fraZip);
    browseZip->setObjectName("cmdBrowseZipPath");
    lblFreeZipSpace_ = new QLabel("> 2000 MB", fraZip);
    lblFreeZipSpace_->setObjectName("lblFreeZipSpace");
    txtZipExe_ = new QLineEdit("pkzip.exe", fraZip);
    txtZipExe_->setObjectName("txtZipExe");
    // These replace the default-built members now that the boxes exist; prepare's load calls
    // depend on them.
    logPath_ = LoadedText(txtLogPath_, LoadedText::Bytes::Path);
    zipPath_ = LoadedText(txtZipPath_, LoadedText::Bytes::Path);
    zipExe_ = LoadedText(txtZipExe_, LoadedText::Bytes::Path);
    auto* find = new QPushButton("Find", fraZip);
    find->setObjectName("cmdFindZipExe");

    zipGrid->addWidget(chkEnableZip_, 0, 0, 1, 3);
    zipGrid->addWidget(chkDelAfterZip_, 1, 0, 1, 3);
    zipGrid->addWidget(label("Archive Path:", txtZipPath_, fraZip), 2, 0);
    zipGrid->addWidget(txtZipPath_, 2, 1);
    zipGrid->addWidget(browseZip, 2, 2);
    zipGrid->addWidget(new QLabel("Free Disk Space:", fraZip), 3, 0);
    zipGrid->addWidget(lblFreeZipSpace_, 3, 1, 1, 2);
    zipGrid->addWidget(label("Zip Application:", txtZipExe_, fraZip), 4, 0);
    zipGrid->addWidget(txtZipExe_, 4, 1);
    zipGrid->addWidget(find, 4, 2);
    tabLogSet_->addTab(zipPage, "Zip");

    const OkCancel buttons = addOkCancel(*this, outer, "Command1", "Command2");

    connect(browseLog, &QPushButton::clicked, this, [this] { browseFolder(txtLogPath_, "Log Path"); });
    connect(browseZip, &QPushButton::clicked, this, [this] { browseFolder(txtZipPath_, "Archive Path"); });
    connect(find, &QPushButton::clicked, this, [this] { findZipExe(); });
    // editingFinished fires on Return or focus loss, so the free-space label follows a path typed
    // by hand.
    connect(txtLogPath_, &QLineEdit::editingFinished, this, [this] { showLogFreeSpace(); });
    connect(txtZipPath_, &QLineEdit::editingFinished, this, [this] { showZipFreeSpace(); });
    // OK is not wired to accept; ok() decides whether the dialog closes.
    connect(buttons.ok, &QPushButton::clicked, this, [this] { this->ok(); });
}

void SetLogDialog::prepare() {
    // Cleared so that a run ended by Cancel returns nothing, even after an earlier run applied
    // values.
    stored_.reset();
    loaded_ = loadLog(settings_);
    const LogValues& v = loaded_;
    medLogFileLength_->setText(fromLatin1(v.hoursText));
    // One character is what the box offers; a longer stored one is shown whole and kept.
    tboFileChar_->setMaxLength(std::max<int>(1, static_cast<int>(v.fileChar.size())));
    tboFileChar_->setText(fromLatin1(v.fileChar));
    logPath_.load(v.logPath);
    chkStatusLog_->setChecked(v.statusLog);
    chkStatusLog_->setEnabled(v.statusLogEnabled);
    // The free-space labels are filled only after their paths are loaded, since they read
    // LoadedText values.
    showLogFreeSpace();
    chkEnableZip_->setChecked(v.enableZip);
    zipPath_.load(v.zipPath);
    showZipFreeSpace();
    chkDelAfterZip_->setChecked(v.delAfterZip);
    zipExe_.load(v.zipExe);
    // Every run opens on the Log tab with focus in the log path.
    showPage(0);
    txtLogPath_->setFocus();
    placeDialog(*this, mainWindow_, DialogPlace::AboveMiddle);
}

std::optional<LogApplyResult> SetLogDialog::run() {
    prepare();
    exec();
    return stored_;
}

void SetLogDialog::showPage(int page) { tabLogSet_->setCurrentIndex(page); }

LogValues SetLogDialog::fieldValues() const {
    // Starting from the loaded values keeps fields that have no control here, such as
    // statusLogEnabled.
    LogValues v = loaded_;
    v.logPath = logPath_.value();
    // displayText, unlike text, includes the mask's blank characters for unfilled places, so
    // checkLog sees the mask as shown.
    v.hoursText = toLatin1(medLogFileLength_->displayText());
    v.fileChar = toLatin1(tboFileChar_->text());
    v.statusLog = chkStatusLog_->isChecked();
    v.enableZip = chkEnableZip_->isChecked();
    v.delAfterZip = chkDelAfterZip_->isChecked();
    v.zipPath = zipPath_.value();
    v.zipExe = zipExe_.value();
    return v;
}

void SetLogDialog::ok() {
    const LogValues v = fieldValues();
    if (auto failure = checkLog(v, writableTest)) {
        focusField(failure->field);
        // A failure carries either an error for the main window's error box or a plain message
        // shown here.
        if (failure->errorBox)
            hooks_.showError(*failure->errorBox);
        else
            showBox(failure->message);
        return;
    }
    const LogApplyResult result = applyLog(v, settings_);
    // Values may already have been applied by an earlier OK in this run that then stopped on a
    // missing zip program. So "status log switched on" stays set once seen, while
    // zipProgramMissing reflects only the latest OK.
    LogApplyResult merged = stored_.value_or(LogApplyResult{});
    merged.statusLogSwitchedOn = merged.statusLogSwitchedOn || result.statusLogSwitchedOn;
    merged.zipProgramMissing = result.zipProgramMissing;
    stored_ = merged;
    // The settings are already applied here; the dialog stays open so the operator can give a zip
    // program.
    if (result.zipProgramMissing) {
        // Zipping is off now; the box says so, and the program path is what
        // the operator is to fill in.
        chkEnableZip_->setChecked(false);
        focusField(LogField::ZipExe);
        showBox(kZipMissingText);
        return;
    }
    accept();
}

void SetLogDialog::focusField(LogField field) {
    // Any other field, including ZipExe, selects the zip program box.
    QLineEdit* box = field == LogField::LogPath      ? txtLogPath_
                     : field == LogField::FileLength ? medLogFileLength_
                     : field == LogField::FileChar   ? tboFileChar_
                                                     : txtZipExe_;
    // The zip program box is on the second tab; every other field is on the first.
    showPage(field == LogField::ZipExe ? 1 : 0);
    box->setFocus();
    box->selectAll();
}

void SetLogDialog::showLogFreeSpace() {
    lblFreeSpace_->setText(fromLatin1(freeSpaceLabelFor(disk_, logPath_.value())));
}

void SetLogDialog::showZipFreeSpace() {
    lblFreeZipSpace_->setText(fromLatin1(freeSpaceLabelFor(disk_, zipPath_.value())));
}

void SetLogDialog::browseFolder(QLineEdit* box, const QString& title) {
    const QString chosen = QFileDialog::getExistingDirectory(this, title, box->text());
    if (chosen.isEmpty()) return;
    // setText does not emit editingFinished, so the matching free-space label is refreshed here.
    box->setText(chosen);
    if (box == txtLogPath_)
        showLogFreeSpace();
    else
        showZipFreeSpace();
}

void SetLogDialog::findZipExe() {
    // Zip programs here carry no ".exe": every file is offered first.
    const QString start = txtZipExe_->text().isEmpty() ? QString() : QFileInfo(txtZipExe_->text()).absolutePath();
    const QString chosen = QFileDialog::getOpenFileName(this, "Zip Application", start,
                                                        "All Files (*);;Application files (*.exe)");
    if (!chosen.isEmpty()) txtZipExe_->setText(chosen);
}

void SetLogDialog::showBox(const std::string& text) {
    // When set, the hook takes the message instead of the modal box.
    if (messageBoxHook) {
        messageBoxHook(text);
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, "NUBIRON", fromLatin1(text), QMessageBox::Ok, this);
    box.exec();
}

}  // namespace nb
