/*
 * Tests applyInstrumentType, which fills an InstrumentParams row for an instrument type code and
 * sets the message interval. The interval comes from a settings-read callback that receives the
 * row's default interval text. The cases cover each row at start-up, KR15 leaving two fields of
 * the previous row untouched, unknown codes changing nothing, the interval rules for start-up
 * versus the dialog and for Compress, and unconvertible settings falling back to the row default
 * with a report.
 */
#include <gtest/gtest.h>

#include "link/instrument.h"

using namespace nb;

namespace {

// A settings read that answers with `value`, or with the default when empty.
auto settingsAnswer(std::string value, std::string* askedDefault = nullptr) {
    // An empty `value` stands for an absent key and returns the default offered. askedDefault
    // records which default the code passed, if any.
    return [value, askedDefault](const std::string& def) {
        if (askedDefault) *askedDefault = def;
        return value.empty() ? def : value;
    };
}

}  // namespace

// One row per known code, applied to a fresh InstrumentParams with Compress 0 and an absent key.
// Because of that, the interval equals the row default, such as 60 for KR90.
TEST(InstrumentType, RowsAtStartUp) {
    struct Case {
        int16_t code;
        const char* caption;
        int16_t samples, rangeRows0, h1, h2, h3, alt1, alt2, status, detection, alarm, signalSum, refAngle;
        int16_t interval;
        std::string start, end;
    } cases[] = {
        {90, "KR90", 751, 751, 15, 21, 27, 15, 21, 33, 12, 13, 82, 90, 60, "\x01", "\x03\r\n"},
        {30, "KR30", 255, 255, 15, 21, 27, 15, 21, 33, 12, 13, 82, 0, 15, "\x01", "\x03\r\n"},
        {15, "KR15", 128, 128, 8, 20, 14, 8, 20, 32, 4, 5, 0, 0, 12, "\x02", "\x03\r\n"},
        {17, "NX17", 1500, 257, 16, 22, 28, 16, 22, 34, 13, 14, 92, 0, 15, "\x01", "\x04\r\n"},
        {29, "NX29", 1540, 514, 16, 22, 28, 16, 22, 34, 13, 14, 92, 0, 15, "\x01", "\x04\r\n"},
        {66, "MV66", 2048, 512, 28, 34, 40, 61, 67, 84, 13, 91, 92, 0, 15, "\x02", "\r\n\x04"},
    };
    for (const auto& c : cases) {
        InstrumentParams p;
        // The interval starts at -7 so the test shows it was written.
        int16_t interval = -7;
        std::string askedDefault;
        ASSERT_TRUE(applyInstrumentType(c.code, false, p, interval, 0, settingsAnswer("", &askedDefault)));
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(p.ModelCaption, c.caption);
        EXPECT_EQ(p.ProfileSamples, c.samples);
        EXPECT_EQ(p.RangeRows0, c.rangeRows0);
        EXPECT_EQ(p.PosHeight1, c.h1);
        EXPECT_EQ(p.PosHeight2, c.h2);
        EXPECT_EQ(p.PosHeight3, c.h3);
        EXPECT_EQ(p.PosAltHeight1, c.alt1);
        EXPECT_EQ(p.PosAltHeight2, c.alt2);
        EXPECT_EQ(p.PosStatusField, c.status);
        EXPECT_EQ(p.PosDetectionStatus, c.detection);
        EXPECT_EQ(p.PosAlarmChar, c.alarm);
        EXPECT_EQ(p.PosSignalSum, c.signalSum);
        EXPECT_EQ(p.ReferenceAngle, c.refAngle);
        EXPECT_EQ(p.MsgStartMarker, c.start);
        EXPECT_EQ(p.MsgEndMarker, c.end);
        EXPECT_EQ(interval, c.interval);
        // The default offered to the settings read must be the text defaultIntervalText gives for
        // the same code.
        EXPECT_EQ(askedDefault, defaultIntervalText(c.code));
    }
}

// KR15's start-up row shows 0 for signal sum and reference angle. After KR90 they stay 82 and 90,
// so the KR15 row does not write those two fields.
TEST(InstrumentType, Kr15KeepsSignalSumAndReferenceAngleOfTheRowBefore) {
    InstrumentParams p;
    int16_t interval = 0;
    ASSERT_TRUE(applyInstrumentType(kKR90, false, p, interval, 0, settingsAnswer("")));
    ASSERT_TRUE(applyInstrumentType(kKR15, false, p, interval, 0, settingsAnswer("")));
    EXPECT_EQ(p.PosSignalSum, 82);
    EXPECT_EQ(p.ReferenceAngle, 90);
    EXPECT_EQ(p.ProfileSamples, 128);
}

