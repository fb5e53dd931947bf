/*
 * Sounds the desktop's beep through Qt.
 */
#include "platform/beeper.h"

#include <QApplication>

namespace nb {

void SystemBeeper::beep() { QApplication::beep(); }

}  // namespace nb
