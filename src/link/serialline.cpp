/*
 * Makes the test line's refused open throw the device-unavailable error.
 */
#include "link/serialline.h"

#include "platform/errors.h"

namespace nb {

void FakeSerialLine::throw_open_failure() { throw RuntimeError(kErrDeviceUnavailable, "Device unavailable"); }

}  // namespace nb
