#include "link/portopenfailure.h"

#include <cerrno>

namespace nb {

std::string describePortOpenFailure(const PortOpenFailure& f) {
    const std::string head = "Device unavailable: ";
    if (f.device.empty()) return head + "port " + std::to_string(f.port) + " names no device";
    if (f.accessError == ENOENT || f.accessError == ENOTDIR || f.error == QSerialPort::DeviceNotFoundError)
        return head + f.device + " does not exist";
    if (f.accessError == EACCES || f.accessError == EPERM) {
        // Serial devices belong to a group whose members may use them; a new
        // membership counts from the next login on.
        if (f.ownerGroup.empty())
            return head + "no permission to open " + f.device +
                   ": the user must be a member of the group that owns it (dialout on Debian; log in again after "
                   "joining it)";
        return head + "no permission to open " + f.device + ", which belongs to group " + f.ownerGroup +
               ": the user must be a member of that group (log in again after joining it)";
    }
    // The file is there and may be opened, yet the control was refused: the
    // port's lock is held, or the device is open for exclusive use.
    if (f.accessError == 0 && f.error == QSerialPort::PermissionError)
        return head + f.device + " is in use by another program";
    if (f.systemText.empty()) return head + f.device;
    return head + f.device + " (" + f.systemText + ")";
}

}  // namespace nb
