#include "app/startup.h"

#include "platform/errors.h"
#include "platform/text.h"

#include <cmath>
#include <exception>

namespace nb {

std::string instanceFileName(int n) { return "NUBIRON" + std::to_string(n) + ".INI"; }

std::optional<std::string> commandLineFileName(const std::string& commandLine) {
    if (commandLine.empty()) return std::nullopt;
    const auto v = parseNumber(commandLine);
    if (!v) return std::nullopt;
    const double whole = std::floor(*v);
    if (whole <= 0 || whole >= 100) return std::nullopt;
    return "NUBIRON" + commandLine + ".INI";
}

std::string settingsInUseText(const std::string& iniFileName) {
    return "Another copy of NUBIRON is already running with the settings file " + iniFileName +
           ". Close that copy first or start this one with another number.";
}

InstanceClaim claimInstance(const std::string& lockDir, const std::string& commandLine) {
    InstanceClaim claim;
    // Numbers already locked by this process (the command-line file) are
    // skipped like any other held number.
    for (int n = 1; n <= 32767; ++n) {
        std::string error;
        bool held = false;
        auto lock = InstanceLock::tryAcquire(lockDir, instanceFileName(n), &error, &held);
        if (lock) {
            claim.InstanceNumber = static_cast<int16_t>(n);
            claim.locks.push_back(std::move(lock));
            break;
        }
        if (!held) {
            // Without a usable lock folder the numbering cannot be protected;
            // the copy still runs rather than leaving the instrument unwatched.
            claim.warning = error;
            claim.InstanceNumber = static_cast<int16_t>(n);
            break;
        }
    }
    claim.IniFileName = instanceFileName(claim.InstanceNumber);
    if (auto chosen = commandLineFileName(commandLine)) {
        claim.IniFileName = *chosen;
        if (*chosen != instanceFileName(claim.InstanceNumber) && claim.warning.empty()) {
            std::string error;
            bool held = false;
            auto lock = InstanceLock::tryAcquire(lockDir, *chosen, &error, &held);
            if (lock) {
                claim.locks.push_back(std::move(lock));
            } else if (held) {
                claim.refusal = settingsInUseText(*chosen);
            } else {
                claim.warning = error;
            }
        }
    }
    return claim;
}

int16_t historyCapacity(const ScreenInfo& screen) {
    const double tpp = roundHalfEven(screen.twipsPerPixelX);
    if (!(tpp >= 1)) return 0;
    const long long widthTimes3 = static_cast<long long>(roundHalfEven(screen.widthTwips * 3));
    return clampInt16(widthTimes3 / static_cast<long long>(tpp));
}

void placeMainWindow(WindowAndPort& w, const ScreenInfo& screen) {
    if (w.Top != 0 || w.Left != 0) return;
    w.Width = static_cast<float>(screen.widthTwips * 0.75);
    w.Height = static_cast<float>(screen.heightTwips * 0.75);
    w.Left = static_cast<float>((screen.widthTwips - w.Width) / 2);
    w.Top = static_cast<float>((screen.heightTwips - w.Height) / 2);
}

std::string windowTitle(const std::string& mainCaption, int16_t commPort) {
    if (mainCaption.empty()) return "NUBIRON - Port " + std::to_string(commPort);
    return "NUBIRON - " + mainCaption;
}

std::vector<std::string> loadAllSettings(const ProfileFile& file, const std::string& iniFileName,
                                         const ScreenInfo& screen, Settings& s, WindowAndPort& w) {
    SettingsReader reader(file, iniFileName);
    reader.readModemAndWindow(s, w, screen.twipsPerPixelX, screen.twipsPerPixelY);
    placeMainWindow(w, screen);
    reader.readPortLogAndCaption(s, w);
    reader.readGraphAndSky(s, w);
    reader.readCeilometer(s);
    reader.readMessageInterval(s);
    applyCompressionToInterval(s);
    reader.readStartOptions(s);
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
