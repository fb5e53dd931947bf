// Restore Defaults in the real main window: everything that shows the
// settings follows the restored values at once (the unit in every caption,
// the height labels, the sky panel, the title), in every view, and shows
// what a start on the default settings shows.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "app/mainwindow.h"
#include "model/history.h"
#include "display/skypanel.h"
#include "eventwait.h"
#include "test_util.h"
#include "windowrig.h"

using namespace nb;

namespace {

// What the window shows of the settings, read from its widgets and the
// records behind them.
struct Shown {
    std::string valuesCaption;  // fraValues
    std::string heightCaption;  // imgYaxis, the caption beside the height axis
    std::string unitText;       // GraphState::UnitText
    std::string timeCaption;    // lblXaxis
    std::vector<std::string> heightLabels;  // the strip beside the graph shown
    std::vector<std::string> profileHeightLabels;
    bool skyPanelShown = false;
    int skyPanelWidth = 0, skyPanelHeight = 0;
    bool skyWindowOnTop = false;
    std::string title;
    std::string lineSettings;  // lower case: the restored and the absent default differ only in case
    int16_t port = 0;
    int16_t cloudRowLow = 0, cloudRowHigh = 0, backRowLow = 0, backRowHigh = 0;
    int16_t backValueLow = 0, backValueHigh = 0;
    int16_t interval = 0;

    bool operator==(const Shown&) const = default;
};

std::ostream& operator<<(std::ostream& o, const std::vector<std::string>& v) {
    for (const auto& s : v) o << '"' << s << "\" ";
    return o;
}

std::ostream& operator<<(std::ostream& o, const Shown& s) {
    return o << "values \"" << s.valuesCaption << "\", height \"" << s.heightCaption << "\", unit \"" << s.unitText
             << "\", time \"" << s.timeCaption << "\", height labels " << s.heightLabels << ", profile labels "
             << s.profileHeightLabels << ", sky panel " << (s.skyPanelShown ? "shown " : "hidden ")
             << s.skyPanelWidth << "x" << s.skyPanelHeight << ", sky window " << (s.skyWindowOnTop ? "on top" : "not on top")
             << ", title \"" << s.title << "\", line " << s.lineSettings << " port " << s.port << ", rows "
             << s.cloudRowLow << ".." << s.cloudRowHigh << " / " << s.backRowLow << ".." << s.backRowHigh
             << ", values " << s.backValueLow << ".." << s.backValueHigh << ", interval " << s.interval;
}

std::vector<std::string> labelTexts(const Canvas& strip) {
    std::vector<std::string> out;
    for (const TextCall& t : strip.texts()) out.push_back(t.text);
    return out;
}

QWidget* skyWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "frmSkyCond") return w;
    return nullptr;
}

Shown shown(MainWindow& w) {
    ProgramCore& k = w.core();
    Shown s;
    s.valuesCaption = w.findChild<QGroupBox*>("fraValues")->title().toStdString();
    s.heightCaption = w.findChild<QWidget*>("imgYaxis")->accessibleName().toStdString();
    s.unitText = k.graph.UnitText;
    s.timeCaption = w.findChild<QLabel*>("lblXaxis")->text().toStdString();
    s.heightLabels = labelTexts(k.picYLabels);
    s.profileHeightLabels = labelTexts(k.picYLabelsBack);
    const auto* sky = w.findChild<SkyPanel*>("fraSkyCond");
    s.skyPanelShown = sky->isVisible();
    s.skyPanelWidth = sky->width();
    s.skyPanelHeight = sky->height();
    const QWidget* skyWin = skyWindow();
    s.skyWindowOnTop = skyWin && (skyWin->windowFlags() & Qt::WindowStaysOnTopHint);
    s.title = w.windowTitle().toStdString();
    for (const char c : w.serialLine().settings()) s.lineSettings += static_cast<char>(std::tolower(c));
    s.port = w.serialLine().commPort();
    s.cloudRowLow = k.graph.CloudRowLow;
    s.cloudRowHigh = k.graph.CloudRowHigh;
    s.backRowLow = k.graph.BackRowLow;
    s.backRowHigh = k.graph.BackRowHigh;
    s.backValueLow = k.graph.BackValueLow;
    s.backValueHigh = k.graph.BackValueHigh;
    s.interval = w.settings().Message_Interval;
    return s;
}

