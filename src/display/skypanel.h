#pragma once
// fraSkyCond: the main window's sky panel. It only shows what
// SkyConditionDisplay hands it (ten texts, three symbols) and places its
// controls for the amount display mode; the logic lives in skycondition.h.
#include <QGroupBox>
#include <QRect>
#include <QSize>
#include <array>
#include <cstdint>

#include "display/skycondition.h"

class QLabel;

namespace nb {

// Pixel places of the panel's controls, relative to the frame (design twips
// divided by 15). With symbols (Cloud_Amount 2) the amount labels stand
// between the symbols and the height column; otherwise they take the
// symbols' place.
struct SkyPanelGeometry {
    std::array<QRect, 2 * kSkyLayerCount> lblSkyCond{};
    std::array<QRect, kPanelSymbolCount> imgSky{};
    bool symbolsShown = false;
    QSize frame;
};
SkyPanelGeometry skyPanelGeometry(int16_t cloudAmount);

class SkyPanel : public QGroupBox, public SkyPanelSink {
    Q_OBJECT
public:
    explicit SkyPanel(QWidget* parent = nullptr);

    void showSkyPanel(const SkyPanelView& view) override;
    // Lays the panel out for a display mode (what the sky settings dialog's
    // ReShape does to the main panel); the texts are left alone.
    void reShape(int16_t cloudAmount);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // The caption of lblSkyCond(i) and the picture index of imgSky(j + 1), as
    // shown (for tests and the sky window's first fill).
    QString labelText(int i) const;
    int16_t symbolIndex(int j) const { return shownSymbols_[static_cast<size_t>(j)]; }
    bool symbolsVisible() const;

private:
    std::array<QLabel*, 2 * kSkyLayerCount> labels_{};
    std::array<QLabel*, kPanelSymbolCount> symbols_{};
    std::array<int16_t, kPanelSymbolCount> shownSymbols_{kBlankSkySymbol, kBlankSkySymbol, kBlankSkySymbol};
};

}  // namespace nb
