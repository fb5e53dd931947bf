#include "files/playback.h"

#include <algorithm>
#include <limits>
#include <new>
#include <stdexcept>

#include "files/logfile.h"
#include "link/messagehandler.h"
#include "platform/palette.h"
#include "platform/text.h"
#include "platform/userfile.h"

namespace nb {

namespace {

constexpr char kStx = '\x02';
constexpr char kEtx = '\x03';
constexpr char kEot = '\x04';
constexpr int kYieldEvery = 5;

// The k-th character from the end, or 0 when the text is shorter.
char fromEnd(const std::string& text, std::size_t k) { return text.size() >= k ? text[text.size() - k] : '\0'; }

int16_t previousSlot(int16_t index) {
    const int prev = index - 1;
    return static_cast<int16_t>(prev < 0 || prev >= kRingSlots ? kRingSlots - 1 : prev);
}

void requireAll(const PlaybackHooks& h) {
    requireHooks("Playback", {{bool(h.chooseFiles), "chooseFiles"},
                              {bool(h.setMenuEnabled), "setMenuEnabled"},
                              {bool(h.setButtonEnabled), "setButtonEnabled"},
                              {bool(h.setButtonVisible), "setButtonVisible"},
                              {bool(h.menuStateChanged), "menuStateChanged"},
                              {bool(h.captionChanged), "captionChanged"},
                              {bool(h.refreshPictures), "refreshPictures"},
                              {bool(h.printGraph), "printGraph"},
                              {bool(h.showError), "showError"},
                              {bool(h.showMessage), "showMessage"},
                              {bool(h.requestClose), "requestClose"}});
}

}  // namespace

bool prepareOfflineMessage(int16_t type, std::string& text) {
    if (isNewerFamily(type)) {
        const bool tenth = fromEnd(text, 10) == kEtx;
        if (fromEnd(text, 3) != kEtx && !tenth) return false;
        if (!tenth) text += "1234567";
        text.resize(text.size() - 2);
        return true;
    }
    if (type == kMV66) {
        const char c = fromEnd(text, 3);
        if (c != kEot && c != kEtx) return false;
        text.resize(text.size() - 2);
        return true;
    }
    if (type == kKR90 || type == kKR30 || type == kKR15) return fromEnd(text, 3) == kEtx;
    // No row of the type table says what a message of this type ends with.
    return false;
}

std::string_view identificationText(int16_t type, const std::string& prepared, std::string& buffer) {
    if (type != kKR15 || prepared.empty() || prepared.front() != kStx) return prepared;
    buffer.assign(1, ' ');
    buffer += prepared;
    return buffer;
}

std::string offlineTimeLabel(OleDate stamp) {
    if (stamp.value <= 1.0) return formatTime(stamp);
    return formatDayMonth(stamp) + " " + formatTime(stamp);
}

std::string offlineMessageWindowText(OleDate stamp, const std::string& prepared) {
    return "-" + formatShortDate(stamp) + " " + formatTime(stamp) + "\r\n" + prepared;
}

Playback::Playback(PlaybackRecords r, PlaybackCollaborators c, PlaybackHooks hooks)
    : settings_(r.settings),
      params_(r.params),
      current_(r.current),
      ring_(r.ring),
      graph_(r.graph),
      history_(r.history),
      menus_(r.menus),
      state_(r.state),
      panels_(c.panels),
      window_(c.messageWindow),
      logs_(c.logs),
      excel_(c.excel),
      display_(c.display),
      clockTimer_(c.clockTimer),
      clock_(c.clock),
      waiter_(c.waiter),
      hooks_(std::move(hooks)),
      // A file's interval is learnt without a layout pass: the graph keeps
      // its size while a file plays.
      learner_(r.link, r.settings, c.panels,
               {[this](bool redrawX, bool redrawY) { display_.redrawAxisLabels(redrawX, redrawY); }, nullptr}),
      // Failures end the pass and no log is written: RoadDifferences names
      // the rest.
      steps_(r.settings, r.params, r.current, r.ring, c.panels, r.menus, c.display, c.display, RoadDifferences{}),
      reader_(r.settings.CEILOMETER) {
    requireAll(hooks_);
}

// --- small helpers -------------------------------------------------------------

void Playback::menuEnabled(PlaybackMenu m, bool on) { hooks_.setMenuEnabled(m, on); }

void Playback::buttonEnabled(PlaybackButton b, bool on) { hooks_.setButtonEnabled(b, on); }

void Playback::setFileOpenMark(bool checked) {
    menus_.mnuFileOpen = checked;
    hooks_.menuStateChanged();
}

void Playback::message(const std::string& text) { hooks_.showMessage(text); }

void Playback::report(std::exception_ptr error) {
    try {
        hooks_.showError(asRuntimeError(error));
    } catch (...) {
        // The error box itself failed; there is nothing left to report with.
    }
}

void Playback::passReports() {
    for (const std::string& text : reader_.takeReports()) window_.add(text + "\r\n");
}

Playback::Read Playback::readNext() {
    Read r;
    reader_.setInstrumentType(settings_.CEILOMETER);
    r.result = reader_.readNextMessage(r.message, r.stamp, r.position);
    passReports();
    return r;
}

std::optional<Playback::Read> Playback::readByIndex(int n) {
    // ReadMessageByIndex answers -1 both for "no position" and for a Quorvel
    // message, so the position is asked first.
    if (state_.OfflineMsgPos.at(n) == 0) return std::nullopt;
    Read r;
    reader_.setInstrumentType(settings_.CEILOMETER);
    r.result = reader_.readMessageByIndex(state_.OfflineMsgPos, n, r.message, r.stamp);
    r.position = state_.OfflineMsgPos.at(n);
    passReports();
    if (r.result == kOfflineNone) return std::nullopt;
    return r;
}

std::string Playback::selectionPath(int index) const {
    const auto& files = state_.OfflineFiles;
    if (index < 2 || index > static_cast<int>(files.size())) return std::string();
    return joinPath(files[0], files[static_cast<std::size_t>(index - 1)]);
}

void Playback::openFile(const std::string& path) {
    // The old file is closed whether or not the new one opens.
    open_ = false;
    ++fileGeneration_;
    reader_.setInstrumentType(settings_.CEILOMETER);
    reader_.openPlaybackFile(path);
    open_ = true;
    state_.OfflineMsgPos.clear();
}

// --- shared procedures -----------------------------------------------------------

void Playback::showPlaybackButtons() {
    for (auto b : {PlaybackButton::Start, PlaybackButton::Forward, PlaybackButton::Back, PlaybackButton::Play,
                   PlaybackButton::Stop, PlaybackButton::CloseFile}) {
        buttonEnabled(b, true);
        hooks_.setButtonVisible(b, true);
    }
}

void Playback::hidePlaybackButtons() {
    for (auto b : {PlaybackButton::Start, PlaybackButton::Forward, PlaybackButton::Back, PlaybackButton::Play,
                   PlaybackButton::Stop, PlaybackButton::CloseFile}) {
        buttonEnabled(b, false);
        hooks_.setButtonVisible(b, false);
    }
}

void Playback::resetOfflineState() {
    display_.clearInstantValues();
    for (int i = 0; i < kRingSlots; ++i) ring_.slot(i).Valid = 0;
    panels_.setErrorsPanel(kOfflinePanelText, kColourRed);
    panels_.setBatteryPanel("", kColourBlack);
}

void Playback::showMessageTime(OleDate stamp) {
    display_.setTimeLabel(offlineTimeLabel(stamp), kColourGreen);
    learner_.playback(stamp);
}

bool Playback::takeForward(const std::string& text, OleDate stamp, int64_t position) {
    if (state_.OfflineMsgNumber >= kMaxOfflineMessages) {
        // Neither numbered nor stored: the position table ends here.
        message(kTooLongFileText);
        hooks_.requestClose();
        return false;
    }
    ++state_.OfflineMsgNumber;
    state_.OfflineMsgPos.set(state_.OfflineMsgNumber, position);
    std::string buffer;
    steps_.intoNextSlot(identificationText(settings_.CEILOMETER, text, buffer), text, stamp);
    if (menus_.mnuExcel) excel_.writeExcelRow(ring_.newest(), stamp, text);
    return true;
}

void Playback::keepPlayedColumn() {
    History& h = history_;
    if (h.HistoryCapacity < 2 || h.records.size() < static_cast<std::size_t>(h.HistoryCapacity) + 1) return;
    const ProfileRecord& slot = ring_.newest();
    HistoryRecord& rec = h.advance();
    // The samples the graph can draw; the rest of the slot is never read.
    // The record was sized for them with the type, so this only copies: the
    // play path takes no memory per message.
    const std::size_t samples =
        std::min(slot.Profile.size(), static_cast<std::size_t>(std::max<int16_t>(params_.ProfileSamples, 0)) + 1);
    rec.Profile.assign(slot.Profile.begin(), slot.Profile.begin() + static_cast<std::ptrdiff_t>(samples));
    rec.Valid = slot.Valid;
    rec.Time = current_.MessageTime;
    rec.MsgType = current_.MsgType;
    rec.SamplesPerRow = current_.SamplesPerRow;
    rec.Height1 = display_.cloudValueCaption(0);
    rec.Height2 = display_.cloudValueCaption(1);
    rec.Height3 = display_.cloudValueCaption(2);
    rec.CloudText = display_.cloudTextCaption(0);
}

// --- entering and leaving ---------------------------------------------------------

void Playback::openOfflineFile() {
    state_.StopPlayback = 0;
    std::optional<std::string> chosen;
    try {
        chosen = hooks_.chooseFiles(state_.OfflineFileName);
    } catch (const RuntimeError& e) {
        if (e.number != kErrCancel) report(std::current_exception());
        return;
    } catch (...) {
        report(std::current_exception());
        return;
    }
    if (!chosen) return;
    openSelection(*chosen);
}

void Playback::openSelection(const std::string& fileName) {
    state_.StopPlayback = 0;

    std::vector<std::string> parts;
    std::size_t from = 0;
    for (;;) {
        const std::size_t zero = fileName.find('\0', from);
        parts.push_back(fileName.substr(from, zero == std::string::npos ? std::string::npos : zero - from));
        if (zero == std::string::npos) break;
        from = zero + 1;
    }
    // A trailing separator or a doubled one names no file.
    for (std::size_t i = parts.size(); i-- > 1;) {
        if (parts[i].empty()) parts.erase(parts.begin() + static_cast<std::ptrdiff_t>(i));
    }
    if (parts.empty() || parts[0].empty()) return;  // nothing chosen: as Cancel
    if (parts.size() > static_cast<std::size_t>(std::numeric_limits<int16_t>::max()))
        parts.resize(static_cast<std::size_t>(std::numeric_limits<int16_t>::max()));

    // A pipe, a device or a folder is refused before anything changes: the
    // file being played (if any) goes on as it was. Reading a pipe would stop
    // the window whenever its writer pauses, and it has no positions to step
    // back or rewind to.
    try {
        if (parts.size() == 1) userFileExists(parts[0]);
        for (std::size_t i = 1; i < parts.size(); ++i) userFileExists(joinPath(parts[0], parts[i]));
    } catch (...) {
        report(std::current_exception());
        return;
    }

    state_.OfflineFiles = std::move(parts);
    state_.OfflineFileCount = static_cast<int16_t>(state_.OfflineFiles.size());
    if (state_.OfflineFileCount == 1) {
        state_.OfflineFileName = state_.OfflineFiles[0];
        state_.OfflineFileIndex = 1;
    } else {
        sortStrings(state_.OfflineFiles, state_.OfflineFileCount);
        state_.OfflineFileIndex = 2;
        state_.OfflineFileName = selectionPath(2);
    }

    if (open_) {
        reader_.close();
        open_ = false;
        ++fileGeneration_;
    }
    guarded([&] { excel_.closeExcelFile(); });
    if (menus_.mnuOpenPort) {
        message(kPortOpenOfflineText);
        return;
    }

    bool clockStopped = false;
    try {
        logs_.mnuLogOffClick();
        menuEnabled(PlaybackMenu::LogOn, false);
        menuEnabled(PlaybackMenu::LogOff, false);
        menuEnabled(PlaybackMenu::OpenPort, false);
        setFileOpenMark(true);
        menuEnabled(PlaybackMenu::OpenTerminal, false);
        buttonEnabled(PlaybackButton::OpenPort, false);
        buttonEnabled(PlaybackButton::Log, false);

        openFile(state_.OfflineFileName);
        hooks_.captionChanged();
        if (menus_.mnuExcel) excel_.openForOfflineFile(state_.OfflineFileName);

        graph_.PrevMessageTime = OleDate{};
        current_.MessageTime = OleDate{};
        display_.clearCloudGraph();
        resetOfflineState();
        clockStopped = true;
        clockTimer_.stopClock();

        state_.OfflineMsgPos.clear();
        state_.OfflineMsgNumber = 0;
        learner_.restart();
        history_.clear();

        showPlaybackButtons();
        stepForwardOrThrow();
    } catch (...) {
        report(std::current_exception());
        undoEntry(clockStopped);
        return;
    }
    playOfflineFile();
}

void Playback::guarded(const std::function<void()>& step) {
    try {
        step();
    } catch (...) {
        report(std::current_exception());
    }
}

void Playback::releaseFile() {
    reader_.close();
    open_ = false;
    ++fileGeneration_;
    guarded([&] { hooks_.captionChanged(); });
}

void Playback::undoEntry(bool clockStopped) {
    if (clockStopped) {
        // Half a mode is no mode: once the clock was stopped, the way back is
        // the whole way back to on-line, clock and buttons included.
        closeOfflineFile();
        guarded([&] { menuEnabled(PlaybackMenu::OpenTerminal, true); });
        return;
    }
    guarded([&] {
        menuEnabled(PlaybackMenu::LogOn, true);
        menuEnabled(PlaybackMenu::LogOff, true);
        menuEnabled(PlaybackMenu::OpenPort, true);
        menuEnabled(PlaybackMenu::OpenTerminal, true);
        buttonEnabled(PlaybackButton::OpenPort, true);
        buttonEnabled(PlaybackButton::Log, true);
    });
    guarded([&] { setFileOpenMark(false); });
    releaseFile();
    guarded([&] { excel_.closeExcelFile(); });
}

void Playback::closeOfflineFile() {
    // Leaving must always complete: every step that fails is reported and
    // the next one still runs.
    guarded([&] { hidePlaybackButtons(); });
    guarded([&] { display_.clearCloudGraph(); });
    guarded([&] { resetOfflineState(); });
    guarded([&] { display_.redrawBackscatterProfile(); });

    const OleDate now = clock_.now();
    current_.MessageTimeOfDay = now.timeOfDay();
    current_.MessageTime = now;
    graph_.PrevMessageTime = OleDate{};
    guarded([&] { display_.redrawAxisLabels(true, true); });
    guarded([&] { hooks_.refreshPictures(); });
    guarded([&] { clockTimer_.startClock(); });

    releaseFile();
    guarded([&] { setFileOpenMark(false); });
    guarded([&] {
        menuEnabled(PlaybackMenu::LogOn, true);
        menuEnabled(PlaybackMenu::LogOff, true);
        menuEnabled(PlaybackMenu::OpenPort, true);
        buttonEnabled(PlaybackButton::OpenPort, true);
        buttonEnabled(PlaybackButton::Log, true);
    });

    state_.OfflineMsgPos.clear();
    history_.clear();
    state_.StopPlayback = -1;
    guarded([&] { excel_.closeExcelFile(); });
}

// --- playing ------------------------------------------------------------------------

void Playback::playOfflineFile() {
    if (!open_ || ending_) return;
    unsigned generation = fileGeneration_;
    auto fileGone = [&] { return !open_ || generation != fileGeneration_; };

    state_.Playing = -1;
    buttonEnabled(PlaybackButton::Forward, false);
    buttonEnabled(PlaybackButton::Back, false);
    buttonEnabled(PlaybackButton::Start, false);
    buttonEnabled(PlaybackButton::Play, false);
    buttonEnabled(PlaybackButton::Stop, true);

    try {
        int r = 0;
        bool endReached = false;
        bool stopped = false;  // by Stop, or by a file too long to number
        bool playingCleared = false;
        const int16_t type = settings_.CEILOMETER;
        while (!fileGone() && state_.StopPlayback == 0 && !endReached && !stopped && !ending_) {
            ++r;
            Read m = readNext();
            if (m.result == kOfflineNone) {
                if (state_.OfflineFileCount > 1 && state_.OfflineFileIndex < state_.OfflineFileCount) {
                    ++state_.OfflineFileIndex;
                    state_.OfflineFileName = selectionPath(state_.OfflineFileIndex);
                    openFile(state_.OfflineFileName);
                    generation = fileGeneration_;  // our own opening
                    hooks_.captionChanged();
                    m = readNext();
                    state_.OfflineMsgNumber = 0;
                }
                if (m.result == kOfflineNone) {
                    endReached = true;
                    break;
                }
            }

            showMessageTime(m.stamp);
            if (prepareOfflineMessage(type, m.message)) {
                if (!takeForward(m.message, m.stamp, m.position)) {
                    stopped = true;
                    break;
                }
                if (menus_.mnuShowMessage) window_.add(offlineMessageWindowText(m.stamp, m.message));
                if (steps_.showProfile()) r = kYieldEvery;
                steps_.plotColumn();
                keepPlayedColumn();
            }

            if (r % kYieldEvery == 0) {
                waiter_.yield();
                if (state_.Playing == 0) {
                    playingCleared = true;
                    break;
                }
            }
        }
        // The program's shutdown ran in a yield: whatever played or showed
        // now would be lost after it, and a box would hold the ending up.
        if (ending_) {
            state_.Playing = 0;
            return;
        }
        // While it plays the window shows what was drawn a frame at a time;
        // whatever the last messages drew is shown before anything else.
        hooks_.refreshPictures();

        if (fileGone()) {
            state_.Playing = 0;
            return;
        }
        if (!playingCleared) {
            if (endReached) {
                // A Stop pressed during the last yield must not stop the next play.
                state_.StopPlayback = 0;
                if (menus_.mnuAutoPrint) {
                    panels_.setActionPanel("Printing Graph", kColourBlack);
                    hooks_.printGraph();
                    panels_.setActionPanel("", kColourBlack);
                    waiter_.yield();
                    if (ending_) {
                        state_.Playing = 0;
                        return;
                    }
                }
                message(kEndOfFileText);
                buttonEnabled(PlaybackButton::Play, false);
                buttonEnabled(PlaybackButton::Forward, false);
            } else {
                state_.StopPlayback = 0;
                display_.redrawBackscatterProfile();
                buttonEnabled(PlaybackButton::Forward, true);
                buttonEnabled(PlaybackButton::Play, true);
            }
        }
    } catch (const RuntimeError& e) {
        if (e.number == kInvalidNumbersError)
            message(kInvalidNumbersText);
        else
            report(std::current_exception());
    } catch (...) {
        report(std::current_exception());
    }

    state_.Playing = 0;
    // Also after a failure, which may have ended the run half-way.
    guarded([&] { hooks_.refreshPictures(); });
    guarded([&] {
        buttonEnabled(PlaybackButton::Back, true);
        buttonEnabled(PlaybackButton::Start, true);
        buttonEnabled(PlaybackButton::Stop, false);
    });
}

void Playback::runStoppedCommand(const std::function<void()>& command) {
    // The step commands act on an open file that is not playing; a failure is
    // reported and the file stays where it was.
    if (!open_ || state_.Playing != 0) return;
    guarded(command);
}

void Playback::stepForwardOffline() { runStoppedCommand([this] { stepForwardOrThrow(); }); }

void Playback::stepForwardOrThrow() {
    Read m = readNext();
    if (m.result == kOfflineNone) {
        message(kEndOfFileText);
        buttonEnabled(PlaybackButton::Play, false);
        buttonEnabled(PlaybackButton::Forward, false);
        return;
    }
    showMessageTime(m.stamp);
    if (!prepareOfflineMessage(settings_.CEILOMETER, m.message)) return;
    if (!takeForward(m.message, m.stamp, m.position)) return;
    steps_.plotColumn();
    keepPlayedColumn();
    display_.redrawAxisLabels(false, false);
    display_.redrawBackscatterProfile();
    window_.add(offlineMessageWindowText(m.stamp, m.message));
}

void Playback::stepBackOffline() { runStoppedCommand([this] { stepBackOrThrow(); }); }

void Playback::stepBackOrThrow() {
    if (state_.OfflineMsgNumber <= 1) {
        message(kStartOfFileText);
        return;
    }
    const int16_t type = settings_.CEILOMETER;
    ring_.newest().Valid = 0;
    --state_.OfflineMsgNumber;
    // The replot draws up to the message stepped back to.
    history_.dropNewest();
    const int n = state_.OfflineMsgNumber;

    // The slot freed by the message being left takes the oldest message the
    // ring must hold again, so that it keeps the last thirty.
    if (n >= kRingSlots) {
        std::optional<Read> old = readByIndex(n - (kRingSlots - 1));
        if (!old || !prepareOfflineMessage(type, old->message)) {
            message(kSavedInvalidText);
        } else {
            // Neither the current message nor the panels change: this message
            // only fills the ring again.
            std::string buffer;
            const std::string_view text = identificationText(type, old->message, buffer);
            const Identification id = steps_.identification(text);
            ProfileRecord& slot = ring_.newest();
            if (id.kind != -1) slot.Valid = -1;
            if (!steps_.decodeInto(text, id, slot)) slot.Valid = 0;
        }
    }

    std::optional<Read> cur = readByIndex(n);
    if (!cur) {
        message(kSavedInvalidText);
        return;
    }
    showMessageTime(cur->stamp);
    if (prepareOfflineMessage(type, cur->message)) {
        ring_.RingIndex = previousSlot(ring_.RingIndex);
        current_.MessageTime = cur->stamp;
        // The profile is not decoded again: its slot still holds it.
        std::string buffer;
        const Identification id = steps_.identify(identificationText(type, cur->message, buffer));
        steps_.showKind(id);
        steps_.showInstantValues(id, cur->message);
        display_.plotGraphColumnBackward(ring_.newest());
        display_.redrawBackscatterProfile();
        window_.add(offlineMessageWindowText(cur->stamp, cur->message));
    }
    buttonEnabled(PlaybackButton::Forward, true);
    buttonEnabled(PlaybackButton::Play, true);
}

void Playback::goToStartOfFile() { runStoppedCommand([this] { goToStartOrThrow(); }); }

void Playback::goToStartOrThrow() {
    if (state_.OfflineFileCount > 1) {
        state_.OfflineFileName = selectionPath(2);
        hooks_.captionChanged();
        openFile(state_.OfflineFileName);
        state_.OfflineFileIndex = 2;
    }
    reader_.seek(1);
    display_.clearCloudGraph();
    resetOfflineState();
    state_.OfflineMsgNumber = 0;
    state_.OfflineMsgPos.clear();
    history_.clear();

    buttonEnabled(PlaybackButton::Forward, true);
    buttonEnabled(PlaybackButton::Play, true);
    stepForwardOrThrow();
    display_.redrawBackscatterProfile();
    display_.redrawAxisLabels(false, false);
}

}  // namespace nb
