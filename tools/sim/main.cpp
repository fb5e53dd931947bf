// nubiron-sim: a ceilometer on a serial line. It writes messages of one
// model at an interval on a pseudo-terminal (or a real device), optionally
// through a modem's words, split, merged or damaged, and answers the status
// enquiry dialogue ("OPEN", the status command, "CLOSE") with its prompt.
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/pty.h"
#include "platform/text.h"
#include "sim/generator.h"
#include "sim/generator_sky.h"

namespace {

// Parses the command line into Args, picks the model's catalogue entries, opens a PtyLine or
// DeviceLine behind the Line interface and hands all three to a Simulator. The Simulator's run
// loop reads the line for commands every 20 ms and writes the next message when its time comes.
// Signal handlers only set the two atomic flags: g_stop ends every loop and wait, and g_go
// releases the --wait-signal hold. The message counter sent_ drives the kind rotation, the status
// digits, the bad-frame and bad-CRC schedules and the carrier drops, so all of these count
// messages, not chunks or seconds.
std::atomic<bool> g_stop{false};
extern "C" void onSignal(int) { g_stop = true; }
std::atomic<bool> g_go{false};
extern "C" void onGo(int) { g_go = true; }

using Clock = std::chrono::steady_clock;

// Parsed options. An interval or count of -1 means not given, and a zero *Every count switches its
// fault off.
struct Args {
    std::string ptyLink, device;
    int model = 0;
    std::string kinds = "all";
    double interval = -1;
    long count = -1;
    bool modemConnect = false;
    long noCarrierEvery = 0;
    bool split = false, merge = false, fast = false, waitSignal = false;
    long badFrameEvery = 0, badCrcEvery = 0;
    bool metres = false;
    uint32_t seed = 1;
    // Status digits of the messages and of the status report; from message
    // number statusAfter + 1 on, statusLater.
    std::string status;
    // -1 means the status digits never change.
    long statusAfter = -1;
    std::string statusLater;
};

void usage() {
    std::fprintf(stderr,
                 "usage: nubiron-sim [--pty-link PATH | --device DEV] --model 90|30|15|17|29|66\n"
                 "                   [--kinds LIST|all] --interval SECONDS [--count N] [--modem-connect]\n"
                 "                   [--no-carrier-every N] [--split] [--merge] [--bad-frame-every N]\n"
                 "                   [--bad-crc-every N] [--fast] [--metres] [--seed N] [--wait-signal]\n"
                 "                   [--status HEX] [--status-after N HEX]\n"
                 "  --kinds takes message ids of the model (e.g. 23,73,R for KR30; 11,21 for NX17).\n"
                 "  --fast writes without pauses, ignores the interval and waits for a slow reader.\n"
                 "  The sky drifts slowly from message to message, its layers in the lower half of\n"
                 "  the model's height range; --seed picks the sky (and the profile noise).\n"
                 "  --wait-signal sends nothing until SIGUSR1 arrives (a test starts the output once\n"
                 "                the program under test holds the line).\n"
                 "  --status gives the status digits of the messages and the status report;\n"
                 "  --status-after N HEX changes them to HEX after the N-th message.\n");
}

// Accepts only a complete decimal string that fits in a long and is at least min. On failure out
// keeps its old value: "12x" fails on *end, "" on end == s, and "-1" with min 0 on v < min.
bool parseLong(const char* s, long& out, long min) {
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(s, &end, 10);
    if (errno != 0 || end == s || *end != '\0' || v < min) return false;
    out = v;
    return true;
}

// True for a non-empty string in which nb::hexValue maps every character to a non-negative value.
bool isHexDigits(const char* s) {
    if (*s == '\0') return false;
    for (; *s; ++s)
        if (nb::hexValue(*s) < 0) return false;
    return true;
}

// The value lambda takes the next argument by advancing i, so an option whose value is missing
// fails instead of reading past argv. An unknown option or a bad value rejects the whole line, and
// a repeated option keeps its last value.
bool parseArgs(int argc, char** argv, Args& a) {
    for (int i = 1; i < argc; ++i) {
        const std::string opt = argv[i];
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        long n = 0;
        const char* v = nullptr;
        if (opt == "--pty-link") {
            if (!(v = value())) return false;
            a.ptyLink = v;
        } else if (opt == "--device") {
            if (!(v = value())) return false;
            a.device = v;
        } else if (opt == "--model") {
            // Only the sign is checked here; main checks the model against typeFromModel.
            if (!(v = value()) || !parseLong(v, n, 0)) return false;
            a.model = static_cast<int>(n);
        } else if (opt == "--kinds") {
            if (!(v = value())) return false;
            a.kinds = v;
        } else if (opt == "--interval") {
            if (!(v = value())) return false;
            char* end = nullptr;
            a.interval = std::strtod(v, &end);
            // Trailing text and negative values are refused. 0 is allowed and sends on every pass
            // of the loop, which is paced only by the 20 ms read.
            if (end == v || *end != '\0' || a.interval < 0) return false;
        } else if (opt == "--count") {
            if (!(v = value()) || !parseLong(v, a.count, 0)) return false;
        } else if (opt == "--modem-connect") {
            a.modemConnect = true;
        } else if (opt == "--no-carrier-every") {
            if (!(v = value()) || !parseLong(v, a.noCarrierEvery, 1)) return false;
        } else if (opt == "--split") {
            a.split = true;
        } else if (opt == "--merge") {
            a.merge = true;
        } else if (opt == "--bad-frame-every") {
            if (!(v = value()) || !parseLong(v, a.badFrameEvery, 1)) return false;
        } else if (opt == "--bad-crc-every") {
            if (!(v = value()) || !parseLong(v, a.badCrcEvery, 1)) return false;
        } else if (opt == "--fast") {
            a.fast = true;
        } else if (opt == "--wait-signal") {
            a.waitSignal = true;
        } else if (opt == "--status") {
            if (!(v = value()) || !isHexDigits(v)) return false;
            a.status = v;
        } else if (opt == "--status-after") {
            // This option consumes two arguments: the message count, then the hex digits.
            if (!(v = value()) || !parseLong(v, a.statusAfter, 0)) return false;
            if (!(v = value()) || !isHexDigits(v)) return false;
            a.statusLater = v;
        } else if (opt == "--metres") {
            a.metres = true;
        } else if (opt == "--seed") {
            if (!(v = value()) || !parseLong(v, n, 0)) return false;
            // Values above the uint32_t range wrap modulo 2^32.
            a.seed = static_cast<uint32_t>(n);
        } else {
            return false;
        }
    }
    // At most one of the two line choices may be given; with neither, main makes a
    // pseudo-terminal.
    if (!a.ptyLink.empty() && !a.device.empty()) return false;
    if (a.interval < 0 && !a.fast) return false;
    return true;
}

// The line: a pseudo-terminal we own or a device we opened.
class Line {
public:
    // write tells whether all bytes went out. read waits up to timeoutMs and may return "". unread
    // is the count still queued for the far reader and is used only by the final wait in
    // Simulator::run. drain blocks until output has left.
    virtual ~Line() = default;
    virtual bool write(const std::string& bytes) = 0;
    virtual std::string read(int timeoutMs) = 0;
    virtual std::size_t unread() const = 0;
    virtual void drain() = 0;
};

class PtyLine : public Line {
public:
    // waitForReader is --fast, so only flat-out output blocks on a slow reader.
    PtyLine(const std::string& link, bool waitForReader) : pty_(link), waitForReader_(waitForReader) {}
    const std::string& path() const { return pty_.devicePath(); }
    bool write(const std::string& bytes) override {
        std::size_t done = 0;
        // done reports how much of a failed attempt went out, so the retry resumes from there.
        if (pty_.writeAll(bytes, 200, &done)) return true;
        // Flat out, the line goes only as fast as its reader takes it.
        while (waitForReader_ && !g_stop) {
            std::size_t more = 0;
            if (pty_.writeAll(std::string_view(bytes).substr(done), 200, &more)) return true;
            done += more;
        }
        // Nobody reads: a real instrument's words would be lost on the wire
        // too. Drop the stale backlog so the next reader gets fresh messages.
        pty_.discardPendingForReader();
        return false;
    }
    std::string read(int timeoutMs) override { return pty_.readAvailable(timeoutMs); }
    std::size_t unread() const override { return pty_.pendingForReader(); }
    // Does nothing; the final wait in run relies on unread instead.
    void drain() override {}

private:
    nb::Pty pty_;
    bool waitForReader_;
};

class DeviceLine : public Line {
public:
    explicit DeviceLine(const std::string& dev) {
        // The descriptor is non-blocking, so write and read wait with poll. O_NOCTTY keeps the
        // device from becoming the controlling terminal.
        fd_ = ::open(dev.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd_ < 0) throw std::runtime_error("cannot open " + dev + ": " + std::strerror(errno));
        termios tio{};
        // Raw mode at 19200 baud. CLOCAL ignores the modem control lines and CREAD enables the
        // receiver. If tcgetattr fails, the device is used as it is.
        if (::tcgetattr(fd_, &tio) == 0) {
            ::cfmakeraw(&tio);
            ::cfsetispeed(&tio, B19200);
            ::cfsetospeed(&tio, B19200);
            tio.c_cflag |= CLOCAL | CREAD;
            ::tcsetattr(fd_, TCSANOW, &tio);
        }
    }
    ~DeviceLine() override { ::close(fd_); }
    bool write(const std::string& bytes) override {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
            // A partial write only advances done; the loop sends the rest.
            if (n > 0) {
                done += static_cast<std::size_t>(n);
            } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
                pollfd p{fd_, POLLOUT, 0};
                // Waits up to two seconds for room. If poll times out, the write gives up with the
                // rest unsent.
                if (::poll(&p, 1, 2000) == 0) return false;
            } else {
                return false;
            }
        }
        return true;
    }
    std::string read(int timeoutMs) override {
        std::string out;
        pollfd p{fd_, POLLIN, 0};
        // A single poll, then reads until the non-blocking descriptor has nothing left.
        if (::poll(&p, 1, timeoutMs) <= 0) return out;
        char buf[1024];
        ssize_t n;
        while ((n = ::read(fd_, buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
        return out;
    }
    // There is no view of the far reader's queue, so the final wait in run ends after 500 ms
    // without checks.
    std::size_t unread() const override { return 0; }
    void drain() override { ::tcdrain(fd_); }

private:
    int fd_ = -1;
};

// Strips spaces and tabs at both ends: " OPEN\t" becomes "OPEN", and an all-blank line becomes "".
std::string trimLine(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
    std::size_t a = 0;
    while (a < s.size() && (s[a] == ' ' || s[a] == '\t')) ++a;
    return s.substr(a);
}

// Owns the schedule, the fault injection, the drifting sky and the operator dialogue. It borrows
// Args and the Line, which must outlive it.
class Simulator {
public:
    // Both rng_ and sky_ are seeded from --seed, so a run repeats. kinds must not be empty, since
    // nextMessage takes the message number modulo its size.
    Simulator(const Args& a, int16_t type, std::vector<nb::sim::CatalogueEntry> kinds, Line& line)
        : a_(a), type_(type), kinds_(std::move(kinds)), line_(line), rng_(a.seed), sky_(type, a.metres, a.seed) {}

    // Input is read before every send decision, and an open dialogue or a lost carrier holds data
    // back. next advances by the interval from its own last value, so the pace does not drift, but
    // it is reset to now when the loop falls behind rather than bursting to catch up. With --fast
    // the time check is skipped, and only count or a stop signal ends the loop.
    int run() {
        // Anything written before the reader opens the line would be flushed
        // by its open; a test says when the reader is there.
        while (a_.waitSignal && !g_go && !g_stop) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const auto start = Clock::now();
        auto next = start;
        if (a_.modemConnect) line_.write("\r\nCONNECT 19200\r\n");
        while (!g_stop) {
            // count 0 sends nothing. With --merge two messages go per chunk, so count 5 sends 2, 2
            // and 1.
            if (a_.count >= 0 && sent_ >= a_.count) break;
            handleInput(line_.read(20));
            if (dialogueOpen_) {
                // The instrument talks to the operator, not to the log; it
                // closes a forgotten dialogue after a minute.
                if (Clock::now() - dialogueSince_ > std::chrono::seconds(60)) dialogueOpen_ = false;
                continue;
            }
            if (waitingForDial_) {
                // Without a dial from the program the far end calls back.
                if (Clock::now() - carrierLostAt_ < std::chrono::seconds(30)) continue;
                line_.write("\r\nCONNECT 19200\r\n");
                waitingForDial_ = false;
                next = Clock::now();
            }
            if (!a_.fast && Clock::now() < next) continue;
            const double t = std::chrono::duration<double>(Clock::now() - start).count();
            std::string chunk = nextMessage(t);
            if (a_.merge && (a_.count < 0 || sent_ < a_.count)) chunk += nextMessage(t);
            send(chunk);
            // sent_ may step by two under --merge, which skips some multiples. For example,
            // --no-carrier-every 3 with --merge drops the carrier at 6, 12 and so on.
            if (a_.noCarrierEvery > 0 && sent_ % a_.noCarrierEvery == 0) {
                line_.write("\r\nNO CARRIER\r\n");
                waitingForDial_ = true;
                carrierLostAt_ = Clock::now();
            }
            // An interval of 2.5 s adds 2,500,000 µs.
            next += std::chrono::microseconds(static_cast<long long>(a_.interval * 1e6));
            if (next < Clock::now()) next = Clock::now();
        }
        // Let the reader take the last words before the line goes away.
        // The kernel hands written bytes to the reader's queue in steps, so
        // an empty queue counts only once it has stayed empty for a while.
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        auto emptySince = Clock::now();
        while (!g_stop && Clock::now() < deadline) {
            if (line_.unread() > 0) emptySince = Clock::now();
            else if (Clock::now() - emptySince > std::chrono::milliseconds(500)) break;
            // Commands are still answered while the reader catches up.
            handleInput(line_.read(20));
        }
        line_.drain();
        return 0;
    }

private:
    // The kind rotates with the message number: with kinds A, B, C, the fourth message (sent_ 3)
    // is A again. The sky advances once per message, even when two are merged, and lastSky_ keeps
    // it for the status report.
    std::string nextMessage(double t) {
        const auto& e = kinds_[static_cast<std::size_t>(sent_) % kinds_.size()];
        nb::sim::MessageOptions o;
        o.variant = e.variant;
        o.metres = a_.metres;
        o.seed = a_.seed;
        o.timeSeconds = t;
        o.statusDigits = statusOf(sent_ + 1);
        o.layers = lastSky_ = sky_.next();
        std::string m = nb::sim::buildMessage(type_, e.kind, o);
        ++sent_;
        // The fault checks come after ++sent_, so --bad-frame-every 3 spoils messages 3, 6, 9 and
        // so on.
        if (a_.badFrameEvery > 0 && sent_ % a_.badFrameEvery == 0) m = badFrame(m);
        // Only types 17 and 29 are checked, the family that carries a CRC.
        if (a_.badCrcEvery > 0 && sent_ % a_.badCrcEvery == 0 && (type_ == 17 || type_ == 29)) {
            // The digit before EOT CR LF: always a hexadecimal digit.
            char& c = m[m.size() - 4];
            // Swapping 0 and 1 keeps a hexadecimal digit but changes its value, so the CRC no
            // longer matches.
            c = c == '0' ? '1' : '0';
        }
        return m;
    }

    // The status digits of message number n (1-based); the status report
    // tells those of the last message sent.
    const std::string& statusOf(long n) const {
        // With statusAfter 5, messages 1 to 5 carry status and message 6 on carries statusLater. A
        // report after message 5 still shows status.
        return a_.statusAfter >= 0 && n > a_.statusAfter ? a_.statusLater : a_.status;
    }

    // A frame the program must refuse: the family header garbled, or for the
    // model framed by STX alone, a stretch lost from the middle.
    std::string badFrame(std::string m) const {
        // Removes up to 20 bytes from the middle; erase stops at the end of a shorter string.
        if (type_ == 15) return m.erase(m.size() / 2, 20);
        // The character replaced is at index 1 for type 66 and index 2 for the others.
        const std::size_t at = type_ == 66 ? 1 : 2;
        m[at] = '?';
        return m;
    }

    void send(const std::string& bytes) {
        // Messages shorter than 4 bytes, or any message without --split, go in one write.
        if (!a_.split || bytes.size() < 4) {
            line_.write(bytes);
            return;
        }
        // Two or three chunks cut at random points, as a slow line delivers.
        std::uniform_int_distribution<std::size_t> cut(1, bytes.size() - 1);
        // Each cut lies in 1 to size-1, so no piece is empty. Equal cuts give two pieces, because
        // the repeat is skipped by to <= from.
        std::size_t a = cut(rng_), b = cut(rng_);
        if (a > b) std::swap(a, b);
        std::size_t from = 0;
        for (std::size_t to : {a, b, bytes.size()}) {
            if (to <= from) continue;
            line_.write(bytes.substr(from, to - from));
            from = to;
            // Between pieces the sender pauses 300 to 1199 ms, except under --fast.
            if (!a_.fast && to < bytes.size()) std::this_thread::sleep_for(std::chrono::milliseconds(300 + rng_() % 900));
        }
    }

    // Bytes collect in command_ until CR or LF. The empty line between CR and LF is ignored, and
    // characters beyond 256 are dropped until the line ends.
    void handleInput(const std::string& bytes) {
        for (char c : bytes) {
            if (c == '\r' || c == '\n') {
                const std::string cmd = trimLine(command_);
                command_.clear();
                if (!cmd.empty()) answer(cmd);
            } else if (command_.size() < 256) {
                command_ += c;
            }
        }
    }

    // AT commands get an answer whether or not the dialogue is open. A command beginning ATD, or
    // one containing DT or DP, connects; any other AT command, such as ATZ, gets OK.
    void answer(const std::string& cmd) {
        const std::string u = nb::toUpper(cmd);
        if (u.rfind("AT", 0) == 0) {
            // The modem in front of the instrument.
            if (u.find("DT") != std::string::npos || u.find("DP") != std::string::npos || u.rfind("ATD", 0) == 0) {
                line_.write("\r\nCONNECT 19200\r\n");
                waitingForDial_ = false;
            } else {
                line_.write("\r\nOK\r\n");
            }
            return;
        }
        // OPEN also restarts the timer of an already open dialogue.
        if (u == "OPEN") {
            dialogueOpen_ = true;
            dialogueSince_ = Clock::now();
            line_.write("\r\nLINE OPENED FOR OPERATOR COMMANDS\r\n\r\nROZER");
            return;
        }
        if (!dialogueOpen_) return;  // outside the dialogue only data go out
        // Every command inside the dialogue restarts its one-minute timeout.
        dialogueSince_ = Clock::now();
        const bool newer = type_ == 17 || type_ == 29;
        // The newer family takes only lower-case "status" exactly as typed, while the others
        // accept "GET STATUS" in any case.
        if ((newer && cmd == "status") || (!newer && u == "GET STATUS")) {
            nb::sim::MessageOptions o;
            o.metres = a_.metres;
            o.seed = a_.seed;
            o.statusDigits = statusOf(sent_);
            // Before the first message no sky exists, so the report uses the sky made up from the
            // seed.
            if (!lastSky_.empty()) o.layers = lastSky_;
            line_.write(nb::sim::statusReport(type_, o) + "\r\nROZER");
        } else if (u == "CLOSE") {
            dialogueOpen_ = false;
            line_.write("\r\nLINE CLOSED\r\n");
        } else {
            // The command is echoed as typed, not upper-cased.
            line_.write("\r\nCOMMAND NOT RECOGNISED: " + cmd + "\r\n\r\nROZER");
        }
    }

    const Args& a_;
    int16_t type_;
    std::vector<nb::sim::CatalogueEntry> kinds_;
    Line& line_;
    std::mt19937 rng_;
    // The sky drifts slowly from one message to the next.
    nb::sim::DriftingSky sky_;
    // Sky of the latest message, for the status report.
    std::vector<nb::sim::CloudLayer> lastSky_;
    // Messages built so far, counting each half of a merged chunk.
    long sent_ = 0;
    // The unfinished command line, kept across reads.
    std::string command_;
    bool dialogueOpen_ = false;
    // Set by a carrier drop; cleared by a dial command or by the callback 30 seconds later.
    bool waitingForDial_ = false;
    Clock::time_point dialogueSince_{};
    Clock::time_point carrierLostAt_{};
};

// "all" takes the whole catalogue. Otherwise each comma-separated name is trimmed and matched, and
// the list order sets the rotation. A repeated name repeats: "23,23,R" sends 23 twice per round.
// An unknown or empty name throws with the known names.
std::vector<nb::sim::CatalogueEntry> selectKinds(int16_t type, const std::string& list) {
    const auto all = nb::sim::messageCatalogue(type);
    if (list == "all") return all;
    std::vector<nb::sim::CatalogueEntry> out;
    std::stringstream ss(list);
    std::string name;
    while (std::getline(ss, name, ',')) {
        bool found = false;
        for (const auto& e : all)
            if (e.name == trimLine(name)) out.push_back(e), found = true;
        if (!found) {
            std::string names;
            for (const auto& e : all) names += " " + e.name;
            throw std::runtime_error("unknown message \"" + name + "\" for this model; known:" + names);
        }
    }
    return out;
}

}  // namespace

// Exits 2 on a usage error, 1 when setup or the line fails with an exception, and otherwise with
// run's 0.
int main(int argc, char** argv) {
    Args a;
    if (!parseArgs(argc, argv, a)) {
        usage();
        return 2;
    }
    const auto type = nb::sim::typeFromModel(a.model);
    if (!type) {
        std::fprintf(stderr, "nubiron-sim: --model must be one of 90, 30, 15, 17, 29, 66\n");
        return 2;
    }
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    std::signal(SIGUSR1, onGo);
    // Ignoring SIGPIPE makes a write to a closed line fail with an error instead of ending the
    // process.
    std::signal(SIGPIPE, SIG_IGN);
    try {
        const auto kinds = selectKinds(*type, a.kinds);
        std::unique_ptr<Line> line;
        if (!a.device.empty()) {
            line = std::make_unique<DeviceLine>(a.device);
            std::printf("nubiron-sim: model %d on %s\n", a.model, a.device.c_str());
        } else {
            // --fast makes the pseudo-terminal wait for its reader instead of dropping data.
            auto p = std::make_unique<PtyLine>(a.ptyLink, a.fast);
            std::printf("nubiron-sim: model %d on %s\n", a.model, p->path().c_str());
            line = std::move(p);
        }
        // Flushed so that a caller reading standard output sees the line's path before any data
        // flows.
        std::fflush(stdout);
        Simulator sim(a, *type, kinds, *line);
        return sim.run();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "nubiron-sim: %s\n", e.what());
        return 1;
    }
}
