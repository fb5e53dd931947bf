#pragma once
// The text behind the received-message window (frmDebug.txtMessage): newest
// entry first, cut once it grows too long. Filled whether or not a window
// shows it; the window only displays text() and follows onChanged.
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

}  // namespace nb
