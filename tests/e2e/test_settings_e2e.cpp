// The real main window with hand-edited and badly saved settings files: it
// opens where the operator can see it, and its save writes back what it did
// not change (the sky window's place, an instrument code it does not know)
// and a window place the next start can use.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QScreen>
#include <QTextEdit>
#include <QTimer>

#include <filesystem>
#include <sys/stat.h>

#include "app/mainwindow.h"
#include "platform/profile.h"
#include "platform/text.h"
#include "eventwait.h"
#include "test_util.h"
#include "windowrig.h"

using namespace nb;

namespace {

class SettingsE2E : public ::testing::Test, protected testutil::ProgramHome {
protected:
    static void saveNow(MainWindow& w) {
        for (QAction* a : w.findChildren<QAction*>()) {
            if (a->text() == "Save Settings &Now") {
                a->trigger();
                return;
            }
        }
        FAIL() << "no Save Settings Now command";
    }

    std::string saved(const std::string& key) const {
        return ProfileDocument(testutil::readFile(folders.settingsFile())).value("NUBIRON", key).value_or("<absent>");
    }
};

TEST_F(SettingsE2E, AWindowPlacedOffTheDesktopOpensOnThePrimaryScreenAndIsSavedThere) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect desk = screen->availableGeometry();
    const struct {
        const char* left;
        bool reported;
    } cases[] = {
        {"-2.147484E+09", true},  // what an overflowed save once wrote
        {"1e30", true},
        {"400000", false},  // a real place, but on no screen of this desktop
    };
    for (const auto& c : cases) {
        writeSettings(std::string("[NUBIRON]\r\nTop=150\r\nLeft=") + c.left + "\r\nWidth=6000\r\nHeight=4500\r\n");
        std::vector<std::string> boxes;
        {
            MainWindow w;
            ASSERT_TRUE(w.startedOk());
            w.messageBoxHook = [&](const std::string& t) { boxes.push_back(t); };
            QCoreApplication::processEvents();
            const QRect g = w.geometry();
            EXPECT_TRUE(desk.intersected(g).width() >= 48 && desk.intersected(g).height() >= 48)
                << c.left << ": window at " << g.x() << "," << g.y();
            saveNow(w);
        }
        EXPECT_EQ(boxes.size(), c.reported ? 1u : 0u) << c.left << ": " << (boxes.empty() ? "" : boxes[0]);
        if (c.reported && !boxes.empty()) {
            EXPECT_NE(boxes[0].find("key Left:"), std::string::npos) << boxes[0];
        }
        const auto left = parseNumber(saved("Left"));
        ASSERT_TRUE(left.has_value()) << saved("Left");
        EXPECT_GE(*left, desk.left() * 15.0) << c.left;
        EXPECT_LT(*left, (desk.right() - 47) * 15.0) << c.left;
    }
}

// The sky window not kept on top opens a quarter of the main window's size
// right and down from its corner; the save writes that place over the keys
// loaded (a place off every screen included).
TEST_F(SettingsE2E, SaveWritesTheSkyWindowPlaceAndKeepsAnUnknownInstrumentCode) {
    writeSettings("[NUBIRON]\r\nTop=150\r\nLeft=300\r\nCEILOMETER=42\r\nSky_Win_Top=1234\r\nSky_Win_Left=-2345\r\n"
                  "Sky_Win_Height=3456\r\nSky_Win_Width=4567\r\n");
    std::vector<std::string> boxes;
    {
        MainWindow w;
        ASSERT_TRUE(w.startedOk());
        w.messageBoxHook = [&](const std::string& t) { boxes.push_back(t); };
        QCoreApplication::processEvents();
        EXPECT_EQ(w.settings().CEILOMETER, 17) << "an unknown code runs as NX17";
        saveNow(w);
    }
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("CEILOMETER"), std::string::npos) << boxes[0];
    EXPECT_EQ(saved("CEILOMETER"), "42");
    const auto number = [&](const char* key) {
        const auto n = parseNumber(saved(key));
        EXPECT_TRUE(n.has_value()) << key << "=" << saved(key);
        return n.value_or(0);
    };
    // A frame's border may lie between the two places: a few pixels.
    EXPECT_NEAR(number("Sky_Win_Left"), number("Left") + number("Width") / 4, 75);
    EXPECT_NEAR(number("Sky_Win_Top"), number("Top") + number("Height") / 4, 75);
    EXPECT_GT(number("Sky_Win_Width"), 0);
    EXPECT_GT(number("Sky_Win_Height"), 0);
}

