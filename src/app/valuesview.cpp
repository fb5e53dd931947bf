#include "app/valuesview.h"

#include <QColor>
#include <QLabel>
#include <QVBoxLayout>

#include "app/clocklabel.h"
#include "display/instantvalues.h"
#include "platform/palette.h"

namespace nb {

namespace {

QString latin1(const std::string& s) { return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size())); }

QString colourName(Colour c) { return QColor(bgrToRgb(c)).name(); }

// A new sheet restyles the widget and its children: only when it changed.
void setSheet(QWidget* w, const QString& sheet) {
    if (w->styleSheet() != sheet) w->setStyleSheet(sheet);
}

}  // namespace

ValuesView::ValuesView(QWidget* parent) : QGroupBox(parent) {
    setObjectName("fraValues");
    auto* values = new QVBoxLayout(this);
    lblKR_ = new QLabel("NX17", this);
    lblKR_->setObjectName("lblKR");
    QFont big = lblKR_->font();
    big.setBold(true);
    lblKR_->setFont(big);
    values->addWidget(lblKR_);
    // The one line that changes every second, also while nothing arrives.
    auto* dateTime = new ClockLabel(this);
    dateTime->setObjectName("lblDateTime");
    values->addWidget(dateTime->holder());
    lblDateTime_ = dateTime;
    for (int i = 0; i < 3; ++i) {
        lblCloudtext_[i] = new QLabel(this);
        lblCloudtext_[i]->setObjectName(QString("lblCloudtext%1").arg(i));
        cloudValue_[i] = new QLabel(this);
        cloudValue_[i]->setObjectName(QString("CloudValue%1").arg(i));
        QFont f = cloudValue_[i]->font();
        f.setPointSize(f.pointSize() + 6);
        f.setBold(true);
        cloudValue_[i]->setFont(f);
        // Five-character values of one width: right-aligned, their digits
        // stand in the same columns from message to message.
        cloudValue_[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        values->addWidget(lblCloudtext_[i]);
        values->addWidget(cloudValue_[i]);
    }
    values->addStretch(1);
    setMinimumWidth(170);
}

void ValuesView::attach(InstantValues& model) {
    model_ = &model;
    refresh();
}

void ValuesView::setModelCaption(const std::string& caption) { lblKR_->setText(latin1(caption)); }

void ValuesView::refresh() {
    if (!model_) return;
    setTitle(latin1(model_->valuesCaption()));
    // Both colours go through style sheets: a new sheet on the frame
    // restyles the labels inside it and drops a palette colour given to one.
    setSheet(this, QString("QGroupBox::title { color: %1; }").arg(colourName(model_->valuesColour())));
    lblDateTime_->setText(latin1(model_->dateTimeCaption()));
    setSheet(lblDateTime_, QString("color: %1;").arg(colourName(model_->dateTimeColour())));
    for (size_t i = 0; i < 3; ++i) {
        cloudValue_[i]->setText(latin1(model_->captions.CloudValue[i]));
        lblCloudtext_[i]->setText(latin1(model_->captions.lblCloudtext[i]));
    }
}

}  // namespace nb
