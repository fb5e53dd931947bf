#pragma once
// frmMain: the main window. Thin: it wires timers, the serial control and
// commands to the logic classes.
#include <QMainWindow>

namespace nb {

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
};

}  // namespace nb