void trigger(MainWindow& w, const char* action) {
    auto* a = w.findChild<QAction*>(action);
    ASSERT_NE(a, nullptr) << action;
    a->trigger();
}

// The default range, 0 to 25,500 ft (255 rows), labelled every 3,000 ft;
// in metres (NX17: 33.32 rows a thousand metres) every 1,000 m.
const std::vector<std::string> kFeetLabels{"3K", "6K", "9K", "12K", "15K", "18K", "21K", "24K"};
const std::vector<std::string> kMetreLabels{"1K", "2K", "3K", "4K", "5K", "6K", "7K"};

struct ViewCase {
    const char* name;
    const char* command;
    const char* timeCaption;
    bool profileStrip;  // the heights stand on the profile plot's strip
};

void PrintTo(const ViewCase& c, std::ostream* os) { *os << c.name; }

class RestoreDefaults : public ::testing::TestWithParam<ViewCase>, protected testutil::WindowRig {};

TEST_P(RestoreDefaults, FromMetresEveryCaptionShowsFeet) {
    const ViewCase& view = GetParam();
    writeSettings("[NUBIRON]\r\nUnits=1\r\n");
    const auto w = open({.boxes = testutil::Boxes::Unexpected, .shownAt = {1100, 700}});
    ASSERT_TRUE(w->startedOk());
    trigger(*w, view.command);
    Canvas& strip = view.profileStrip ? w->core().picYLabelsBack : w->core().picYLabels;

    const Shown before = shown(*w);
    ASSERT_EQ(before.valuesCaption, "Instant Values [m]") << before;
    ASSERT_EQ(before.heightCaption, "ALTITUDE [m]") << before;
    ASSERT_EQ(before.unitText, "[m]");
    ASSERT_EQ(labelTexts(strip), kMetreLabels) << before;

    trigger(*w, "mnuRestore");

    EXPECT_EQ(w->settings().Units, 0);
    const Shown after = shown(*w);
    EXPECT_EQ(after.valuesCaption, "Instant Values [ft]") << after;
    EXPECT_EQ(after.heightCaption, "ALTITUDE [ft]") << after;
    EXPECT_EQ(after.unitText, "[ft]");
    EXPECT_EQ(labelTexts(strip), kFeetLabels) << after;
    EXPECT_EQ(after.timeCaption, view.timeCaption) << "the view keeps its own caption";
    EXPECT_TRUE(w->findChild<QAction*>(view.command)->isChecked()) << "the view stays";
}

INSTANTIATE_TEST_SUITE_P(
    Views, RestoreDefaults,
    ::testing::Values(ViewCase{"Intensity", "mnuPoints", "TIME (h)", false},
                      ViewCase{"CloudHits", "mnuCloudhit", "TIME (h)", false},
                      ViewCase{"Profile", "mnuLinePlot", "Backscatter (100*srad*km)^-1", true},
                      ViewCase{"Split", "mnuSplitScreen", "TIME (h)", false}),
    [](const auto& info) { return std::string(info.param.name); });

