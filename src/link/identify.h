#pragma once
// Message identification: kind code, data part and samples per height row.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace nb {

struct Identification {
    int16_t kind = -1;
    std::string dataPart;
    // Where the data part lies in the text identified: dataPart is
    // text.substr(dataStart, dataSize).
    std::size_t dataStart = 0;
    std::size_t dataSize = 0;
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

// The same without the copy of the data part, for playback, which decodes
// thousands of messages in a row: dataPart stays empty, and the caller reads
// the data part from its own text through dataStart and dataSize.
Identification identifyMessageInPlace(std::string_view text, int16_t type, int16_t startOfInformation,
                                      double currentSamplesPerRow);

}  // namespace nb
