/*
 * Keeps the newest-first texts of the two message windows and turns every line end into CR LF.
 * Each change puts the new entry in front, cuts the result when it grows too long, swaps it in and
 * then calls onChanged if one is set.
 */
#include "link/messagewindow.h"

namespace nb {

void MessageWindowText::add(const std::string& entry) {
    std::string combined;
    combined.reserve(entry.size() + text_.size());
    combined.append(entry);
    combined.append(text_);
    // For example, 14990 bytes of text plus a 20-byte entry make 15010, which is over 15000, so
    // only the first 8000 bytes (the newest) remain.
    if (combined.size() > kCutAbove) combined.resize(kKeep);
    text_.swap(combined);
    if (onChanged) onChanged();
}

void MessageWindowText::clear() {
    text_.clear();
    if (onChanged) onChanged();
}

std::string crLfLineEnds(const std::string& text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            out += "\r\n";
            // A CR directly followed by LF uses up both characters, so "a\r\nb" gets one CR LF,
            // not two.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            out += c;
        }
    }
    return out;
}

void StatusMessageText::addEnquiry(const std::string& dateTime, const std::string& statusPanelText,
                                   const std::string& alarmText, const std::string& statusText) {
    const std::string crlf = "\r\n";
    std::string combined = crLfLineEnds(crlf + dateTime + crlf + statusPanelText + crlf + alarmText + crlf + crlf +
                                        statusText + crlf + text_);
    if (combined.size() > kCutAbove) combined.resize(kKeep);
    text_.swap(combined);
    if (onChanged) onChanged();
}

}  // namespace nb
