/*
 * Builds the settings folder path from XDG_CONFIG_HOME or the home folder, without touching the
 * disk.
 */
#include "platform/configdir.h"

#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <unistd.h>

namespace nb {

namespace {
std::string homeDir() {
    // An empty HOME counts as unset; the password entry comes next, then the current folder.
    if (const char* h = std::getenv("HOME"); h && *h) return h;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return ".";
}
}  // namespace

std::string configDir() {
    std::filesystem::path base;
    // A relative XDG_CONFIG_HOME is invalid by the XDG rules and ignored.
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x == '/')
        base = x;
    else
        base = std::filesystem::path(homeDir()) / ".config";
    return (base / "nubiron").string();
}

std::string settingsFilePath(const std::string& iniFileName) {
    return (std::filesystem::path(configDir()) / iniFileName).string();
}

}  // namespace nb
