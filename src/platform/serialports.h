#pragma once
// Which device a port number opens. Port n is the device named by key "COMn"
// in section "Ports" of the settings file, else /dev/ttyS<n-1>, so an
// operator can point a number at a USB adapter or a pseudo-terminal.
#include <cstdint>
#include <functional>
#include <string>

namespace nb {

// `portsKeyLookup` returns the value of a key of section "Ports" ("" when the
// key is absent). An empty lookup or an empty value gives /dev/ttyS<n-1>.
// Ports below 1 have no device: the result is "".
std::string resolvePortDevice(int16_t port, const std::function<std::string(const std::string& key)>& portsKeyLookup);

// What the device file itself says, looked at without opening it (opening a
// serial device moves its modem lines): `error` is the errno of finding it or
// of the read-write permission check, 0 when this user may open it; `group`
// is the name of the group that owns it, "" when it cannot be told.
struct DeviceAccess {
    int error = 0;
    std::string group;
};
DeviceAccess probeDeviceAccess(const std::string& device);

}  // namespace nb
