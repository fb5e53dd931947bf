/*
 * Ties the sky-condition window to the main window's state. Two free functions convert its stored
 * place between settings twips and screen pixels. SkyWindowLink holds references to the menus,
 * settings, instant values, status bar model and sky display. Its constructor installs two
 * status-bar hooks that its destructor clears, so the link must not outlive the objects it refers
 * to. Showing the window fills it from a freshly gathered feed, while instantValuesChanged
 * forwards only the captions that differ from its last copies.
 */
#include "app/skywindowlink.h"

#include <algorithm>
#include <cmath>

namespace nb {

std::optional<PixelRect> restoredSkyWindowPlace(const Settings& s, const ScreenInfo& screen) {
    if (s.Sky_Cond_On_Top != 1) return std::nullopt;
    // Rounds to the nearest pixel: 1500 twips at 15 twips per pixel give 100.
    auto pixels = [](int16_t twips, double twipsPerPixel) {
        return static_cast<int>(std::lround(twips / twipsPerPixel));
    };
    const QSize design = skyDesignClientPixels();
    PixelRect r{pixels(s.Sky_Win_Left, screen.twipsPerPixelX), pixels(s.Sky_Win_Top, screen.twipsPerPixelY),
                pixels(s.Sky_Win_Width, screen.twipsPerPixelX), pixels(s.Sky_Win_Height, screen.twipsPerPixelY)};
    // A window too small to grab or read (an edited file) opens at its
    // design size instead.
    if (r.width < design.width() / 4) r.width = design.width();
    if (r.height < design.height() / 4) r.height = design.height();
    // A place that no screen shows enough of is moved onto the primary screen, shrunk to it if
    // larger.
    return placeOnScreens(r, screen.screens, screen.primary);
}

SkyWindowGeometry skyWindowGeometry(const QRect& placePixels, const ScreenInfo& screen) {
    SkyWindowGeometry g;
    // The inverse conversion, unrounded: 100 pixels at 15 twips per pixel give 1500 twips.
    g.Left = placePixels.x() * screen.twipsPerPixelX;
    g.Top = placePixels.y() * screen.twipsPerPixelY;
    g.Width = placePixels.width() * screen.twipsPerPixelX;
    g.Height = placePixels.height() * screen.twipsPerPixelY;
    return g;
}

SkyWindowLink::SkyWindowLink(SkyWindow& window, MenuState& menus, const Settings& settings,
                             const std::string& windowTitle, const InstantValues& values, StatusBarModel& panels,
                             SkyConditionDisplay& sky)
    : window_(window),
      menus_(menus),
      settings_(settings),
      windowTitle_(windowTitle),
      values_(values),
      panels_(panels),
      sky_(sky) {
    sky_.attachSkyWindow(window_, menus_.mnuSkyCond);
    // Both lambdas capture this, which is why the destructor resets them; setStatusPanel tests
    // each hook for emptiness before calling it.
    panels_.skyWindowChecked = [this] { return menus_.mnuSkyCond; };
    panels_.updateSkyWindowStatus = [this](const std::string& text, Colour colour) {
        window_.upDateStatus(text, colour);
    };
    // Seeding the mirrors with the current captions means the first instantValuesChanged call
    // forwards only what changed since construction.
    mirroredValues_ = values_.captions.CloudValue;
    mirroredTexts_ = values_.captions.lblCloudtext;
    mirroredDateTime_ = values_.dateTimeCaption();
}

SkyWindowLink::~SkyWindowLink() {
    panels_.skyWindowChecked = nullptr;
    panels_.updateSkyWindowStatus = nullptr;
}

void SkyWindowLink::formLoad(const QRect& mainWindow, const ScreenInfo& screen) {
    std::optional<QRect> restored;
    // Empty when Sky_Cond_On_Top is not 1, so the window picks its own place from the main
    // window's rectangle.
    if (const auto r = restoredSkyWindowPlace(settings_, screen)) restored = QRect(r->x, r->y, r->width, r->height);
    window_.formLoad(mainWindow, restored);
}

void SkyWindowLink::toggleSkyCondWindow() {
    if (!menus_.mnuSkyCond) {
        menus_.mnuSkyCond = true;
        // The window is shown before it is laid out and filled; only this branch refreshes it.
        window_.show();
        window_.reShape();
        updateAll();
    } else {
        menus_.mnuSkyCond = false;
        window_.hide();
    }
}

void SkyWindowLink::updateAll() {
    SkyWindowFeed feed;
    feed.windowTitle = windowTitle_;
    feed.dateTime = values_.dateTimeCaption();
    feed.statusText = panels_.text(PanelKey::Status);
    feed.statusRed = panels_.visible(PanelKey::StatusImage);
    feed.cloudValues = values_.captions.CloudValue;
    feed.cloudTexts = values_.captions.lblCloudtext;
    window_.updateAll(feed, sky_.layers(), sky_.view());
}

void SkyWindowLink::upDateSkyCond() { window_.upDateSkyCond(sky_.layers(), sky_.view()); }

void SkyWindowLink::instantValuesChanged() {
    // Each caption group is compared with its mirror on its own, and only a changed group is
    // stored and forwarded to the sky display.
    if (values_.captions.CloudValue != mirroredValues_) {
        mirroredValues_ = values_.captions.CloudValue;
        sky_.cloudValueChanged(mirroredValues_);
    }
    if (values_.captions.lblCloudtext != mirroredTexts_) {
        mirroredTexts_ = values_.captions.lblCloudtext;
        sky_.cloudTextChanged(mirroredTexts_);
    }
    if (values_.dateTimeCaption() != mirroredDateTime_) {
        mirroredDateTime_ = values_.dateTimeCaption();
        sky_.dateTimeChanged(mirroredDateTime_);
    }
}

SkyWindowGeometry SkyWindowLink::geometryForSave(const ScreenInfo& screen) const {
    return skyWindowGeometry(window_.placeForSave(), screen);
}

}  // namespace nb
