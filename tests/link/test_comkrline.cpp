// The serial control on a real pseudo-terminal: the test holds the master
// side as the "instrument", ComKRLine opens the slave side as its port.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <grp.h>
#include <map>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "link/comkrline.h"
#include "link/portopenfailure.h"
#include "platform/errors.h"
#include "platform/pty.h"
#include "platform/serialports.h"

namespace nb {
namespace {

// Runs the event loop until `done` or about two seconds have passed.
template <typename F>
bool pumpUntil(F done, int ms = 2000) {
    // Events are processed in slices of at most 20 ms so that the serial port's queued
    // notifications reach ComKRLine. done() is tested before the deadline, so a condition met on
    // the last pass still counts. A false result means the condition never held within ms
    // milliseconds.
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Each of the 256 byte values once, in ascending order; the cast keeps 128 to 255 as single bytes
// even where char is signed.
std::string allBytes() {
    std::string s;
    for (int i = 0; i < 256; ++i) s.push_back(static_cast<char>(i));
    return s;
}

class ComKRLineOnPty : public ::testing::Test {
protected:
    void SetUp() override {
        pty = std::make_unique<Pty>();
        // The resolver maps only port 3 to the slave path and any other port to an empty name. It
        // reads pty when called, so it names whichever pseudo-terminal the fixture holds at open
        // time.
        line = std::make_unique<ComKRLine>([this](int16_t port) { return port == 3 ? pty->slavePath() : std::string(); });
        line->setCommPort(3);
    }
    // The control goes first, so its port is closed while the pseudo-terminal still exists.
    void TearDown() override {
        line.reset();
        pty.reset();
    }
    // Reads from the port until `n` bytes have come or the time is up.
    std::string readFromPort(std::size_t n) {
        // input() hands over what has arrived since the last call, so the pieces are appended. On
        // timeout the partial string is returned, and the caller's comparison shows what is
        // missing.
        std::string got;
        pumpUntil([&] {
            got += line->input();
            return got.size() >= n;
        });
        return got;
    }
    std::unique_ptr<Pty> pty;
    std::unique_ptr<ComKRLine> line;
};

TEST_F(ComKRLineOnPty, OpensAndClosesAndReopens) {
    EXPECT_FALSE(line->portOpen());
    line->setPortOpen(true);
    EXPECT_TRUE(line->portOpen());
    EXPECT_EQ(line->deviceName(), pty->slavePath());
    line->setPortOpen(false);
    EXPECT_FALSE(line->portOpen());
    line->setPortOpen(false);  // closing a closed port is no error
    line->setPortOpen(true);
    EXPECT_TRUE(line->portOpen());
}

// Neither the second open nor the port change while open closes the port or alters commPort, which
// still reads 3.
TEST_F(ComKRLineOnPty, OpeningTwiceOrChangingPortWhileOpenIsError8005) {
    line->setPortOpen(true);
    try {
        line->setPortOpen(true);
        FAIL() << "no error";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number, kErrPortAlreadyOpen);
        EXPECT_STREQ(e.what(), "Port already open");
    }
    EXPECT_THROW(line->setCommPort(4), RuntimeError);
    EXPECT_EQ(line->commPort(), 3);
    EXPECT_TRUE(line->portOpen());
}

TEST_F(ComKRLineOnPty, EveryByteValueArrivesUnchangedBothWays) {
    line->setPortOpen(true);
    // Line ends, NUL, the framing characters and the upper half must pass
    // untranslated, twice over to cross any 256-byte boundary.
    const std::string bytes = allBytes() + "\r\n\r" + allBytes();
    // The master side plays the instrument: 256 + 3 + 256 = 515 bytes must come out of input()
    // unchanged and in order.
    ASSERT_TRUE(pty->writeAll(bytes));
    EXPECT_EQ(readFromPort(bytes.size()), bytes);

    // Then the other way: output() sends the same 515 bytes, which the master side collects until
    // all have arrived.
    line->output(bytes);
    std::string back;
    pumpUntil([&] {
        back += pty->readAvailable(10);
        return back.size() >= bytes.size();
    });
    EXPECT_EQ(back, bytes);
}

TEST_F(ComKRLineOnPty, CountsWaitingInputAndDiscardsIt) {
    line->setPortOpen(true);
    ASSERT_TRUE(pty->writeAll("ABCDE"));
    // The bytes may arrive in more than one piece, so the test waits until the count reaches 5.
    ASSERT_TRUE(pumpUntil([&] { return line->inBufferCount() == 5; }));
    // Counting takes nothing away.
    EXPECT_EQ(line->inBufferCount(), 5);
    // Once discarded, the bytes are gone from both the count and input(), while bytes written
    // later still arrive.
    line->discardInput();
    EXPECT_EQ(line->inBufferCount(), 0);
    EXPECT_EQ(line->input(), "");
    ASSERT_TRUE(pty->writeAll("F"));
    EXPECT_EQ(readFromPort(1), "F");
}

TEST_F(ComKRLineOnPty, ReceiveEventLeavesTheDataForInput) {
    // With RThreshold 1 an arrival raises a receive event through onComm. The handler reads
    // nothing, so all nine bytes remain for input().
    line->setRThreshold(1);
    int events = 0;
    line->onComm = [&] {
        EXPECT_EQ(line->commEvent(), kCommEvReceive);
        ++events;
    };
    line->setPortOpen(true);
    ASSERT_TRUE(pty->writeAll("\x01KR hello"));
    ASSERT_TRUE(pumpUntil([&] { return events > 0; }));
    EXPECT_EQ(line->input(), "\x01KR hello");
}

TEST_F(ComKRLineOnPty, NoReceiveEventsWithThresholdZero) {
    // With RThreshold 0 onComm is never called. The extra processEvents lets any queued event run
    // before the count is checked.
    line->setRThreshold(0);
    int events = 0;
    line->onComm = [&] { ++events; };
    line->setPortOpen(true);
    ASSERT_TRUE(pty->writeAll("OK\r\n"));
    EXPECT_EQ(readFromPort(4), "OK\r\n");
    QCoreApplication::processEvents();
    EXPECT_EQ(events, 0);
}

TEST_F(ComKRLineOnPty, ModemLinesOnAPseudoTerminalAreRememberedWithoutFailure) {
    // A pseudo-terminal has no modem lines, yet setting DTR and RTS neither throws nor closes the
    // port, and the getters return the values last set.
    line->setPortOpen(true);
    line->setDtrEnable(true);
    line->setRtsEnable(true);
    EXPECT_TRUE(line->dtrEnable());
    EXPECT_TRUE(line->rtsEnable());
    EXPECT_FALSE(line->cdHolding());  // a pty has no carrier line
    EXPECT_FALSE(line->pollLineErrors());  // nor line counters
    line->setDtrEnable(false);
    EXPECT_FALSE(line->dtrEnable());
    EXPECT_TRUE(line->portOpen());
}

TEST_F(ComKRLineOnPty, VanishedDeviceClosesThePortAndIsReported) {
    // Destroying the Pty removes the master side while the port is open. The control must then
    // close the port itself, set lineLost and pass a non-empty reason to onLineLost; afterwards it
    // holds no input and refuses output.
    std::string reason;
    line->onLineLost = [&](const std::string& r) { reason = r; };
    line->setRThreshold(1);
    line->setPortOpen(true);
    pty.reset();  // the adapter is pulled
    ASSERT_TRUE(pumpUntil([&] { return !line->portOpen(); }));
    EXPECT_TRUE(line->lineLost());
    EXPECT_FALSE(reason.empty());
    EXPECT_EQ(line->input(), "");
    EXPECT_EQ(line->inBufferCount(), 0);
    EXPECT_THROW(line->output("x"), RuntimeError);
}

TEST_F(ComKRLineOnPty, ASecondControlOnTheSameDeviceGetsError68) {
    // The second control's resolver ignores the port number, so its default port reaches the same
    // device. Being refused leaves it closed.
    line->setPortOpen(true);
    ComKRLine other([this](int16_t) { return pty->slavePath(); });
    try {
        other.setPortOpen(true);
        FAIL() << "no error";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number, kErrDeviceUnavailable);
        EXPECT_EQ(e.what(), "Device unavailable: " + pty->slavePath() + " is in use by another program");
    }
    EXPECT_FALSE(other.portOpen());
}

TEST_F(ComKRLineOnPty, ThroughASymlinkLikeTheSimulatorMakes) {
    // The control opens the ttySIM path given to the Pty inside a temporary directory. The four
    // bytes written on the master side must arrive through it.
    QTemporaryDir dir;
    const std::string link = dir.path().toStdString() + "/ttySIM";
    Pty linked(link);
    ComKRLine viaLink([&](int16_t) { return link; });
    viaLink.setPortOpen(true);
    ASSERT_TRUE(linked.writeAll("\x02\x03\r\n"));
    std::string got;
    pumpUntil([&] {
        got += viaLink.input();
        return got.size() >= 4;
    });
    EXPECT_EQ(got, "\x02\x03\r\n");
}

// Every device that cannot be opened is error 68; its text says which device
// and why.
TEST(ComKRLineErrors, MissingDeviceOrBadPortNumberIsError68WithTheReason) {
    // By the cases, a missing path reads as does not exist, and an empty device or port 0 reads as
    // names no device. A plain file gives the path followed by a parenthesised reason in the
    // system's words.
    QTemporaryDir dir;
    const std::string plainFile = dir.path().toStdString() + "/not-a-tty";
    std::ofstream(plainFile) << "x";
    const struct {
        int16_t port;
        std::string device;
        std::string text;  // the start of it for a reason the system words
    } cases[] = {
        {1, "/nonexistent/ttyUSB9", "Device unavailable: /nonexistent/ttyUSB9 does not exist"},
        {1, "/dev/null-not-a-tty", "Device unavailable: /dev/null-not-a-tty does not exist"},
        {1, "", "Device unavailable: port 1 names no device"},
        {0, "/dev/ttyS0", "Device unavailable: port 0 names no device"},
        {1, plainFile, "Device unavailable: " + plainFile + " ("},
    };
    for (const auto& c : cases) {
        ComKRLine line([&](int16_t) { return c.device; });
        line.setCommPort(c.port);
        try {
            line.setPortOpen(true);
            ADD_FAILURE() << c.device;
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.number, kErrDeviceUnavailable) << c.device;
            // Only a prefix of the length of c.text is compared, so the system-worded reason is
            // ignored.
            EXPECT_EQ(std::string(e.what()).substr(0, c.text.size()), c.text) << e.what();
        }
        EXPECT_FALSE(line.portOpen());
    }
}

