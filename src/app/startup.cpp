/*
 * Decides which instance number and settings file a copy runs with, holding the InstanceLock
 * objects that reserve them, and builds the start-up report text. Converts the main window's
 * stored twips place to pixels, checks it against the desktop's screens and writes it back in
 * twips, keeping out values that could overflow. loadAllSettings runs the SettingsReader stages in
 * a fixed order with the window placement between them. ShutdownRunner runs its registered steps
 * in order, counting and reporting each one that throws.
 */
#include "app/startup.h"

#include "platform/errors.h"
#include "platform/text.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace nb {

std::string instanceFileName(int n) { return "NUBIRON" + std::to_string(n) + ".INI"; }

std::optional<std::string> commandLineFileName(const std::string& commandLine) {
    if (commandLine.empty()) return std::nullopt;
    const auto v = parseNumber(commandLine);
    if (!v) return std::nullopt;
    // Only the whole part is range-checked, yet the text is kept as typed: "99.9" passes as 99 and
    // names NUBIRON99.9.INI, while "0.5" floors to 0 and "100" is refused.
    const double whole = std::floor(*v);
    if (whole <= 0 || whole >= 100) return std::nullopt;
    return "NUBIRON" + commandLine + ".INI";
}

std::string settingsInUseText(const std::string& iniFileName) {
    return "Another copy of NUBIRON is already running with the settings file " + iniFileName +
           ". Close that copy first or start this one with another number.";
}

InstanceClaim claimInstance(const std::string& lockDir, const std::string& commandLine) {
    using Refusal = InstanceLock::Refusal;
    InstanceClaim claim;
    bool unprotected = false;
    std::vector<std::pair<int, std::string>> passedOver;
    // Numbers already locked by this process (the command-line file) are
    // skipped like any other held number.
    for (int n = 1; n <= 32767; ++n) {
        std::string error;
        Refusal why = Refusal::None;
        auto lock = InstanceLock::tryAcquire(lockDir, instanceFileName(n), &error, &why);
        if (lock) {
            claim.InstanceNumber = static_cast<int16_t>(n);
            claim.locks.push_back(std::move(lock));
            break;
        }
        // Another copy holds this number, so the next one is tried.
        if (why == Refusal::HeldElsewhere) continue;
        if (why == Refusal::NotAFile) {
            // No copy of ours made what stands there (a pipe, a folder, a
            // device), and it cannot be held: taking the number without its
            // lock would let the next copy do the same and share the settings
            // file. So the number counts as in use; the report says why this
            // copy runs under another one.
            passedOver.emplace_back(n, error);
            continue;
        }
        // Without a usable lock folder the numbering cannot be protected;
        // the copy still runs rather than leaving the instrument unwatched.
        claim.warnings.push_back(error);
        claim.InstanceNumber = static_cast<int16_t>(n);
        unprotected = true;
        break;
    }
    claim.IniFileName = instanceFileName(claim.InstanceNumber);
    std::optional<std::string> chosenFileUnprotected;
    if (auto chosen = commandLineFileName(commandLine)) {
        claim.IniFileName = *chosen;
        // No second lock is needed when the named file is the one whose number was just locked,
        // and none is tried once the lock folder has proved unusable.
        if (*chosen != instanceFileName(claim.InstanceNumber) && !unprotected) {
            std::string error;
            Refusal why = Refusal::None;
            auto lock = InstanceLock::tryAcquire(lockDir, *chosen, &error, &why);
            if (lock) {
                claim.locks.push_back(std::move(lock));
            } else if (why == Refusal::HeldElsewhere) {
                // The refusal names the file; the number lock taken above stays in the claim.
                claim.refusal = settingsInUseText(*chosen);
            } else {
                // The file was named, so there is no other to turn to: as
                // with an unusable lock folder, the copy runs unprotected.
                chosenFileUnprotected = error;
            }
        }
    }
    // Made only now: they name the settings file this copy runs on, which
    // the command line may have chosen.
    for (const auto& [n, error] : passedOver)
        claim.warnings.push_back(error + " The number " + std::to_string(n) + " counts as in use: this copy is number " +
                                 std::to_string(claim.InstanceNumber) + " with the settings file " +
                                 claim.IniFileName + ".");
    if (chosenFileUnprotected) claim.warnings.push_back(*chosenFileUnprotected);
    return claim;
}

