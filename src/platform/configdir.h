#pragma once
// The folder of the settings files: $XDG_CONFIG_HOME/nubiron/, or
// ~/.config/nubiron/ when that variable is unset or empty. Nothing is created
// until the first write (ProfileFile::save creates missing folders).
#include <string>

namespace nb {

std::string configDir();
// The settings file `iniFileName` (a bare name such as "NUBIRON1.INI") inside
// configDir().
std::string settingsFilePath(const std::string& iniFileName);

}  // namespace nb
