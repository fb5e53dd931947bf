/*
 * Builds the About box and fills its instance line. The constructor lays out a framed block with
 * the name, a description line and an empty, selectable instance label, over an OK button pushed
 * to the right. load must run before each showing, because only load gives the label its text, and
 * run does exactly that: load first, then the modal exec. The line comes from aboutInstanceLine,
 * given the instance number, the count of instance-lock holders in the lock folder and the
 * settings file name.
 */
#include "app/dialogs/aboutdialog.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/dialogs/dialogsupport.h"
#include "platform/instancelock.h"

namespace nb {

std::string aboutInstanceLine(int instanceNumber, int runningCopies, const std::string& iniFileName) {
    return "Instance:" + std::to_string(instanceNumber) + "/" +
           (runningCopies > 0 ? std::to_string(runningCopies) : std::string()) + " " + iniFileName;
}

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("frmAbout");
    setWindowTitle("About NUBIRON");
    setModal(true);
    auto* top = new QVBoxLayout(this);
    auto* frame = new QFrame(this);
    frame->setObjectName("Frame1");
    frame->setFrameStyle(QFrame::Box | QFrame::Sunken);
    auto* inside = new QVBoxLayout(frame);
    inside->setContentsMargins(16, 12, 16, 12);
    auto* name = new QLabel("Nubiron  Version 2.0", this);
    name->setObjectName("Label1");
    QFont big = name->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.3);
    name->setFont(big);
    auto* line2 = new QLabel("Display and logging of a laser ceilometer", this);
    line2->setObjectName("Label2");
    lblInstance_ = new QLabel(this);
    lblInstance_->setObjectName("lblInstance");
    lblInstance_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    inside->addWidget(name);
    inside->addWidget(line2);
    inside->addSpacing(8);
    inside->addWidget(lblInstance_);
    top->addWidget(frame);

    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("Command1");
    ok->setDefault(true);
    row->addWidget(ok);
    top->addLayout(row);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

void AboutDialog::load(int16_t instanceNumber, const std::string& iniFileName, const std::string& lockDir) {
    // The copies are counted anew at every load, so a copy started or closed since the last
    // showing is seen. The int16_t instance number widens to int here.
    lblInstance_->setText(
        fromLatin1(aboutInstanceLine(instanceNumber, InstanceLock::countHolders(lockDir), iniFileName)));
    placeDialog(*this, parentWidget(), DialogPlace::Centred);
}

void AboutDialog::run(int16_t instanceNumber, const std::string& iniFileName, const std::string& lockDir) {
    load(instanceNumber, iniFileName, lockDir);
    exec();
}

}  // namespace nb
