#pragma once
// Off-line playback: replays one recorded file, or a sorted selection of
// files, through the steps a live message takes (MessageSteps:
// identification, instant values, profile decoding into the ring, the
// profile plot, the time-height graph), with play, stop, step forward, step
// back and rewind. Playback is built with the records, the log files, the
// export, the display and the clock it drives; only the main window's own
// effects (menus, buttons, caption, boxes) are hooks, and every one of them
// must be set.
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "files/export.h"
#include "files/logfile.h"
#include "files/offlinereader.h"
#include "files/playbackdisplay.h"
#include "link/instrument.h"
#include "link/intervallearner.h"
#include "link/messagesteps.h"
#include "link/messagewindow.h"
#include "link/panels.h"
#include "model/graphstate.h"
#include "model/history.h"
#include "model/menustate.h"
#include "model/records.h"
#include "model/settings.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/oledate.h"
#include "platform/waiter.h"

namespace nb {

inline constexpr const char* kEndOfFileText = "End of file";
inline constexpr const char* kStartOfFileText = "Start of File";
inline constexpr const char* kSavedInvalidText = "Saved message invalid";
inline constexpr const char* kTooLongFileText = "Too long off-line file";
inline constexpr const char* kPortOpenOfflineText = "Communication Port Open. Close Port to enter Off-line mode.";
inline constexpr const char* kInvalidNumbersText = "Invalid Numbers";
inline constexpr const char* kOfflinePanelText = "OFF-line";
inline constexpr int kInvalidNumbersError = 32767;

// The acceptance test of a message read from a file, per model, and the
// preparation that turns it back into the text the live handler received:
// NX17/NX29 need ETX 3rd or 10th from the end (a Quorvel record without
// check digits gets "1234567" so that it has the length of a live message),
// then lose their last two characters; MV66 needs EOT or ETX 3rd from the
// end and loses its last two; the older family and KR15 need ETX 3rd from
// the end and stay as read. False (text untouched) for a rejected message
// and for a type code outside the six.
bool prepareOfflineMessage(int16_t type, std::string& text);

// The text identification and decoding read of a prepared message: what the
// live road hands them, a blank followed by the message from its header on.
// Every model's logged message but KR15's has its start marker in the
// blank's place, and is that text as it stands; a KR15 message's header is
// its STX itself, so the blank goes in front of it (in `buffer`). Without it
// every position would fall one character on, and the cloud bitmap would
// lose its first digit and draw each cloud two rows low. The instant values
// read the message itself, as live.
std::string_view identificationText(int16_t type, const std::string& prepared, std::string& buffer);

// lblDateTime: "hh:nn:ss" for a time of day without a date (at most 1.0),
// otherwise "d-mmm hh:nn:ss".
std::string offlineTimeLabel(OleDate stamp);

// The received-message window text of a played message: "-", short date,
// blank, time, CR LF, the prepared message.
std::string offlineMessageWindowText(OleDate stamp, const std::string& prepared);

// The items of the main window playback switches.
enum class PlaybackMenu { LogOn, LogOff, OpenPort, OpenTerminal, FileOpen };
enum class PlaybackButton { Start, Forward, Back, Play, Stop, CloseFile, OpenPort, Log };

// What playback makes happen on the main window. The constructor refuses a
// hooks record with any member unset.
struct PlaybackHooks {
    // The file dialog with FileName preset to `preset`: nullopt on Cancel,
    // otherwise the dialog's FileName (one path, or the folder and the names
    // separated by the character 0).
    std::function<std::optional<std::string>(const std::string& preset)> chooseFiles;

    // Menus and toolbar buttons playback switches.
    std::function<void(PlaybackMenu, bool enabled)> setMenuEnabled;
    std::function<void(PlaybackButton, bool enabled)> setButtonEnabled;
    std::function<void(PlaybackButton, bool visible)> setButtonVisible;
    // MenuState changed outside a menu command (mnuFileOpen): the window
    // shows it again. (The view a message switches to shows its own menus.)
    std::function<void()> menuStateChanged;
    // The file named in the caption changed (a file was opened, the next of
    // a selection taken, or the file let go): the window makes its caption
    // again from the one rule (mainWindowCaption, files/windowtitle.h).
    std::function<void()> captionChanged;
    // picCombination.Refresh: the drawing surfaces show their new pixels,
    // and everything else drawn but not yet shown, now.
    std::function<void()> refreshPictures;
    // PrintGraph on the window's printer.
    std::function<void()> printGraph;

