#pragma once
// fraSkyCond: the main window's sky panel. It only shows what
// SkyConditionDisplay hands it (ten texts, three symbols) and places its
// controls for the amount display mode; the logic lives in skycondition.h.
#include <QGroupBox>
#include <QRect>
#include <QSize>
#include <array>
#include <cstdint>
#include <functional>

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

// Stands before the panel for the logic: keeps the newest view and hands it
// to the panel when the window shows its values (show), so that a file
// playing many messages a frame builds the panel's texts and pictures once
// a frame rather than once a message.
class HeldSkyPanel final : public SkyPanelSink {
public:
    // `changed`: a new view waits to be shown.
    HeldSkyPanel(SkyPanelSink& panel, std::function<void()> changed)
        : panel_(panel), changed_(std::move(changed)) {}

    void showSkyPanel(const SkyPanelView& view) override {
        view_ = view;
        waiting_ = true;
        if (changed_) changed_();
    }
    // The newest view to the panel, when one waits.
    void show() {
        if (!waiting_) return;
        waiting_ = false;
        panel_.showSkyPanel(view_);
    }

private:
    SkyPanelSink& panel_;
    std::function<void()> changed_;
    SkyPanelView view_;
    bool waiting_ = false;
};

}  // namespace nb
