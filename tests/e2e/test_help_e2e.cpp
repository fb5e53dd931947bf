// F1 on the real main window's menu items: the items with a section of their
// own open the help document there, through the viewer (faked here), and
// each section exists in the document that is installed beside the program.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/help.h"
#include "app/mainwindow.h"
#include "eventwait.h"
#include "test_util.h"
#include "windowrig.h"

using namespace nb;

namespace {

class HelpKeyTest : public ::testing::Test, protected testutil::WindowRig {
protected:
    void SetUp() override {
        writeSettings("[NUBIRON]\r\nPort_open=0\r\nLog_File_Path=" + folders.logs + "\r\n");
        w = open({.shownAt = {1000, 700}});
        w->help.document = document;
        w->help.viewer = [this](const std::string& path, const std::string& section) {
            asked.emplace_back(path, section);
            return true;
        };
    }
    void TearDown() override {
        if (w) w->shutdownAndQuit();
    }

    // Highlights `item` in its open menu and presses F1 there, where the
    // keyboard goes while a menu is open. Returns whether the menu was open.
    bool pressF1On(Command item, const char* menuName) {
        QMenu* menu = w->menus().menu(menuName);
        menu->popup(w->mapToGlobal(QPoint(10, 10)));
        if (!testutil::waitUntil([&] { return menu->isVisible(); })) return false;
        menu->setActiveAction(w->menus().menuItem(item));
        QWidget* popup = QApplication::activePopupWidget();
        if (popup != menu) return false;
        QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
        QApplication::sendEvent(popup, &f1);
        QCoreApplication::processEvents();
        return true;
    }

    // The document the build puts beside the program.
    const std::string document = helpDocumentPath(std::filesystem::path(NUBIRON_EXE).parent_path().string());
    std::vector<std::pair<std::string, std::string>> asked;
    std::unique_ptr<MainWindow> w;
};

TEST_F(HelpKeyTest, F1OnThePortAndOffLineItemsOpensTheirSection) {
    ASSERT_TRUE(w->startedOk());
    const std::string html = testutil::readFile(document);
    ASSERT_FALSE(html.empty()) << document;
    const struct {
        Command item;
        const char* section;
    } cases[] = {
        {Command::OpenPort, "port"},
        {Command::ClosePort, "port"},
        {Command::FileOpen, "offline"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.section);
        asked.clear();
        ASSERT_TRUE(pressF1On(c.item, "mnuMode"));
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].first, document);
        EXPECT_EQ(asked[0].second, c.section);
        EXPECT_NE(html.find(std::string("id=\"") + c.section + "\""), std::string::npos);
        EXPECT_FALSE(w->menus().menu("mnuMode")->isVisible()) << "the menu closes for the help";
    }
    // The key only opens the help: the items' own commands did not run.
    EXPECT_FALSE(w->menuState().mnuOpenPort);
    EXPECT_FALSE(w->menuState().mnuFileOpen);
    EXPECT_TRUE(boxes.empty()) << boxes.front();

    // An item without a section of its own: F1 opens nothing.
    asked.clear();
    ASSERT_TRUE(pressF1On(Command::SaveSettings, "mnuMode"));
    EXPECT_TRUE(asked.empty());
    w->menus().menu("mnuMode")->close();

    // Help > Contents opens the document at its top.
    w->runCommand(Command::Contents);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], std::make_pair(document, std::string()));
}

// A help document that is not there is named in the box as the folder is
// named on disk, not as its bytes read one by one.
TEST_F(HelpKeyTest, AMissingDocumentIsNamedInTheBoxAsOnDisk) {
    ASSERT_TRUE(w->startedOk());
    w->messageBoxHook = nullptr;
    w->help.document = helpDocumentPath(dir.path().toStdString() + "/Z\xC3\xBCrich");
    QString shown;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        poll.stop();
        shown = box->text();
        box->accept();
    });
    poll.start();
    w->runCommand(Command::Contents);
    EXPECT_TRUE(asked.empty());
    EXPECT_TRUE(shown.contains(QString::fromUtf8("/Z\xC3\xBCrich/nubiron-help.html"))) << shown.toStdString();
}

}  // namespace
