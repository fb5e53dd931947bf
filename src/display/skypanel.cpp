/*
 * Lays out and fills the sky group box. skyPanelGeometry turns design twips into pixel rectangles
 * for the ten labels and three symbol pictures in one amount mode. reShape applies these
 * rectangles and shows or hides the symbols. showSkyPanel writes a view's texts and renders each
 * symbol at its picture label's current width. The constructor builds the controls, lays them out
 * for the numbers mode and shows the blank view.
 */
#include "display/skypanel.h"

#include <QFont>
#include <QLabel>
#include <QPixmap>

#include "display/skysymbols.h"

namespace nb {

namespace {

// Design places in twips; 15 twips make a pixel at 96 dots per inch.
constexpr int kTwipsPerPixel = 15;
// Rounds to the nearest pixel, halves up: 240 twips give (240 + 7) / 15 = 16, and 615 give 41.
constexpr int px(int twips) { return (twips + kTwipsPerPixel / 2) / kTwipsPerPixel; }

constexpr int kRowTop = 240, kRowStep = 360, kRowHeight = 255;
constexpr int kHeightLeft = 960, kHeightWidth = 615;
// Symbol j's top, px(240 + 720j), is 16, 64 or 112. Label row i's top, px(240 + 360i), runs 16,
// 40, 64, 88, 112, so the symbols line up with rows 0, 2 and 4.
constexpr int kSymbolLeft = 120, kSymbolSize = 615, kSymbolStep = 720;
constexpr int kFrameWidth = 1692, kFrameHeight = 2400;

}  // namespace

SkyPanelGeometry skyPanelGeometry(int16_t cloudAmount) {
    SkyPanelGeometry g;
    g.symbolsShown = cloudAmount == kCloudAmountSymbols;
    // The frame is 113 by 160 pixels in every mode.
    g.frame = QSize(px(kFrameWidth), px(kFrameHeight));
    for (int j = 0; j < kPanelSymbolCount; ++j)
        g.imgSky[static_cast<size_t>(j)] =
            QRect(px(kSymbolLeft), px(kRowTop + kSymbolStep * j), px(kSymbolSize), px(kSymbolSize));
    const QRect a = g.imgSky[0];
    const int heightLeft = px(kHeightLeft);
    // With symbols the amount runs from the symbol's right edge, 8 + 41 = 49, to the height column
    // at 64, so it is 15 pixels wide. Without symbols it takes the symbol's place, 41 pixels from
    // 8.
    const int amountLeft = g.symbolsShown ? a.left() + a.width() : a.left();
    const int amountWidth = g.symbolsShown ? heightLeft - amountLeft : a.width();
    for (int i = 0; i < kSkyLayerCount; ++i) {
        const int top = px(kRowTop + kRowStep * i);
        g.lblSkyCond[static_cast<size_t>(2 * i)] = QRect(amountLeft, top, amountWidth, px(kRowHeight));
        g.lblSkyCond[static_cast<size_t>(2 * i + 1)] = QRect(heightLeft, top, px(kHeightWidth), px(kRowHeight));
    }
    return g;
}

SkyPanel::SkyPanel(QWidget* parent) : QGroupBox("Sky Condition", parent) {
    setObjectName("fraSkyCond");
    QFont font("Arial", 9);
    font.setBold(true);
    for (size_t i = 0; i < labels_.size(); ++i) {
        labels_[i] = new QLabel(this);
        labels_[i]->setObjectName(QString("lblSkyCond%1").arg(i));
        labels_[i]->setFont(font);
        labels_[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    for (size_t j = 0; j < symbols_.size(); ++j) {
        symbols_[j] = new QLabel(this);
        symbols_[j]->setObjectName(QString("imgSky%1").arg(j + 1));
    }
    // The geometry is set before the first view because showSkyPanel sizes each picture from its
    // label's width.
    reShape(kCloudAmountNumbers);
    showSkyPanel(SkyPanelView{});
}

void SkyPanel::reShape(int16_t cloudAmount) {
    const SkyPanelGeometry g = skyPanelGeometry(cloudAmount);
    for (size_t i = 0; i < labels_.size(); ++i) labels_[i]->setGeometry(g.lblSkyCond[i]);
    for (size_t j = 0; j < symbols_.size(); ++j) {
        symbols_[j]->setGeometry(g.imgSky[j]);
        symbols_[j]->setVisible(g.symbolsShown);
    }
    // The symbols are drawn on top of the amount labels' old place; keep the
    // texts above them so a long text is never hidden behind a picture.
    for (QLabel* l : labels_) l->raise();
    setFixedSize(g.frame);
}

void SkyPanel::showSkyPanel(const SkyPanelView& view) {
    for (size_t i = 0; i < labels_.size(); ++i) labels_[i]->setText(QString::fromLatin1(view.lblSkyCond[i]));
    for (size_t j = 0; j < symbols_.size(); ++j) {
        const int16_t index = view.imgSky[j];
        shownSymbols_[j] = index;
        // The picture is rendered square at the label's current width, which the geometry makes
        // equal to its height.
        const int size = symbols_[j]->width();
        symbols_[j]->setPixmap(QPixmap::fromImage(skySymbolImage(index, size)));
    }
}

// The numbers mode serves for the hint because the frame size does not depend on the mode.
QSize SkyPanel::sizeHint() const { return skyPanelGeometry(kCloudAmountNumbers).frame; }

QString SkyPanel::labelText(int i) const { return labels_[static_cast<size_t>(i)]->text(); }

// isHidden reads the label's own flag, so this gives the mode's choice even before the panel is
// shown, when isVisible would be false.
bool SkyPanel::symbolsVisible() const { return !symbols_[0]->isHidden(); }

}  // namespace nb
