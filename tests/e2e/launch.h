#pragma once
// Starting the real program and the simulator for the end-to-end tests: the
// program in its own folder tree under the offscreen platform, the simulator
// on a pseudo-terminal link the program's settings name as its port.
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <chrono>
#include <functional>
#include <thread>

#include "test_util.h"

namespace nb::testutil {

// Polls `done` until it holds; false once `limit` has passed. For a test
// that watches another process and runs no event loop of its own.
inline bool waitUntil(const std::function<bool()>& done, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// True once the simulator's link `tty` exists (a generous deadline).
inline bool linkAppears(const QString& tty) {
    for (int i = 0; i < 100 && !QFileInfo::exists(tty); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return QFileInfo::exists(tty);
}

// The program with its settings and instance lock in `folders`; `inChild`
// runs in the child before the program does. True once it started.
inline bool startProgram(QProcess& program, const ProgramFolders& folders,
                         const std::function<void()>& inChild = {}) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_CONFIG_HOME", QString::fromStdString(folders.config));
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(folders.run));
    program.setProcessEnvironment(env);
    if (inChild) program.setChildProcessModifier(inChild);
    program.start(NUBIRON_EXE, {});
    return program.waitForStarted(5000);
}

// True once `program` holds the line behind the link `tty` open. The
// simulator should start sending only then: what it wrote before would be
// flushed when the port opens.
inline bool holdsLine(const QProcess& program, const QString& tty) {
    const QString slave = QFileInfo(tty).canonicalFilePath();
    for (int i = 0; i < 200; ++i) {
        const QString fdDir = QString("/proc/%1/fd").arg(program.processId());
        for (const QFileInfo& fd : QDir(fdDir).entryInfoList(QDir::System | QDir::NoDotAndDotDot))
            if (fd.symLinkTarget() == slave) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

}  // namespace nb::testutil
