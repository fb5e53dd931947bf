#include "files/offlinereader.h"

#include <QDate>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <optional>

#include "link/instrument.h"
#include "platform/errors.h"
#include "platform/text.h"
#include "platform/userfile.h"

namespace nb {

namespace {

constexpr char kSOH = '\x01';
constexpr char kSTX = '\x02';
constexpr char kETX = '\x03';

// No body can hold a line longer than this, so a longer line is only ever
// tested for its first characters and its length; keeping all of it would let
// a file without CR (a Unix-converted copy, a binary file) fill the memory.
constexpr std::size_t kLineKeep = kMaxOfflineBody + 3;

// One numeric field as a whole number, as the date and time builders take
// them (16-bit, rounded half to even).
std::optional<int> fieldValue(std::string_view text, long pos, long len) {
    const auto v = parseNumber(mid(text, pos, len));
    if (!v) return std::nullopt;
    const auto i = toInt16(*v);
    if (!i) return std::nullopt;
    return *i;
}

long long floorDiv(long long a, long long b) {
    long long q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

const QDate kOleEpoch(1899, 12, 30);

}  // namespace

bool MessagePositions::set(int n, int64_t position) {
    if (n < 1 || n > kMaxOfflineMessages) return false;
    pos_[static_cast<std::size_t>(n)] = position;
    return true;
}

int64_t MessagePositions::at(int n) const {
    if (n < 1 || n > kMaxOfflineMessages) return 0;
    return pos_[static_cast<std::size_t>(n)];
}

int16_t parseLogTimestamp(std::string_view text, OleDate& stamp) {
    if (text.size() < 19) return 0;
    const auto year = fieldValue(text, 1, 4);
    const auto month = fieldValue(text, 6, 2);
    const auto day = fieldValue(text, 9, 2);
    const auto hour = fieldValue(text, 12, 2);
    const auto minute = fieldValue(text, 15, 2);
    const auto second = fieldValue(text, 18, 2);
    if (!year || !month || !day || !hour || !minute || !second) return 0;

    // Month 13 is January of the next year, month 0 December of the one before.
    const long long m0 = static_cast<long long>(*month) - 1;
    const long long y = *year + floorDiv(m0, 12);
    const int m = static_cast<int>(m0 - floorDiv(m0, 12) * 12) + 1;
    if (y < 100 || y > 9999) return 0;
    const QDate first(static_cast<int>(y), m, 1);
    if (!first.isValid()) return 0;
    const long long days = kOleEpoch.daysTo(first) + (*day - 1);
    const long long secs = static_cast<long long>(*hour) * 3600 + static_cast<long long>(*minute) * 60 + *second;
    const double value = static_cast<double>(days) + static_cast<double>(secs) / kSecondsPerDay;
    const QDate result = kOleEpoch.addDays(static_cast<qint64>(std::floor(value)));
    if (!result.isValid() || result.year() < 100 || result.year() > 9999) return 0;
    stamp = OleDate{value};
    return 1;
}

bool parseTimeOfDay(std::string_view text, OleDate& time) {
    if (text.size() < 8) return false;
    const auto hour = fieldValue(text, 1, 2);
    const auto minute = fieldValue(text, 4, 2);
    const auto second = fieldValue(text, 7, 2);
    if (!hour || !minute || !second) return false;
    // Fields outside their usual range roll over into the next larger unit,
    // as in the stamp lines of our own log files ("10:99:05" is 11:39:05 and
    // "24:00:05" is 00:00:05 of the next day). The line carries no date, so
    // what rolls past midnight is kept as the time of day it lands on.
    const long long secs = static_cast<long long>(*hour) * 3600 + static_cast<long long>(*minute) * 60 + *second;
    const long long ofDay = secs - floorDiv(secs, 86400) * 86400;
    time = OleDate{static_cast<double>(ofDay) / kSecondsPerDay};
    return true;
}

void sortStrings(std::vector<std::string>& list, int lastIndex) {
    const int last = std::min<long long>(lastIndex, static_cast<long long>(list.size()));
    // Insertion sort from element 3 on, moving down no further than element 2.
    for (int i = 3; i <= last; ++i) {
        std::string item = std::move(list[static_cast<std::size_t>(i - 1)]);
        int j = i - 1;
        // std::string compares by unsigned character code.
        while (j >= 2 && list[static_cast<std::size_t>(j - 1)] > item) {
            list[static_cast<std::size_t>(j)] = std::move(list[static_cast<std::size_t>(j - 1)]);
            --j;
        }
        list[static_cast<std::size_t>(j)] = std::move(item);
    }
}

OfflineReader::~OfflineReader() { close(); }

void OfflineReader::openPlaybackFile(const std::string& path) {
    close();
    // Only a regular file: a pipe would stop the window in every read while
    // its writer pauses, and it has no positions to step back or rewind to.
    int fd = -1;
    try {
        fd = openUserFile(path, O_RDONLY);
    } catch (const RuntimeError& e) {
        if (e.number == kErrPathNotFound) throw RuntimeError(kErrFileNotFound, "File not found: " + path);
        throw;
    }
    fd_ = fd;
    buffer_.resize(blockSize_);
}

void OfflineReader::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    start_ = 0;
    pos_ = end_ = 0;
}

int64_t OfflineReader::position() const {
    if (fd_ < 0) return 0;
    return start_ + static_cast<int64_t>(pos_) + 1;
}

bool OfflineReader::seek(int64_t pos) {
    if (fd_ < 0 || pos < 1) return false;
    // The block in hand is dropped even when it holds the position: the file
    // may have changed since it was read, and a message read again by its
    // position must be what the file holds now.
    start_ = pos - 1;
    pos_ = end_ = 0;
    return true;
}

bool OfflineReader::fill() {
    if (pos_ < end_) return true;
    if (fd_ < 0) return false;
    start_ += static_cast<int64_t>(end_);
    pos_ = end_ = 0;
    ssize_t n;
    do {
        n = ::pread(fd_, buffer_.data(), buffer_.size(), static_cast<off_t>(start_));
    } while (n < 0 && errno == EINTR);
    if (n <= 0) return false;
    end_ = static_cast<std::size_t>(n);
    return true;
}

bool OfflineReader::nextLine(std::string_view& text) {
    lastLineTerminated_ = false;
    if (!fill()) return false;
    bool spilled = false;
    for (;;) {
        const char* from = buffer_.data() + pos_;
        const std::size_t avail = end_ - pos_;
        const auto* cr = static_cast<const char*>(std::memchr(from, '\r', avail));
        const std::size_t n = cr ? static_cast<std::size_t>(cr - from) : avail;
        if (cr && !spilled) {
            // The whole line lies in the buffer: no copy.
            text = std::string_view(from, std::min(n, kLineKeep));
            pos_ += n + 1;
            lastLineTerminated_ = true;
            break;
        }
        if (!spilled) spill_.clear();
        spilled = true;
        if (spill_.size() < kLineKeep) spill_.append(from, std::min(n, kLineKeep - spill_.size()));
        pos_ += n;
        if (cr) {
            ++pos_;
            lastLineTerminated_ = true;
            break;
        }
        if (!fill()) break;  // the end of the file ends the line
    }
    if (spilled) text = spill_;
    if (lastLineTerminated_ && pos_ == end_ && !spilled) {
        // Looking for the LF refills the buffer the view points into.
        spill_.assign(text);
        text = spill_;
    }
    if (lastLineTerminated_ && fill() && buffer_[pos_] == '\n') ++pos_;
    return true;
}

bool OfflineReader::readFileLine(std::string& line) {
    line.clear();
    std::string_view text;
    if (!nextLine(text)) return false;
    line.reserve(text.size() + 2);
    line.append(text);
    line += "\r\n";
    return true;
}

void OfflineReader::reframeQuorvel(std::string& body, bool kr15) {
    if (body.size() >= 2) body.erase(body.size() - 2);
    // A record holds the message's lines without its start character and
    // without its end line. Put back, the start character is the model's own:
    // a KR15 message begins with STX, as the live one and the one in a log
    // file do, so all three are read at the same positions. (CR CR LF in its
    // place made the text two characters longer than the message, which then
    // was no KR15 kind and had every value two places off.)
    body = std::string(1, kr15 ? kSTX : kSOH) + body + "\x03\r\n";
}

OfflineReader::BodyEnd OfflineReader::readMessageBody(std::string& message, int16_t format,
                                                      int64_t& tooLongLineStart) {
    std::string_view text;
    for (;;) {
        const int64_t lineStart = position();
        if (!nextLine(text)) return BodyEnd::EndOfFile;
        // Every line counts with the CR LF it is given back with.
        const std::size_t lineSize = text.size() + 2;
        if (message.size() + lineSize > kMaxOfflineBody) {
            reports_.emplace_back(format == kOfflineQuorvel ? kQuorvelTooLongText : kOwnTooLongText);
            tooLongLineStart = lineStart;
            return BodyEnd::TooLong;
        }
        message.append(text);
        message += "\r\n";
        if (lineSize <= 3) {
            // A file cut just after the first character of a line would
            // otherwise end the body there and hand on half a message.
            if (!lastLineTerminated_) return BodyEnd::EndOfFile;
            break;
        }
    }
    if (format == kOfflineQuorvel) reframeQuorvel(message, type_ == kKR15);
    return BodyEnd::Complete;
}

OfflineReader::BodyEnd OfflineReader::readMessageBodyKR15(std::string& message, int16_t format,
                                                          int64_t& tooLongLineStart) {
    // A Quorvel record has no ETX line of its own; it ends like every other.
    if (format == kOfflineQuorvel) return readMessageBody(message, format, tooLongLineStart);
    std::string_view text;
    for (;;) {
        const int64_t lineStart = position();
        if (!nextLine(text)) return BodyEnd::EndOfFile;
        if (message.size() + text.size() + 2 > kMaxOfflineBody) {
            reports_.emplace_back(kOwnTooLongText);
            tooLongLineStart = lineStart;
            return BodyEnd::TooLong;
        }
        message.append(text);
        message += "\r\n";
        if (!text.empty() && text[0] == kETX) return lastLineTerminated_ ? BodyEnd::Complete : BodyEnd::EndOfFile;
    }
}

int16_t OfflineReader::readNextMessage(std::string& message, OleDate& stamp, int64_t& pos) {
    pos = position();
    std::string_view text;
    std::string line;
    for (;;) {
        if (!nextLine(text)) return kOfflineNone;
        // Only a stamp or time line can start a record; the rest is passed
        // over without a copy.
        if (text.empty() || (text[0] != '-' && text[0] != '=')) continue;
        line.assign(text);
        line += "\r\n";
        int16_t format = kOfflineNone;
        OleDate found{};
        if (line[0] == '-' && parseLogTimestamp(std::string_view(line).substr(1), found) == 1) {
            format = kOfflineOwnFormat;
        } else if (line[0] == '=' && line.size() >= 3 && parseTimeOfDay(std::string_view(line).substr(2), found)) {
            format = kOfflineQuorvel;
        }
        if (format == kOfflineNone) continue;

        std::string body;
        body.reserve(kMaxOfflineBody);  // one allocation, not a dozen growing ones
        int64_t resumeAt = 0;
        const BodyEnd end = type_ == kKR15 ? readMessageBodyKR15(body, format, resumeAt)
                                           : readMessageBody(body, format, resumeAt);
        switch (end) {
            case BodyEnd::Complete:
                message = std::move(body);
                stamp = found;
                return format;
            case BodyEnd::EndOfFile:
                return kOfflineNone;
            case BodyEnd::TooLong:
                // One broken record must not end the playback of a whole file:
                // the report is collected, and the search resumes at the line
                // that did not fit, which may well be the next record's stamp.
                if (!seek(resumeAt)) return kOfflineNone;
                pos = resumeAt;
                break;
        }
    }
}

int16_t OfflineReader::readMessageByIndex(const MessagePositions& positions, int n, std::string& message,
                                          OleDate& stamp) {
    const int64_t p = positions.at(n);
    if (p == 0) return -1;
    if (!seek(p)) return kOfflineNone;
    int64_t ignored = 0;
    return readNextMessage(message, stamp, ignored);
}

std::vector<std::string> OfflineReader::takeReports() {
    std::vector<std::string> out;
    out.swap(reports_);
    return out;
}

}  // namespace nb