// Fields in order: port, device, errno, owning group, QSerialPort error, error text. ENOENT means
// does not exist. EACCES names the group when known, else the Debian default. Errno 0 with a
// permission or busy error means in use. Any other error shows its text in parentheses, and an
// empty device names no device.
TEST(ComKRLineErrors, OpenFailureTextsTable) {
    const struct {
        PortOpenFailure failure;
        std::string text;
    } cases[] = {
        {{1, "/dev/ttyUSB0", ENOENT, "", QSerialPort::DeviceNotFoundError, "No such file or directory"},
         "Device unavailable: /dev/ttyUSB0 does not exist"},
        {{1, "/dev/ttyUSB0", EACCES, "dialout", QSerialPort::PermissionError, "Permission denied"},
         "Device unavailable: no permission to open /dev/ttyUSB0, which belongs to group dialout: the user must be "
         "a member of that group (log in again after joining it)"},
        {{2, "/dev/ttyACM0", EACCES, "uucp", QSerialPort::PermissionError, "Permission denied"},
         "Device unavailable: no permission to open /dev/ttyACM0, which belongs to group uucp: the user must be a "
         "member of that group (log in again after joining it)"},
        {{1, "/dev/ttyUSB0", EACCES, "", QSerialPort::PermissionError, "Permission denied"},
         "Device unavailable: no permission to open /dev/ttyUSB0: the user must be a member of the group that owns "
         "it (dialout on Debian; log in again after joining it)"},
        // Held by another copy (its lock) or by a program that opened it for
        // exclusive use: the file itself may be opened.
        {{1, "/dev/ttyUSB0", 0, "dialout", QSerialPort::PermissionError, "Permission error while locking the device"},
         "Device unavailable: /dev/ttyUSB0 is in use by another program"},
        {{1, "/dev/ttyUSB0", 0, "dialout", QSerialPort::PermissionError, "Device or resource busy"},
         "Device unavailable: /dev/ttyUSB0 is in use by another program"},
        {{4, "/dev/ttyS3", 0, "dialout", QSerialPort::ResourceError, "Input/output error"},
         "Device unavailable: /dev/ttyS3 (Input/output error)"},
        {{0, "", 0, "", QSerialPort::NoError, ""}, "Device unavailable: port 0 names no device"},
    };
    for (const auto& c : cases) EXPECT_EQ(describePortOpenFailure(c.failure), c.text);
}

