#include <QApplication>
#include <clocale>
#include <cstdlib>
#include <gtest/gtest.h>

// Every test program gets a QApplication (widgets and painting need one) on
// the offscreen platform with the C locale, whatever the caller's desktop.
int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("LC_ALL", "C", 1);
    std::setlocale(LC_ALL, "C");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
