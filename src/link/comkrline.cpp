#include "link/comkrline.h"

#include <QByteArray>
#include <linux/serial.h>
#include <poll.h>
#include <sys/ioctl.h>

#include <cctype>
#include <limits>

#include "link/portopenfailure.h"
#include "platform/errors.h"
#include "platform/serialports.h"
#include "platform/userfile.h"

namespace nb {

namespace {

// A line that nobody reads must not eat the memory: past this much waiting
// input the kernel's own buffer fills and the driver drops, like a UART.
constexpr qint64 kReadBufferLimit = 1 << 16;
constexpr int kErrorPollMs = 250;

std::string trim(const std::string& s) {
    const auto a = s.find_first_not_of(' ');
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

[[noreturn]] void invalidProperty() { throw RuntimeError(kErrInvalidPropertyValue, "Invalid property value"); }

}  // namespace

std::optional<LineSettings> parseLineSettings(const std::string& text) {
    std::string parts[4];
    int n = 0;
    std::size_t start = 0;
    for (;;) {
        const auto comma = text.find(',', start);
        if (n == 4) return std::nullopt;
        parts[n++] = trim(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    if (n != 4) return std::nullopt;

    LineSettings ls;
    const std::string& baud = parts[0];
    if (baud.empty() || baud.size() > 9) return std::nullopt;
    for (char c : baud)
        if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    ls.baud = static_cast<qint32>(std::stol(baud));
    if (ls.baud <= 0) return std::nullopt;

    if (parts[1].size() != 1) return std::nullopt;
    switch (std::tolower(static_cast<unsigned char>(parts[1][0]))) {
    case 'n': ls.parity = QSerialPort::NoParity; break;
    case 'e': ls.parity = QSerialPort::EvenParity; break;
    case 'o': ls.parity = QSerialPort::OddParity; break;
    case 'm': ls.parity = QSerialPort::MarkParity; break;
    case 's': ls.parity = QSerialPort::SpaceParity; break;
    default: return std::nullopt;
    }

    if (parts[2] == "5") ls.dataBits = QSerialPort::Data5;
    else if (parts[2] == "6") ls.dataBits = QSerialPort::Data6;
    else if (parts[2] == "7") ls.dataBits = QSerialPort::Data7;
    else if (parts[2] == "8") ls.dataBits = QSerialPort::Data8;
    else return std::nullopt;

    if (parts[3] == "1") ls.stopBits = QSerialPort::OneStop;
    else if (parts[3] == "1.5") ls.stopBits = QSerialPort::OneAndHalfStop;
    else if (parts[3] == "2") ls.stopBits = QSerialPort::TwoStop;
    else return std::nullopt;
    return ls;
}

ComKRLine::ComKRLine(PortResolver resolver, QObject* parent) : QObject(parent), resolver_(std::move(resolver)) {
    serial_.setReadBufferSize(kReadBufferLimit);
    connect(&serial_, &QSerialPort::readyRead, this, &ComKRLine::onReadyRead);
    connect(&serial_, &QSerialPort::errorOccurred, this, &ComKRLine::onError);
    errorPoll_.setInterval(kErrorPollMs);
    connect(&errorPoll_, &QTimer::timeout, this, [this] {
        if (!pollLineErrors()) errorPoll_.stop();
    });
}

ComKRLine::~ComKRLine() {
    // The port may still signal while it is torn down; by then the members
    // its handlers use are gone.
    QObject::disconnect(&serial_, nullptr, this, nullptr);
    errorPoll_.stop();
    if (serial_.isOpen()) closePort(true);
}

void ComKRLine::setCommPort(int16_t port) {
    if (serial_.isOpen()) throw RuntimeError(kErrPortAlreadyOpen, "Port already open");
    port_ = port;
}

void ComKRLine::setSettings(const std::string& s) {
    const auto ls = parseLineSettings(s);
    if (!ls) invalidProperty();
    if (serial_.isOpen()) {
        // Applied at once, as the line runs; a combination the driver refuses
        // leaves the previous settings in force.
        if (!serial_.setBaudRate(ls->baud) || !serial_.setParity(ls->parity) || !serial_.setDataBits(ls->dataBits) ||
            !serial_.setStopBits(ls->stopBits)) {
            if (const auto old = parseLineSettings(settings_)) {
                serial_.setBaudRate(old->baud);
                serial_.setParity(old->parity);
                serial_.setDataBits(old->dataBits);
                serial_.setStopBits(old->stopBits);
            }
            serial_.clearError();
            invalidProperty();
        }
    }
    settings_ = s;
}

bool ComKRLine::portOpen() const { return serial_.isOpen(); }

void ComKRLine::setPortOpen(bool open) {
    if (!open) {
        if (serial_.isOpen()) closePort(true);
        return;
    }
    if (serial_.isOpen()) throw RuntimeError(kErrPortAlreadyOpen, "Port already open");
    const auto ls = parseLineSettings(settings_);
    if (!ls) invalidProperty();

    device_ = port_ >= 1 ? (resolver_ ? resolver_(port_) : resolvePortDevice(port_, {})) : std::string();
    if (device_.empty()) {
        PortOpenFailure none;
        none.port = port_;
        throw RuntimeError(kErrDeviceUnavailable, describePortOpenFailure(none));
    }

    // A device named with a NUL would open as the name before it.
    refuseNulInPath(device_);
    serial_.setPortName(QString::fromLocal8Bit(device_.data(), static_cast<qsizetype>(device_.size())));
    serial_.setBaudRate(ls->baud);
    serial_.setParity(ls->parity);
    serial_.setDataBits(ls->dataBits);
    serial_.setStopBits(ls->stopBits);
    serial_.setFlowControl(QSerialPort::NoFlowControl);
    if (!serial_.open(QIODevice::ReadWrite)) {
        // Missing, forbidden or busy: each has its own remedy, so say which.
        const DeviceAccess access = probeDeviceAccess(device_);
        const PortOpenFailure failure{.port = port_,
                                      .device = device_,
                                      .accessError = access.error,
                                      .ownerGroup = access.group,
                                      .error = serial_.error(),
                                      .systemText = serial_.errorString().toStdString()};
        serial_.clearError();
        throw RuntimeError(kErrDeviceUnavailable, describePortOpenFailure(failure));
    }
    if (serial_.baudRate() != ls->baud && !serial_.setBaudRate(ls->baud)) {
        closePort(false);
        invalidProperty();
    }
    if (serial_.stopBits() != ls->stopBits) {
        closePort(false);
        invalidProperty();
    }
    serial_.clearError();
    lineLost_ = false;
    lineLostReason_.clear();
    commEvent_ = 0;
    // The lines follow the remembered values; a pseudo-terminal has no modem
    // lines and refuses, which changes nothing for the caller.
    serial_.setDataTerminalReady(dtr_);
    serial_.setRequestToSend(rts_);
    serial_.clearError();
    countersKnown_ = false;
    if (pollLineErrors()) errorPoll_.start();
}

void ComKRLine::closePort(bool dropDtr) {
    errorPoll_.stop();
    if (serial_.bytesToWrite() > 0) serial_.waitForBytesWritten(500);
    // Dropping DTR hangs a modem up; the closing itself drops it too where
    // the driver hangs up on close, but not every adapter does.
    if (dropDtr) serial_.setDataTerminalReady(false);
    serial_.close();
    serial_.clearError();
}

void ComKRLine::pullPending() {
    if (!serial_.isOpen()) return;
    // Take in what the kernel already holds, without waiting, so that the
    // count and Input agree with the line even between event-loop turns.
    // The receive event for these bytes is not raised: the caller is reading
    // them right now.
    pulling_ = true;
    serial_.waitForReadyRead(0);
    pulling_ = false;
    if (serial_.error() == QSerialPort::TimeoutError) serial_.clearError();
}

int16_t ComKRLine::inBufferCount() {
    pullPending();
    if (!serial_.isOpen()) return 0;
    const qint64 n = serial_.bytesAvailable();
    return static_cast<int16_t>(n > std::numeric_limits<int16_t>::max() ? std::numeric_limits<int16_t>::max() : n);
}

void ComKRLine::discardInput() {
    pullPending();
    if (serial_.isOpen()) {
        serial_.readAll();
        serial_.clear(QSerialPort::Input);
        serial_.clearError();
    }
}

std::string ComKRLine::input() {
    pullPending();
    if (!serial_.isOpen()) return {};
    const QByteArray bytes = serial_.readAll();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

void ComKRLine::output(const std::string& bytes) {
    if (!serial_.isOpen()) throw RuntimeError(kErrPortNotOpen, "Operation valid only when the port is open");
    if (bytes.empty()) return;
    if (serial_.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size()))
        throw RuntimeError(kErrDeviceIo, "Device I/O error");
    serial_.flush();
}

bool ComKRLine::cdHolding() {
    if (!serial_.isOpen()) return false;
    const auto pins = serial_.pinoutSignals();
    serial_.clearError();
    return (pins & QSerialPort::DataCarrierDetectSignal) != 0;
}

void ComKRLine::setDtrEnable(bool on) {
    dtr_ = on;
    if (serial_.isOpen()) {
        serial_.setDataTerminalReady(on);
        serial_.clearError();
    }
}

void ComKRLine::setRtsEnable(bool on) {
    rts_ = on;
    if (serial_.isOpen()) {
        serial_.setRequestToSend(on);
        serial_.clearError();
    }
}

void ComKRLine::raise(int16_t event) {
    commEvent_ = event;
    if (onComm) onComm();
}

void ComKRLine::onReadyRead() {
    if (pulling_ || rThreshold_ < 1) return;
    raise(kCommEvReceive);
}

bool ComKRLine::hungUp() const {
    if (!serial_.isOpen()) return false;
    pollfd p{static_cast<int>(serial_.handle()), POLLIN, 0};
    if (::poll(&p, 1, 0) < 0) return false;
    return (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

void ComKRLine::onError(QSerialPort::SerialPortError error) {
    if (!serial_.isOpen()) return;
    // A removed USB adapter reports a resource error; a line whose other end
    // hung up (a pseudo-terminal's master) only fails its reads, over and
    // over, so those are checked for a hang-up too.
    const bool lost = error == QSerialPort::ResourceError || (error == QSerialPort::ReadError && hungUp());
    if (!lost) {
        if (error == QSerialPort::ReadError) serial_.clearError();
        return;
    }
    // What arrived before the line went away is still the instrument's data:
    // let the owner take it while the port can still be read.
    // A read inside that hand-over meets the same hang-up: the outer call
    // closes the line once the hand-over is done.
    if (losing_) return;
    if (onLineLosing) {
        losing_ = true;
        onLineLosing();
        losing_ = false;
        if (!serial_.isOpen()) return;
    }
    lineLost_ = true;
    lineLostReason_ = "Device " + device_ + " is no longer available (" + serial_.errorString().toStdString() + ")";
    errorPoll_.stop();
    serial_.close();
    serial_.clearError();
    if (onLineLost) onLineLost(lineLostReason_);
}

bool ComKRLine::pollLineErrors() {
    if (!serial_.isOpen()) return false;
    serial_icounter_struct ic{};
    if (::ioctl(static_cast<int>(serial_.handle()), TIOCGICOUNT, &ic) != 0) return false;
    const long long overruns = static_cast<long long>(ic.overrun) + ic.buf_overrun;
    const long long parity = ic.parity;
    const bool first = !countersKnown_;
    const long long newOverruns = overruns - overruns_;
    const long long newParity = parity - parityErrors_;
    overruns_ = overruns;
    parityErrors_ = parity;
    countersKnown_ = true;
    if (first) return true;  // errors from before the opening are not ours
    if (newOverruns > 0) raise(kCommEventOverrun);
    if (newParity > 0 && serial_.isOpen()) raise(kCommEventRxParity);
    return true;
}

}  // namespace nb
