#pragma once
// The column history: one record per handled message, kept to replot the
// time-height graph after a resize. Records 1 .. capacity-1 are used.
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

    // Sizes the array to capacity + 1 records with profiles of samples + 1.
    void resize(int16_t capacity, int16_t profileSamples) {
        HistoryCapacity = capacity;
        records.assign(static_cast<size_t>(capacity) + 1, HistoryRecord{});
        for (auto& r : records) r.Profile.assign(static_cast<size_t>(profileSamples) + 1, 0);
        HistoryIndex = 0;
        HistoryWrapped = 0;
    }
    // Advances to the next record to write, wrapping from capacity-1 to 1.
    HistoryRecord& advance() {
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
    }
    // Steps back over the newest record, which the next advance writes again.
    void dropNewest() {
        if (HistoryIndex == 0) return;
        --HistoryIndex;
        if (HistoryIndex == 0 && HistoryWrapped != 0) HistoryIndex = static_cast<int16_t>(HistoryCapacity - 1);
    }
};

}  // namespace nb