StartupReport startupReport(const std::string& settingsPath, const std::vector<std::string>& refused,
                            const std::vector<std::string>& notes) {
    auto joined = [](const std::vector<std::string>& lines) {
        std::string text;
        // Lines are joined by single newlines with none trailing: {"a","b"} gives "a\nb".
        for (const auto& l : lines) text += (text.empty() ? "" : "\n") + l;
        return text;
    };
    StartupReport report;
    if (!refused.empty()) {
        report.heading = "Some settings in " + settingsPath + " could not be used:";
        report.lines = joined(refused);
        // With refused {"a"} and notes {"b"} the text reads "a", a blank line, the subheading,
        // then "b".
        if (!notes.empty()) report.lines += "\n\n" + std::string(kStartNotesSubheading) + "\n" + joined(notes);
    } else if (!notes.empty()) {
        report.heading = "Notes on starting with the settings file " + settingsPath + ":";
        report.lines = joined(notes);
    }
    return report;
}

int16_t historyCapacity(const ScreenInfo& screen) {
    const double tpp = roundHalfEven(screen.twipsPerPixelX);
    // The negated test also returns 0 for a NaN ratio, which a plain "< 1" test would let through.
    if (!(tpp >= 1)) return 0;
    const long long widthTimes3 = static_cast<long long>(roundHalfEven(screen.widthTwips * 3));
    // At the default 15360 twips and 15 twips per pixel: 46080 / 15 = 3072 columns.
    return clampInt16(widthTimes3 / static_cast<long long>(tpp));
}

void placeMainWindow(WindowAndPort& w, const ScreenInfo& screen) {
    if (w.Top == 0 && w.Left == 0) {
        // For the default 15360 x 11520 screen this gives 11520 x 8640 twips at left 1920, top
        // 1440.
        w.Width = static_cast<float>(screen.widthTwips * 0.75);
        w.Height = static_cast<float>(screen.heightTwips * 0.75);
        w.Left = static_cast<float>((screen.widthTwips - w.Width) / 2);
        w.Top = static_cast<float>((screen.heightTwips - w.Height) / 2);
    }
    // Placed before the sky window's default is taken from it, so that
    // default lies on the desktop too.
    const PixelRect stored = windowPixels(w, screen);
    const PixelRect placed = placeOnScreens(stored, screen.screens, screen.primary);
    // Returning here keeps the stored twips exactly, rather than values truncated on the way
    // through pixels.
    if (placed == stored) return;
    w.Left = static_cast<float>(placed.x * screen.twipsPerPixelX);
    w.Top = static_cast<float>(placed.y * screen.twipsPerPixelY);
    w.Width = static_cast<float>(placed.width * screen.twipsPerPixelX);
    w.Height = static_cast<float>(placed.height * screen.twipsPerPixelY);
}

PixelRect windowPixels(const WindowAndPort& w, const ScreenInfo& screen) {
    auto pixels = [](double twips, double twipsPerPixel) {
        const double px = twips / twipsPerPixel;
        // NaN maps to 0 and the clamp keeps huge or infinite values in int range before the
        // truncating cast: 4000 twips at 15 are 266.67, cut to 266, then raised to the 320
        // minimum.
        if (std::isnan(px)) return 0;
        return static_cast<int>(std::clamp(px, -double(kMaxWindowPixels), double(kMaxWindowPixels)));
    };
    return {pixels(w.Left, screen.twipsPerPixelX), pixels(w.Top, screen.twipsPerPixelY),
            std::max(320, pixels(w.Width, screen.twipsPerPixelX)),
            std::max(240, pixels(w.Height, screen.twipsPerPixelY))};
}

