#pragma once
// The terminal's file dialog and message boxes answered by a test: the files
// to choose and the answers to give are queued, what was asked and shown is
// kept.
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "link/terminallog.h"

namespace nb::testutil {

class ScriptedTerminalDialogs : public TerminalDialogs {
public:
    std::optional<std::string> chooseLogFile() override {
        ++chosen;
        if (files.empty()) return std::nullopt;  // the operator cancels
        auto f = files.front();
        files.pop_front();
        return f;
    }
    ReplaceAnswer askReplace(const std::string& question) override {
        questions.push_back(question);
        if (answers.empty()) return ReplaceAnswer::Cancel;
        const ReplaceAnswer a = answers.front();
        answers.pop_front();
        return a;
    }
    void showError(const std::string& text, bool exclamation) override {
        errors.push_back(text);
        exclamations.push_back(exclamation);
    }

    std::deque<std::optional<std::string>> files;
    std::deque<ReplaceAnswer> answers;
    int chosen = 0;
    std::vector<std::string> questions;
    std::vector<std::string> errors;
    std::vector<bool> exclamations;
};

}  // namespace nb::testutil
