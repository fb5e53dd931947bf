#pragma once
// The sky-condition window (frmSkyCond) as the main window drives it:
// ToggleSkyCondWindow, UpdateAll with the texts gathered from the main
// window's records, the care the dialog openers take of a window kept on
// top (SkyWindowControl), the mirrors of the instant values, and its place
// kept in the Sky_Win_* settings.
#include <QRect>
#include <array>
#include <optional>
#include <string>

#include "app/openers.h"
#include "app/settingsfile.h"
#include "app/startup.h"
#include "app/statusbar.h"
#include "display/instantvalues.h"
#include "display/skycondition.h"
#include "display/skywindow.h"

namespace nb {

// Where Form_Load restores the window: with Sky_Cond_On_Top 1 the stored
// Sky_Win_* place (twips) in pixels, brought onto a screen when no screen
// shows it (a monitor unplugged) and at its design size when the stored
// size is less than a quarter of it; nullopt otherwise.
std::optional<PixelRect> restoredSkyWindowPlace(const Settings& s, const ScreenInfo& screen);

// The window's place (pixels) as the settings save takes it (twips).
SkyWindowGeometry skyWindowGeometry(const QRect& placePixels, const ScreenInfo& screen);

class SkyWindowLink final : public SkyWindowControl {
public:
    // Connects the window to what feeds it: the sky panel's logic mirrors
    // into it while mnuSkyCond is checked, and the status bar's Status
    // panel reaches its status line (StatusBarModel's two sky hooks).
    SkyWindowLink(SkyWindow& window, MenuState& menus, const Settings& settings, const std::string& windowTitle,
                  const InstantValues& values, StatusBarModel& panels, SkyConditionDisplay& sky);
    // Takes the status bar's sky hooks back, so a status shown after the
    // link is gone (during shutdown) reaches no window.
    ~SkyWindowLink() override;
    SkyWindowLink(const SkyWindowLink&) = delete;
    SkyWindowLink& operator=(const SkyWindowLink&) = delete;

    // Form_Load at start-up (`mainWindow`: frame position and size, pixels).
    void formLoad(const QRect& mainWindow, const ScreenInfo& screen);

    // ToggleSkyCondWindow: unchecked, it checks mnuSkyCond, shows the
    // window, lays it out and fills it; checked, it unchecks and hides it.
    void toggleSkyCondWindow();
    // UpdateAll with what the main window shows now.
    void updateAll();
    // UpDateSkyCond with the sky panel's record and texts as they are.
    void upDateSkyCond();
    void reShape() { window_.reShape(); }
    bool visible() const { return window_.isVisible(); }

    // SkyWindowControl, for the dialog openers.
    void lower() override { window_.sendToBack(); }
    void setTop() override { window_.setTop(); }

    // The value, label and date-time mirrors (CloudValue_Change,
    // lblCloudtext_Change, lblDateTime_Change): call after each change
    // notice of the instant values; each mirror runs only for captions that
    // changed since the last call, and only while the window is shown.
    void instantValuesChanged();

    // lblKR_2: the instrument model's caption.
    void setModelCaption(const std::string& caption) { window_.setModelCaption(caption); }

    // The window's place for saveSettings.
    SkyWindowGeometry geometryForSave(const ScreenInfo& screen) const;

    SkyWindow& window() { return window_; }

private:
    SkyWindow& window_;
    MenuState& menus_;
    const Settings& settings_;
    const std::string& windowTitle_;
    const InstantValues& values_;
    StatusBarModel& panels_;
    SkyConditionDisplay& sky_;
    std::array<std::string, 3> mirroredValues_{};
    std::array<std::string, 3> mirroredTexts_{};
    std::string mirroredDateTime_;
};

}  // namespace nb
