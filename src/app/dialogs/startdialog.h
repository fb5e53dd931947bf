#pragma once
// frmStart, "Start up Options": open the port and start logging at the next
// start, and the user caption of the main window. Unlike every other dialog
// it writes its three keys to the settings file at once.
#include <QDialog>
#include <cstdint>
#include <optional>
#include <string>

#include "app/dialogs/dialogsupport.h"
#include "model/settings.h"
#include "platform/profile.h"

class QCheckBox;
class QLineEdit;

namespace nb {

struct StartOptions {
    bool portOpen = false;  // Port_open
    bool logOn = false;     // Log_on
    std::string caption;    // Main_Caption
};

struct StartApplied {
    // The main window's new title (WindowTitle).
    std::string windowTitle;
    // Set when the keys could not be written; the in-memory settings and
    // the title have changed all the same, and a save writes them later.
    std::optional<std::string> writeFailure;
};

StartOptions loadStartOptions(const Settings& s);

// Stores the options (a caption other than the one stored put on one line;
// the stored one kept byte for byte), writes Port_open, Log_on
// and Main_Caption into section "NUBIRON" of `file` in one write, and gives
// the title with the caption or, without one, the port number `commPort`.
StartApplied applyStartOptions(const StartOptions& o, Settings& s, int16_t commPort, ProfileFile& file);

class StartDialog : public QDialog {
    Q_OBJECT
public:
    explicit StartDialog(QWidget* parent = nullptr);

    // Form_Load: the fields from `s`.
    void load(const Settings& s);
    // The options as the dialog shows them; a caption field left as load()
    // filled it gives the loaded caption itself.
    StartOptions values() const;

    // Shows the dialog modally; on OK stores, writes and returns the new
    // title (and a failed write); on Cancel or the close box nothing.
    std::optional<StartApplied> run(Settings& s, int16_t commPort, ProfileFile& file);

private:
    QCheckBox *check1_, *check2_;
    QLineEdit* txtCaption_;
    LoadedText caption_{nullptr, LoadedText::Bytes::Latin1};
};

}  // namespace nb