// Start-up and Restore Defaults show the settings through the same steps:
// restored from settings that differ in everything Restore resets, the
// window shows what a start on the defaults shows.
TEST(RestoreDefaultsLikeStartUp, RestoredWindowShowsWhatADefaultStartShows) {
    Shown started;
    {
        testutil::WindowRig rig;
        rig.writeSettings("[NUBIRON]\r\n");
        const auto w = rig.open({.boxes = testutil::Boxes::Unexpected, .shownAt = {1100, 700}});
        ASSERT_TRUE(w->startedOk());
        started = shown(*w);
    }
    ASSERT_EQ(started.valuesCaption, "Instant Values [ft]") << started;

    testutil::WindowRig rig;
    rig.writeSettings(
        "[NUBIRON]\r\nUnits=1\r\nMain_Caption=Mast 4\r\nComm_Settings=9600,e,7,2\r\nComm_Port=3\r\n"
        "Show_Sky_Cond=1\r\nCloud_Amount=2\r\nSky_Cond_On_Top=1\r\nCompress=1\r\nStep_Linear=2\r\n"
        "Back_Step_Linear=3\r\nBackscatter_X_User_Defined=-1\r\nBackscatter_X_Low_Value=-300\r\n"
        "Backscatter_X_High_Value=700\r\nBackscatter_Y_User_Defined=-1\r\nBackscatter_Y_Low_Value=300\r\n"
        "Backscatter_Y_High_Value=4000\r\nSplit_Ratio=3\r\n");
    const auto w = rig.open({.boxes = testutil::Boxes::Unexpected, .shownAt = {1100, 700}});
    ASSERT_TRUE(w->startedOk());
    const Shown loaded = shown(*w);
    ASSERT_TRUE(loaded.skyPanelShown && loaded.skyWindowOnTop) << loaded;
    ASSERT_NE(loaded, started);

    trigger(*w, "mnuRestore");
    const Shown restored = shown(*w);
    EXPECT_EQ(restored, started) << "restored: " << restored << "\nstarted:  " << started;
}

// At start-up the same steps report what the line or the graphs cannot
// take in the start-up report, and go on with the default; Restore then
// brings back what works.
TEST(RestoreDefaultsLikeStartUp, UnusableSettingsAreReportedAtStartUpAndRestored) {
    testutil::WindowRig rig;
    rig.writeSettings("[NUBIRON]\r\nComm_Settings=fast please\r\nStep_Linear=9\r\n");
    const auto w = rig.open({.boxes = testutil::Boxes::Kept, .shownAt = {1100, 700}});
    ASSERT_TRUE(w->startedOk());
    ASSERT_TRUE(testutil::waitUntil([&] { return !rig.boxes.empty(); })) << "no start-up report";
    ASSERT_EQ(rig.boxes.size(), 1u);
    const std::string& report = rig.boxes[0];
    EXPECT_NE(report.find("Comm_Settings \"fast please\""), std::string::npos) << report;
    EXPECT_NE(report.find("19200,n,8,1 is used."), std::string::npos) << report;
    EXPECT_NE(report.find("Height range: "), std::string::npos) << report;
    EXPECT_EQ(w->serialLine().settings(), "19200,n,8,1");
    EXPECT_EQ(w->findChild<QGroupBox*>("fraValues")->title().toStdString(), "Instant Values [ft]")
        << "the captions are shown after a range that failed";

    trigger(*w, "mnuRestore");
    EXPECT_EQ(rig.boxes.size(), 1u) << "Restore has nothing to complain of: " << rig.boxes.back();
    EXPECT_EQ(w->settings().Step_Linear, 0);
    EXPECT_EQ(labelTexts(w->core().picYLabels), kFeetLabels);
}

// The column history keeps the heights in the unit the graph shows: Restore
// from metres turns them into feet, as a change of units the instrument
// reports does, so a replot draws them where they were and a later metric
// message does not convert them a second time. A second Restore, with the
// unit already feet, leaves them.
TEST(RestoreDefaultsFromMetres, TheHistoryHeightsFollowTheUnit) {
    testutil::WindowRig rig;
    rig.writeSettings("[NUBIRON]\r\nUnits=1\r\n");
    const auto w = rig.open({.boxes = testutil::Boxes::Unexpected, .shownAt = {1100, 700}});
    ASSERT_TRUE(w->startedOk());
    History& h = w->core().history;
    h.records[1].Height1 = "00300";
    h.records[1].Height2 = "01200";
    h.records[1].Height3 = "-----";
    h.records[1].Valid = -1;
    h.HistoryIndex = 1;

    trigger(*w, "mnuRestore");
    EXPECT_EQ(h.records[1].Height1, "01000");
    EXPECT_EQ(h.records[1].Height2, "04000");
    EXPECT_EQ(h.records[1].Height3, "-----");

    trigger(*w, "mnuRestore");
    EXPECT_EQ(h.records[1].Height1, "01000") << "converted although the unit stayed";
}

}  // namespace
