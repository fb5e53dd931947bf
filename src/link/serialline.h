#pragma once
// The serial control as the rest of the program uses it (comKRLine): exactly
// these members. The real one (ComKRLine) sits on QSerialPort; FakeSerialLine
// lets tests script what the instrument or a modem sends.
#include <cstdint>
#include <deque>
#include <functional>
#include <string>

namespace nb {

enum CommEvent : int16_t {
    kCommEvReceive = 2,
    kCommEventOverrun = 1006,
    kCommEventRxParity = 1009,
};

class SerialLine {
public:
    virtual ~SerialLine() = default;

    virtual int16_t commPort() const = 0;
    virtual void setCommPort(int16_t port) = 0;
    virtual std::string settings() const = 0;           // "19200,n,8,1"
    virtual void setSettings(const std::string& s) = 0;  // throws RuntimeError on a bad string
    virtual bool portOpen() const = 0;
    virtual void setPortOpen(bool open) = 0;  // throws RuntimeError when the port cannot be opened
    virtual int16_t inBufferCount() = 0;
    virtual void discardInput() = 0;       // InBufferCount = 0
    virtual std::string input() = 0;       // all waiting characters, removed
    virtual void output(const std::string& bytes) = 0;
    virtual bool cdHolding() = 0;
    virtual bool dtrEnable() const = 0;
    virtual void setDtrEnable(bool on) = 0;
    virtual bool rtsEnable() const = 0;
    virtual void setRtsEnable(bool on) = 0;
    virtual int16_t rThreshold() const = 0;
    virtual void setRThreshold(int16_t n) = 0;
    virtual int16_t sThreshold() const = 0;
    virtual void setSThreshold(int16_t n) = 0;
    virtual std::string parityReplace() const = 0;
    virtual void setParityReplace(const std::string& s) = 0;
    virtual int16_t commEvent() const = 0;

    // OnComm: raised on the main thread between other handlers.
    std::function<void()> onComm;
};

// Scripted line for tests: what the "instrument" sends is queued with
// feed(); what the program sends is collected in `sent`.
class FakeSerialLine : public SerialLine {
public:
    int16_t commPort() const override { return port_; }
    void setCommPort(int16_t port) override { port_ = port; }
    std::string settings() const override { return settings_; }
    void setSettings(const std::string& s) override { settings_ = s; }
    bool portOpen() const override { return open_; }
    void setPortOpen(bool open) override {
        if (open && failOpen) throw_open_failure();
        open_ = open;
        if (!open) dtr_ = false;
    }
    int16_t inBufferCount() override { return static_cast<int16_t>(pending.size() > 32767 ? 32767 : pending.size()); }
    void discardInput() override { pending.clear(); }
    std::string input() override {
        std::string out;
        out.swap(pending);
        return out;
    }
    void output(const std::string& bytes) override { sent += bytes; }
    bool cdHolding() override { return cd; }
    bool dtrEnable() const override { return dtr_; }
    void setDtrEnable(bool on) override { dtr_ = on; }
    bool rtsEnable() const override { return rts_; }
    void setRtsEnable(bool on) override { rts_ = on; }
    int16_t rThreshold() const override { return rth_; }
    void setRThreshold(int16_t n) override { rth_ = n; }
    int16_t sThreshold() const override { return sth_; }
    void setSThreshold(int16_t n) override { sth_ = n; }
    std::string parityReplace() const override { return parity_; }
    void setParityReplace(const std::string& s) override { parity_ = s; }
    int16_t commEvent() const override { return event; }

    // Test side
    void feed(const std::string& bytes) { pending += bytes; }
    void raise(int16_t ev) {
        event = ev;
        if (onComm) onComm();
    }
    std::string pending;
    std::string sent;
    bool cd = false;
    bool failOpen = false;
    int16_t event = 0;

private:
    void throw_open_failure();
    int16_t port_ = 1;
    std::string settings_ = "19200,n,8,1";
    bool open_ = false;
    bool dtr_ = false;
    bool rts_ = false;
    int16_t rth_ = 1;  // as the real control: receive events on
    int16_t sth_ = 0;
    std::string parity_ = "?";
};

}  // namespace nb
