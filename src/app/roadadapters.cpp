#include "app/roadadapters.h"

#include <span>

namespace nb {

bool LogFilesRoad::loggingOn() const { return logs_.loggingOn(); }
void LogFilesRoad::appendStatusLog(const std::string& bytes) { logs_.writeStatusText(bytes); }
bool LogFilesRoad::logOk() const { return logs_.state.LogOk != 0; }
bool LogFilesRoad::takeStatusLogFailure() { return logs_.takeStatusLogFailure(); }
void LogFilesRoad::writeMessageToLog(const std::string& framed) {
    logs_.writeMessageToLog(logs_.state.LogFileNum, framed);
}
void LogFilesRoad::rollLogSliceIfDue() { logs_.rollLogSliceIfDue(); }
long long LogFilesRoad::logDriveFreeBytes() const { return logs_.logDriveFreeBytes(); }

// The graph clips the column at the type's sample count itself.
void WindowGraphs::plotGraphColumn(const ProfileRecord& slot) {
    graph_.plotGraphColumn(std::span<const int32_t>(slot.Profile.data(), slot.Profile.size()), slot.Valid);
    win_.picturesDrawn();
}

void WindowGraphs::plotGraphColumnBackward(const ProfileRecord& slot) {
    graph_.plotGraphColumnBackward(std::span<const int32_t>(slot.Profile.data(), slot.Profile.size()), slot.Valid);
    win_.picturesDrawn();
}

void WindowGraphs::clearCloudGraph() {
    graph_.clearCloudGraph();
    win_.picturesDrawn();
}

// A message's profile plot is drawn when the window shows the pictures: at
// once, save while a file plays, when a frame shows the newest plot only.
void WindowGraphs::redrawBackscatterProfile() {
    profile_.redrawBackscatterProfileLater();
    win_.picturesDrawn();
}

void WindowGraphs::showCloudHitView() {
    views_.showCloudHitView();
    win_.showMenuState();
}

void WindowGraphs::redrawAxisLabels(bool redrawX, bool redrawY) {
    if (redrawX) axes_.requestTimeLabels();
    if (redrawY) axes_.requestHeightLabels();
    axes_.redrawAxisLabels();
    win_.picturesDrawn();
}

}  // namespace nb
