// The communication settings dialog: loading the serial control's settings,
// what OK applies, the port switch through the port controller, and the
// dialog itself.
#include <gtest/gtest.h>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/dialogs/configscrndialog.h"
#include "test_util.h"

using namespace nb;

namespace {

// A serial line whose failures a test can switch on. Opening any port listed in deadPorts throws a
// device-unavailable RuntimeError that names the port. While refuseSettings is set, every settings
// write throws an invalid-property-value error. Everything else goes on to FakeSerialLine.
class Line : public FakeSerialLine {
public:
    std::set<int16_t> deadPorts;
    bool refuseSettings = false;
    void setPortOpen(bool open) override {
        // Only opening is checked, against the port chosen at that moment, so a switch to a dead
        // port fails when it is opened, and closing one always goes through.
        if (open && deadPorts.count(commPort()))
            throw RuntimeError(kErrDeviceUnavailable, "No such device: com" + std::to_string(commPort()));
        FakeSerialLine::setPortOpen(open);
    }
    void setSettings(const std::string& s) override {
        // The throw comes before the base call, so the line keeps the settings it had.
        if (refuseSettings) throw RuntimeError(kErrInvalidPropertyValue, "Invalid property value");
        FakeSerialLine::setSettings(s);
    }
};

// Members are built in declaration order, so port and dialog come after every object they are
// handed; moving them up would give them members not yet constructed.
struct CommWorld {
    FakeClock clock;
    FakeWaiter waiter{clock};
    Line line;
    testutil::KeyedPanels panels;
    Settings settings;
    LinkState link;
    CurrentMessage current;
    PortMarks shown;
    // The first hook keeps the latest port marks in shown, which the failed-switch test reads; the
    // other three hooks do nothing.
    PortController port{line, waiter, clock, panels, settings, link, current,
                        PortHooks{[this](const PortMarks& m) { shown = m; }, [](const RuntimeError&) {},
                                  [](const std::string&) {}, [] {}}};
    // Every message box text the dialog would show lands here through messageBoxHook, so tests can
    // count and read them without a real box.
    std::vector<std::string> boxes;

    ConfigScrnDialog dialog{settings, line, port, nullptr};
    CommWorld() {
        dialog.messageBoxHook = [this](const std::string& t) { boxes.push_back(t); };
    }
    template <typename T>
    T* child(const char* name) {
        // Looks the child up by object name; a name that matches no child gives null, and the
        // tests use the result at once.
        return dialog.findChild<T*>(name);
    }
    void clickOk() { child<QPushButton>("OKButton")->click(); }
};

}  // namespace

TEST(ConfigScrn, LoadShowsTheLineSettingsAndKeepsWhatItHasNoOptionFor) {
    struct Case {
        const char* stored;
        const char* baud;
        const char* parity;
        const char* data;
        const char* stop;
        const char* okWrites;  // with nothing touched
    } cases[] = {
        {"19200,n,8,1", "19200", "N", "8", "1", "19200,N,8,1"},
        {"1200,o,7,2", "1200", "O", "7", "2", "1200,O,7,2"},
        {"9600,m,8,1", "9600", "m", "8", "1", "9600,m,8,1"},      // mark parity kept
        {"19200,E,5,1", "19200", "E", "5", "1", "19200,E,5,1"},   // 5 data bits kept
        {"19200,s,6,2", "19200", "s", "6", "2", "19200,s,6,2"},
        {"57600,N,8,1", "57600", "N", "8", "1", "57600,N,8,1"},   // unlisted baud kept
        {"19200,N,8,1.5", "19200", "N", "8", "1", "19200,N,8,1"}, // read from its first character
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        FakeSerialLine line;
        line.setSettings(c.stored);
        // Parity letters n, o and e come back upper case, while m and s are kept as they are
        // stored.
        const CommValues v = loadComm(line, Settings{}, false);
        EXPECT_EQ(v.baud, c.baud);
        EXPECT_EQ(v.parity, c.parity);
        EXPECT_EQ(v.dataBits, c.data);
        EXPECT_EQ(v.stopBits, c.stop);
        // What OK writes when nothing is touched: "19200,n,8,1" writes back as "19200,N,8,1", and
        // "19200,N,8,1.5" loses its ".5".
        EXPECT_EQ(commSettingsText(v), c.okWrites);
    }
}

