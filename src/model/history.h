#pragma once
// The column history: one record per handled message, kept to replot the
// time-height graph after a resize. Records 1 .. capacity-1 are used. While
// an off-line file is open it keeps the columns the file plays instead (the
// live road is off then, and the history is emptied when the file is opened
// and closed), so that a resize or a change of view redraws what the file
// drew; its storage is taken once, when the type sizes it, and a played
// message only copies into it.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/oledate.h"

namespace nb {

struct HistoryRecord {
    std::vector<int32_t> Profile;  // entries 0 .. ProfileSamples
    int16_t Valid = 0;
    OleDate Time{};
    std::string Height1, Height2, Height3;
    std::string CloudText;
    int16_t MsgType = -1;
    double SamplesPerRow = 1.0;
};

struct History {
    std::vector<HistoryRecord> records;  // 0 .. HistoryCapacity
    int16_t HistoryCapacity = 0;
    int16_t HistoryIndex = 0;    // newest, 1-based; 0 = empty
    int16_t HistoryWrapped = 0;  // -1 once wrapped
    int16_t ReplotCount = 0;
    // Records stepped back over since the history wrapped. Their places lie
    // between the newest and the oldest record and hold the messages stepped
    // over, which are no longer part of what was drawn: the history holds
    // that many fewer, and a replot never reaches them.
    int16_t HistoryDropped = 0;

    // Sizes the array to capacity + 1 records with profiles of samples + 1.
    void resize(int16_t capacity, int16_t profileSamples) {
        HistoryCapacity = capacity;
        records.assign(static_cast<size_t>(capacity) + 1, HistoryRecord{});
        for (auto& r : records) r.Profile.assign(static_cast<size_t>(profileSamples) + 1, 0);
        HistoryIndex = 0;
        HistoryWrapped = 0;
        HistoryDropped = 0;
    }
    // Advances to the next record to write, wrapping from capacity-1 to 1.
    HistoryRecord& advance() {
        // A record written where one was stepped back over fills its place again.
        if (HistoryDropped > 0) --HistoryDropped;
        ++HistoryIndex;
        if (HistoryIndex >= HistoryCapacity) {
            HistoryIndex = 1;
            HistoryWrapped = -1;
        }
        return records[static_cast<size_t>(HistoryIndex)];
    }
    void clear() {
        HistoryIndex = 0;
        HistoryWrapped = 0;
        HistoryDropped = 0;
    }
    // Records held: every used one once it has wrapped, less those stepped
    // back over; else 1 to the newest.
    int held() const {
        if (HistoryCapacity < 2 || records.size() < static_cast<size_t>(HistoryCapacity) + 1) return 0;
        if (HistoryWrapped != 0) return std::max(HistoryCapacity - 1 - HistoryDropped, 0);
        return std::clamp<int>(HistoryIndex, 0, HistoryCapacity - 1);
    }
    // Steps back over the newest record, which the next advance writes again.
    void dropNewest() {
        if (HistoryIndex == 0) return;
        if (HistoryWrapped != 0) {
            // Once wrapped, the place left holds the message stepped over
            // until a new record fills it; with nothing left the history is empty.
            if (HistoryDropped + 2 >= HistoryCapacity) {
                clear();
                return;
            }
            ++HistoryDropped;
        }
        --HistoryIndex;
        if (HistoryIndex == 0 && HistoryWrapped != 0) HistoryIndex = static_cast<int16_t>(HistoryCapacity - 1);
    }
};

}  // namespace nb
