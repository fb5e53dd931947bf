#pragma once
// Instrument messages as the ceilometers send them, for the simulator, the
// tests and the benchmarks. Every message is framed and sized so that the
// program's identification gives the intended kind; fields sit at the
// positions of the instrument type table, and the newer family carries its
// CRC-16 in lower-case hexadecimal.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nb::sim {

// One cloud layer: height in the message's unit (feet or metres) and amount
// in oktas (1 to 8).
struct CloudLayer {
    double height = 0;
    int amount = 0;
};

struct MessageOptions {
    bool metres = false;
    // Up to five layers, lowest first; the lowest three give the height
    // fields. Without them a sky is made up from `seed` and `timeSeconds`.
    std::optional<std::vector<CloudLayer>> layers;
    // Vertical visibility instead of cloud bases (detection status "4", KR15
    // "3"): the first value is the visibility, the second the highest signal.
    std::optional<double> verticalVisibility;
    // Hexadecimal status digits in field order; shorter strings are padded
    // with "0", longer ones cut to the model's width. The unit bit follows
    // `metres` whatever is given here.
    std::string statusDigits;
    // The alarm/warning character; by default derived from the status digits
    // ("A" alarm, "W" warning, "0").
    std::optional<char> alarmChar;
    // Tilt (elevation for KR90) in degrees; by default the model's vertical.
    std::optional<int> tiltDegrees;
    // Newer family: metres between profile samples (2-digit field).
    int resolutionMetres = 10;
    // Seed of the profile noise and of a made-up sky.
    uint32_t seed = 1;
    // Seconds since the simulated instrument started: a made-up sky drifts.
    double timeSeconds = 0;
    // Picks one of several messages of the same kind (see messageCatalogue).
    int variant = 0;
};

// The kinds a model sends, each with the variant that picks the message and
// a short name for the command line (the message id).
struct CatalogueEntry {
    int16_t kind;
    int variant;
    std::string name;
};
std::vector<CatalogueEntry> messageCatalogue(int16_t type);

// A framed message of `type` (90, 30, 15, 17, 29, 66) that identifies as
// `kind` (a kind code of identification: 15, 16, 23, 46, 2, 60, 61, 99 for
// KR90/KR30; 3, 4, 99 for KR15; 1711 to 1728 for NX17/NX29; 66, 38, 39 for
// MV66). Returns "" for a combination the model cannot send.
std::string buildMessage(int16_t type, int kind, const MessageOptions& options);

// The sky the message of `options` describes (made up or given).
std::vector<CloudLayer> skyOf(const MessageOptions& options);

// CRC-16/GENIBUS (register 0xFFFF, polynomial 0x1021, final XOR 0xFFFF).
uint16_t crc16Genibus(std::string_view bytes);
// Four lower-case hexadecimal digits.
std::string crcText(uint16_t crc);

// The full status message the instrument sends after the status command
// (multi-line, CR LF line ends, without the prompt).
std::string statusReport(int16_t type, const MessageOptions& options);

// The type code for a model number as the simulator takes it (90, 30, 15,
// 17, 29, 66); nullopt for any other.
std::optional<int16_t> typeFromModel(int model);

}  // namespace nb::sim
