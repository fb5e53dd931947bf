#include "display/typereset.h"

#include "display/heights.h"

namespace nb {

void sizeGraphsToType(const InstrumentParams& params, GraphState& graph, History& history, ProfileRing& ring) {
    setFullRangeRows(graph, params.RangeRows0);
    history.resize(history.HistoryCapacity, params.ProfileSamples);
    // A profile of the old type has another length and another row height:
    // averaging it with the new type's profiles would draw nonsense.
    for (int i = 0; i < kRingSlots; ++i) ring.slot(i).Valid = 0;
}

void resetGraphsToType(const InstrumentParams& params, const Settings& settings, GraphState& graph, History& history,
                       ProfileRing& ring, const std::function<void()>& clearCloudGraph) {
    sizeGraphsToType(params, graph, history, ring);
    computeGraphRanges(graph, settings, clearCloudGraph);
}

}  // namespace nb
