#pragma once
// What the program's logic makes happen on the main window. The main window
// implements every one of them, so a missing effect is a compile error, not
// a silently skipped step.
#include <optional>
#include <string>
#include <string_view>

#include "app/menutable.h"
#include "platform/errors.h"

namespace nb {

class WindowEffects {
public:
    virtual ~WindowEffects() = default;

    virtual void showErrorBox(const RuntimeError& e) = 0;
    virtual void showMessage(const std::string& text) = 0;
    // The caption made again from the user caption, the port, the log file
    // and the off-line file (mainWindowCaption); WindowTitle follows.
    virtual void showCaption() = 0;

    // The drawing surfaces were painted: show their new pixels now, with
    // everything else still waiting to be shown.
    virtual void refreshPictures() = 0;
    // The same for a drawing that is one of a run (a column, the labels or
    // the profile plot of one message): shown at most once a frame while a
    // file plays, at once otherwise.
    virtual void picturesDrawn() = 0;
    // The axis captions changed.
    virtual void showAxisCaptions() = 0;
    // The instant values (captions, frame, date-time label) changed.
    virtual void valuesChanged() = 0;
    // Form_Resize: the layout pass.
    virtual void layOut() = 0;
    // The view changed: show its surfaces, and lay out again when asked.
    virtual void viewChanged(bool layOut) = 0;

    // The menus and toolbar show MenuState again (after a change that did
    // not come from a command).
    virtual void showMenuState() = 0;
    virtual void setMenuEnabled(Command item, bool enabled) = 0;
    virtual void setButtonEnabled(std::string_view key, bool enabled) = 0;
    virtual void setButtonVisible(std::string_view key, bool visible) = 0;

    // The off-line file dialog: nullopt on Cancel.
    virtual std::optional<std::string> chooseOfflineFiles(const std::string& preset) = 0;
    // The close box, with its question.
    virtual void requestClose() = 0;
    // The main window enabled or not (disabled while the status enquiry runs).
    virtual void setMainWindowEnabled(bool enabled) = 0;
    // frmSmsg shown with a busy pointer (true) or its pointer restored.
    virtual void statusWindowBusy(bool busy) = 0;
    // UpdateStatusText reached the status dialog.
    virtual void statusTextChanged() = 0;
};

}  // namespace nb
