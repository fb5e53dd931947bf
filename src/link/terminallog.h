#pragma once
// The terminal log file: everything the terminal shows, between a title and
// creation line and a closing line, in a file the operator chooses. A file
// chosen again is replaced or continued after a question. Only a regular
// file is ever used: a folder, a named pipe or a device (the instrument's own
// line among them) is refused and left as it is.
#include <optional>
#include <string>

#include "platform/clock.h"

namespace nb {

enum class ReplaceAnswer { Yes, No, Cancel };

// The boxes the terminal and its log ask and report through; the terminal
// window shows them, tests answer them.
class TerminalDialogs {
public:
    virtual ~TerminalDialogs() = default;
    // OpenLog: the file dialog "Open Communications Log File". The chosen
    // path as bytes; nullopt when the operator cancelled.
    virtual std::optional<std::string> chooseLogFile() = 0;
    // Yes, No and Cancel buttons, question icon, default title.
    virtual ReplaceAnswer askReplace(const std::string& question) = 0;
    // An error text, OK only, default title; with an exclamation icon when
    // the log file cannot be looked up, replaced or opened.
    virtual void showError(const std::string& text, bool exclamation) = 0;
};

class TerminalLog {
public:
    explicit TerminalLog(const Clock& clock) : clock_(clock) {}
    // A log still open gets its closing line.
    ~TerminalLog();
    TerminalLog(const TerminalLog&) = delete;
    TerminalLog& operator=(const TerminalLog&) = delete;

    // mnuOpenLog_Click up to the opened file: asks for a file (again after
    // Cancel to the replace question), opens it and writes the title and
    // creation lines. A failure is shown through `dialogs`. Returns whether
    // a log is open afterwards; a log already open is kept.
    bool open(TerminalDialogs& dialogs);
    // Appends a burst as prepared by showData. Throws RuntimeError with the
    // system's text; the log stays open, and a burst that did not fit whole
    // is taken back, so the file never ends in half a burst.
    void write(const std::string& bytes);
    // Writes the closing line and closes the file. The file is closed even
    // when the closing line cannot be written; that failure is then thrown
    // as a RuntimeError. Nothing happens when no log is open.
    void close();

    bool isOpen() const { return fd_ >= 0; }
    // TermLogPath: the file chosen last.
    const std::string& path() const { return path_; }
    // The chosen file's name without its folder.
    std::string fileTitle() const;

private:
    // The date and time as the log lines show them.
    std::string stamp() const;
    // Opens path_ for appending, cut to nothing when `replace`. Throws
    // RuntimeError; nothing is left open then.
    void openFile(bool replace);

    const Clock& clock_;
    std::string path_;
    int fd_ = -1;
};

}  // namespace nb
