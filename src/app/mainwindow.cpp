#include "app/mainwindow.h"

namespace nb {

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) { setWindowTitle("NUBIRON"); }

}  // namespace nb
