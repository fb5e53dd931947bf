#include "app/statusbar.h"

#include <QLabel>
#include <QPixmap>
#include <stdexcept>

#include "platform/palette.h"
#include "platform/text.h"

namespace nb {

namespace {
// The panel widths are kept in twips like every other window measure; at the
// usual 96 dots per inch one pixel is 15 twips.
constexpr int kTwipsPerPixel = 15;
}  // namespace

const std::array<PanelSpec, kPanelCount>& panelSpecs() {
    static const std::array<PanelSpec, kPanelCount> specs{{
        {"Log", 2540, "LOG OFF", 0},
        {"Errors", 2540, "OFF-Line", 0},
        {"Errors_Image", 397, "", 32},
        {"Errors_Image_Void", 397, "", 0},
        {"Status", 2540, "", 0},
        {"Status_Image", 397, "", 32},
        {"Status_Image_Void", 397, "", 0},
        {"Action", 3419, "", 0},
        {"Battery", 3419, "", 0},
        {"Battery_Image", 397, "", 16},
        {"Battery_Image_Void", 397, "", 0},
    }};
    return specs;
}

bool isPanelRed(Colour colour) { return colour == kColourRed; }

StatusBarModel::StatusBarModel(Beeper& beeper, std::function<bool()> portOpen)
    : beeper_(beeper), portOpen_(std::move(portOpen)) {
    if (!portOpen_) throw std::invalid_argument("StatusBarModel needs the port's open state");
    for (int i = 0; i < kPanelCount; ++i) {
        texts_[i] = panelSpecs()[i].designText;
        visible_[i] = true;
    }
    // Every pair starts as not red: a red square means an alarm, so one shows
    // only when a setter asks for red. A panel that is never set (the Battery
    // panel of a model that reports no battery) keeps its empty gap.
    settlePair(PanelKey::ErrorsImage, PanelKey::ErrorsImageVoid, kColourBlack);
    settlePair(PanelKey::StatusImage, PanelKey::StatusImageVoid, kColourBlack);
    settlePair(PanelKey::BatteryImage, PanelKey::BatteryImageVoid, kColourBlack);
}

void StatusBarModel::setText(PanelKey key, const std::string& text) { texts_[static_cast<int>(key)] = text; }

void StatusBarModel::settlePair(PanelKey image, PanelKey imageVoid, Colour colour) {
    const bool red = isPanelRed(colour);
    visible_[static_cast<int>(image)] = red;
    visible_[static_cast<int>(imageVoid)] = !red;
}

void StatusBarModel::notify() {
    if (changed) changed();
}

void StatusBarModel::setLogPanel(const std::string& text, Colour) {
    setText(PanelKey::Log, text);
    notify();
}

void StatusBarModel::setErrorsPanel(const std::string& text, Colour colour) {
    setText(PanelKey::Errors, text);
    settlePair(PanelKey::ErrorsImage, PanelKey::ErrorsImageVoid, colour);
    notify();
}

void StatusBarModel::setStatusPanel(const std::string& text, Colour colour) {
    setText(PanelKey::Status, text);
    if (isPanelRed(colour) && inStr(text, "ALARM") > 0 && portOpen_()) beeper_.beep();
    settlePair(PanelKey::StatusImage, PanelKey::StatusImageVoid, colour);
    notify();
    if (skyWindowChecked && skyWindowChecked() && updateSkyWindowStatus) updateSkyWindowStatus(text, colour);
}

void StatusBarModel::setActionPanel(const std::string& text, Colour) {
    setText(PanelKey::Action, text);
    notify();
}

void StatusBarModel::setBatteryPanel(const std::string& text, Colour colour) {
    setText(PanelKey::Battery, text);
    settlePair(PanelKey::BatteryImage, PanelKey::BatteryImageVoid, colour);
    notify();
}

void StatusBarModel::setHourglass() {
    busy_ = true;
    if (pointerChanged) pointerChanged(true);
}

void StatusBarModel::restoreMousePointer() {
    busy_ = false;
    if (pointerChanged) pointerChanged(false);
}

std::string composeErrorMessage(int number, const std::string& systemText, bool portOpen) {
    std::string msg = "The following Error occurred:\r\n\r\n" + systemText + "\r\nError Number: " + std::to_string(number);
    if (!portOpen && number == 68)
        msg += "\r\n\r\nCommunication port may already be in use\r\nor disk drive is not available.\r\n";
    return msg;
}

StatusBarView::StatusBarView(QStatusBar* bar, StatusBarModel& model) : bar_(bar), model_(model) {
    bar_->setSizeGripEnabled(true);
    // The bar is as high as a line of panel text, whichever squares show:
    // a square larger than that is cut to the panel, not the bar stretched.
    QLabel probe("X");
    probe.setFrameStyle(QFrame::Panel | QFrame::Sunken);
    const int panelHeight = probe.sizeHint().height();
    for (int i = 0; i < kPanelCount; ++i) {
        const PanelSpec& spec = panelSpecs()[i];
        auto* label = new QLabel(bar_);
        label->setObjectName(spec.key);
        const int width = spec.widthTwips / kTwipsPerPixel;
        label->setMinimumWidth(width);
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        if (spec.redSquarePixels > 0) {
            // The square keeps its own size; the panel shows what fits.
            QPixmap square(spec.redSquarePixels, spec.redSquarePixels);
            square.fill(Qt::red);
            label->setPixmap(square);
            label->setAlignment(Qt::AlignCenter);
            label->setFixedSize(width, panelHeight);
        }
        // Every panel keeps its design width; the bar's free room stays on
        // the left, so showing one member of a pair never moves the others.
        bar_->addPermanentWidget(label, 0);
        labels_[i] = label;
    }
    refresh();
}

void StatusBarView::refresh() {
    for (int i = 0; i < kPanelCount; ++i) {
        QLabel* label = labels_[i];
        if (panelSpecs()[i].redSquarePixels == 0)
            label->setText(QString::fromLatin1(model_.text(static_cast<PanelKey>(i)).c_str()));
        label->setVisible(model_.visible(static_cast<PanelKey>(i)));
    }
}

}  // namespace nb
