// The about box (which copy this is, counted from the instance locks) and
// the start-up options dialog (three keys written to the settings file at
// once, on OK only).
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/dialogs/aboutdialog.h"
#include "app/dialogs/dialogsupport.h"
#include "app/dialogs/startdialog.h"
#include "app/startup.h"
#include "platform/instancelock.h"
#include "test_util.h"

using namespace nb;
using testutil::readFile;
using testutil::writeFile;
using namespace std::string_literals;

namespace {

// Another running copy as the lock folder sees it: the lock of one settings
// file, held on a descriptor of its own (so it is held against this process
// too), with that copy's process id in it.
class HeldLock {
public:
    HeldLock(const std::string& dir, const std::string& name, const std::string& pid) {
        std::filesystem::create_directories(dir);
        fd_ = ::open((dir + "/" + name + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        held_ = fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) == 0 &&
                ::pwrite(fd_, pid.data(), pid.size(), 0) == ssize_t(pid.size());
    }
    ~HeldLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;
    bool held() const { return held_; }

private:
    int fd_ = -1;
    bool held_ = false;
};

}  // namespace

TEST(AboutBox, InstanceLine) {
    EXPECT_EQ(aboutInstanceLine(1, 1, "NUBIRON1.INI"), "Instance:1/1 NUBIRON1.INI");
    EXPECT_EQ(aboutInstanceLine(2, 3, "NUBIRON07.INI"), "Instance:2/3 NUBIRON07.INI");
    EXPECT_EQ(aboutInstanceLine(25, 25, "NUBIRON25.INI"), "Instance:25/25 NUBIRON25.INI");
    // No count (the lock folder could not be read): the number is left out.
    EXPECT_EQ(aboutInstanceLine(25, 0, "NUBIRON25.INI"), "Instance:25/ NUBIRON25.INI");
}

TEST(AboutBox, CountsEachRunningCopyOnceFromTheLocks) {
    testutil::ByteNamedTempDir root;
    const std::string dir = root.path() + "/nubiron";
    EXPECT_EQ(InstanceLock::countHolders(dir), 0);  // no folder yet

    {
        // This copy, started with the number 3: two locks, one copy.
        const InstanceClaim me = claimInstance(dir, "3");
        ASSERT_EQ(me.locks.size(), 2u);
        EXPECT_EQ(InstanceLock::countHolders(dir), 1);
        HeldLock other(dir, "NUBIRON2.INI", "4000001\n");
        ASSERT_TRUE(other.held());
        EXPECT_EQ(InstanceLock::countHolders(dir), 2);
    }
    // Locks of copies that have ended count no more, whatever they hold.
    writeFile(dir + "/NUBIRON5.INI.lock", "4000005\n");
    EXPECT_EQ(InstanceLock::countHolders(dir), 0);

    // The 25th of 25 copies (numbers beyond 20 count too).
    std::vector<std::unique_ptr<HeldLock>> others;
    for (int n = 1; n <= 24; ++n) {
        others.push_back(std::make_unique<HeldLock>(dir, instanceFileName(n), std::to_string(4000100 + n)));
        ASSERT_TRUE(others.back()->held());
    }
    const InstanceClaim me = claimInstance(dir, "");
    ASSERT_EQ(me.InstanceNumber, 25);
    AboutDialog about;
    about.load(me.InstanceNumber, me.IniFileName, dir);
    about.show();
    QApplication::processEvents();
    EXPECT_EQ(about.windowTitle(), "About NUBIRON");
    EXPECT_EQ(about.findChild<QLabel*>("lblInstance")->text(), "Instance:25/25 NUBIRON25.INI");
    EXPECT_EQ(about.findChild<QLabel*>("Label1")->text(), "Nubiron  Version 2.0");
    about.findChild<QPushButton*>("Command1")->click();
    EXPECT_FALSE(about.isVisible());
}

// A named pipe among the locks, nobody at its other end, is no copy: the
// count passes it over at once instead of waiting for a writer.
TEST(AboutBox, APipeAmongTheLocksIsPassedOverAtOnce) {
    testutil::ByteNamedTempDir root;
    const std::string dir = root.path() + "/nubiron";
    const InstanceClaim me = claimInstance(dir, "");
    ASSERT_EQ(me.InstanceNumber, 1);
    ASSERT_EQ(::mkfifo((dir + "/NUBIRON3.INI.lock").c_str(), 0600), 0);
    const auto counted = testutil::inChildWithin([&] { return std::to_string(InstanceLock::countHolders(dir)); });
    ASSERT_TRUE(counted) << "counting the copies waited on the pipe";
    EXPECT_EQ(*counted, "1");
    AboutDialog about;
    about.load(me.InstanceNumber, me.IniFileName, dir);
    EXPECT_EQ(about.findChild<QLabel*>("lblInstance")->text(), "Instance:1/1 NUBIRON1.INI");
}

TEST(AboutBox, AloneItIsInstanceOneOfOne) {
    testutil::ByteNamedTempDir root;
    const std::string dir = root.path() + "/nubiron";
    const InstanceClaim me = claimInstance(dir, "");
    AboutDialog about;
    QTimer::singleShot(0, &about, [&] {
        EXPECT_EQ(about.findChild<QLabel*>("lblInstance")->text(), "Instance:1/1 NUBIRON1.INI");
        about.close();
    });
    about.run(me.InstanceNumber, me.IniFileName, dir);
}

namespace {

const std::string kFile =
    "; kept as it is\r\n[NUBIRON]\r\nPort_open=1\r\nComm_Port=3\r\nMain_Caption=Old\r\n\r\n[Ports]\r\nCOM3=/dev/ttyUSB0\r\n";

struct StartFixture {
    testutil::ByteNamedTempDir root;
    std::string path = root.path() + "/NUBIRON1.INI";
    ProfileFile file{path};
    Settings s;
    StartFixture() {
        writeFile(path, kFile);
        s.Port_open = 1;
        s.Main_Caption = "Old";
    }
};

}  // namespace

TEST(StartOptions, OkWritesTheThreeKeysAtOnceAndNothingElse) {
    auto check = [](const StartOptions& options, const std::string& title, const std::string& bytes) {
        StartFixture f;
        const StartApplied applied = applyStartOptions(options, f.s, 3, f.file);
        EXPECT_FALSE(applied.writeFailure);
        EXPECT_EQ(applied.windowTitle, title);
        EXPECT_EQ(readFile(f.path), bytes);
        EXPECT_EQ(f.s.Port_open, options.portOpen ? 1 : 0);
        EXPECT_EQ(f.s.Log_on, options.logOn ? 1 : 0);
        EXPECT_EQ(f.s.Main_Caption, withoutLineBreaks(options.caption));
    };
    check({false, false, ""}, "NUBIRON - Port 3",
          "; kept as it is\r\n[NUBIRON]\r\nPort_open=0\r\nComm_Port=3\r\nMain_Caption=\r\nLog_on=0\r\n\r\n[Ports]\r\n"
          "COM3=/dev/ttyUSB0\r\n");
    // A line break or NUL in the caption would end the key and start a line
    // of its own.
    check({true, true, "Mast\r\nB\0 north"s}, "NUBIRON - MastB north",
          "; kept as it is\r\n[NUBIRON]\r\nPort_open=1\r\nComm_Port=3\r\nMain_Caption=MastB north\r\nLog_on=1\r\n\r\n"
          "[Ports]\r\nCOM3=/dev/ttyUSB0\r\n");
}

TEST(StartOptions, AFailedWriteIsReportedAndTheRunTakesTheOptionsAllTheSame) {
    StartFixture f;
    writeFile(f.root.path() + "/plain", "a file, not a folder");
    ProfileFile unwritable(f.root.path() + "/plain/NUBIRON1.INI");
    const StartApplied applied = applyStartOptions({false, true, "Tower"}, f.s, 1, unwritable);
    ASSERT_TRUE(applied.writeFailure);
    EXPECT_NE(applied.writeFailure->find("The start-up options could not be written to the settings file. "),
              std::string::npos);
    EXPECT_EQ(applied.windowTitle, "NUBIRON - Tower");
    EXPECT_EQ(f.s.Log_on, 1);
}

// A caption the operator leaves as it is keeps its value byte for byte, a NUL
// from a hand-edited file included, whether only a box was changed or nothing
// at all; the settings keep it too. The load and apply pair and the real
// dialog's OK alike.
TEST(StartOptions, AnUneditedCaptionKeepsItsBytes) {
    const std::string caption = "Cap\0tion"s;
    const std::string file = "[NUBIRON]\r\nPort_open=1\r\nMain_Caption=" + caption + "\r\n";
    const struct {
        const char* what;
        bool viaDialog, clickPortBox;
        const char* portOpen;
    } cases[] = {
        {"load and apply", false, false, "1"},
        {"the dialog, OK at once", true, false, "1"},
        {"the dialog, a box changed", true, true, "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StartFixture f;
        writeFile(f.path, file);
        f.s.Main_Caption = caption;
        if (c.viaDialog) {
            StartDialog dialog;
            QTimer::singleShot(0, &dialog, [&] {
                if (c.clickPortBox) dialog.findChild<QCheckBox*>("Check1")->click();
                dialog.findChild<QPushButton*>("cmdOk")->click();
            });
            ASSERT_TRUE(dialog.run(f.s, 3, f.file));
        } else {
            const StartApplied applied = applyStartOptions(loadStartOptions(f.s), f.s, 3, f.file);
            EXPECT_FALSE(applied.writeFailure);
        }
        EXPECT_EQ(f.s.Main_Caption, caption);
        EXPECT_EQ(readFile(f.path), "[NUBIRON]\r\nPort_open="s + c.portOpen + "\r\nMain_Caption=" + caption +
                                        "\r\nLog_on=0\r\n");
    }
}

TEST(StartOptions, DialogOkWritesAndCancelOrTheCloseBoxLeaveFileAndSettings) {
    for (const char* how : {"cmdCancel", "close", "cmdOk"}) {
        StartFixture f;
        StartDialog dialog;
        QTimer::singleShot(0, &dialog, [&] {
            EXPECT_EQ(dialog.windowTitle(), "Start up Options");
            EXPECT_TRUE(dialog.findChild<QCheckBox*>("Check1")->isChecked());
            EXPECT_FALSE(dialog.findChild<QCheckBox*>("Check2")->isChecked());
            EXPECT_EQ(dialog.findChild<QLineEdit*>("txtCaption")->text(), "Old");
            dialog.findChild<QCheckBox*>("Check1")->click();
            dialog.findChild<QLineEdit*>("txtCaption")->setText("New");
            if (std::string(how) == "close")
                dialog.close();
            else
                dialog.findChild<QPushButton*>(how)->click();
        });
        const auto applied = dialog.run(f.s, 3, f.file);
        if (std::string(how) == "cmdOk") {
            ASSERT_TRUE(applied) << how;
            EXPECT_EQ(applied->windowTitle, "NUBIRON - New");
            EXPECT_EQ(readFile(f.path),
                      "; kept as it is\r\n[NUBIRON]\r\nPort_open=0\r\nComm_Port=3\r\nMain_Caption=New\r\nLog_on=0\r\n"
                      "\r\n[Ports]\r\nCOM3=/dev/ttyUSB0\r\n");
            continue;
        }
        EXPECT_FALSE(applied) << how;
        EXPECT_EQ(readFile(f.path), kFile) << how;
        EXPECT_EQ(f.s.Port_open, 1) << how;
        EXPECT_EQ(f.s.Main_Caption, "Old") << how;
    }
}