// Unknown codes return false without reading settings, and leave the interval and a
// default-constructed InstrumentParams as they were.
TEST(InstrumentType, UnknownCodeChangesNothing) {
    InstrumentParams p;
    int16_t interval = 33;
    bool asked = false;
    auto read = [&](const std::string& d) {
        asked = true;
        return d;
    };
    EXPECT_FALSE(applyInstrumentType(18, false, p, interval, 2, read));
    EXPECT_FALSE(applyInstrumentType(-1, true, p, interval, 2, read));
    EXPECT_FALSE(asked);
    EXPECT_EQ(interval, 33);
    // "NX17" is the caption of a default-constructed InstrumentParams, since no row was applied.
    EXPECT_EQ(p.ModelCaption, "NX17");
    EXPECT_TRUE(p.MsgStartMarker.empty());
    EXPECT_TRUE(p.MsgEndMarker.empty());
    EXPECT_EQ(p.ProfileSamples, 0);
}

// At start-up, the setting (or the row default when absent) is multiplied by Compress + 1: "15"
// with Compress 2 gives 45, and KR15's default 12 with Compress 1 gives 24. From the dialog, the
// "KR" codes keep the interval and read nothing, while newer codes read with the default "15".
// Blanks around " 14.5 " are accepted, and the value rounds half to even.
TEST(InstrumentType, MessageIntervalRules) {
    struct Case {
        int16_t code;
        bool fromDialog;
        int16_t compress;
        const char* setting;  // "" = absent key
        int16_t before, after;
        const char* askedDefault;  // "" = the setting is not read
    } cases[] = {
        {17, false, 2, "15", 0, 45, "15"},   // start-up, compress 2
        {17, true, 2, "15", 0, 45, "15"},    // the dialog gives the same
        {17, false, 1, "", 0, 30, "15"},     // absent key: row default, doubled
        {90, false, 0, "", 0, 60, "60"},
        {15, false, 1, "", 0, 24, "12"},
        {90, true, 2, "", 99, 99, ""},       // dialog keeps the older family's interval
        {30, true, 0, "40", 7, 7, ""},
        {15, true, 0, "40", 7, 7, ""},
        {66, true, 0, "", 7, 15, "15"},      // dialog reads with "15"
        {29, true, 1, "20", 7, 40, "15"},
        {17, false, 0, " 14.5 ", 0, 14, "15"},  // rounded half to even
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + (c.fromDialog ? " dialog" : " start-up"));
        InstrumentParams p;
        int16_t interval = c.before;
        std::string asked;
        std::string error;
        ASSERT_TRUE(applyInstrumentType(c.code, c.fromDialog, p, interval, c.compress,
                                        settingsAnswer(c.setting, &asked), &error));
        EXPECT_EQ(interval, c.after);
        EXPECT_EQ(asked, c.askedDefault);
        EXPECT_TRUE(error.empty()) << error;
    }
}

// "abc" and "40000" do not convert. "20000" does, but with Compress 1 it would become 40000,
// beyond 16 bits. Each case falls back to KR90's default 60 times Compress + 1, reports an error
// naming Message_Interval, and still returns true.
TEST(InstrumentType, UnconvertibleIntervalTakesRowDefaultAndIsReported) {
    struct Case {
        const char* setting;
        int16_t compress;
        int16_t expected;
    } cases[] = {{"abc", 0, 60}, {"40000", 0, 60}, {"20000", 1, 120}, {"", 2, 180}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        InstrumentParams p;
        int16_t interval = 0;
        std::string error;
        // An empty settings text here is a present but empty key, not an absent one.
        auto read = [&](const std::string&) { return std::string(c.setting); };
        ASSERT_TRUE(applyInstrumentType(kKR90, false, p, interval, c.compress, read, &error));
        EXPECT_EQ(interval, c.expected);
        EXPECT_NE(error.find("Message_Interval"), std::string::npos);
        EXPECT_EQ(p.ModelCaption, "KR90");  // the row is still applied
    }
}
