#pragma once
// The backscatter profile plot picLines: one profile as a line, height upward
// and backscatter value across. It shows the newest profile, the average of
// the last few profiles of the ring, or both (the average drawn over the
// newest), with the axes and their label strips drawn by Axes.
#include <array>
#include <cstdint>
#include <span>

#include "model/settings.h"
#include "display/axes.h"
#include "display/canvas.h"
#include "model/graphstate.h"
#include "link/instrument.h"
#include "model/records.h"

namespace nb {

// Profile samples of the rows low..high, kept inside the profile: from the
// rounded first sample (never below 0) to the rounded last one, never past
// min(profileSamples, 2048). Empty (last < first) when nothing is left.
struct SampleRange {
    long long first = 0;
    long long last = -1;
};
SampleRange profileSampleRange(int16_t rowLow, int16_t rowHigh, double samplesPerRow, int16_t profileSamples);

// What a profile line needs besides its samples, rows and value limits.
struct ProfileLineInputs {
    double SamplesPerRow = 1.0;
    int16_t ProfileSamples = 0;
    int16_t BackStepLinear = 0;  // height preset, 0 linear
    int16_t BackDrawWidth = 1;   // pen width in pixels, held to 1..3
};

// One profile as a clamped polyline on `pic`, value across (valueLow at the
// left edge) and samples upward. It starts with a segment from value 0 on the
// bottom edge. Values beyond the high clamp (inside the right edge by the pen
// width plus one pixel) or the low clamp (as far outside the left edge) draw
// a line to that clamp, nothing along it while they stay there, and a line
// back when they return; one clamp state serves both edges, so a jump from
// one side to the other only moves. `colour` is a 0x00BBGGRR value.
template <typename Sample>
void drawProfileLine(std::span<const Sample> profile, int16_t rowLow, int16_t rowHigh, Canvas& pic,
                     int16_t valueLow, int16_t valueHigh, Colour colour, const ProfileLineInputs& in);
extern template void drawProfileLine<int32_t>(std::span<const int32_t>, int16_t, int16_t, Canvas&, int16_t,
                                              int16_t, int32_t, const ProfileLineInputs&);
extern template void drawProfileLine<float>(std::span<const float>, int16_t, int16_t, Canvas&, int16_t, int16_t,
                                            int32_t, const ProfileLineInputs&);

using ProfileValues = std::array<float, kProfileEntries>;

class ProfilePlot {
public:
    // `axes` must draw its profile-plot grid onto `picLines`; its value and
    // height label strips (picXLabelsBack, picYLabelsBack) are cleared with
    // the plot. The ring is written: a change of SamplesPerRow invalidates
    // the older slots for averaging.
    ProfilePlot(Canvas& picLines, Axes& axes, ProfileRing& ring, const CurrentMessage& message,
                const InstrumentParams& params, const Settings& settings, const GraphState& state);

    // The plot for the current Backscatter_Mode: 1 newest, 2 average, 3 both.
    void redrawBackscatterProfile();
    // The same for a run of messages drawn faster than a screen shows them:
    // what the message changes in the records (the ring slots a new sample
    // spacing leaves out of the average) is done now; the drawing is made
    // when one of the plot's pictures is next used (shown, copied, printed,
    // drawn on), from the records as they are then, and serves every call
    // made before it. Whatever changes what the plot shows asks for it
    // again, so a plot drawn late is pixel for pixel the plot drawn right
    // after the newest message, and skipping a drawing changes nothing that
    // a later one reads (the average and scaled samples are the drawing's
    // own scratch, written before they are read).
    void redrawBackscatterProfileLater();
    // Clears the plot and its strips, draws `profile` in black and the axes.
    void drawBackscatterProfile(std::span<const int32_t> profile);
    void drawProfileLong(std::span<const int32_t> profile, int16_t rowLow, int16_t rowHigh, Canvas& pic,
                         int16_t valueLow, int16_t valueHigh, Colour colour);
    void drawProfileSingle(std::span<const float> profile, int16_t rowLow, int16_t rowHigh, Canvas& pic,
                           int16_t valueLow, int16_t valueHigh, Colour colour);
    // The average in green over what is shown; no clearing, no axes.
    void drawAverageProfile(std::span<const float> average);
    // Averages the valid profiles among the `count` newest slots from `index`
    // back (count held to 1..30) over the sample range of the rows; the newer
    // family is divided by 10. True when at least one valid profile was found.
    // A SamplesPerRow other than the last one seen first leaves every slot
    // but `index` out (marked not valid).
    bool averageProfiles(std::span<float> average, ProfileRing& ring, int16_t index, int16_t count,
                         int16_t rowLow, int16_t rowHigh);

    // Scratch of the drawing: the samples of the shown rows as the last
    // drawing left them.
    const ProfileValues& averageProfile() const { return averageProfile_; }
    const ProfileValues& scaledProfile() const { return scaledProfile_; }
    double prevSamplesPerRow() const { return prevSamplesPerRow_; }
    // Drawings of the whole plot made so far (immediate and late ones).
    int drawings() const { return drawings_; }

private:
    ProfileLineInputs lineInputs() const;
    void clearPictures();
    // What a redraw changes besides pixels: the averaging's restart on a new
    // sample spacing, in the modes that average.
    void keepRecords();
    void forgetOtherSpacings(ProfileRing& ring, int newest);
    // The averaging without touching the ring.
    bool averageOf(std::span<float> average, const ProfileRing& ring, int newest, int16_t count, int16_t rowLow,
                   int16_t rowHigh) const;
    // The drawing of redrawBackscatterProfile from the records as they are.
    void drawPlot();
    void drawIfPending();

    Canvas& pic_;
    Axes& axes_;
    ProfileRing& ring_;
    const CurrentMessage& msg_;
    const InstrumentParams& params_;
    const Settings& s_;
    const GraphState& st_;

    // Live for the whole run and never cleared: each redraw overwrites the
    // samples of the shown range only.
    ProfileValues averageProfile_{};
    ProfileValues scaledProfile_{};
    double prevSamplesPerRow_ = 0;  // so the first averaging keeps the newest profile alone
    bool drawPending_ = false;      // redrawBackscatterProfileLater's drawing is still to be made
    int drawings_ = 0;
};

}  // namespace nb
