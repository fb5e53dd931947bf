/*
 * Forwards each playback call to the display part that does it. The calls that draw on a picture
 * (graph columns forward and back, clearing the cloud graph, the axis labels and the profile) then
 * refresh the window's pictures. The time label, the instant values and the view switch pass on
 * without a refresh.
 */
#include "app/playbackadapter.h"

#include <span>

namespace nb {

void PlaybackDisplayAdapter::setTimeLabel(const std::string& text, Colour colour) {
    instant_.setDateTime(text, colour);
}

void PlaybackDisplayAdapter::showCloudHitView() { views_.showCloudHitView(); }

void PlaybackDisplayAdapter::updateInstantValues(const std::string& message) {
    instant_.updateInstantValues(message);
}

void PlaybackDisplayAdapter::clearInstantValues() { instant_.clearInstantValues(); }

// The graph clips the column at the type's sample count itself.
void PlaybackDisplayAdapter::plotGraphColumn(const ProfileRecord& slot) {
    // The profile goes over as a span on the slot's own storage, with the slot's Valid flag; the
    // backward plot below takes no such flag.
    graphPlot_.plotGraphColumn(std::span<const int32_t>(slot.Profile.data(), slot.Profile.size()), slot.Valid);
    window_.refreshPictures();
}

void PlaybackDisplayAdapter::plotGraphColumnBackward(const ProfileRecord& slot) {
    graphPlot_.plotGraphColumnBackward(std::span<const int32_t>(slot.Profile.data(), slot.Profile.size()));
    window_.refreshPictures();
}

void PlaybackDisplayAdapter::clearCloudGraph() {
    graphPlot_.clearCloudGraph();
    window_.refreshPictures();
}

void PlaybackDisplayAdapter::redrawAxisLabels(bool redrawX, bool redrawY) {
    // Only the requested flags are set before the axes redraw; an axis not asked for keeps
    // whatever flag it already held.
    if (redrawX) graph_.RedrawXLabels = -1;
    if (redrawY) graph_.RedrawYLabels = -1;
    axes_.redrawAxisLabels();
    window_.refreshPictures();
}

void PlaybackDisplayAdapter::redrawBackscatterProfile() {
    profilePlot_.redrawBackscatterProfile();
    window_.refreshPictures();
}

}  // namespace nb
