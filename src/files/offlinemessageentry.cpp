/*
 * Reads the playback's current off-line message again by its stored position, passes the reader's
 * reports to the message window, and then adds the stamped message.
 */
#include "files/offlinemessageentry.h"

#include <string>

namespace nb {

bool addCurrentOfflineMessage(Playback& playback, int16_t instrumentType, MessageWindowText& window) {
    if (!playback.offlineFileOpen()) return false;
    const PlaybackState& state = playback.state();
    const int n = state.OfflineMsgNumber;
    if (state.OfflineMsgPos.at(n) == 0) return false;
    OfflineReader& reader = playback.reader();
    reader.setInstrumentType(instrumentType);
    std::string message;
    OleDate stamp{};
    const int16_t result = reader.readMessageByIndex(state.OfflineMsgPos, n, message, stamp);
    // The reports are passed on even when no message was read, so "File corrupted" still reaches
    // the window.
    for (const std::string& text : reader.takeReports()) window.add(text + "\r\n");
    if (result == kOfflineNone) return false;
    window.add(offlineMessageWindowText(stamp, message));
    return true;
}

}  // namespace nb
