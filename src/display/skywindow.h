#pragma once
// frmSkyCond: the sky-condition window. It repeats the newest status, date
// and time, the three instant values with their labels and the sky
// condition in large type, for a screen of its own, and can stay on top of
// every other window. One instance lives for the whole run; its close box
// only hides it. Every control's place, size and font follow the window's
// size (skywindowlayout.h); the blinking status line is AlarmBlink.
//
// The window is fed by the main window only: the sky panel's logic
// (SkyConditionDisplay) through SkyWindowSink, the status bar through
// upDateStatus, and everything at once through updateAll when it opens.
#include <QTimer>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>
#include <string>

#include "display/alarmblink.h"
#include "display/skycondition.h"
#include "display/skywindowlayout.h"
#include "model/menustate.h"
#include "model/settings.h"

class QLabel;

namespace nb {

// What UpdateAll copies from the main window.
struct SkyWindowFeed {
    std::string windowTitle;    // WindowTitle
    std::string dateTime;       // the main window's lblDateTime caption
    std::string statusText;     // the "Status" panel
    bool statusRed = false;     // "Status_Image" visible
    std::array<std::string, 3> cloudValues{};  // CloudValue(0..2)
    std::array<std::string, 3> cloudTexts{};   // lblCloudtext(0..2)
};

class SkyWindow final : public QWidget, public SkyWindowSink {
    Q_OBJECT
public:
    // `closed` runs after the close box has hidden the window and cleared
    // mnuSkyCond, so that the main window shows its check marks again. It
    // must be set (std::invalid_argument otherwise). The window has no
    // parent widget: it is a window of its own, on any screen.
    SkyWindow(const Settings& settings, MenuState& menus, std::function<void()> closed);
    ~SkyWindow() override;

    // Form_Load: the window a quarter of the main window's width and height
    // right and down from its top-left corner (`mainWindow`: frame position
    // and size, pixels), laid out for the display mode; then, when given, the
    // restored place (pixels; frame position and client size). Stays hidden.
    void formLoad(const QRect& mainWindow, const std::optional<QRect>& restored);

    // UpdateAll: caption, date and time, status, values and labels, sky.
    void updateAll(const SkyWindowFeed& feed, const SkyCondition& layers, const SkyPanelView& panel);
    // UpDateSkyCond: the ten texts as the main panel shows them and, with
    // symbols (Cloud_Amount 2), one symbol per layer.
    void upDateSkyCond(const SkyCondition& layers, const SkyPanelView& panel) override;
    // SetTop: stays on top when Sky_Cond_On_Top is 1, else an ordinary
    // window. Never shows a hidden window.
    void setTop();
    // ZOrder 1, before a modal dialog: an ordinary window at the back, so
    // it cannot hide the dialog. SetTop gives the topmost state back.
    void sendToBack();
    // ReShape: SetTop, then the symbols shown (Cloud_Amount 2) or hidden,
    // and the amount texts emptied and aligned for the mode.
    void reShape();
    void clearSkyCond();           // ClearSkyCond
    void clearValues() override;   // ClearValues
    // UpDateStatus: the status line; `colour` is a colour value.
    void upDateStatus(const std::string& text, Colour colour);
    void setCloudValues(const std::array<std::string, 3>& values) override;
    void setCloudTexts(const std::array<std::string, 3>& texts) override;
    void setDateTime(const std::string& text) override;
    // lblKR_2: the instrument model's caption in the top strip.
    void setModelCaption(const std::string& caption);

    // Where the window stands when not minimised or maximised: frame
    // position and client size in pixels, the place formLoad restores.
    QRect placeForSave() const;

    // For tests and pictures.
    QWidget* control(SkyControl c) const { return controls_[static_cast<size_t>(c)]; }
    QString text(SkyControl c) const;
    int16_t symbolIndex(int layer) const { return symbols_[static_cast<size_t>(layer)]; }
    const AlarmBlink& statusLine() const { return blink_; }
    bool alarmTimerActive() const { return tmrAlarm_.isActive(); }
    bool staysOnTop() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void build();
    void applyScale();
    void applyTopmost(bool top);
    void showStatusLine();
    void setSymbol(int layer, int16_t index);
    void drawSymbol(int layer);
    void drawTopStrip();
    void setText(SkyControl c, const std::string& text);
    QLabel* label(SkyControl c) const;
    void alarmTimer();

    const Settings& settings_;
    MenuState& menus_;
    std::function<void()> closed_;
    std::array<QWidget*, kSkyControlCount> controls_{};
    std::array<int16_t, kSkyLayerCount> symbols_{};
    AlarmBlink blink_;
    QTimer tmrAlarm_;
    // What the status line shows, so that the same status again (every
    // message brings one) changes nothing on the screen.
    struct StatusShown {
        std::string text;
        Colour textColour = kColourBlack;
        bool redBackground = false;
        bool operator==(const StatusShown&) const = default;
    };
    std::optional<StatusShown> statusShown_;
};

}  // namespace nb
