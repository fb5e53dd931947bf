#pragma once
// Why a serial port could not be opened, in words for the error box. Every
// such failure is error 68 ("Device unavailable"); the description line names
// the device and what the system said, so that a missing adapter, a missing
// group membership and a port held by another program are told apart.
#include <QSerialPort>
#include <cstdint>
#include <string>

namespace nb {

struct PortOpenFailure {
    int16_t port = 0;
    std::string device;  // "" when the port number names no device
    // From looking at the device file (platform/serialports.h): 0 when it is
    // there and this user may read and write it.
    int accessError = 0;
    std::string ownerGroup;  // group owning the device file, "" when unknown
    // What the serial control reported.
    QSerialPort::SerialPortError error = QSerialPort::NoError;
    std::string systemText;
};

// "Device unavailable: " and the device with the reason.
std::string describePortOpenFailure(const PortOpenFailure& f);

}  // namespace nb