TEST(ConfigScrn, OkStoresTheModemFieldsWithoutLineBreaksAndTitlesTheWindow) {
    CommWorld w;
    CommValues v = loadComm(w.line, w.settings, false);
    v.modemUsed = true;
    // The length 14 is given so the string keeps the NUL and the four digits after it; the
    // expected "ATDT5551234" shows the CR, LF and NUL all dropped.
    v.modemInit = std::string("ATDT\r\n555\0001234", 14);
    v.port = 4;
    v.parity = "E";
    CommResult r = applyComm(v, w.settings, w.line, w.port);
    EXPECT_FALSE(r.failure);
    EXPECT_EQ(w.settings.Modem_used, 1);
    EXPECT_EQ(w.settings.Modem_Initialization_String, "ATDT5551234");
    EXPECT_EQ(w.line.commPort(), 4);
    // Only the parity was changed; the baud rate, data bits and stop bits are the fake line's own.
    EXPECT_EQ(w.line.settings(), "19200,E,8,1");
    EXPECT_EQ(r.windowTitle, "NUBIRON - Port 4");

    // With a caption of the operator's the title stays.
    w.settings.Main_Caption = "Roof";
    r = applyComm(v, w.settings, w.line, w.port);
    // An empty optional means the window keeps its title.
    EXPECT_FALSE(r.windowTitle);
    // With the port open, a click on the port frame is answered with kClosePortFirstText; with it
    // closed, nothing is shown.
    EXPECT_EQ(portFrameClick(true), kClosePortFirstText);
    EXPECT_FALSE(portFrameClick(false));
}

TEST(ConfigScrn, RefusedSettingsAreReportedAfterTheModemFieldsAndPortAreApplied) {
    CommWorld w;
    w.line.refuseSettings = true;
    CommValues v = loadComm(w.line, w.settings, false);
    v.modemInit = "ATZ";
    v.port = 2;
    const CommResult r = applyComm(v, w.settings, w.line, w.port);
    ASSERT_TRUE(r.failure);
    // The settings are refused, yet the modem string and the port switch made before that stay
    // applied.
    EXPECT_EQ(r.failure->what(), std::string("Invalid property value"));
    EXPECT_EQ(w.settings.Modem_Initialization_String, "ATZ");
    EXPECT_EQ(w.line.commPort(), 2);
    // The title follows the port that is in use now.
    EXPECT_EQ(r.windowTitle, "NUBIRON - Port 2");
    v.port = 2;
    // Applying the same port a second time gives no new title.
    EXPECT_FALSE(applyComm(v, w.settings, w.line, w.port).windowTitle);
}

TEST(ConfigScrn, DialogShowsUnlistedValuesAndOkKeepsThem) {
    CommWorld w;
    w.line.setSettings("57600,m,6,1");
    w.line.setCommPort(3);
    w.settings.Modem_used = 1;
    w.settings.Modem_Initialization_String = "ATDT1";
    // A zero timer fires only once run() is in the dialog's own event loop, so the checks see the
    // dialog as loaded and shown.
    QTimer::singleShot(0, &w.dialog, [&] {
        EXPECT_TRUE(w.dialog.isModal());
        auto* baud = w.child<QComboBox>("cboBaud");
        EXPECT_EQ(baud->currentText(), "57600");
        // The unlisted 57600 stands as the current text of the baud list without changing how many
        // entries it has.
        EXPECT_EQ(baud->count(), 9);
        EXPECT_EQ(w.child<QComboBox>("cboPort")->currentText(), "com3");
        EXPECT_TRUE(w.child<QComboBox>("cboPort")->isEnabled());
        // Mark parity and 6 data bits match none of these options, so none is checked.
        for (const char* name : {"NoParity", "OddParity", "EvenParity", "Data7", "Data8"})
            EXPECT_FALSE(w.child<QRadioButton>(name)->isChecked()) << name;
        EXPECT_TRUE(w.child<QRadioButton>("Stop1")->isChecked());
        EXPECT_TRUE(w.child<QCheckBox>("ChkModem")->isChecked());
        EXPECT_EQ(w.child<QLineEdit>("txtModemInitialization")->text(), "ATDT1");
        w.clickOk();
    });
    EXPECT_EQ(w.dialog.run(), "NUBIRON - Port 3");
    // OK writes the unlisted values back unchanged.
    EXPECT_EQ(w.line.settings(), "57600,m,6,1");
    EXPECT_EQ(w.dialog.windowTitle(), "Communication Settings");
}

