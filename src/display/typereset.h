#pragma once
// What follows every application of an instrument type's row, at start-up
// and from the instrument type dialog alike: the graphs, the column history
// and the ranges are set to the type's profile length and full range.
#include <functional>

#include "link/instrument.h"
#include "model/graphstate.h"
#include "model/history.h"
#include "model/records.h"
#include "model/settings.h"

namespace nb {

// In this order: entry 0 of the preset table takes the type's full range;
// every history record gets a profile of entries 0 .. ProfileSamples, all 0,
// and the history is empty; the profiles in the ring (decoded for the type
// before) stop counting as valid. The ranges are left to the caller.
void sizeGraphsToType(const InstrumentParams& params, GraphState& graph, History& history, ProfileRing& ring);

// sizeGraphsToType, then the profile plot's and the time-height graph's
// ranges computed anew (computeGraphRanges; `clearCloudGraph` runs when the
// graph's rows change, and a failure is thrown once both have run).
//
// The caller then redraws: both axis-label strips (RedrawAxisLabels with both
// flags), the time-height graph's picture, the profile plot
// (RedrawBackscatterProfile) and the axis captions.
void resetGraphsToType(const InstrumentParams& params, const Settings& settings, GraphState& graph, History& history,
                       ProfileRing& ring, const std::function<void()>& clearCloudGraph);

}  // namespace nb
