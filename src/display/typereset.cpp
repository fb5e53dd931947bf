#include "display/typereset.h"

#include <exception>

#include "display/heights.h"

namespace nb {

void resetGraphsToType(const InstrumentParams& params, const Settings& settings, GraphState& graph, History& history,
                       ProfileRing& ring, const std::function<void()>& clearCloudGraph) {
    setFullRangeRows(graph, params.RangeRows0);
    history.resize(history.HistoryCapacity, params.ProfileSamples);
    // A profile of the old type has another length and another row height:
    // averaging it with the new type's profiles would draw nonsense.
    for (int i = 0; i < kRingSlots; ++i) ring.slot(i).Valid = 0;

    std::exception_ptr failure;
    try {
        computeBackscatterRanges(graph, settings);
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        computeCloudRanges(graph, settings, clearCloudGraph);
    } catch (...) {
        if (!failure) failure = std::current_exception();
    }
    if (failure) std::rethrow_exception(failure);
}

}  // namespace nb
