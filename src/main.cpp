#include <QApplication>
#include <clocale>

#include "app/mainwindow.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Numbers in settings and log files always use '.', whatever the desktop.
    std::setlocale(LC_NUMERIC, "C");
    nb::MainWindow window;
    window.show();
    return app.exec();
}
