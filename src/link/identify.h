#pragma once
// Message identification: kind code, data part and samples per height row.
#include <cstdint>
#include <string>
#include <string_view>

namespace nb {

struct Identification {
    int16_t kind = -1;
    std::string dataPart;
    std::string panelText;          // the kind's Errors panel text; "Not Valid Msg" for -1
    bool panelRed = false;          // true only for kind -1
    bool switchToCloudHit = false;  // the kind carries no profile: show the cloud-hit view
    bool checkSaveError = true;     // false when identification ended early (raw older-family message)
    double samplesPerRow = 1.0;     // new SamplesPerRow (the input value when unchanged)
};

// `text` as the handler passes it (a blank and the data from the header on)
// or as read from a file. Pure: the caller applies the panel and view effects.
Identification identifyMessage(std::string_view text, int16_t type, int16_t startOfInformation,
                               double currentSamplesPerRow);

}  // namespace nb
