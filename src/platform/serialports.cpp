/*
 * Maps a port number to a device path, preferring a trimmed settings value over the /dev/ttyS<n-1>
 * default. It also reports a device's owning group and whether this user may read and write it,
 * all without opening the device.
 */
#include "platform/serialports.h"

#include <cerrno>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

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
    // For example, port 3 with no "COM3" value gives "/dev/ttyS2", and port 0 or any negative port
    // gives "".
    if (port < 1) return {};
    if (portsKeyLookup) {
        // Blanks around a hand-edited value are never part of a device path.
        std::string dev = trimBlanks(portsKeyLookup("COM" + std::to_string(port)));
        if (!dev.empty()) return dev;
    }
    return "/dev/ttyS" + std::to_string(port - 1);
}

DeviceAccess probeDeviceAccess(const std::string& device) {
    DeviceAccess out;
    struct stat st {};
    if (::stat(device.c_str(), &st) != 0) {
        out.error = errno;
        return out;
    }
    // A fixed buffer for getgrgid_r. When it is too small, or the group id has no entry, `group`
    // stays "".
    std::vector<char> buf(16384);
    group grp {};
    group* found = nullptr;
    if (::getgrgid_r(st.st_gid, &grp, buf.data(), buf.size(), &found) == 0 && found) out.group = found->gr_name;
    // By the ids that an open() is checked against.
    if (::faccessat(AT_FDCWD, device.c_str(), R_OK | W_OK, AT_EACCESS) != 0) out.error = errno;
    return out;
}

}  // namespace nb
