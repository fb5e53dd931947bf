// The instrument type dialog: what OK changes, and the dialog itself.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <string>

#include "app/dialogs/ctypedialog.h"
#include "display/typereset.h"

using namespace nb;

namespace {

// The records as start-up leaves them for `type`, with a history and a ring
// that hold profiles of that type.
struct TypeWorld {
    Settings settings;
    InstrumentParams params;
    GraphState graph;
    History history;
    ProfileRing ring;
    std::string fileInterval;  // the settings file's Message_Interval, "" = absent
    std::string askedDefault;
    int cleared = 0;

    explicit TypeWorld(int16_t type, int16_t cloudmode = 0, int16_t compress = 0) {
        settings.CEILOMETER = type;
        settings.Cloudmode = settings.SavedCloudmode = cloudmode;
        settings.Compress = compress;
        history.resize(40, 0);
        applyInstrumentType(type, false, params, settings.Message_Interval, compress,
                            [](const std::string& d) { return d; });
        resetGraphsToType(params, settings, graph, history, ring, [] {});
        for (int i = 0; i < 5; ++i) history.advance();
        for (int i = 0; i < kRingSlots; ++i) ring.slot(i).Valid = -1;
    }
    CTypeTargets targets() { return {settings, params, graph, history, ring}; }
    CTypeEffects choose(std::optional<int16_t> code) {
        CTypeTargets t = targets();
        return applyCType(CTypeValues{code}, t, reader(), [this] { ++cleared; });
    }
    std::function<std::string(const std::string&)> reader() {
        return [this](const std::string& def) {
            askedDefault = def;
            return fileInterval.empty() ? def : fileInterval;
        };
    }
};

}  // namespace

TEST(CTypeDialog, LoadSelectsTheCurrentTypeOrNone) {
    Settings s;
    for (int16_t code : kCTypeCodes) {
        s.chooseCeilometer(code);
        EXPECT_EQ(loadCType(s).code, code);
    }
    // A code from the file that is none of the six: the program runs as
    // NX17 meanwhile, but the dialog does not claim it is one.
    s.UnknownCeilometer = 44;
    s.CEILOMETER = 17;
    EXPECT_FALSE(loadCType(s).code);
}

TEST(CTypeDialog, TypeChangeTable) {
    struct Case {
        int16_t from, to;
        int16_t cloudmode;  // before, as the operator set it
        const char* fileInterval;
        int16_t compress;
        int16_t intervalBefore;  // learnt
        int16_t cloudmodeAfter, savedAfter, intervalAfter;
        int16_t rows;  // full range of the new type
    } cases[] = {
        {17, 15, 1, "", 0, 15, 2, 1, 15, 128},     // KR15 shows both, keeps the interval
        {15, 17, 2, "15", 0, 12, 0, 0, 15, 257},   // back to the saved mode, interval read
        {90, 30, 1, "", 0, 60, 1, 1, 60, 255},     // older family: no file read
        {17, 90, 0, "", 0, 15, 0, 0, 15, 751},     // the learnt 15 stays
        {17, 29, 0, "30", 1, 30, 0, 0, 60, 514},   // 30 per message, doubled
        {17, 66, 1, "", 2, 45, 1, 1, 45, 512},     // absent key: "15", tripled
        {17, 17, 0, "20", 0, 15, 0, 0, 20, 257},   // same type: still reset
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
        TypeWorld w(c.from, 0, c.compress);
        // The operator's mode: from KR15 it is what was saved before KR15.
        if (c.from == kKR15) {
            w.settings.SavedCloudmode = 0;
            w.settings.Cloudmode = c.cloudmode;
        } else {
            w.settings.Cloudmode = w.settings.SavedCloudmode = c.cloudmode;
        }
        w.settings.Message_Interval = c.intervalBefore;
        w.settings.Step_Linear = 2;
        w.settings.Back_Step_Linear = 3;
        w.settings.Clouds_Y_User_Defined = -1;
        w.settings.Backscatter_Y_User_Defined = -1;
        w.fileInterval = c.fileInterval;

        const CTypeEffects e = w.choose(c.to);

        EXPECT_TRUE(e.intervalReport.empty()) << e.intervalReport;
        EXPECT_FALSE(e.rangeFailure);
        EXPECT_EQ(w.settings.CEILOMETER, c.to);
        EXPECT_EQ(w.settings.Cloudmode, c.cloudmodeAfter);
        EXPECT_EQ(w.settings.SavedCloudmode, c.savedAfter);
        EXPECT_EQ(w.settings.Message_Interval, c.intervalAfter);
        EXPECT_EQ(w.settings.Step_Linear, 0);
        EXPECT_EQ(w.settings.Back_Step_Linear, 0);
        EXPECT_EQ(w.settings.Clouds_Y_User_Defined, 0);
        EXPECT_EQ(w.settings.Backscatter_Y_User_Defined, 0);
        // History emptied, every profile of the new length.
        EXPECT_EQ(w.history.HistoryIndex, 0);
        EXPECT_EQ(w.history.HistoryWrapped, 0);
        ASSERT_EQ(w.history.records.size(), 41u);
        for (const auto& r : w.history.records) ASSERT_EQ(r.Profile.size(), size_t(w.params.ProfileSamples) + 1);
        // Rows of the new type's full range on both plots.
        EXPECT_EQ(w.graph.RangeRows[0], c.rows);
        EXPECT_EQ(w.graph.CloudRowLow, 0);
        EXPECT_EQ(w.graph.CloudRowHigh, c.rows);
        EXPECT_EQ(w.graph.BackRowHigh, c.rows);
        // The old type's profiles no longer count.
        for (int i = 0; i < kRingSlots; ++i) EXPECT_EQ(w.ring.slot(i).Valid, 0);
    }
}

