#pragma once
// The pieces of start-up and shutdown that do not need a window: which
// settings file a copy uses and its instance number, the first placement of
// the main window, its title, reading all settings in order, and a shutdown
// that reports a failing step and still runs the next.
#include "app/settingsfile.h"
#include "platform/instancelock.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace nb {

// "NUBIRON" n ".INI".
std::string instanceFileName(int n);

// The settings file chosen by the command line: "NUBIRON", the text exactly as
// typed, ".INI", when the text is a number whose whole part is 1 to 99
// ("07" -> NUBIRON07.INI, "2.5" -> NUBIRON2.5.INI); nullopt otherwise.
std::optional<std::string> commandLineFileName(const std::string& commandLine);

// This copy's number and settings file, with the locks that keep them ours
// for the life of the process.
struct InstanceClaim {
    int16_t InstanceNumber = 0;
    std::string IniFileName;
    std::vector<std::unique_ptr<InstanceLock>> locks;
    // Set when the copy must not start: its settings file is in use.
    std::string refusal;
    // Notes for the start-up report: a number passed over because something
    // other than a regular file stands where its lock belongs (naming the
    // settings file the copy runs on), or numbering that could not be
    // protected (lock folder unusable, or the lock of the file the command
    // line names).
    std::vector<std::string> warnings;
};

// The first number whose settings-file lock is free; with a command-line
// number, also the lock of the file it names, refused when another copy
// holds it. A number whose lock path holds no regular file counts as taken.
InstanceClaim claimInstance(const std::string& lockDir, const std::string& commandLine);

// The start-up report shown once the window is up: the settings that could
// not be taken (`refused`) under a heading that names the settings file, and
// notes on how this copy started (`notes`: a number passed over, numbering
// that could not be protected), which are no refused settings and go under a
// heading of their own. Both empty: nothing to show (an empty heading).
struct StartupReport {
    std::string heading;
    std::string lines;
};
inline constexpr const char* kStartNotesSubheading = "Notes on starting:";
StartupReport startupReport(const std::string& settingsPath, const std::vector<std::string>& refused,
                            const std::vector<std::string>& notes);

// The refusal text for a settings file that another copy uses.
std::string settingsInUseText(const std::string& iniFileName);

// A rectangle in desktop pixels.
struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const PixelRect&) const = default;
};

struct ScreenInfo {
    double widthTwips = 15360;   // 1024 px at 15 twips
    double heightTwips = 11520;  // 768 px
    double twipsPerPixelX = 15;
    double twipsPerPixelY = 15;
    // The desktop's screens (their available areas) and the primary one.
    // Without screens (no display known) a stored place is not checked.
    std::vector<PixelRect> screens = {};
    PixelRect primary = {};
};

// Three screen widths in pixels: the column history's capacity.
int16_t historyCapacity(const ScreenInfo& screen);

// When the stored position is 0,0 (a first start) the window takes three
// quarters of the screen, centred; otherwise the stored values stay, unless
// no screen shows them (placeOnScreens): then the place it is moved to.
void placeMainWindow(WindowAndPort& w, const ScreenInfo& screen);

// The stored place in pixels, at least 320 x 240. Values are clamped to
// kMaxWindowPixels on the way, so no stored number can overflow the cast.
PixelRect windowPixels(const WindowAndPort& w, const ScreenInfo& screen);

// Where the main window opens. A window counts as on screen while one of the
// `screens` shows a piece of it at least kMinVisiblePixels each way (all of
// it when it is smaller): the operator can still grab it. Off every screen
// (a monitor unplugged, a position saved from a larger desktop) it is
// centred on `primary`, no larger than that screen. Without screens the
// window stays where it is.
inline constexpr int kMinVisiblePixels = 48;
PixelRect placeOnScreens(const PixelRect& window, const std::vector<PixelRect>& screens, const PixelRect& primary);

// Takes the window's normal place (pixels) into `w` as twips for the save.
// A value the settings reader would refuse (beyond kMaxWindowPixels) is
// reported and the previous one kept, so a save never writes a place the
// next start cannot use.
std::vector<std::string> storeWindowPlace(WindowAndPort& w, const PixelRect& normal, const ScreenInfo& screen);

// Reads every key in start-up order with the placement between the window
// keys and the port keys, and the interval multiplied by the compression.
// Returns the reports of keys that could not be taken.
std::vector<std::string> loadAllSettings(const ProfileFile& file, const std::string& iniFileName,
                                         const ScreenInfo& screen, Settings& s, WindowAndPort& w);

// Runs the shutdown steps in order; a step that throws is reported with its
// name and the next one runs all the same.
class ShutdownRunner {
public:
    using Report = std::function<void(const std::string& step, const std::string& message)>;
    void add(std::string name, std::function<void()> step);
    // Returns the number of steps that failed.
    int run(const Report& report) const;

private:
    struct Step {
        std::string name;
        std::function<void()> fn;
    };
    std::vector<Step> steps_;
};

}  // namespace nb
