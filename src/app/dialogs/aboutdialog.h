#pragma once
// frmAbout, "About NUBIRON": the program's name and version, and which
// running copy this is (its instance number, the number of running copies
// and its settings file).
#include <QDialog>
#include <cstdint>
#include <string>

class QLabel;

namespace nb {

// "Instance:" n "/" copies " " file, numbers in decimal, no blank after the
// colon: "Instance:1/1 NUBIRON1.INI". Without a count (0: the lock folder
// could not be read) the number of copies is left out:
// "Instance:25/ NUBIRON25.INI".
std::string aboutInstanceLine(int instanceNumber, int runningCopies, const std::string& iniFileName);

class AboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* parent = nullptr);

    // Form_Load, run at every showing: the copies are counted from the
    // instance locks in `lockDir` (instanceLockDir()).
    void load(int16_t instanceNumber, const std::string& iniFileName, const std::string& lockDir);
    // Loads and shows the box modally until OK or the close box.
    void run(int16_t instanceNumber, const std::string& iniFileName, const std::string& lockDir);

private:
    QLabel* lblInstance_;
};

}  // namespace nb
