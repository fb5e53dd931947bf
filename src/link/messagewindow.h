#pragma once
// The texts behind the received-message window (frmDebug.txtMessage) and the
// status-message window (frmSmsg.stsMessage): newest entry first, cut once
// they grow too long. Filled whether or not a window shows them; a window
// only displays text() and follows onChanged.
#include <functional>
#include <string>

namespace nb {

class MessageWindowText {
public:
    static constexpr size_t kCutAbove = 15000;  // cut once the text passes this
    static constexpr size_t kKeep = 8000;       // and keep this many from the top

    // AddToMessageWindow: puts `entry` directly in front of the text, with no
    // separator of its own; callers end entries with CR LF where they want one.
    void add(const std::string& entry);

    const std::string& text() const { return text_; }
    void clear();

    // Called after every change so that a shown window can refresh and put its
    // caret at the top.
    std::function<void()> onChanged;

private:
    std::string text_;
};

// Every line end of `text` (CR LF, a lone CR, a lone LF) as CR LF.
std::string crLfLineEnds(const std::string& text);

// The status-message window's text: one entry per status enquiry.
class StatusMessageText {
public:
    static constexpr size_t kCutAbove = MessageWindowText::kCutAbove;
    static constexpr size_t kKeep = MessageWindowText::kKeep;

    // Puts one enquiry in front of the text, in this order: an empty line,
    // the date and time, the Status panel text, the alarm and warning texts,
    // an empty line, the status text, an empty line (the older entries
    // follow). Every line end becomes CR LF, so the alarm texts, whose lines
    // are separated by CR alone, and replies with any line ends read as
    // lines. Then the text is cut like the received-message text.
    void addEnquiry(const std::string& dateTime, const std::string& statusPanelText, const std::string& alarmText,
                    const std::string& statusText);

    const std::string& text() const { return text_; }

    // Called after every change.
    std::function<void()> onChanged;

private:
    std::string text_;
};

}  // namespace nb