PixelRect placeOnScreens(const PixelRect& window, const std::vector<PixelRect>& screens, const PixelRect& primary) {
    if (screens.empty()) return window;
    // 64-bit sums: a rectangle's far edge may lie beyond int.
    auto overlap = [](long long a, long long aLen, long long b, long long bLen) {
        // The result is negative when the spans do not meet, so such a screen never satisfies the
        // need.
        return std::min(a + aLen, b + bLen) - std::max(a, b);
    };
    // A window narrower than 48 pixels, say 30, must lie wholly within a screen's width.
    const long long needX = std::min(window.width, kMinVisiblePixels);
    const long long needY = std::min(window.height, kMinVisiblePixels);
    for (const PixelRect& s : screens) {
        if (overlap(window.x, window.width, s.x, s.width) >= needX &&
            overlap(window.y, window.height, s.y, s.height) >= needY)
            return window;
    }
    PixelRect placed;
    // Example: an 800 x 600 window on a 1920 x 1080 primary at 0,0 lands at 560,240; a 2000 x 1200
    // one shrinks to 1920 x 1080 at 0,0.
    placed.width = std::min(window.width, primary.width);
    placed.height = std::min(window.height, primary.height);
    placed.x = primary.x + (primary.width - placed.width) / 2;
    placed.y = primary.y + (primary.height - placed.height) / 2;
    return placed;
}

std::vector<std::string> storeWindowPlace(WindowAndPort& w, const PixelRect& normal, const ScreenInfo& screen) {
    std::vector<std::string> reports;
    auto take = [&](float WindowAndPort::*member, int pixels, double twipsPerPixel) {
        float& field = w.*member;
        // In range, the pixels become twips, 100 pixels at 15 giving 1500; out of range, the field
        // keeps its previous value and a report is added.
        if (pixels >= -kMaxWindowPixels && pixels <= kMaxWindowPixels) {
            field = static_cast<float>(pixels * twipsPerPixel);
            return;
        }
        reports.push_back(std::string("The main window's ") + settingsKey(member).name + " (" +
                          std::to_string(pixels) + " pixels) lies beyond any desktop; the previous value " +
                          formatSingle(field) + " is saved.");
    };
    take(&WindowAndPort::Left, normal.x, screen.twipsPerPixelX);
    take(&WindowAndPort::Top, normal.y, screen.twipsPerPixelY);
    take(&WindowAndPort::Width, normal.width, screen.twipsPerPixelX);
    take(&WindowAndPort::Height, normal.height, screen.twipsPerPixelY);
    return reports;
}

std::vector<std::string> loadAllSettings(const ProfileFile& file, const std::string& iniFileName,
                                         const ScreenInfo& screen, Settings& s, WindowAndPort& w) {
    SettingsReader reader(file, iniFileName);
    reader.readModemAndWindow(s, w, screen.twipsPerPixelX, screen.twipsPerPixelY);
    // Placement reads the window values just taken, so it must follow readModemAndWindow and
    // precede the later stages.
    placeMainWindow(w, screen);
    reader.readPortLogAndCaption(s, w);
    reader.readGraphAndSky(s, w);
    reader.readCeilometer(s);
    reader.readMessageInterval(s);
    // Runs after readMessageInterval, since it changes the interval that call sets.
    applyCompressionToInterval(s);
    reader.readStartOptions(s);
    // The reader gathers the reports of every stage, so one bad key does not stop the later ones.
    return reader.errors();
}

void ShutdownRunner::add(std::string name, std::function<void()> step) {
    steps_.push_back({std::move(name), std::move(step)});
}

int ShutdownRunner::run(const Report& report) const {
    int failed = 0;
    for (const auto& step : steps_) {
        try {
            step.fn();
        } catch (const RuntimeError& e) {
            ++failed;
            // Without a report callback the failure is still counted.
            if (report) report(step.name, "Error " + std::to_string(e.number) + ": " + e.what());
        } catch (const std::exception& e) {
            ++failed;
            if (report) report(step.name, e.what());
        } catch (...) {
            ++failed;
            if (report) report(step.name, "unknown failure");
        }
    }
    return failed;
}

}  // namespace nb
