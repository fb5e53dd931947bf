#pragma once
// When the window shows what the display has drawn. Every part that changed
// (the pictures, the instant values, the status bar panels) asks to be shown;
// outside a paced run it is shown at once. While a run of messages is drawn
// faster than a screen can follow (playback), a part is shown at most once a
// frame: what changes within a frame waits, and the window is woken to show
// it at the frame's end, so the newest state is always shown in the end.
// flush() shows whatever waits, at once.
//
// A frame lasts at least kFrameMs, and longer when painting what was shown
// took more than a third of that (a large window): the screen is never asked
// to show more than it can, and a run spends at most about a third of its
// time showing.
#include <cstdint>
#include <functional>

#include "platform/clock.h"

namespace nb {

enum ShownPart : unsigned {
    kShowPictures = 1u,  // the graphs, their label strips and the profile plot
    kShowValues = 2u,    // the instant values, the date-time line and what mirrors them
    kShowPanels = 4u,    // the status bar panels
    kShowStatus = 8u,    // the instrument's status text (the status dialog)
};

// What the pacer makes the window do; every hook must be set.
struct ShowPacerHooks {
    // True while drawing runs ahead of the screen (a file plays).
    std::function<bool()> pacing;
    // Shows these parts (ShownPart bits) now.
    std::function<void(unsigned parts)> show;
    // Calls wake() in about `ms` milliseconds.
    std::function<void(int ms)> wakeLater;
};

class ShowPacer {
public:
    // About 30 frames a second.
    static constexpr int kFrameMs = 33;
    // A frame lasts at least this many times what painting the last one took.
    static constexpr int kPaintShare = 3;

    // Throws std::invalid_argument when a hook is missing.
    ShowPacer(const Clock& clock, ShowPacerHooks hooks, int frameMs = kFrameMs);

    // `parts` changed: shown now, or at the end of the current frame.
    void request(unsigned parts);
    // Shows every part that waits, at once.
    void flush();
    // The wake-up wakeLater asked for: shows what waits once the frame is over.
    void wake();
    // The window spent `ms` milliseconds painting what it was last shown.
    void painted(int64_t ms);
    // How long the current frame lasts.
    int64_t frameMs() const;
    // The parts waiting to be shown.
    unsigned waiting() const { return waiting_; }
    // How often the window was asked to show.
    int shows() const { return shows_; }

private:
    void showNow();

    const Clock& clock_;
    ShowPacerHooks hooks_;
    int frameMs_;
    unsigned waiting_ = 0;
    bool shownOnce_ = false;
    int64_t lastShown_ = 0;
    int64_t paintMs_ = 0;  // painting since the last showing
    bool wakeAsked_ = false;
    int shows_ = 0;
};

}  // namespace nb
