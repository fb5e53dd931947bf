/*
 * Shows the start-up options in a modal dialog and, on OK, stores them in the settings and writes
 * them straight to the settings file. run loads the fields, places the dialog centred on its
 * parent and waits; only an accepted dialog reaches applyStartOptions, which updates the in-memory
 * settings first, then reads, changes and saves the file, returning the new title and any write
 * failure.
 */
#include "app/dialogs/startdialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/dialogs/dialogsupport.h"
#include "app/settingsfile.h"
#include "app/startup.h"
#include "files/windowtitle.h"

namespace nb {

StartOptions loadStartOptions(const Settings& s) {
    return {s.Port_open != 0, s.Log_on != 0, s.Main_Caption};
}

StartApplied applyStartOptions(const StartOptions& o, Settings& s, int16_t commPort, ProfileFile& file) {
    s.Port_open = o.portOpen ? 1 : 0;
    s.Log_on = o.logOn ? 1 : 0;
    // textToStore keeps the stored caption's exact bytes while the field still holds it.
    s.Main_Caption = textToStore(o.caption, s.Main_Caption);
    // The title is built from the caption just stored and before the file write, so a failed write
    // still yields the new title.
    StartApplied applied{windowTitle(s.Main_Caption, commPort), std::nullopt};

    // One read and one write for the three keys: a file that cannot be read
    // is not written over (its other sections would be lost).
    auto doc = file.load();
    if (doc) {
        writeStartOptionsTo(*doc, s);
    }
    // A failed load and a failed save give the same message, with the file's last error appended.
    if (!doc || !file.save(*doc))
        applied.writeFailure = "The start-up options could not be written to the settings file. " + file.lastError();
    return applied;
}

StartDialog::StartDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("frmStart");
    setWindowTitle("Start up Options");
    setModal(true);
    auto* top = new QVBoxLayout(this);
    check1_ = new QCheckBox("Comm Port Open", this);
    check1_->setObjectName("Check1");
    check2_ = new QCheckBox("Log On", this);
    check2_->setObjectName("Check2");
    auto* label = new QLabel("Program Caption Text", this);
    label->setObjectName("lblMainCaption");
    txtCaption_ = new QLineEdit(this);
    txtCaption_->setObjectName("txtCaption");
    txtCaption_->setMinimumWidth(260);
    label->setBuddy(txtCaption_);
    // Replaces the member built with a null box, binding the caption to the field made above.
    caption_ = LoadedText(txtCaption_, LoadedText::Bytes::Latin1);
    top->addWidget(check1_);
    top->addWidget(check2_);
    top->addSpacing(6);
    top->addWidget(label);
    top->addWidget(txtCaption_);
    const OkCancel buttons = addOkCancel(*this, top, "cmdOk", "cmdCancel");
    connect(buttons.ok, &QPushButton::clicked, this, &QDialog::accept);
}

void StartDialog::load(const Settings& s) {
    const StartOptions o = loadStartOptions(s);
    check1_->setChecked(o.portOpen);
    check2_->setChecked(o.logOn);
    caption_.load(o.caption);
    placeDialog(*this, parentWidget(), DialogPlace::Centred);
}

StartOptions StartDialog::values() const {
    return {check1_->isChecked(), check2_->isChecked(), caption_.value()};
}

std::optional<StartApplied> StartDialog::run(Settings& s, int16_t commPort, ProfileFile& file) {
    load(s);
    if (exec() != QDialog::Accepted) return std::nullopt;
    return applyStartOptions(values(), s, commPort, file);
}

}  // namespace nb
