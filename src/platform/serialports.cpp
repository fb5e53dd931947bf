#include "platform/serialports.h"

namespace nb {

namespace {
std::string trimBlanks(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    const auto last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}
}  // namespace

std::string resolvePortDevice(int16_t port, const std::function<std::string(const std::string& key)>& portsKeyLookup) {
    if (port < 1) return {};
    if (portsKeyLookup) {
        // Blanks around a hand-edited value are never part of a device path.
        std::string dev = trimBlanks(portsKeyLookup("COM" + std::to_string(port)));
        if (!dev.empty()) return dev;
    }
    return "/dev/ttyS" + std::to_string(port - 1);
}

}  // namespace nb
