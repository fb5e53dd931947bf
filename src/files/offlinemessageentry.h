#pragma once
// The received-message window command during playback (mnuShowMessage with
// an off-line file open) puts the current off-line message at the top of
// the window again.
#include <cstdint>

#include "files/playback.h"
#include "link/messagewindow.h"

namespace nb {

// Reads message OfflineMsgNumber of the open off-line file again and adds
// "-", its stamp as short date, a blank and the time, CR LF and the message
// to `window`. Adds nothing, and returns false, when no file is open or no
// message was read: the reader answers -1 both for "no position stored for
// that number" and for a message of the Quorvel format, so the stored
// position is asked first. Reports of the reader ("File corrupted") go to
// the window as playback passes them.
bool addCurrentOfflineMessage(Playback& playback, int16_t instrumentType, MessageWindowText& window);

}  // namespace nb
