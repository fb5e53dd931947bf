#pragma once
// The main window's status bar: five keyed text panels, three of them with a
// picture pair that shows a red square while the panel reports an error. The
// model holds the state and the rules; StatusBarView shows it.
#include <QStatusBar>
#include <array>
#include <functional>
#include <string>

#include "link/panels.h"
#include "platform/beeper.h"
#include "platform/palette.h"

class QLabel;

namespace nb {

enum class PanelKey : int {
    Log = 0,
    Errors,
    ErrorsImage,
    ErrorsImageVoid,
    Status,
    StatusImage,
    StatusImageVoid,
    Action,
    Battery,
    BatteryImage,
    BatteryImageVoid,
};
constexpr int kPanelCount = 11;

struct PanelSpec {
    const char* key;
    int widthTwips;
    const char* designText;
    int redSquarePixels;  // 0: no picture
};
const std::array<PanelSpec, kPanelCount>& panelSpecs();

class StatusBarModel : public Panels {
public:
    // `portOpen` asks the serial control whether its port is open: a red
    // "ALARM" beeps only then (not during off-line playback).
    StatusBarModel(Beeper& beeper, std::function<bool()> portOpen);

    void setLogPanel(const std::string& text, Colour colour) override;
    void setErrorsPanel(const std::string& text, Colour colour) override;
    void setStatusPanel(const std::string& text, Colour colour) override;
    void setActionPanel(const std::string& text, Colour colour) override;
    void setBatteryPanel(const std::string& text, Colour colour) override;
    std::string logPanelText() const override { return text(PanelKey::Log); }
    std::string errorsPanelText() const override { return text(PanelKey::Errors); }
    std::string statusPanelText() const override { return text(PanelKey::Status); }
    void setHourglass() override;
    void restoreMousePointer() override;

    const std::string& text(PanelKey key) const { return texts_[static_cast<int>(key)]; }
    bool visible(PanelKey key) const { return visible_[static_cast<int>(key)]; }
    bool busyPointer() const { return busy_; }

    // What the setters rely on, wired by the main window.
    std::function<bool()> skyWindowChecked;                                 // mnuSkyCond
    std::function<void(const std::string&, Colour)> updateSkyWindowStatus;  // frmSkyCond.UpDateStatus
    std::function<void(bool busy)> pointerChanged;
    std::function<void()> changed;

private:
    void setText(PanelKey key, const std::string& text);
    void settlePair(PanelKey image, PanelKey imageVoid, Colour colour);
    void notify();

    Beeper& beeper_;
    std::function<bool()> portOpen_;
    std::array<std::string, kPanelCount> texts_;
    std::array<bool, kPanelCount> visible_;
    bool busy_ = false;
};

// Red for the status-bar setters is exactly the colour value of palette
// colour 4 (128); light red (255) is not red for them.
bool isPanelRed(Colour colour);

// The text of the shared error box.
std::string composeErrorMessage(int number, const std::string& systemText, bool portOpen);

class StatusBarView {
public:
    StatusBarView(QStatusBar* bar, StatusBarModel& model);
    void refresh();

private:
    QStatusBar* bar_;
    StatusBarModel& model_;
    std::array<QLabel*, kPanelCount> labels_{};
};

}  // namespace nb