// A missing path reports ENOENT. The file just created reports error 0 and the name of its group,
// expected to be the process's effective group.
TEST(ComKRLineErrors, DeviceProbeTellsMissingFromForbiddenAndNamesTheGroup) {
    QTemporaryDir dir;
    const std::string file = dir.path().toStdString() + "/ttyFAKE";
    std::ofstream(file) << "x";
    EXPECT_EQ(probeDeviceAccess(dir.path().toStdString() + "/missing").error, ENOENT);
    const DeviceAccess ok = probeDeviceAccess(file);
    EXPECT_EQ(ok.error, 0);
    const group* own = ::getgrgid(::getegid());
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(ok.group, own->gr_name);
    // Only a user other than root is refused by the file's mode.
    if (::geteuid() != 0) {
        ::chmod(file.c_str(), 0);
        // Root is not refused by mode bits, so EACCES is checked only for other users.
        EXPECT_EQ(probeDeviceAccess(file).error, EACCES);
    }
}

TEST(ComKRLineErrors, OutputOnAClosedPortFails) {
    // A default-constructed control is closed: output throws, while input() and inBufferCount
    // return empty and zero without throwing.
    ComKRLine line;
    try {
        line.output("OPEN\r");
        FAIL();
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number, kErrPortNotOpen);
    }
    EXPECT_EQ(line.input(), "");
    EXPECT_EQ(line.inBufferCount(), 0);
}

