#pragma once
// comKRLine: the serial control of the main window over QSerialPort.
//
// Port numbers resolve to devices through a resolver (settings key COMn of
// section "Ports", else /dev/ttyS<n-1>; see platform/serialports.h). Data are
// bytes, never text. Receive events (CommEvent 2) leave the data where they
// are: the receive clock reads Input. Overrun and parity errors come from the
// kernel's line counters where the driver keeps them. A device that vanishes
// (USB adapter pulled) closes the port and is reported through onLineLost.
#include <QObject>
#include <QSerialPort>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "link/serialline.h"

namespace nb {

// Parsed "baud,parity,data,stop" ("19200,n,8,1"); nullopt when malformed.
struct LineSettings {
    qint32 baud = 19200;
    QSerialPort::Parity parity = QSerialPort::NoParity;
    QSerialPort::DataBits dataBits = QSerialPort::Data8;
    QSerialPort::StopBits stopBits = QSerialPort::OneStop;
};
std::optional<LineSettings> parseLineSettings(const std::string& text);

class ComKRLine : public QObject, public SerialLine {
    Q_OBJECT
public:
    using PortResolver = std::function<std::string(int16_t port)>;

    // Without a resolver port n is /dev/ttyS<n-1>.
    explicit ComKRLine(PortResolver resolver = {}, QObject* parent = nullptr);
    ~ComKRLine() override;

    int16_t commPort() const override { return port_; }
    void setCommPort(int16_t port) override;  // 8005 while open
    std::string settings() const override { return settings_; }
    void setSettings(const std::string& s) override;  // 380 on a bad string
    bool portOpen() const override;
    // 68 when the device cannot be opened (its text names the device and the
    // reason), 8005 when already open.
    void setPortOpen(bool open) override;
    int16_t inBufferCount() override;
    void discardInput() override;
    std::string input() override;
    void output(const std::string& bytes) override;  // 8018 when closed
    bool cdHolding() override;
    bool dtrEnable() const override { return dtr_; }
    void setDtrEnable(bool on) override;
    bool rtsEnable() const override { return rts_; }
    void setRtsEnable(bool on) override;
    int16_t rThreshold() const override { return rThreshold_; }
    void setRThreshold(int16_t n) override { rThreshold_ = n; }
    int16_t sThreshold() const override { return sThreshold_; }
    void setSThreshold(int16_t n) override { sThreshold_ = n; }
    std::string parityReplace() const override { return parityReplace_; }
    void setParityReplace(const std::string& s) override { parityReplace_ = s; }
    int16_t commEvent() const override { return commEvent_; }

    // The device the current or last opening used.
    const std::string& deviceName() const { return device_; }
    // Set when an open port stopped working (device removed, line hung up);
    // cleared by the next successful opening.
    bool lineLost() const { return lineLost_; }
    const std::string& lineLostReason() const { return lineLostReason_; }
    std::function<void(const std::string& reason)> onLineLost;
    // Called just before a lost line is closed, while its input can still be read.
    std::function<void()> onLineLosing;

    // Compares the kernel's overrun and parity counters with the last reading
    // and raises OnComm 1006 / 1009 for new ones. Runs on a timer while the
    // port is open; public so a test or caller can poll at once. Returns
    // false when the driver keeps no counters (pseudo-terminals).
    bool pollLineErrors();

private:
    void pullPending();
    void raise(int16_t event);
    void onReadyRead();
    void onError(QSerialPort::SerialPortError error);
    void closePort(bool dropDtr);
    bool hungUp() const;

    PortResolver resolver_;
    QSerialPort serial_;
    QTimer errorPoll_;
    int16_t port_ = 1;
    std::string settings_ = "19200,n,8,1";
    std::string device_;
    bool dtr_ = false;
    bool rts_ = false;
    // Receive events are on from the start; only the modem dialogue turns them off.
    int16_t rThreshold_ = 1;
    int16_t sThreshold_ = 0;
    std::string parityReplace_ = "?";
    int16_t commEvent_ = 0;
    bool pulling_ = false;
    bool lineLost_ = false;
    bool losing_ = false;
    std::string lineLostReason_;
    bool countersKnown_ = false;
    long long overruns_ = 0;
    long long parityErrors_ = 0;
};

}  // namespace nb
