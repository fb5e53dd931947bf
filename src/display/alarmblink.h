#pragma once
// The status line of the sky-condition window (lblStatus) and its alarm
// timer tmrAlarm: a red status that says "ALARM" makes the line's background
// blink red every 500 ms until a status in any other colour comes; a red
// status without "ALARM" turns the text red and leaves a running blink
// running. Plain state, so the blink table is tested without a timer.
#include <string>

#include "platform/palette.h"

namespace nb {

class AlarmBlink {
public:
    static constexpr int kIntervalMs = 500;

    // UpDateStatus: `colour` is a colour value; only the status colour red
    // (kColourRed, palette colour 4) counts as red.
    void upDateStatus(const std::string& text, Colour colour);
    // tmrAlarm_Timer: the background changes between red and the normal one.
    void tick();

    const std::string& text() const { return text_; }  // leading blanks removed
    Colour textColour() const { return textColour_; }
    bool redBackground() const { return redBackground_; }
    // Whether tmrAlarm is enabled.
    bool timerRunning() const { return timerRunning_; }

private:
    std::string text_;
    Colour textColour_ = kColourBlack;
    bool redBackground_ = false;
    bool timerRunning_ = false;
};

}  // namespace nb
