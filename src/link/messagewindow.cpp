#include "link/messagewindow.h"

namespace nb {

void MessageWindowText::add(const std::string& entry) {
    std::string combined;
    combined.reserve(entry.size() + text_.size());
    combined.append(entry);
    combined.append(text_);
    if (combined.size() > kCutAbove) combined.resize(kKeep);
    text_.swap(combined);
    if (onChanged) onChanged();
}

void MessageWindowText::clear() {
    text_.clear();
    if (onChanged) onChanged();
}

}  // namespace nb
