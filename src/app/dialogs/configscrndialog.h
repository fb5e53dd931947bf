#pragma once
// ConfigScrn ("Communication Settings"): the serial port, its line settings
// and the modem use. Opened from the main window's "Port S&ettings..." and
// from the terminal window. It changes the serial control and the modem
// settings in memory; the settings file is written only by a save.
#include <QDialog>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "app/dialogs/dialogsupport.h"
#include "link/portcontroller.h"
#include "link/serialline.h"
#include "model/settings.h"
#include "platform/errors.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;

namespace nb {

inline constexpr int kPortEntries = 16;  // "com1" .. "com16"
inline constexpr std::array<const char*, 8> kBaudEntries{"300",  "600",  "1200",  "2400",
                                                         "4800", "9600", "19200", "38400"};
inline constexpr const char* kClosePortFirstText = "Close the port before changing it.";

// The dialog's fields. A stored value the dialog has no entry or option for
// (port 17, parity "M", 5 data bits) selects nothing and is written back
// unchanged by OK unless the operator picks an option.
struct CommValues {
    int16_t port = 0;  // 1..16 select an entry of cboPort
    // cboBaud; a stored rate the eight entries lack is shown as one more.
    std::string baud;
    std::string parity;    // "N", "O", "E" select an option
    std::string dataBits;  // "7", "8"
    std::string stopBits;  // "1", "2" ("1.5" is read from its first character)
    bool modemUsed = false;
    std::string modemInit;
    // cboPort is disabled while mnuOpenPort is checked.
    bool portListEnabled = true;
};

// Form_Load: from the serial control's CommPort and Settings and the modem
// settings; `portMarkedOpen` is the check of mnuOpenPort.
CommValues loadComm(const SerialLine& line, const Settings& s, bool portMarkedOpen);

// The line settings OK hands to the serial control: "baud,parity,data,stop".
std::string commSettingsText(const CommValues& v);

// The frame click: the refusal while the port is open, nullopt otherwise.
std::optional<std::string> portFrameClick(bool portMarkedOpen);

struct CommResult {
    // The serial control refused the port or the line settings: its text is
    // shown in an exclamation box and the dialog stays open. What was applied
    // before the failing step stays applied.
    std::optional<RuntimeError> failure;
    // Without a user caption: the new WindowTitle ("NUBIRON - Port n"),
    // which becomes the main window's title. Set on success, and also when a
    // later step failed after the port number had changed, so the title
    // never names a port that is no longer used.
    std::optional<std::string> windowTitle;
};

// OKButton_Click: modem use and string (kept as it is while it is the stored
// one, otherwise with CR, LF and NUL removed), the port
// switch through the port controller when the number changed, then the line
// settings.
CommResult applyComm(const CommValues& v, Settings& s, SerialLine& line, PortController& port);

class ConfigScrnDialog : public QDialog {
    Q_OBJECT
public:
    ConfigScrnDialog(Settings& settings, SerialLine& line, PortController& port, QWidget* mainWindow);

    // Loads, places and shows the dialog modally. The main window's new
    // title when it is to change (see CommResult); failures have been shown
    // by the dialog itself.
    std::optional<std::string> run();
    // The first half of run without the modal loop (tests, pictures).
    void prepare();

    // The frame's click (frmPorts_Click), also reached by a click on the
    // disabled port list.
    void portFrameClicked();

    // When set, message boxes go here instead (tests).
    std::function<void(const std::string& text)> messageBoxHook;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ok();
    CommValues fieldValues() const;
    void showBox(const std::string& text, bool exclamation);

    Settings& settings_;
    SerialLine& line_;
    PortController& port_;
    QWidget* mainWindow_;
    CommValues loaded_;
    std::optional<std::string> newTitle_;

    QGroupBox* frmPorts_ = nullptr;
    QComboBox* cboPort_ = nullptr;
    QComboBox* cboBaud_ = nullptr;
    QButtonGroup* dataBits_ = nullptr;
    QButtonGroup* stopBits_ = nullptr;
    QButtonGroup* parity_ = nullptr;
    QCheckBox* chkModem_ = nullptr;
    QLineEdit* txtModemInitialization_ = nullptr;
    LoadedText modemInit_{nullptr, LoadedText::Bytes::Latin1};
};

}  // namespace nb
