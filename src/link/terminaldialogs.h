#pragma once
// The terminal's file dialog and message boxes over the toolkit's own. Once
// the program is being shut down nothing is asked any more: nobody may be
// there to answer, and a question would hold the shutdown up.
#include <QWidget>

#include "link/terminallog.h"

namespace nb {

class WidgetTerminalDialogs final : public TerminalDialogs {
public:
    // `shuttingDown` is read at every box; it must outlive this object.
    WidgetTerminalDialogs(QWidget* parent, const bool& shuttingDown) : parent_(parent), shuttingDown_(shuttingDown) {}

    std::optional<std::string> chooseLogFile() override;
    ReplaceAnswer askReplace(const std::string& question) override;
    void showError(const std::string& text, bool exclamation) override;

private:
    QWidget* parent_;
    const bool& shuttingDown_;
};

}  // namespace nb
