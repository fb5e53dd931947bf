#include <QApplication>
#include <clocale>
#include <csignal>

#include "app/endrequests.h"
#include "app/mainwindow.h"

int main(int argc, char** argv) {
    // A write past the file-size limit then fails with EFBIG and is handled
    // like a full disk, instead of ending the program in the middle of a record.
    std::signal(SIGXFSZ, SIG_IGN);
    QApplication app(argc, argv);
    // Numbers in settings and log files always use '.', whatever the desktop.
    std::setlocale(LC_NUMERIC, "C");
    app.setQuitOnLastWindowClosed(false);  // the main window's own shutdown ends the program
    const std::string commandLine = argc > 1 ? argv[1] : "";
    nb::MainWindow window(commandLine);
    if (!window.startedOk()) return 1;
    window.show();
    return nb::runProgramLoop();
}