TEST(CTypeDialog, Kr15GreysTheTopClassAndStopsStatusLogging) {
    TypeWorld w(kNX17);
    w.settings.Status_Log = 1;
    w.settings.Clouds_Color[4] = 0;
    w.choose(kKR15);
    EXPECT_EQ(w.settings.Clouds_Color[4], 0xC0C0C0);
    EXPECT_EQ(w.settings.Status_Log, 0);
    EXPECT_EQ(w.params.ModelCaption, "KR15");
    EXPECT_EQ(w.params.MsgStartMarker, std::string(1, '\x02'));
}

TEST(CTypeDialog, Kr15TwiceKeepsTheOperatorsMode) {
    TypeWorld w(kNX17, 0);
    w.choose(kKR15);
    EXPECT_EQ(w.settings.Cloudmode, 2);
    w.choose(kKR15);
    EXPECT_EQ(w.settings.SavedCloudmode, 0);
    w.choose(kNX17);
    EXPECT_EQ(w.settings.Cloudmode, 0);
}

TEST(CTypeDialog, BadIntervalTextTakesTheDefaultAndIsReported) {
    for (const char* text : {"abc", "1e12", "20000"}) {  // 20000 fits, doubled it does not
        TypeWorld w(kKR90, 0, 1);
        w.fileInterval = text;
        const CTypeEffects e = w.choose(kNX29);
        EXPECT_EQ(w.askedDefault, "15");
        EXPECT_EQ(w.settings.Message_Interval, 30) << text;
        EXPECT_NE(e.intervalReport.find(text), std::string::npos) << e.intervalReport;
    }
}

TEST(CTypeDialog, ChosenCodeReplacesAnUnknownOneForTheSave) {
    TypeWorld w(kNX17);
    w.settings.UnknownCeilometer = 44;
    w.choose(kNX29);
    EXPECT_EQ(w.settings.CEILOMETER, kNX29);
    EXPECT_FALSE(w.settings.UnknownCeilometer);
}

TEST(CTypeDialog, NoOptionStillResetsAndKeepsTheType) {
    TypeWorld w(kNX17, 1);
    w.settings.UnknownCeilometer = 44;
    w.settings.Step_Linear = 2;
    const int16_t interval = w.settings.Message_Interval;
    w.choose(std::nullopt);
    EXPECT_EQ(w.settings.UnknownCeilometer, 44);
    EXPECT_EQ(w.settings.Cloudmode, 1);
    EXPECT_EQ(w.settings.Message_Interval, interval);
    EXPECT_EQ(w.settings.Step_Linear, 0);
    EXPECT_EQ(w.history.HistoryIndex, 0);
}

TEST(CTypeDialog, GraphClearedWhenItsRowsChangeAndRangeFailureReported) {
    TypeWorld w(kNX17);
    w.choose(kNX17);
    EXPECT_EQ(w.cleared, 0);  // same rows: the picture stays
    w.choose(kKR90);
    EXPECT_EQ(w.cleared, 1);
    // A stored value bound beyond 16 bits: the rest is done, the failure told.
    w.settings.Backscatter_X_User_Defined = -1;
    w.settings.Backscatter_X_High_Value = 40000;
    const CTypeEffects e = w.choose(kNX29);
    ASSERT_TRUE(e.rangeFailure);
    EXPECT_EQ(e.rangeFailure->number, kErrOverflow);
    EXPECT_EQ(w.graph.CloudRowHigh, 514);
    EXPECT_EQ(w.history.records[0].Profile.size(), 1541u);
}

TEST(CTypeDialog, OpensWithTheCurrentTypeAndCancelStoresNothing) {
    TypeWorld w(kMV66);
    CTypeDialog dialog(w.targets(), {w.reader(), [] {}}, nullptr);
    QTimer::singleShot(0, &dialog, [&] {
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_TRUE(dialog.isModal());
        EXPECT_TRUE(dialog.option(4)->isChecked());
        dialog.option(0)->setChecked(true);
        dialog.findChild<QPushButton*>("Command2")->click();
    });
    EXPECT_FALSE(dialog.run());
    EXPECT_EQ(w.settings.CEILOMETER, kMV66);
    EXPECT_EQ(w.history.HistoryIndex, 5);

    // Opened again: loaded afresh, and OK applies the chosen type.
    QTimer::singleShot(0, &dialog, [&] {
        EXPECT_TRUE(dialog.option(4)->isChecked());
        dialog.option(2)->setChecked(true);
        dialog.findChild<QPushButton*>("Command1")->click();
    });
    const auto effects = dialog.run();
    ASSERT_TRUE(effects);
    EXPECT_EQ(w.settings.CEILOMETER, kKR15);
    EXPECT_EQ(w.params.ProfileSamples, 128);
    EXPECT_EQ(dialog.windowTitle(), "CEILOMETER");
}

TEST(CTypeDialog, EveryHookIsNeeded) {
    TypeWorld w(kNX17);
    EXPECT_THROW(CTypeDialog(w.targets(), {w.reader(), {}}, nullptr), std::invalid_argument);
}
