#pragma once
// What the terminal window makes of one burst of received bytes (ShowData):
// backspaces applied, line ends made CR LF, and the text box kept bounded.
// The window only carries out the result; tests run it on a plain string.
#include <cstddef>
#include <string>
#include <string_view>

namespace nb {

// The text box holds its text with one "\n" per line break, so lengths here
// count a line break as one character.
struct TerminalBurst {
    // Characters taken from the front of the shown text first.
    std::size_t dropFront = 0;
    // Then the last shown character is taken away (a backspace at the front
    // of the burst); never set when nothing would be left to take.
    bool replaceLast = false;
    // Then this is appended: line breaks as "\n".
    std::string show;
    // And this goes to the terminal log: line ends CR LF.
    std::string log;
};

// Past this length the shown text loses kTerminalDropStep characters from
// its front before the next burst is shown.
inline constexpr std::size_t kTerminalTextLimit = 16000;
inline constexpr std::size_t kTerminalDropStep = 4096;

// `shownLength`: characters the text box holds now. The text box never holds
// more than twice kTerminalTextLimit after a burst: it is cut back in whole
// steps below the limit, and a burst longer than the limit shows only its
// last kTerminalTextLimit characters (the log still gets all of it).
TerminalBurst showData(std::size_t shownLength, std::string_view data);

// Carries out `burst` on a text held the way the text box holds it.
void applyBurst(std::string& shown, const TerminalBurst& burst);

// The "ConnectTime" panel: elapsed time as "hh:nn:ss" and a blank; the hours
// wrap at 24 like a time of day.
std::string formatConnectTime(long long elapsedSeconds);

}  // namespace nb
