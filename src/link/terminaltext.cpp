#include "link/terminaltext.h"

#include <cstdio>

namespace nb {

TerminalBurst showData(std::size_t shownLength, std::string_view data) {
    TerminalBurst out;
    std::size_t n = shownLength;
    if (n > kTerminalTextLimit) {
        // Whole steps, as many as bring the text back under the limit: after
        // a long paste or a big burst one step would not be enough.
        const std::size_t over = n - kTerminalTextLimit;
        out.dropFront = (over + kTerminalDropStep - 1) / kTerminalDropStep * kTerminalDropStep;
        if (out.dropFront > n) out.dropFront = n;
        n -= out.dropFront;
    }

    // A backspace takes the character before it in the same burst; one with
    // nothing before it takes the last shown character instead, and however
    // many of those come, only that one. One pass, so a burst of 64 KiB of
    // backspaces costs no more than any other.
    std::string kept;
    kept.reserve(data.size());
    bool leadingBackspace = false;
    for (char c : data) {
        if (c == '\b') {
            if (kept.empty())
                leadingBackspace = true;
            else
                kept.pop_back();
        } else {
            kept.push_back(c);
        }
    }
    out.replaceLast = leadingBackspace && n > 0;

    // LF alone is dropped, CR becomes CR LF.
    out.log.reserve(kept.size() + kept.size() / 8);
    out.show.reserve(kept.size());
    for (char c : kept) {
        if (c == '\n') continue;
        if (c == '\r') {
            out.log += "\r\n";
            out.show.push_back('\n');
        } else {
            out.log.push_back(c);
            out.show.push_back(c);
        }
    }
    if (out.show.size() > kTerminalTextLimit) out.show.erase(0, out.show.size() - kTerminalTextLimit);
    return out;
}

void applyBurst(std::string& shown, const TerminalBurst& burst) {
    shown.erase(0, burst.dropFront < shown.size() ? burst.dropFront : shown.size());
    if (burst.replaceLast && !shown.empty()) shown.pop_back();
    shown += burst.show;
}

std::string formatConnectTime(long long elapsedSeconds) {
    if (elapsedSeconds < 0) elapsedSeconds = 0;
    const long long s = elapsedSeconds % 86400;
    char text[16];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld ", s / 3600, s / 60 % 60, s % 60);
    return text;
}

}  // namespace nb