// A hand-edited file full of values the program cannot use: the start-up
// report names every one in a box that stays on the screen, its text
// scrolling and its OK within reach.
TEST_F(SettingsE2E, ALongStartupReportStaysOnTheScreen) {
    const std::vector<std::string> keys = {
        "Start_Of_Information",       "Status_Log",          "Enable_Zip",
        "Del_After_Zip",              "Backscatter_X_Low_Value", "Backscatter_X_High_Value",
        "Backscatter_X_User_Defined", "Backscatter_Y_Low_Value", "Backscatter_Y_High_Value",
        "Backscatter_Y_User_Defined", "Backscatter_Mode",    "Backscatter_Averages",
        "Back_Draw_Width",            "Step_Linear",         "Back_Step_Linear",
        "Units",                      "Cloud_Show_Grid",     "Backscatter_Show_Grid",
        "Clouds_Y_Low_Value",         "Clouds_Y_High_Value", "Clouds_Y_User_Defined",
        "Clouds_Limit_0",             "Clouds_Limit_1",      "Clouds_Limit_2",
        "Clouds_Limit_3",             "Clouds_Limit_4",      "Clouds_Color_0",
        "Clouds_Color_1",             "Clouds_Color_2",      "Clouds_Color_3",
        "Clouds_Color_4",             "Cloudhit_Color",      "Vertical_V_Color",
        "Highest_S_Color",            "Chit_Point_Size",     "Cloudmode",
        "Compress",                   "Cloud_Amount",        "Show_Sky_Cond",
        "Sky_Cond_On_Top",            "Sky_Win_Height",      "Sky_Win_Width",
    };
    std::string file = "[NUBIRON]\r\n";
    for (const auto& k : keys) file += k + "=not a number\r\n";
    writeSettings(file);

    struct Seen {
        bool shown = false;
        QRect frame, ok;
        QString text;
        int scrollRange = 0;
    } seen;
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box || !box->isVisible()) return;
        watch.stop();
        seen.shown = true;
        seen.frame = box->frameGeometry();
        for (QLabel* l : box->findChildren<QLabel*>()) seen.text += l->text() + "\n";
        for (QPlainTextEdit* t : box->findChildren<QPlainTextEdit*>()) seen.text += t->toPlainText() + "\n";
        for (QTextEdit* t : box->findChildren<QTextEdit*>())
            if (t->isVisible()) seen.text += t->toPlainText() + "\n";
        for (QAbstractScrollArea* a : box->findChildren<QAbstractScrollArea*>())
            if (a->isVisible()) seen.scrollRange = std::max(seen.scrollRange, a->verticalScrollBar()->maximum());
        auto* buttons = box->findChild<QDialogButtonBox*>();
        QPushButton* ok = buttons ? buttons->button(QDialogButtonBox::Ok) : nullptr;
        if (!ok || !ok->isVisible()) {
            ADD_FAILURE() << "no OK button";
            box->close();
            return;
        }
        seen.ok = QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size());
        ok->click();
    });
    watch.start();

    MainWindow w;
    w.show();
    ASSERT_TRUE(testutil::waitUntil([&] { return seen.shown; }));
    watch.stop();
    const QRect screen = w.screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(seen.frame)) << seen.frame.y() << "+" << seen.frame.height() << " on "
                                             << screen.y() << "+" << screen.height();
    EXPECT_TRUE(screen.contains(seen.ok)) << seen.ok.y() << " on " << screen.y() << "+" << screen.height();
    EXPECT_GT(seen.scrollRange, 0) << "the report is longer than the screen: its text scrolls";
    for (const auto& k : keys)
        EXPECT_TRUE(seen.text.contains(QString::fromStdString("key " + k + ":"))) << k;
    // The defaults were taken and the window runs.
    EXPECT_EQ(w.settings().Units, 0);
    EXPECT_TRUE(w.startedOk());
}

// Started as "nubiron 5" while a named pipe stands where number 1's lock
// belongs: the copy is number 2 and runs on NUBIRON5.INI, which the start-up
// report names, under a heading for start-up notes (no setting was refused);
// with a refused setting both come, each under its own heading.
TEST_F(SettingsE2E, TheStartupReportNamesTheSettingsFileTheCopyRunsOn) {
    const std::string locks = folders.run + "/nubiron";
    std::filesystem::create_directories(locks);
    const std::string pipe = locks + "/NUBIRON1.INI.lock";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string note = "Cannot open the instance lock: Cannot use " + pipe +
                             ": it is a named pipe, not an ordinary file. The number 1 counts as in use: this copy "
                             "is number 2 with the settings file ";
    const struct {
        const char* commandLine;
        std::string file, keys, report;
    } cases[] = {
        {"5", "NUBIRON5.INI", "",
         "Notes on starting with the settings file " + folders.settingsFile("NUBIRON5.INI") + ":\n\n" + note +
             "NUBIRON5.INI."},
        {"", "NUBIRON2.INI", "",
         "Notes on starting with the settings file " + folders.settingsFile("NUBIRON2.INI") + ":\n\n" + note +
             "NUBIRON2.INI."},
        {"5", "NUBIRON5.INI", "Units=metres\r\n",
         "Some settings in " + folders.settingsFile("NUBIRON5.INI") + " could not be used:\n\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.commandLine + "\" " + c.keys);
        testutil::writeFile(folders.settingsFile(c.file), "[NUBIRON]\r\nMain_Caption=Mast\r\n" + c.keys);
        std::vector<std::string> boxes;
        {
            MainWindow w(c.commandLine);
            ASSERT_TRUE(w.startedOk());
            w.messageBoxHook = [&](const std::string& t) { boxes.push_back(t); };
            QCoreApplication::processEvents();
            EXPECT_EQ(w.settings().Main_Caption, "Mast") << "the copy did not read " << c.file;
        }
        ASSERT_EQ(boxes.size(), 1u);
        if (c.keys.empty()) {
            EXPECT_EQ(boxes[0], c.report);
            continue;
        }
        // The refused setting first, then the note under a heading of its own.
        EXPECT_EQ(boxes[0].rfind(c.report, 0), 0u) << boxes[0];
        EXPECT_NE(boxes[0].find("Units"), std::string::npos) << boxes[0];
        const std::string tail = "\n\nNotes on starting:\n" + note + c.file + ".";
        EXPECT_TRUE(boxes[0].ends_with(tail)) << boxes[0];
    }
    EXPECT_TRUE(std::filesystem::is_fifo(pipe));
}

}  // namespace
