/*
 * Converts between the stored cloud graph settings and the dialog's text and option fields, checks
 * the edited fields and stores them back. loadClouds turns settings into CloudValues: limits
 * become two-decimal text, and option fields stay empty when the stored value is out of range.
 * checkClouds must have passed before applyClouds runs. applyClouds converts every field first,
 * erases a drawn grid, then writes the settings and the toolbar presses. intervalForCompression
 * rescales the column period, and applyClouds calls it with the old Compress before overwriting
 * it.
 */
#include "app/dialogs/cloudvalues.h"

#include <cstdio>

#include "display/cloudgrid.h"
#include "link/instrument.h"
#include "platform/text.h"

namespace nb {

namespace {

// 2.06 + 0.01 is 2.0699999999999998 in binary; the step is meant in the
// decimals the operator typed.
constexpr double kDecimalSlack = 1e-9;

// Limits are always shown with two decimals, so a stored 150 hundredths, divided by 100 first,
// becomes "1.50".
std::string fixedTwo(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

// Compress 1 gives a factor of 2, Compress 2 a factor of 3, and any other value, 0 included, a
// factor of 1.
int factorOf(int16_t compress) { return compress == 1 ? 2 : compress == 2 ? 3 : 1; }

}  // namespace

CloudValues loadClouds(const Settings& s) {
    CloudValues v;
    v.yLow = std::to_string(s.Clouds_Y_Low_Value);
    v.yHigh = std::to_string(s.Clouds_Y_High_Value);
    v.yUserDefined = s.Clouds_Y_User_Defined == -1;
    const auto presets = heightPresets(s.CEILOMETER, PresetSpelling::CloudGraph);
    // Step_Linear is taken only when it indexes one of the stored ceilometer's presets; otherwise
    // preset stays empty and OK keeps the stored value.
    if (s.Step_Linear >= 0 && size_t(s.Step_Linear) < presets.size()) v.preset = s.Step_Linear;
    v.bothGraphs = s.Cloudmode == 2;
    if (s.Cloud_Show_Grid == 0 || s.Cloud_Show_Grid == 1) v.showGrid = s.Cloud_Show_Grid;
    // Clouds_Limit holds hundredths: -32700 shows as "-327.00".
    for (size_t i = 0; i < 5; ++i) v.limits[i] = fixedTwo(s.Clouds_Limit[i] / 100.0);
    v.classColours = s.Clouds_Color;
    v.hitColours = s.HitColor;
    if (s.Chit_Point_Size >= 0 && s.Chit_Point_Size <= 2) v.pointSize = s.Chit_Point_Size;
    if (s.Compress >= 0 && s.Compress <= 2) v.compress = s.Compress;
    return v;
}

std::optional<CloudProblem> checkClouds(const CloudValues& v, const HeightModel& m) {
    // The upper height is tested first, so when both are not numbers only the upper one is
    // reported.
    if (!isNumeric(v.yHigh)) return CloudProblem{CloudField::YHigh, 0, notNumberMessage(v.yHigh)};
    if (!isNumeric(v.yLow)) return CloudProblem{CloudField::YLow, 0, notNumberMessage(v.yLow)};

    std::string message;
    // complain takes the field and box of the first complaint only, while message is still empty,
    // but appends every sentence; the problem points at the first failing field and shows all the
    // text.
    CloudProblem first{CloudField::YLow, 0, {}};
    auto complain = [&](CloudField field, int limit, const std::string& sentence) {
        if (message.empty()) first = {field, limit, {}};
        message += sentence;
    };
    const double low = roundHalfEven(numericValue(v.yLow)), high = roundHalfEven(numericValue(v.yHigh));
    if (v.yUserDefined) {
        const std::string sentences = userHeightSentences(low, high, m);
        // The upper field is blamed when high lies above highestAltitude(m), the lower one
        // otherwise.
        if (!sentences.empty())
            complain(high > highestAltitude(m) ? CloudField::YHigh : CloudField::YLow, 0, sentences);
    } else {
        // Stored under a preset too, so they must fit their settings; user
        // limits that pass the checks above always do.
        if (!toInt32(low)) complain(CloudField::YLow, 0, tooLargeSentence(v.yLow));
        // An empty toInt32 result means the rounded value does not fit 32 bits.
        if (!toInt32(high)) complain(CloudField::YHigh, 0, tooLargeSentence(v.yHigh));
    }

    // previous is only compared from the second limit on, so its start value never matters.
    double previous = 0;
    for (int i = 0; i < 5; ++i) {
        const std::string& text = v.limits[size_t(i)];
        if (!isNumeric(text)) {
            complain(CloudField::Limit, i, "Can not be converted to a number: " + text + " ");
            // A limit that is no number ends the loop, since the limits after it cannot be
            // compared with it.
            break;
        }
        const double value = numericValue(text);
        // The length before this limit's checks lets the loop stop after the first limit that drew
        // any complaint.
        const size_t before = message.size();
        if (value > 327 || value < -327)
            complain(CloudField::Limit, i, "The valid range of numbers for color limits is from -327 to 327. ");
        // Each limit must be at least 0.01 above the one before: 1.00 then 1.00 fails, 2.06 then
        // 2.07 passes thanks to the slack.
        if (i > 0 && value < previous + 0.01 - kDecimalSlack)
            complain(CloudField::Limit, i, "The color limits are not in an ascending order. ");
        if (message.size() != before) break;
        previous = value;
    }
    if (message.empty()) return std::nullopt;
    first.message = message;
    return first;
}

int16_t intervalForCompression(int16_t messageInterval, int16_t oldCompress, int16_t newCompress) {
    // Example: interval 60 under compress 1 (factor 2) is 30 per message; under compress 2 (factor
    // 3) that gives 90.
    const double perMessage = double(messageInterval) / factorOf(oldCompress);
    const double period = roundHalfEven(perMessage * factorOf(newCompress));
    // Held like the interval start-up compresses: a period beyond 16 bits
    // (over nine hours a column) is no interval an instrument sends at.
    return clampInt16(static_cast<long long>(period));
}

CloudsApplied applyClouds(const CloudValues& v, Settings& s, MenuState& menus, bool splitView, CloudGrid& grid) {
    // Converted before anything is stored; the check has refused every value
    // that would not convert, 0 only stands in for the record.
    const int32_t low = toInt32(numericValue(v.yLow)).value_or(0);
    const int32_t high = toInt32(numericValue(v.yHigh)).value_or(0);
    std::array<int32_t, 5> limits{};
    // Limits are stored as hundredths, so "1.50" becomes 150.
    for (size_t i = 0; i < 5; ++i) limits[i] = hundredths(numericValue(v.limits[i])).value_or(0);

    // Its lines follow the heights, the preset and the compression: gone
    // before any of them changes. The next layout pass draws it anew.
    if (grid.drawn()) grid.toggleCloudGrid();

    s.Clouds_Y_Low_Value = low;
    s.Clouds_Y_High_Value = high;
    // A user-defined range sets Step_Linear to 0; under a preset the stored index changes only
    // when an option was selected.
    if (v.yUserDefined) {
        s.Clouds_Y_User_Defined = -1;
        s.Step_Linear = 0;
    } else {
        s.Clouds_Y_User_Defined = 0;
        if (v.preset) s.Step_Linear = *v.preset;
    }
    // For a KR15, SavedCloudmode is left as it is, so the mode saved before switching to the KR15
    // survives.
    const bool keepsSaved = s.CEILOMETER == kKR15;
    if (v.bothGraphs) {
        s.Cloudmode = 2;
        if (!keepsSaved) s.SavedCloudmode = 2;
        menus.buttons.CloudHit = true;
        menus.buttons.CloudIntensity = true;
    } else if (s.Cloudmode == 2) {
        s.Cloudmode = 0;
        if (!keepsSaved) s.SavedCloudmode = 0;
        menus.buttons.CloudHit = false;
    }
    s.Clouds_Limit = limits;
    s.Clouds_Color = v.classColours;
    s.HitColor = v.hitColours;
    if (v.pointSize) s.Chit_Point_Size = *v.pointSize;

    CloudsApplied applied;
    // Compared before s.Compress is overwritten, because the interval needs the old factor.
    if (v.compress && *v.compress != s.Compress) {
        s.Message_Interval = intervalForCompression(s.Message_Interval, s.Compress, *v.compress);
        s.Compress = *v.compress;
        applied.compressionChanged = true;
    }
    if (v.showGrid) s.Cloud_Show_Grid = *v.showGrid;
    // In split view, the profile plot copies the cloud graph's height range and preset after they
    // are stored.
    if (splitView) {
        s.Backscatter_Y_User_Defined = s.Clouds_Y_User_Defined;
        s.Backscatter_Y_Low_Value = s.Clouds_Y_Low_Value;
        s.Backscatter_Y_High_Value = s.Clouds_Y_High_Value;
        s.Back_Step_Linear = s.Step_Linear;
        applied.sharedWithProfile = true;
    }
    return applied;
}

}  // namespace nb