// By the table, the text is exactly four comma-separated fields: a positive decimal baud, one
// parity letter n, e, o, m or s in either case, 5 to 8 data bits, and 1, 1.5 or 2 stop bits.
TEST(LineSettingsText, AcceptsTheFourFieldsAndRejectsTheRest) {
    struct Case {
        const char* text;
        bool ok;
        qint32 baud;
        QSerialPort::Parity parity;
        QSerialPort::DataBits data;
        QSerialPort::StopBits stop;
    };
    const Case cases[] = {
        {"19200,n,8,1", true, 19200, QSerialPort::NoParity, QSerialPort::Data8, QSerialPort::OneStop},
        {"19200,N,8,1", true, 19200, QSerialPort::NoParity, QSerialPort::Data8, QSerialPort::OneStop},
        {"9600,e,7,2", true, 9600, QSerialPort::EvenParity, QSerialPort::Data7, QSerialPort::TwoStop},
        {"2400,O,7,1", true, 2400, QSerialPort::OddParity, QSerialPort::Data7, QSerialPort::OneStop},
        {"1200,m,5,1.5", true, 1200, QSerialPort::MarkParity, QSerialPort::Data5, QSerialPort::OneAndHalfStop},
        {"300,S,6,1", true, 300, QSerialPort::SpaceParity, QSerialPort::Data6, QSerialPort::OneStop},
        {"", false, 0, {}, {}, {}},
        {"19200,n,8", false, 0, {}, {}, {}},
        {"19200,n,8,1,1", false, 0, {}, {}, {}},
        {"19200,x,8,1", false, 0, {}, {}, {}},
        {"19200,n,9,1", false, 0, {}, {}, {}},
        {"19200,n,4,1", false, 0, {}, {}, {}},
        {"19200,n,8,3", false, 0, {}, {}, {}},
        {"fast,n,8,1", false, 0, {}, {}, {}},
        {"-9600,n,8,1", false, 0, {}, {}, {}},
        {"0,n,8,1", false, 0, {}, {}, {}},
        {"19200,no,8,1", false, 0, {}, {}, {}},
    };
    for (const auto& c : cases) {
        const auto ls = parseLineSettings(c.text);
        ASSERT_EQ(ls.has_value(), c.ok) << c.text;
        if (!ls) continue;
        EXPECT_EQ(ls->baud, c.baud) << c.text;
        EXPECT_EQ(ls->parity, c.parity) << c.text;
        EXPECT_EQ(ls->dataBits, c.data) << c.text;
        EXPECT_EQ(ls->stopBits, c.stop) << c.text;
    }
}

// After the refusal, settings() still returns the previously set 9600,e,7,1.
TEST(LineSettingsText, ABadStringIsError380AndKeepsTheOldOne) {
    ComKRLine line;
    line.setSettings("9600,e,7,1");
    try {
        line.setSettings("9600,q,7,1");
        FAIL();
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number, kErrInvalidPropertyValue);
        EXPECT_STREQ(e.what(), "Invalid property value");
    }
    EXPECT_EQ(line.settings(), "9600,e,7,1");
}

TEST(PortDevice, ResolvesFromThePortsSectionOrTheDefault) {
    const std::map<std::string, std::string> ports = {
        {"COM1", "/dev/ttyUSB0"}, {"COM2", "  /dev/serial/by-id/usb-X  "}, {"COM4", ""}};
    const auto lookup = [&](const std::string& key) {
        const auto it = ports.find(key);
        return it == ports.end() ? std::string() : it->second;
    };
    struct Case {
        int16_t port;
        const char* expected;
    };
    const Case cases[] = {
        {1, "/dev/ttyUSB0"}, {2, "/dev/serial/by-id/usb-X"}, {3, "/dev/ttyS2"}, {4, "/dev/ttyS3"},
        {16, "/dev/ttyS15"}, {0, ""},  {-1, ""},
    };
    // By the cases, a found value is trimmed, and a missing or empty one falls back to /dev/ttyS
    // plus the port number less one, so port 16 gives /dev/ttyS15. Port 0 or below gives an empty
    // path.
    for (const auto& c : cases) EXPECT_EQ(resolvePortDevice(c.port, lookup), c.expected) << c.port;
    // An empty lookup function is accepted and leads straight to the default device.
    EXPECT_EQ(resolvePortDevice(1, {}), "/dev/ttyS0");
}

}  // namespace
}  // namespace nb
