#pragma once
// The real main window in this process, set up as the end-to-end tests of the
// window need it: a folder tree of its own that the process is pointed at,
// the window made on the settings file a test wrote there, its message boxes
// kept or failing the test, shown at the test's size; and the recorded log
// files such a window plays.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QSize>
#include <QTemporaryDir>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/mainwindow.h"
#include "files/logfile.h"
#include "sim/generator.h"
#include "test_util.h"

namespace nb::testutil {

// A fresh folder tree for the program under a temporary root (settings,
// instance locks and log files, laid out as ProgramFolders does), with this
// process pointed at it for as long as it lives. A root that cannot be made
// throws, which fails the test that asked for it.
class ProgramHome {
public:
    ProgramHome()
        : root(rootOf(dir)),
          folders(root),
          configEnv_("XDG_CONFIG_HOME", folders.config),
          runEnv_("XDG_RUNTIME_DIR", folders.run) {}

    // Replaces the first settings file with exactly these bytes.
    void writeSettings(const std::string& bytes) const { writeFile(folders.settingsFile(), bytes); }

    QTemporaryDir dir;
    const std::string root;
    const ProgramFolders folders;

private:
    static std::string rootOf(const QTemporaryDir& d) {
        if (!d.isValid()) throw std::runtime_error("no temporary folder: " + d.errorString().toStdString());
        return d.path().toStdString();
    }

    ScopedEnv configEnv_, runEnv_;
};

// What becomes of the window's message boxes.
enum class Boxes {
    Kept,        // in WindowRig::boxes, for the test to read
    Unexpected,  // each one fails the test
};

// How WindowRig::open makes the window.
struct Opening {
    Clock* clock = nullptr;    // the system clock when null
    Beeper* beeper = nullptr;  // the system beep when null
    Boxes boxes = Boxes::Kept;
    QSize shownAt = {};  // resized to this and shown; not shown when empty
};

// A ProgramHome in which a test opens the real main window.
class WindowRig : public ProgramHome {
public:
    // The window (`W`: the main window or a test's subclass of it) on the
    // settings file as it stands, made and shown as `how` says; once shown,
    // the events its showing queued have run. Its holder lets it go before
    // the rig, which keeps its boxes, and before the clock it was given.
    template <class W = MainWindow>
    std::unique_ptr<W> open(const Opening& how) {
        auto w = std::make_unique<W>(std::string(), how.clock, how.beeper);
        if (how.boxes == Boxes::Kept)
            w->messageBoxHook = [this](const std::string& text) { boxes.push_back(text); };
        else
            w->messageBoxHook = [](const std::string& text) { ADD_FAILURE() << "unexpected box: " << text; };
        if (!how.shownAt.isEmpty()) {
            w->resize(how.shownAt);
            w->show();
            QCoreApplication::processEvents();
        }
        return w;
    }

    // What the kept boxes said, oldest first, for every window opened here.
    std::vector<std::string> boxes;
};

// Message `n` (counted from 1) of a recorded file: an NX29 profile message
// whose profile is its own (its seed is `n`).
inline std::string recordedMessage(int n) {
    sim::MessageOptions o;
    o.seed = static_cast<uint32_t>(n);
    return sim::buildMessage(29, 1726, o);
}

// A log file of the first `count` recorded messages, 15 s apart, the first
// one 15 s after `start`, closed at the last one.
inline std::string recordedFile(int count, OleDate start) {
    std::string bytes = headerLines(start);
    OleDate t = start;
    for (int n = 1; n <= count; ++n) {
        t = addSeconds(t, 15);
        bytes += logRecord(t, recordedMessage(n));
    }
    return bytes + trailerLine(t);
}

// Columns of a graph that carry paint above the bottom ticks (the cursor
// and missing-data marks live in the lowest six rows).
inline int paintedColumns(const QImage& img) {
    int columns = 0;
    for (int x = 0; x < img.width(); ++x)
        for (int y = 0; y + 6 < img.height(); ++y)
            if (img.pixel(x, y) != qRgb(255, 255, 255)) {
                ++columns;
                break;
            }
    return columns;
}

}  // namespace nb::testutil
