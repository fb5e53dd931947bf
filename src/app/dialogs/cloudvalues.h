#pragma once
// The values of frmClouds, "Cloud Graph Settings", and what its OK does with
// them: everything about the time-height graph (height range, grid, the five
// intensity classes with their limits and colours, hits over intensity, hit
// colours and point size, time compression).
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "app/dialogs/heightrange.h"
#include "model/menustate.h"
#include "model/settings.h"
#include "platform/palette.h"

namespace nb {

class CloudGrid;

struct CloudValues {
    std::string yLow, yHigh;
    bool yUserDefined = false;
    std::array<std::string, 5> limits;  // lower limit of each class, as shown ("1.00")
    std::array<Colour, 5> classColours{};
    std::array<Colour, 3> hitColours{};  // cloud base, vertical visibility, highest signal
    bool bothGraphs = false;             // hits painted over the intensity
    // The option lists. A stored value that none of the options shows leaves
    // nothing selected, and OK keeps the stored value.
    std::optional<int16_t> preset;     // Step_Linear, an index of heightPresets
    std::optional<int16_t> showGrid;   // 0 / 1
    std::optional<int16_t> pointSize;  // 0..2
    std::optional<int16_t> compress;   // 0 off, 1 "2*", 2 "3*"
};

enum class CloudField { YLow, YHigh, Limit };

struct CloudProblem {
    CloudField field;
    int limit = 0;        // which limit box, for CloudField::Limit
    std::string message;  // the whole text of the one message box
};

// What OK must have done after the values are stored.
struct CloudsApplied {
    // The compression changed: the graph is cleared (ClearCloudGraph).
    bool compressionChanged = false;
    // Split view: the profile plot took the graph's height range, so its
    // ranges are computed again too.
    bool sharedWithProfile = false;
};

// Each field loaded on its own from the settings.
CloudValues loadClouds(const Settings& s);

// A height limit that is no number comes alone (the upper one when both
// are). Otherwise every complaint in one text: the user limits' sentences,
// then the first failing colour limit's.
std::optional<CloudProblem> checkClouds(const CloudValues& v, const HeightModel& m);

// The column period after a change of compression: the interval of one
// message (the period divided by the old factor) times the new factor,
// rounded half-even and held to 16 bits.
int16_t intervalForCompression(int16_t messageInterval, int16_t oldCompress, int16_t newCompress);

// Stores values that passed the check. A drawn grid is erased before any
// setting that moves its lines is stored. `Message_Interval` is read only
// here, at OK: the dialog never holds it while open, since messages keep
// arriving under it and interval learning may rewrite it meanwhile.
// `menus` gets the toolbar's CloudHit / CloudIntensity presses of a changed
// Cloudmode.
CloudsApplied applyClouds(const CloudValues& v, Settings& s, MenuState& menus, bool splitView, CloudGrid& grid);

}  // namespace nb