TEST(ConfigScrn, FailedSwitchKeepsTheDialogOpenOnTheOldPortAndCancelStoresNoMore) {
    CommWorld w;
    // The line opens on its default port, com1, which is why the list goes back to com1 below.
    w.port.mnuOpenPortClick();
    ASSERT_TRUE(w.line.portOpen());
    w.line.deadPorts = {5};
    // The list is disabled while the port is open; a test can still pick
    // another entry to see what OK does with a port that will not open.
    QTimer::singleShot(0, &w.dialog, [&] {
        auto* ports = w.child<QComboBox>("cboPort");
        EXPECT_FALSE(ports->isEnabled());
        ports->setCurrentIndex(4);
        w.child<QRadioButton>("Data7")->setChecked(true);
        w.clickOk();
        // A failed switch leaves the dialog open so the operator can pick again.
        EXPECT_TRUE(w.dialog.isVisible());
        EXPECT_EQ(ports->currentText(), "com1");
        w.child<QPushButton>("CancelButton")->click();
    });
    // Cancel ends run() with no result.
    EXPECT_FALSE(w.dialog.run());
    ASSERT_EQ(w.boxes.size(), 1u);
    EXPECT_EQ(w.boxes[0], "No such device: com5");
    EXPECT_EQ(w.line.commPort(), 1);
    EXPECT_TRUE(w.line.portOpen());
    // The port marks last sent through the hook still show the port as open.
    EXPECT_TRUE(w.shown.openPortChecked);
    EXPECT_EQ(w.line.settings(), "19200,n,8,1");  // the step after the switch did not run
}

TEST(ConfigScrn, ClickOnThePortFrameWhileOpenIsRefused) {
    CommWorld w;
    w.dialog.prepare();
    w.dialog.show();
    // The press is delivered straight to the widget at a point 5 pixels in from its corner, not
    // through the window system.
    auto press = [&](QWidget* target) {
        QMouseEvent e(QEvent::MouseButtonPress, QPointF(5, 5), target->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &e);
    };
    press(w.child<QGroupBox>("frmPorts"));
    EXPECT_TRUE(w.boxes.empty());  // closed port: nothing to refuse
    w.dialog.hide();

    w.port.mnuOpenPortClick();
    // prepare() reloads the dialog, so it sees the port that was just opened.
    w.dialog.prepare();
    w.dialog.show();
    // A click on the disabled list reaches its frame.
    press(w.child<QComboBox>("cboPort"));
    ASSERT_EQ(w.boxes.size(), 1u);
    EXPECT_EQ(w.boxes[0], "Close the port before changing it.");
}

// A modem string the operator leaves as it is keeps its value byte for byte,
// a NUL from a hand-edited settings file included, whether nothing or only
// another field was changed; one typed anew is still put on one line. The
// load and apply pair and the real dialog's OK alike.
TEST(ConfigScrn, AnUneditedModemStringKeepsItsBytes) {
    using namespace std::string_literals;
    // The s suffix keeps the NUL inside the string instead of ending it there.
    const std::string stored = "ATDT\0 555\xE9"s;
    const struct {
        const char* what;
        bool viaDialog;
        std::function<void(CommWorld&)> edit;
        int16_t modemUsed;
        std::string expected;
    } cases[] = {
        {"load and apply", false, nullptr, 1, stored},
        {"the dialog, OK at once", true, [](CommWorld&) {}, 1, stored},
        {"the dialog, the modem box changed", true,
         [](CommWorld& w) { w.child<QCheckBox>("ChkModem")->click(); }, 0, stored},
        {"the dialog, another line setting", true,
         [](CommWorld& w) { w.child<QRadioButton>("Data7")->setChecked(true); }, 1, stored},
        {"the dialog, the string typed anew", true,
         [](CommWorld& w) {
             // The length 5 lets the NUL reach the line edit; the expected "ATZ" shows the NUL and
             // the CR dropped from newly typed text.
             w.child<QLineEdit>("txtModemInitialization")->setText(QString::fromLatin1("AT\0Z\r"s.data(), 5));
         },
         1, "ATZ"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh world for each case, so the settings and the message box list start over.
        CommWorld w;
        w.settings.Modem_used = 1;
        w.settings.Modem_Initialization_String = stored;
        if (c.viaDialog) {
            QTimer::singleShot(0, &w.dialog, [&] {
                // The edit runs inside the dialog's loop, before OK.
                c.edit(w);
                w.clickOk();
            });
            w.dialog.run();
            EXPECT_FALSE(w.dialog.isVisible());
        } else {
            // Here the load and apply pair runs without the dialog, so the case's edit is never
            // called.
            EXPECT_FALSE(applyComm(loadComm(w.line, w.settings, false), w.settings, w.line, w.port).failure);
        }
        // None of the cases ends with a message box.
        EXPECT_TRUE(w.boxes.empty());
        EXPECT_EQ(w.settings.Modem_used, c.modemUsed);
        EXPECT_EQ(w.settings.Modem_Initialization_String, c.expected);
    }
}
