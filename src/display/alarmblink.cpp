/*
 * Holds the sky-condition status line's state: upDateStatus sets text, text colour, background and
 * timer from each new status, and tick flips the background while blinking.
 */
#include "display/alarmblink.h"

namespace nb {

void AlarmBlink::upDateStatus(const std::string& text, Colour colour) {
    const auto first = text.find_first_not_of(' ');
    text_ = first == std::string::npos ? std::string() : text.substr(first);
    if (colour != kColourRed) {
        timerRunning_ = false;
        redBackground_ = false;
        textColour_ = kColourBlack;
    } else if (text_.find("ALARM") != std::string::npos) {
        // The text colour stays as the previous status left it.
        redBackground_ = true;
        timerRunning_ = true;
    } else {
        textColour_ = kColourRed;
    }
}

void AlarmBlink::tick() { redBackground_ = !redBackground_; }

}  // namespace nb
