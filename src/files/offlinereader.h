#pragma once
// Readers for recorded message files: the program's own log files and the
// Quorvel format (a time-of-day line before each message), mixed freely in
// one file. A message comes back in the shape the live handler received it,
// with its time stamp and the position where the search for it began, so
// that playback can read it again when stepping back.
//
// Files are byte streams: one byte is one character, positions are 1-based
// byte positions (0 means "no position").
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/oledate.h"

namespace nb {

// Result codes of readNextMessage.
enum OfflineResult : int16_t {
    kOfflineNone = 0,
    kOfflineOwnFormat = 1,
    kOfflineQuorvel = -1,
};

constexpr std::size_t kMaxOfflineBody = 10000;
// The reader takes the file in blocks of this size: a day file of 240 MB is
// a few hundred reads, not tens of thousands.
constexpr std::size_t kOfflineBlockBytes = std::size_t{1} << 20;
constexpr int kMaxOfflineMessages = 30240;

inline constexpr const char* kOwnTooLongText = "File corrupted. Message longer than 10000";
inline constexpr const char* kQuorvelTooLongText = "File corrupted. Quorvel Message longer than 10000";

// OfflineMsgPos: the position of every accepted message of the current file
// by its number, 1 to 30,240. Number 0 and numbers outside the table have no
// position.
class MessagePositions {
public:
    MessagePositions() : pos_(kMaxOfflineMessages + 1, 0) {}
    void clear() { pos_.assign(pos_.size(), 0); }
    // False when n is outside 1..30,240 (nothing stored).
    bool set(int n, int64_t position);
    int64_t at(int n) const;

private:
    std::vector<int64_t> pos_;
};

// Time stamp of an own-format stamp line, given the line from its second
// character on. Values outside their usual range roll over into the next
// larger unit (month 13 is January of the next year). Returns 1 and sets
// `stamp` on success, 0 otherwise (stamp untouched).
int16_t parseLogTimestamp(std::string_view text, OleDate& stamp);

// Time of day of a Quorvel time line, given the line from its third
// character on; no date (a value below 1). The three fields must be numeric;
// values outside their range roll over, and a time past midnight (or before
// it) wraps into the day. Sets `time` only on success.
bool parseTimeOfDay(std::string_view text, OleDate& time);

// SortStrings: sorts elements 2..lastIndex of a 1-based list in place by
// character code (upper case before lower case); element 1 (the folder of a
// multiple selection) stays first. Element k is list[k - 1]; a lastIndex past
// the end of the list counts as its end.
void sortStrings(std::vector<std::string>& list, int lastIndex);

class OfflineReader {
public:
    // `blockSize` is how much one read takes from the file (tests make it
    // small to put a block boundary where they want it).
    explicit OfflineReader(int16_t instrumentType = 17, std::size_t blockSize = kOfflineBlockBytes)
        : type_(instrumentType), blockSize_(blockSize < 1 ? 1 : blockSize) {}
    ~OfflineReader();
    OfflineReader(const OfflineReader&) = delete;
    OfflineReader& operator=(const OfflineReader&) = delete;

    void setInstrumentType(int16_t type) { type_ = type; }
    int16_t instrumentType() const { return type_; }

    // OpenPlaybackFile: opens the file for reading only, closing one that
    // was open. Throws RuntimeError when it cannot be opened or is not a
    // regular file (a pipe, a device, a folder); the caller reports it.
    void openPlaybackFile(const std::string& path);
    void close();
    bool isOpen() const { return fd_ >= 0; }

    // ReadFileLine: the next line (ended by CR or CR LF, the terminator not
    // kept, a lone LF kept) with CR LF appended. False with an empty line at
    // the end of the file or on a read failure.
    bool readFileLine(std::string& line);
    // Whether the line last read ended with its CR in the file; false for a
    // last line that the end of the file cut off.
    bool lastLineTerminated() const { return lastLineTerminated_; }

    // ReadNextMessage: 1 (own format), -1 (Quorvel) or 0 (no message: end of
    // file, or end of file inside a body). A body whose closing line has no
    // CR in the file counts as ended by the end of the file: the file was cut
    // inside that line, so the text is not the message that was written. An over-long record is reported
    // (see takeReports) and skipped; the search then goes on from the line
    // that did not fit, and `position` is where that resumed search began.
    int16_t readNextMessage(std::string& message, OleDate& stamp, int64_t& position);

    // ReadMessageByIndex: -1 when no position is stored for message n (the
    // message is left unchanged), otherwise readNextMessage from that
    // position (the position it finds is discarded). -1 is also the Quorvel
    // code: a caller that must tell them apart asks positions.at(n) first.
    int16_t readMessageByIndex(const MessagePositions& positions, int n, std::string& message, OleDate& stamp);

    // Current 1-based byte position (where the next read starts); 0 when no
    // file is open.
    int64_t position() const;
    // Moves to a 1-based byte position. False when the file is not open.
    bool seek(int64_t position);

    // Texts for the received-message window collected since the last call
    // (the "File corrupted" reports), oldest first.
    std::vector<std::string> takeReports();

private:
    enum class BodyEnd { Complete, EndOfFile, TooLong };
    // ReadMessageBody / ReadMessageBodyKR15 for `format` (1 or -1).
    BodyEnd readMessageBody(std::string& message, int16_t format, int64_t& tooLongLineStart);
    BodyEnd readMessageBodyKR15(std::string& message, int16_t format, int64_t& tooLongLineStart);
    static void reframeQuorvel(std::string& body, bool kr15);
    // The next line without its terminator (at most the characters a body
    // could hold), as a view that stays valid until the next read. False at
    // the end of the file.
    bool nextLine(std::string_view& text);
    // Makes sure a byte is buffered; false at the end of the file (or on a
    // read failure, which ends the file the same way).
    bool fill();

    int fd_ = -1;
    // buffer_[0, end_) holds the file's bytes from offset start_ on; pos_ is
    // the next byte to take, so start_ + pos_ is the 0-based file position.
    std::vector<char> buffer_;
    int64_t start_ = 0;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    // A line that runs over the end of the buffer is gathered here.
    std::string spill_;
    bool lastLineTerminated_ = false;
    int16_t type_;
    std::size_t blockSize_;
    std::vector<std::string> reports_;
};

}  // namespace nb