    // The shared error box, a message box with OK only, and the main
    // window's close request (the exit question).
    std::function<void(const RuntimeError& error)> showError;
    std::function<void(const std::string& text)> showMessage;
    std::function<void()> requestClose;
};

// PlaybackState.
struct PlaybackState {
    std::string OfflineFileName;
    std::vector<std::string> OfflineFiles;  // element k is OfflineFiles[k - 1]
    int16_t OfflineFileCount = 0;
    int16_t OfflineFileIndex = 0;
    int16_t OfflineMsgNumber = 0;
    MessagePositions OfflineMsgPos;
    int16_t Playing = 0;       // -1 while the play loop runs
    int16_t StopPlayback = 0;  // -1 asks the play loop to stop
};

// The records playback reads and changes.
struct PlaybackRecords {
    Settings& settings;
    const InstrumentParams& params;
    CurrentMessage& current;
    LinkState& link;
    ProfileRing& ring;
    GraphState& graph;
    // The column history. Emptied when a file is opened, rewound or closed;
    // while the file is open it keeps the columns the file plays, one record
    // each as the live road keeps its messages, so that a resize or a change
    // of view redraws what the file drew. A step back takes the newest out.
    // Its storage is the live road's, sized once by the program: a played
    // message only copies into it (a history of no capacity keeps nothing).
    History& history;
    // mnuOpenPort, mnuShowMessage, mnuLinePlot, mnuAutoPrint, mnuExcel and
    // mnuCloudhit are read; mnuFileOpen follows the open file.
    MenuState& menus;
    PlaybackState& state;
};

// What playback drives besides the records.
struct PlaybackCollaborators {
    Panels& panels;
    MessageWindowText& messageWindow;
    LogFiles& logs;
    ExcelExport& excel;
    PlaybackDisplay& display;
    ClockTimer& clockTimer;
    const Clock& clock;
    Waiter& waiter;
};

class Playback {
public:
    // Throws std::invalid_argument naming the first hook that is not set.
    Playback(PlaybackRecords records, PlaybackCollaborators parts, PlaybackHooks hooks);
    Playback(const Playback&) = delete;
    Playback& operator=(const Playback&) = delete;

    // frmMain.OpenOfflineFile: the dialog, then openSelection.
    void openOfflineFile();
    // OpenOfflineFile from step 3 on, with the dialog's FileName.
    void openSelection(const std::string& fileName);
    void playOfflineFile();
    void stepForwardOffline();
    void stepBackOffline();
    void goToStartOfFile();
    void closeOfflineFile();
    // The toolbar button "Stop".
    void stop() { state_.StopPlayback = -1; }
    // The program is ending (its shutdown saves the settings and closes the
    // files): a running play loop returns after its current pass,
    // showing, printing and reporting nothing more, and no play starts again.
    void stopForEnding() {
        ending_ = true;
        state_.StopPlayback = -1;
    }

    void showPlaybackButtons();
    void hidePlaybackButtons();
    void resetOfflineState();
    // ShowMessageTime: the time label and the playback form of interval
    // learning.
    void showMessageTime(OleDate stamp);

    // An off-line file is open (OfflineFileNum is not 0).
    bool offlineFileOpen() const { return open_; }
    bool playing() const { return state_.Playing != 0; }
    const PlaybackState& state() const { return state_; }
    OfflineReader& reader() { return reader_; }

private:
    struct Read {
        int16_t result = kOfflineNone;
        std::string message;
        OleDate stamp{};
        int64_t position = 0;
    };

    Read readNext();
    // ReadMessageByIndex; nullopt when no message (no stored position or no
    // message at it).
    std::optional<Read> readByIndex(int n);
    void passReports();
    void openFile(const std::string& path);
    std::string selectionPath(int index) const;
    // Takes an accepted, prepared message forward; false when it could not
    // be numbered (more than a file may hold) and nothing was done.
    bool takeForward(const std::string& message, OleDate stamp, int64_t position);
    // The column just drawn from the newest ring slot, into the history.
    void keepPlayedColumn();
    void setFileOpenMark(bool checked);
    void runStoppedCommand(const std::function<void()>& command);
    void stepForwardOrThrow();
    void stepBackOrThrow();
    void goToStartOrThrow();
    void undoEntry(bool clockStopped);
    // Runs one step of a way out that must always complete: a failure is
    // reported and the caller goes on with its next step.
    void guarded(const std::function<void()>& step);
    // Closes the file, ends any play loop still holding it and gives the
    // caption back; shared by leaving and by undoing a failed entry.
    void releaseFile();
    void report(std::exception_ptr error);
    void message(const std::string& text);
    void menuEnabled(PlaybackMenu m, bool on);
    void buttonEnabled(PlaybackButton b, bool on);

    Settings& settings_;
    const InstrumentParams& params_;
    CurrentMessage& current_;
    ProfileRing& ring_;
    GraphState& graph_;
    History& history_;
    MenuState& menus_;
    PlaybackState& state_;
    Panels& panels_;
    MessageWindowText& window_;
    LogFiles& logs_;
    ExcelExport& excel_;
    PlaybackDisplay& display_;
    ClockTimer& clockTimer_;
    const Clock& clock_;
    Waiter& waiter_;
    PlaybackHooks hooks_;
    IntervalLearner learner_;
    // The steps a played message shares with a live one.
    MessageSteps steps_;
    OfflineReader reader_;
    bool open_ = false;
    // Raised by every opening and closing of a file, so that a play loop
    // whose file was replaced or closed during a yield ends instead of
    // playing on in someone else's file.
    unsigned fileGeneration_ = 0;
    // stopForEnding() was called.
    bool ending_ = false;
};

}  // namespace nb
