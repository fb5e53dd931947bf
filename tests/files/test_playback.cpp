#include <algorithm>
#include <filesystem>
#include <array>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "test_util.h"
#include <map>
#include <string>
#include <vector>

#include "files/offlinemessageentry.h"
#include "display/replot.h"
#include "files/playbackrig.h"
#include "link/decode.h"
#include "link/instrument.h"
#include "platform/palette.h"
#include "sim/generator.h"

using namespace nb;

namespace {

const std::string CRLF = "\r\n";
const std::string ETX(1, '\x03');
const std::string EOT(1, '\x04');
// A function, not a global: the date conversions rest on statics of their
// own that a global initialiser could run before.
OleDate start() { return OleDate::fromParts(2026, 12, 14, 12, 0, 0); }

// One placed column, as the graph was asked to draw it.
struct Column {
    int number;  // OfflineMsgNumber at the time
    OleDate time;
    int16_t kind;
    int16_t valid;
    std::string file;  // the file named in the caption
    std::array<int32_t, kProfileEntries> profile;
};

class PlaybackTest : public ::testing::Test, public testutil::PlaybackRig {
protected:
    std::vector<Column> forward;
    std::vector<Column> backward;

    void SetUp() override {
        onColumn = [this](const ProfileRecord& r) { forward.push_back(column(r)); };
        onBackward = [this](const ProfileRecord& r) { backward.push_back(column(r)); };
    }

    Column column(const ProfileRecord& r) {
        const auto open = caption.rfind('/');
        return Column{pb.state().OfflineMsgNumber, current.MessageTime, current.MsgType, r.Valid,
                      open == std::string::npos ? std::string() : caption.substr(open + 1, caption.size() - open - 2),
                      r.Profile};
    }

    // A log file of `count` newer-family profile messages, 15 s apart from
    // `first`, each with its own profile (the seed is the message's number).
    static std::string logFile(int count, OleDate first = start(), int16_t type = kNX29) {
        std::string f = headerLines(first);
        for (int i = 0; i < count; ++i) f += logRecord(addSeconds(first, 15LL * i), messageNo(i + 1, type));
        return f + trailerLine(first);
    }
    static std::string messageNo(int n, int16_t type = kNX29) {
        sim::MessageOptions o;
        o.seed = static_cast<uint32_t>(n);
        return sim::buildMessage(type, 1726 - (type == kNX17 ? 10 : 0), o);
    }

    int count(const std::string& box) const { return static_cast<int>(std::count(boxes.begin(), boxes.end(), box)); }
    bool called(const std::string& what) const { return std::find(calls.begin(), calls.end(), what) != calls.end(); }
};

// --- acceptance ---------------------------------------------------------------

TEST(PlaybackAcceptance, PreparationPerModel) {
    const std::string body = "\x01NX290001\r\nDATA";
    struct Case {
        int16_t type;
        std::string text;
        bool accepted;
        std::string prepared;  // the text afterwards (unchanged when rejected)
    };
    const std::vector<Case> cases = {
        // Newer family, own format: the record's extra CR LF goes.
        {kNX29, body + ETX + "1a2b" + EOT + CRLF + CRLF, true, body + ETX + "1a2b" + EOT + CRLF},
        {kNX17, body + ETX + "1a2b" + EOT + CRLF + CRLF, true, body + ETX + "1a2b" + EOT + CRLF},
        // Newer family, Quorvel: five filler characters after ETX CR LF.
        {kNX29, body + ETX + CRLF, true, body + ETX + CRLF + "12345"},
        {kNX17, body + EOT + CRLF, false, body + EOT + CRLF},
        {kNX29, "", false, ""},
        {kNX29, ETX + CRLF, true, ETX + CRLF.substr(0, 0) + "\r\n12345"},
        // Visibility model: EOT or ETX third from the end.
        {kMV66, "X" + EOT + CRLF, true, "X" + EOT},
        {kMV66, "X" + ETX + CRLF, true, "X" + ETX},
        {kMV66, "X" + EOT + CRLF + CRLF, false, "X" + EOT + CRLF + CRLF},
        // Older family and KR15: ETX third from the end, nothing removed.
        {kKR90, "KR" + ETX + CRLF, true, "KR" + ETX + CRLF},
        {kKR30, "KR" + ETX + CRLF, true, "KR" + ETX + CRLF},
        {kKR15, "DATA" + ETX + CRLF, true, "DATA" + ETX + CRLF},
        {kKR90, "KR" + ETX + CRLF + CRLF, false, "KR" + ETX + CRLF + CRLF},
        {kKR15, "DATA" + EOT + CRLF, false, "DATA" + EOT + CRLF},
        {kKR30, "\r\n", false, "\r\n"},
        // A type code outside the six accepts nothing.
        {42, "KR" + ETX + CRLF, false, "KR" + ETX + CRLF},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        EXPECT_EQ(prepareOfflineMessage(c.type, text), c.accepted) << c.type << " " << c.text.size();
        EXPECT_EQ(text, c.prepared) << c.type << " " << c.text.size();
    }
}

// Every message a model sends comes back from its log file as the text the
// live handler received and is identified as the same kind.
TEST_F(PlaybackTest, EveryModelsMessagesPlayAsTheirOwnKinds) {
    for (int16_t type : {kKR90, kKR30, kKR15, kNX17, kNX29, kMV66}) {
        useType(type);
        std::string file = headerLines(start());
        std::vector<int16_t> kinds;
        for (const auto& entry : sim::messageCatalogue(type)) {
            sim::MessageOptions o;
            o.variant = entry.variant;
            const std::string msg = sim::buildMessage(type, entry.kind, o);
            if (msg.empty()) continue;
            EXPECT_FALSE(testutil::hasShortInnerLine(msg)) << type << " " << entry.name;
            kinds.push_back(entry.kind);
            file += logRecord(addSeconds(start(), 15LL * static_cast<long long>(kinds.size())), msg);
        }
        ASSERT_FALSE(kinds.empty()) << type;
        forward.clear();
        boxes.clear();
        pb.openSelection(write("M" + std::to_string(type) + ".DAT", file + trailerLine(start())));
        std::vector<int16_t> played;
        for (const Column& c : forward) played.push_back(c.kind);
        EXPECT_EQ(played, kinds) << type;
        EXPECT_EQ(count(kEndOfFileText), 1) << type;
    }
}

// The visibility model's messages logged and played: the received-message
// window shows each exactly as it was sent, and each column holds the profile
// the live handler decodes from the same message.
TEST_F(PlaybackTest, VisibilityModelMessagesReplayByteForByte) {
    useType(kMV66);
    struct Case {
        int kind;
        bool metres;
        bool visibility;
        uint32_t seed;
    } cases[] = {
        {66, false, false, 1}, {39, false, false, 2}, {38, true, false, 3},
        {66, true, true, 4},   {39, true, true, 5},   {38, false, true, 6},
    };
    std::string file = headerLines(start());
    std::vector<std::string> sent;
    std::vector<OleDate> stamps;
    for (const auto& c : cases) {
        sim::MessageOptions o;
        o.metres = c.metres;
        o.seed = c.seed;
        if (c.visibility) o.verticalVisibility = 250 * c.seed;
        sent.push_back(sim::buildMessage(kMV66, c.kind, o));
        stamps.push_back(addSeconds(start(), 15LL * static_cast<long long>(sent.size())));
        file += logRecord(stamps.back(), sent.back());
    }
    menus.mnuShowMessage = true;
    pb.openSelection(write("V66.DAT", file + trailerLine(start())));

    ASSERT_EQ(forward.size(), sent.size());
    std::string shown;
    for (std::size_t i = 0; i < sent.size(); ++i) {
        shown = offlineMessageWindowText(stamps[i], sent[i]) + shown;
        EXPECT_EQ(forward[i].kind, cases[i].kind) << i;
        // The live handler's text: a blank and the message from its "X" on.
        const Identification live = identifyMessage(" " + sent[i].substr(1), kMV66, 87, 1.0);
        ASSERT_EQ(live.kind, cases[i].kind) << i;
        std::array<int32_t, kProfileEntries> profile{};
        decodeProfile(live.dataPart, profile, live.kind, kMV66, params.ProfileSamples);
        EXPECT_EQ(forward[i].profile, profile) << i;
        EXPECT_EQ(forward[i].valid, -1) << i;
    }
    EXPECT_EQ(window.text(), shown);
    EXPECT_EQ(count(kEndOfFileText), 1);
}

// The visibility model's profile message (kind 66) leaves the values panel
// alone whether it is played, stepped to or stepped back to; its "TA"
// messages reach the panel on every road, and kind 66 still gets its column.
TEST_F(PlaybackTest, VisibilityProfileMessageLeavesTheValuesPanelAlone) {
    useType(kMV66);
    const int kinds[] = {39, 66, 38, 66};
    std::string file = headerLines(start());
    for (int i = 0; i < 4; ++i) {
        sim::MessageOptions o;
        o.seed = static_cast<uint32_t>(i + 1);
        file += logRecord(addSeconds(start(), 15LL * (i + 1)), sim::buildMessage(kMV66, kinds[i], o));
    }
    std::vector<int> valuesShown;  // the kind of each message the panel was given
    onInstantValues = [&](const std::string&) { valuesShown.push_back(current.MsgType); };

    pb.openSelection(write("V66.DAT", file));  // steps to the first, then plays
    ASSERT_EQ(forward.size(), 4u);
    EXPECT_EQ(forward[1].kind, 66);
    EXPECT_EQ(forward[3].kind, 66);
    EXPECT_EQ(valuesShown, (std::vector<int>{39, 38}));

    valuesShown.clear();
    for (int i = 0; i < 3; ++i) pb.stepBackOffline();  // to 38, 66, 39
    ASSERT_EQ(backward.size(), 3u);
    EXPECT_EQ(backward[1].kind, 66);
    EXPECT_EQ(valuesShown, (std::vector<int>{38, 39}));

    valuesShown.clear();
    pb.stepForwardOffline();  // to 66
    ASSERT_EQ(forward.size(), 5u);
    EXPECT_EQ(forward.back().kind, 66);
    EXPECT_TRUE(valuesShown.empty());
}

// A kind without a profile shows the cloud-hit view, unless it is shown.
TEST_F(PlaybackTest, AKindWithoutProfileSwitchesToTheCloudHitView) {
    for (bool shown : {true, false}) {
        menus.mnuCloudhit = shown;
        calls.clear();
        const std::string file = headerLines(start()) + logRecord(start(), sim::buildMessage(kNX29, 1725, {}));
        pb.openSelection(write("msg25.dat", file));
        ASSERT_EQ(forward.size(), shown ? 1u : 2u);
        EXPECT_EQ(forward.back().kind, 1725);
        EXPECT_EQ(called("cloudHitView"), !shown) << shown;
    }
}

// A played message whose profile cannot be decoded (a sample that is not a
// hexadecimal number) is counted and drawn as a missing-data column, played
// over without a box or a failure report, and stepped back to as such.
TEST_F(PlaybackTest, AnUndecodableProfileIsDrawnAsMissingDataAndPlayGoesOn) {
    std::string bad = messageNo(2);
    // The samples are the message's longest line.
    size_t line = 0, longest = 0;
    for (size_t at = 0; at < bad.size();) {
        const size_t end = std::min(bad.find("\r\n", at), bad.size());
        if (end - at > longest) longest = end - at, line = at;
        at = end + 2;
    }
    ASSERT_GT(longest, 1000u);
    bad.replace(line + 500, 5, "zzzzz");
    std::string file = headerLines(start());
    const std::string messages[] = {messageNo(1), bad, messageNo(3)};
    for (int i = 0; i < 3; ++i) file += logRecord(addSeconds(start(), 15 * i), messages[i]);
    menus.mnuShowMessage = true;
    keepWindowEntries();
    pb.openSelection(write("undecodable.dat", file + trailerLine(start())));

    ASSERT_EQ(forward.size(), 3u);
    std::vector<int16_t> valid, kinds;
    for (const Column& c : forward) valid.push_back(c.valid), kinds.push_back(c.kind);
    EXPECT_EQ(valid, (std::vector<int16_t>{-1, 0, -1}));
    EXPECT_EQ(kinds, (std::vector<int16_t>{1726, 1726, 1726}));
    EXPECT_EQ(pb.state().OfflineMsgNumber, 3);
    EXPECT_EQ(boxes, std::vector<std::string>{kEndOfFileText});
    EXPECT_TRUE(errors.empty());
    ASSERT_EQ(windowEntries.size(), 3u);  // each message as it was played, nothing else
    EXPECT_NE(windowEntries[1].find(bad), std::string::npos);

    pb.stepBackOffline();
    ASSERT_EQ(backward.size(), 1u);
    EXPECT_EQ(backward[0].valid, 0);
    EXPECT_EQ(backward[0].number, 2);
}

// The columns a file plays are kept in the column history for the replot,
// the way the live road keeps its messages: one record per drawn column with
// what it was drawn from, copied into storage the history already holds. A
// step back takes the newest out (once wrapped, the place left is no longer
// held); rewinding and closing empty it.
TEST_F(PlaybackTest, PlayedColumnsAreKeptInTheHistoryWhileTheFileIsOpen) {
    history.resize(20, params.ProfileSamples);  // records 1 .. 19, sized as the program sizes them
    std::vector<const int32_t*> storage;
    for (const HistoryRecord& r : history.records) storage.push_back(r.Profile.data());
    cloudValues = {"01200", "00340", "-----"};
    cloudTexts = {"Cloud Height 1", "", ""};
    pb.openSelection(write("a.dat", logFile(25)));
    ASSERT_EQ(forward.size(), 25u);
    EXPECT_EQ(history.HistoryWrapped, -1);
    ASSERT_EQ(history.HistoryIndex, 6);
    const auto samples = static_cast<std::size_t>(params.ProfileSamples) + 1;
    auto expectKept = [&](int message, int index) {
        const HistoryRecord& r = history.records[static_cast<std::size_t>(index)];
        const Column& c = forward[static_cast<std::size_t>(message - 1)];
        EXPECT_EQ(r.Time, c.time) << message;
        EXPECT_EQ(r.MsgType, c.kind) << message;
        EXPECT_EQ(r.Valid, c.valid) << message;
        ASSERT_EQ(r.Profile.size(), samples) << message;
        EXPECT_TRUE(std::equal(r.Profile.begin(), r.Profile.end(), c.profile.begin())) << message;
        EXPECT_EQ(r.Height1, "01200");
        EXPECT_EQ(r.Height2, "00340");
        EXPECT_EQ(r.CloudText, "Cloud Height 1");
    };
    for (int message = 7; message <= 25; ++message) expectKept(message, (message - 1) % 19 + 1);
    // Playing took no memory of its own: every record kept its storage.
    for (std::size_t i = 0; i < history.records.size(); ++i)
        EXPECT_EQ(history.records[i].Profile.data(), storage[i]) << "record " << i;

    // Two steps back over the wrapped history: the replot's records end at
    // message 23 and begin at the oldest still held, message 7, not with the
    // two messages stepped over, whose places lie just before it.
    pb.stepBackOffline();
    pb.stepBackOffline();
    EXPECT_EQ(history.HistoryIndex, 4) << "up to the message stepped back to";
    const ReplotRange range = replotRange(history, 1000);
    ASSERT_EQ(range.count, 17);
    std::vector<OleDate> drawn, wanted;
    for (int k = 0, i = range.start; k < range.count; ++k, i = i % 19 + 1)
        drawn.push_back(history.records[static_cast<std::size_t>(i)].Time);
    for (int message = 7; message <= 23; ++message) wanted.push_back(forward[static_cast<std::size_t>(message - 1)].time);
    EXPECT_EQ(drawn, wanted);

    pb.stepForwardOffline();
    EXPECT_EQ(history.HistoryIndex, 5);
    expectKept(24, 5);
    EXPECT_EQ(replotRange(history, 1000).count, 18);

    pb.goToStartOfFile();
    EXPECT_EQ(history.HistoryIndex, 1) << "rewound to the first message";
    EXPECT_EQ(history.HistoryWrapped, 0);
    pb.closeOfflineFile();
    EXPECT_EQ(history.HistoryIndex, 0);
    EXPECT_EQ(history.HistoryCapacity, 20);
    EXPECT_EQ(history.records[1].Profile.size(), samples) << "the storage stays for the live messages";
}

// --- files and selections --------------------------------------------------------

TEST_F(PlaybackTest, SelectionPlaysInSortedOrderNumberingEachFileFromOne) {
    write("c.dat", logFile(2, OleDate::fromParts(2026, 12, 14, 14, 0, 0)));
    write("a.dat", logFile(3, OleDate::fromParts(2026, 12, 14, 12, 0, 0)));
    write("b.dat", logFile(2, OleDate::fromParts(2026, 12, 14, 13, 0, 0)));
    pb.openSelection(dir.path().toStdString() + std::string(1, '\0') + "c.dat" + std::string(1, '\0') + "a.dat" +
                     std::string(1, '\0') + "b.dat");

    std::vector<std::string> files;
    std::vector<int> numbers;
    std::vector<int> hours;
    for (const Column& c : forward) {
        files.push_back(c.file);
        numbers.push_back(c.number);
        hours.push_back(c.time.time().hour());
    }
    EXPECT_EQ(files, (std::vector<std::string>{"a.dat", "a.dat", "a.dat", "b.dat", "b.dat", "c.dat", "c.dat"}));
    EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3, 1, 2, 1, 2}));
    EXPECT_EQ(hours, (std::vector<int>{12, 12, 12, 13, 13, 14, 14}));
    EXPECT_EQ(caption, "NUBIRON - Port 1  [" + path("c.dat") + "]");
    EXPECT_EQ(count(kEndOfFileText), 1);
    EXPECT_EQ(pb.state().OfflineFileIndex, 4);
}

TEST_F(PlaybackTest, SelectionWhoseSecondFileIsEmptyEndsAfterTheFirst) {
    write("a.dat", logFile(2));
    write("b.dat", headerLines(start()) + trailerLine(start()));
    write("c.dat", logFile(2, OleDate::fromParts(2026, 12, 14, 14, 0, 0)));
    pb.openSelection(dir.path().toStdString() + std::string(1, '\0') + "b.dat" + std::string(1, '\0') + "a.dat" +
                     std::string(1, '\0') + "c.dat");
    ASSERT_EQ(forward.size(), 2u);
    EXPECT_EQ(forward.back().file, "a.dat");
    EXPECT_EQ(count(kEndOfFileText), 1);
    EXPECT_FALSE(buttonEnabled[PlaybackButton::Play]);
    EXPECT_FALSE(buttonEnabled[PlaybackButton::Forward]);
    EXPECT_TRUE(buttonEnabled[PlaybackButton::Back]);
    EXPECT_TRUE(buttonEnabled[PlaybackButton::Start]);
    EXPECT_FALSE(buttonEnabled[PlaybackButton::Stop]);
}

TEST_F(PlaybackTest, StepForwardStopsAtTheEndOfTheFirstFileAndRewindGoesBackToIt) {
    write("a.dat", logFile(2));
    write("b.dat", logFile(2, OleDate::fromParts(2026, 12, 14, 13, 0, 0)));
    pb.openSelection(dir.path().toStdString() + std::string(1, '\0') + "b.dat" + std::string(1, '\0') + "a.dat");
    ASSERT_EQ(forward.size(), 4u);
    ASSERT_EQ(forward.back().file, "b.dat");

    forward.clear();
    boxes.clear();
    pb.goToStartOfFile();
    ASSERT_EQ(forward.size(), 1u);
    EXPECT_EQ(forward[0].file, "a.dat");
    EXPECT_EQ(forward[0].number, 1);
    EXPECT_EQ(pb.state().OfflineFileIndex, 2);
    pb.stepForwardOffline();
    pb.stepForwardOffline();
    EXPECT_EQ(forward.size(), 2u);
    EXPECT_EQ(boxes, std::vector<std::string>{kEndOfFileText});
    EXPECT_EQ(caption, "NUBIRON - Port 1  [" + path("a.dat") + "]");
}

TEST_F(PlaybackTest, OpeningAnotherFileNumbersItsMessagesFromOne) {
    pb.openSelection(write("first.dat", logFile(40)));
    ASSERT_EQ(pb.state().OfflineMsgNumber, 40);
    forward.clear();
    pb.openSelection(write("second.dat", logFile(3)));
    ASSERT_EQ(forward.size(), 3u);
    EXPECT_EQ(forward.front().number, 1);
    EXPECT_EQ(forward.back().number, 3);
}

// --- step back and the ring ---------------------------------------------------------

TEST_F(PlaybackTest, StepBackFrom31RefillsTheRingWithMessage1) {
    pb.openSelection(write("long.dat", logFile(40)));
    std::map<int, std::array<int32_t, kProfileEntries>> profileOf;
    for (const Column& c : forward) profileOf[c.number] = c.profile;
    ASSERT_EQ(profileOf.size(), 40u);

    pb.goToStartOfFile();
    for (int i = 0; i < 30; ++i) pb.stepForwardOffline();
    ASSERT_EQ(pb.state().OfflineMsgNumber, 31);
    const int16_t leftSlot = ring.RingIndex;

    pb.stepBackOffline();
    EXPECT_EQ(pb.state().OfflineMsgNumber, 30);
    EXPECT_EQ(ring.RingIndex, (leftSlot + kRingSlots - 1) % kRingSlots);
    // The slot message 31 left now holds message 1; the ring holds 1 to 30.
    EXPECT_EQ(ring.slot(leftSlot).Valid, -1);
    EXPECT_EQ(ring.slot(leftSlot).Profile, profileOf[1]);
    for (int k = 0; k < kRingSlots; ++k) {
        const int slot = (leftSlot + k) % kRingSlots;
        EXPECT_EQ(ring.slot(slot).Valid, -1) << k;
        EXPECT_EQ(ring.slot(slot).Profile, profileOf[1 + k]) << k;
    }
    ASSERT_EQ(backward.size(), 1u);
    EXPECT_EQ(backward[0].profile, profileOf[30]);
    EXPECT_EQ(backward[0].time, addSeconds(start(), 15 * 29));
    EXPECT_TRUE(boxes.empty() || boxes.back() != kSavedInvalidText);
    EXPECT_EQ(timeLabel, "14-Dec 12:07:15");

    // Forward again reads message 31, not 2.
    pb.stepForwardOffline();
    EXPECT_EQ(pb.state().OfflineMsgNumber, 31);
    EXPECT_EQ(forward.back().time, addSeconds(start(), 15 * 30));
    EXPECT_EQ(forward.back().profile, profileOf[31]);
}

TEST_F(PlaybackTest, StepBackFrom12ReadsNothingIntoTheFreedSlot) {
    pb.openSelection(write("long.dat", logFile(40)));
    pb.goToStartOfFile();
    for (int i = 0; i < 11; ++i) pb.stepForwardOffline();
    ASSERT_EQ(pb.state().OfflineMsgNumber, 12);
    const int16_t leftSlot = ring.RingIndex;

    pb.stepBackOffline();
    EXPECT_EQ(pb.state().OfflineMsgNumber, 11);
    EXPECT_EQ(ring.slot(leftSlot).Valid, 0);
    int valid = 0;
    for (int i = 0; i < kRingSlots; ++i) valid += ring.slot(i).Valid == -1 ? 1 : 0;
    EXPECT_EQ(valid, 11);
    ASSERT_EQ(backward.size(), 1u);
    EXPECT_EQ(backward[0].number, 11);
    EXPECT_TRUE(buttonEnabled[PlaybackButton::Forward]);
    EXPECT_TRUE(buttonEnabled[PlaybackButton::Play]);
}

TEST_F(PlaybackTest, FileCutShortUnderPlaybackGivesSavedMessageInvalid) {
    const std::string file = write("long.dat", logFile(40));
    pb.openSelection(file);
    pb.goToStartOfFile();
    for (int i = 0; i < 30; ++i) pb.stepForwardOffline();
    ASSERT_EQ(pb.state().OfflineMsgNumber, 31);
    std::filesystem::resize_file(file, 100);  // someone cut the file meanwhile

    boxes.clear();
    pb.stepBackOffline();
    EXPECT_EQ(boxes, (std::vector<std::string>{kSavedInvalidText, kSavedInvalidText}));
    EXPECT_EQ(pb.state().OfflineMsgNumber, 30);
    EXPECT_TRUE(backward.empty());
    EXPECT_TRUE(errors.empty());
}

TEST_F(PlaybackTest, ExportRowsComeFromPlayAndStepForwardOnly) {
    menus.mnuExcel = true;
    pb.openSelection(write("a.dat", logFile(4)));
    EXPECT_EQ(exportRows().size(), 4u);
    pb.goToStartOfFile();
    pb.stepForwardOffline();
    const auto before = exportRows();
    ASSERT_EQ(before.size(), 6u);
    pb.stepBackOffline();
    ASSERT_EQ(backward.size(), 1u);
    EXPECT_EQ(exportRows(), before);
    pb.stepForwardOffline();
    const auto after = exportRows();
    ASSERT_EQ(after.size(), 7u);
    EXPECT_EQ(after.back(), before.back()) << "message 2 again";
}

TEST_F(PlaybackTest, StepBackAtTheFirstMessageChangesNothing) {
    pb.openSelection(write("long.dat", logFile(5)));
    pb.goToStartOfFile();
    const ProfileRing before = ring;
    boxes.clear();
    pb.stepBackOffline();
    EXPECT_EQ(boxes, std::vector<std::string>{kStartOfFileText});
    EXPECT_EQ(pb.state().OfflineMsgNumber, 1);
    EXPECT_EQ(ring.RingIndex, before.RingIndex);
    for (int i = 0; i < kRingSlots; ++i) EXPECT_EQ(ring.slot(i).Valid, before.slot(i).Valid) << i;
    EXPECT_TRUE(backward.empty());
}

// --- the over-long record ---------------------------------------------------------------

TEST_F(PlaybackTest, OverLongRecordInTheMiddleIsReportedAndPlaybackGoesOn) {
    std::string file = headerLines(start());
    for (int i = 0; i < 2; ++i) file += logRecord(addSeconds(start(), 15 * i), messageNo(i + 1));
    std::string huge = "\x01NX290001\r\n";
    for (int i = 0; i < 200; ++i) huge += std::string(98, '0') + CRLF;
    file += logRecord(addSeconds(start(), 30), huge + ETX + "1a2b" + EOT + CRLF);
    for (int i = 3; i < 5; ++i) file += logRecord(addSeconds(start(), 15 * i), messageNo(i + 1));
    pb.openSelection(write("broken.dat", file + trailerLine(start())));

    std::vector<int> seconds;
    for (const Column& c : forward) seconds.push_back(static_cast<int>(secondsBetween(start(), c.time)));
    EXPECT_EQ(seconds, (std::vector<int>{0, 15, 45, 60}));
    EXPECT_EQ(pb.state().OfflineMsgNumber, 4);
    EXPECT_NE(window.text().find(kOwnTooLongText), std::string::npos);
    EXPECT_EQ(count(kEndOfFileText), 1);
    EXPECT_TRUE(errors.empty());

    // Its neighbours can still be stepped back to.
    pb.stepBackOffline();
    pb.stepBackOffline();
    ASSERT_EQ(backward.size(), 2u);
    EXPECT_EQ(secondsBetween(start(), backward[0].time), 45);
    EXPECT_EQ(secondsBetween(start(), backward[1].time), 15);
}

// --- entering and leaving ---------------------------------------------------------------------

TEST_F(PlaybackTest, EnteringStopsLoggingAndClockAndLeavingGivesThemBack) {
    menus.mnuExcel = true;
    logs.mnuLogOnClick();
    ASSERT_TRUE(logs.loggingOn());
    history.HistoryIndex = 5;
    history.HistoryWrapped = -1;
    graph.PrevMessageTime = start();
    const std::string file = write("A6121314.DAT", logFile(3));
    pb.openSelection(file);
    EXPECT_FALSE(logs.loggingOn());
    EXPECT_FALSE(menus.mnuLogOn);
    EXPECT_FALSE(menus.buttons.Log);
    EXPECT_TRUE(called("stopClock"));
    EXPECT_EQ(graph.PrevMessageTime, OleDate{});
    EXPECT_EQ(history.HistoryIndex, 0);
    EXPECT_EQ(history.HistoryWrapped, 0);
    EXPECT_TRUE(excel.fileOpen());
    EXPECT_EQ(excel.fileName(), exportFileName(file));
    EXPECT_EQ(exportRows().size(), 3u);
    for (auto m : {PlaybackMenu::LogOn, PlaybackMenu::LogOff, PlaybackMenu::OpenPort, PlaybackMenu::OpenTerminal})
        EXPECT_FALSE(menuEnabled[m]);
    EXPECT_TRUE(menus.mnuFileOpen);
    EXPECT_FALSE(buttonEnabled[PlaybackButton::OpenPort]);
    EXPECT_FALSE(buttonEnabled[PlaybackButton::Log]);
    EXPECT_TRUE(buttonVisible[PlaybackButton::CloseFile]);
    EXPECT_TRUE(buttonEnabled[PlaybackButton::CloseFile]);
    EXPECT_EQ(caption, "NUBIRON - Port 1  [" + file + "]");
    EXPECT_EQ(timeColour, 0x008000) << "green as a colour value, not palette index 2";
    EXPECT_TRUE(pb.offlineFileOpen());

    calls.clear();
    graph.PrevMessageTime = start();
    const int shown = menuChanges;
    pb.closeOfflineFile();
    EXPECT_TRUE(called("startClock"));
    EXPECT_FALSE(excel.fileOpen());
    EXPECT_FALSE(menus.mnuExcel);
    EXPECT_EQ(exportRows().size(), 3u);
    EXPECT_TRUE(called("axes:xy"));
    for (auto m : {PlaybackMenu::LogOn, PlaybackMenu::LogOff, PlaybackMenu::OpenPort}) EXPECT_TRUE(menuEnabled[m]);
    EXPECT_FALSE(menus.mnuFileOpen);
    EXPECT_GT(menuChanges, shown) << "the window shows the marks again";
    EXPECT_EQ(graph.PrevMessageTime, OleDate{});
    EXPECT_TRUE(buttonEnabled[PlaybackButton::OpenPort]);
    EXPECT_TRUE(buttonEnabled[PlaybackButton::Log]);
    for (auto b : {PlaybackButton::Start, PlaybackButton::Forward, PlaybackButton::Back, PlaybackButton::Play,
                   PlaybackButton::Stop, PlaybackButton::CloseFile})
        EXPECT_FALSE(buttonVisible[b]);
    EXPECT_EQ(caption, "NUBIRON - Port 1");
    EXPECT_EQ(current.MessageTime, clock.now());
    EXPECT_EQ(panels.errorsPanelText(), kOfflinePanelText);
    EXPECT_FALSE(pb.offlineFileOpen());
    for (int i = 0; i < kRingSlots; ++i) EXPECT_EQ(ring.slot(i).Valid, 0);
}

TEST_F(PlaybackTest, OpenPortRefusesOffLineMode) {
    menus.mnuOpenPort = true;
    logs.mnuLogOnClick();
    pb.openSelection(write("a.dat", logFile(3)));
    EXPECT_EQ(boxes, std::vector<std::string>{kPortOpenOfflineText});
    EXPECT_TRUE(logs.loggingOn());
    EXPECT_FALSE(menus.mnuFileOpen);
    EXPECT_FALSE(called("stopClock"));
    EXPECT_TRUE(forward.empty());
    EXPECT_FALSE(pb.offlineFileOpen());
}

TEST_F(PlaybackTest, MissingFileIsReportedAndTheEntryUndone) {
    pb.openSelection(path("gone.dat"));
    EXPECT_EQ(errors, std::vector<int>{kErrFileNotFound});
    for (auto m : {PlaybackMenu::LogOn, PlaybackMenu::LogOff, PlaybackMenu::OpenPort, PlaybackMenu::OpenTerminal})
        EXPECT_TRUE(menuEnabled[m]);
    EXPECT_TRUE(buttonEnabled[PlaybackButton::OpenPort]);
    EXPECT_TRUE(buttonEnabled[PlaybackButton::Log]);
    EXPECT_FALSE(menus.mnuFileOpen);
    EXPECT_FALSE(called("stopClock"));
    EXPECT_FALSE(pb.offlineFileOpen());
    EXPECT_TRUE(forward.empty());
}

// A named pipe or another pipe chosen as the off-line file is refused with a
// message before anything changes: the choice returns at once (no wait for a
// writer), on-line mode stays on-line, and a file already being played stays
// open with its graph, caption and message numbers as they were.
TEST_F(PlaybackTest, APipeChosenAsTheOffLineFileIsRefusedBeforeAnythingChanges) {
    const std::string fifo = path("pipe.dat");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const std::string bytes = logFile(3);
    ASSERT_EQ(::write(ends[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    const std::string procPipe = "/proc/self/fd/" + std::to_string(ends[0]);

    auto expectRefused = [&](const std::string& chosen) {
        SCOPED_TRACE(chosen);
        const auto callsBefore = calls;
        const auto menuEnabledBefore = menuEnabled;
        const auto buttonEnabledBefore = buttonEnabled;
        const std::string captionBefore = caption, timeBefore = timeLabel;
        const std::string fileBefore = pb.state().OfflineFileName;
        const int numberBefore = pb.state().OfflineMsgNumber;
        const bool openBefore = pb.offlineFileOpen();
        const long long columnsBefore = columns;
        const bool fileOpenMark = menus.mnuFileOpen;
        errors.clear();
        pb.openSelection(chosen);
        EXPECT_EQ(errors, std::vector<int>{kErrBadFileMode});
        EXPECT_EQ(calls, callsBefore) << "the graph, the clock or the window was touched";
        EXPECT_EQ(columns, columnsBefore);
        EXPECT_EQ(timeLabel, timeBefore);
        EXPECT_EQ(caption, captionBefore);
        EXPECT_EQ(menuEnabled, menuEnabledBefore);
        EXPECT_EQ(buttonEnabled, buttonEnabledBefore);
        EXPECT_EQ(menus.mnuFileOpen, fileOpenMark);
        EXPECT_EQ(pb.offlineFileOpen(), openBefore);
        EXPECT_EQ(pb.state().OfflineFileName, fileBefore);
        EXPECT_EQ(pb.state().OfflineMsgNumber, numberBefore);
    };

    // On-line: nothing is entered.
    for (const std::string& chosen : {fifo, procPipe}) expectRefused(chosen);
    EXPECT_FALSE(pb.offlineFileOpen());

    // Off-line with a file played: it stays, and so does its selection of
    // several files when one of them is a pipe.
    pb.openSelection(write("a.dat", logFile(3)));
    ASSERT_TRUE(pb.offlineFileOpen());
    ASSERT_EQ(forward.size(), 3u);
    const std::string several = path("") + std::string(1, '\0') + "b.dat" + std::string(1, '\0') + "pipe.dat";
    write("b.dat", logFile(2));
    for (const std::string& chosen : {fifo, procPipe, several}) expectRefused(chosen);
    pb.stepBackOffline();
    EXPECT_EQ(pb.state().OfflineMsgNumber, 2) << "the open file no longer steps back";

    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
    ::close(ends[0]);
    ::close(ends[1]);
}

TEST_F(PlaybackTest, FailureAfterTheClockStoppedReturnsFullyOnLine) {
    onInstantValues = [](const std::string&) { throw RuntimeError(kErrOverflow, "Overflow"); };
    pb.openSelection(write("a.dat", logFile(3)));
    EXPECT_EQ(errors, std::vector<int>{kErrOverflow});
    EXPECT_TRUE(called("startClock"));
    EXPECT_FALSE(buttonVisible[PlaybackButton::CloseFile]);
    EXPECT_TRUE(menuEnabled[PlaybackMenu::OpenTerminal]);
    EXPECT_FALSE(pb.offlineFileOpen());
}

// Each window effect is a hook; one left unset is refused at construction
// instead of being skipped at run time.
TEST(PlaybackWiring, AMissingWindowHookIsAConstructionError) {
    using H = PlaybackHooks;
    const std::vector<std::pair<std::function<void(H&)>, std::string>> cases = {
        {[](H& h) { h.chooseFiles = nullptr; }, "chooseFiles"},
        {[](H& h) { h.setMenuEnabled = nullptr; }, "setMenuEnabled"},
        {[](H& h) { h.setButtonEnabled = nullptr; }, "setButtonEnabled"},
        {[](H& h) { h.setButtonVisible = nullptr; }, "setButtonVisible"},
        {[](H& h) { h.menuStateChanged = nullptr; }, "menuStateChanged"},
        {[](H& h) { h.captionChanged = nullptr; }, "captionChanged"},
        {[](H& h) { h.refreshPictures = nullptr; }, "refreshPictures"},
        {[](H& h) { h.printGraph = nullptr; }, "printGraph"},
        {[](H& h) { h.showError = nullptr; }, "showError"},
        {[](H& h) { h.showMessage = nullptr; }, "showMessage"},
        {[](H& h) { h.requestClose = nullptr; }, "requestClose"},
    };
    testutil::PlaybackRig rig;
    for (const auto& [unset, name] : cases) {
        H hooks = rig.windowHooks();
        unset(hooks);
        try {
            Playback pb(rig.records(), rig.parts(), hooks);
            ADD_FAILURE() << name << " unset was accepted";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
        }
    }
}

// --- play, stop and close during the play ----------------------------------------------------

TEST_F(PlaybackTest, StopDuringPlayEndsAfterThePassAndPlayGoesOn) {
    waiter.onYield = [this](int n) {
        if (n == 1) pb.stop();
    };
    pb.openSelection(write("a.dat", logFile(20)));
    // One step on entry, then five passes before the first yield.
    EXPECT_EQ(pb.state().OfflineMsgNumber, 6);
    EXPECT_FALSE(pb.playing());
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(buttonEnabled[PlaybackButton::Forward]);
    EXPECT_TRUE(buttonEnabled[PlaybackButton::Play]);
    EXPECT_TRUE(buttonEnabled[PlaybackButton::Back]);
    EXPECT_TRUE(buttonEnabled[PlaybackButton::Start]);
    EXPECT_FALSE(buttonEnabled[PlaybackButton::Stop]);

    pb.playOfflineFile();
    EXPECT_EQ(pb.state().OfflineMsgNumber, 20);
    EXPECT_EQ(count(kEndOfFileText), 1);
}

// The window shows what a playing file draws a frame at a time, so a run
// ends by showing what its last messages drew: before the "End of file" box
// when the file ended, before play returns when Stop ended it. Neither
// depends on the last message falling on a yield.
TEST_F(PlaybackTest, EveryRunEndsShowingWhatItsLastMessagesDrew) {
    const struct {
        const char* how;
        int messages;
        int stopAtYield;  // 0: plays to the end
    } runs[] = {{"to the end", 23, 0}, {"to the end on a yield", 21, 0}, {"stopped", 40, 3}};
    for (const auto& run : runs) {
        waiter.yields = 0;
        boxes.clear();
        refreshesAtBox.clear();
        int refreshesAtLastColumn = -1;
        onColumn = [&](const ProfileRecord&) { refreshesAtLastColumn = refreshes; };
        waiter.onYield = [&](int n) {
            if (n == run.stopAtYield) pb.stop();
        };
        pb.openSelection(write(std::string(run.how) + ".dat", logFile(run.messages)));
        ASSERT_GE(refreshesAtLastColumn, 0) << run.how;
        if (run.stopAtYield == 0) {
            ASSERT_EQ(boxes, std::vector<std::string>{kEndOfFileText}) << run.how;
            EXPECT_GT(refreshesAtBox[0], refreshesAtLastColumn) << run.how << ": the box came before the last frame";
        } else {
            EXPECT_TRUE(boxes.empty()) << run.how;
            EXPECT_EQ(pb.state().OfflineMsgNumber, 1 + 5 * run.stopAtYield) << run.how;
        }
        EXPECT_GT(refreshes, refreshesAtLastColumn) << run.how << ": the last frame was never shown";
        pb.closeOfflineFile();
    }
}

TEST_F(PlaybackTest, CloseFileDuringPlayEndsTheLoopQuietly) {
    waiter.onYield = [this](int n) {
        if (n == 2) pb.closeOfflineFile();
    };
    pb.openSelection(write("a.dat", logFile(30)));
    EXPECT_EQ(forward.size(), 11u);
    EXPECT_FALSE(pb.playing());
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(buttonVisible[PlaybackButton::Stop]);
    EXPECT_TRUE(called("startClock"));
}

// The program's shutdown ran in a yield of the play loop (File > Exit or a
// signal during play): the loop returns there. Nothing more plays, and
// nothing is shown, printed or reported after it: no further file of the
// selection, no "End of file", no auto-print; nor does a play start again.
TEST_F(PlaybackTest, AnEndRequestStopsThePlayWithNothingAfterIt) {
    const struct {
        const char* name;
        bool atThePrint;  // in the yield after the auto-print at the end, not during the play
    } cases[] = {{"during the play", false}, {"after the auto-print", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A playback of its own: an end request is for good.
        testutil::PlaybackRig rig;
        rig.menus.mnuAutoPrint = true;
        for (int f = 0; f < 3; ++f)
            rig.write(std::string(1, char('a' + f)) + ".dat",
                      logFile(20, OleDate::fromParts(2026, 12, 14, 12 + f, 0, 0)));
        struct {
            long long columns = -1;
            int16_t file = 0, message = 0;
            int refreshes = 0, yields = 0;
            std::size_t calls = 0;
        } atEnd;
        rig.waiter.onYield = [&](int n) {
            const bool printed = std::find(rig.calls.begin(), rig.calls.end(), "print") != rig.calls.end();
            // The sixth yield comes while the second file plays.
            if (atEnd.columns >= 0 || (c.atThePrint ? !printed : n != 6)) return;
            rig.pb.stopForEnding();
            atEnd = {rig.columns, rig.state.OfflineFileIndex, rig.state.OfflineMsgNumber, rig.refreshes, n,
                     rig.calls.size()};
        };
        const std::string zero(1, '\0');
        rig.pb.openSelection(rig.dir.path().toStdString() + zero + "a.dat" + zero + "b.dat" + zero + "c.dat");
        ASSERT_GE(atEnd.columns, 0) << "the end was never requested";
        if (!c.atThePrint) {
            EXPECT_EQ(atEnd.file, 3) << "the request did not come while the second file played";
        }
        EXPECT_FALSE(rig.pb.playing());
        EXPECT_EQ(rig.columns, atEnd.columns) << "messages were played after the end request";
        EXPECT_EQ(rig.state.OfflineFileIndex, atEnd.file);
        EXPECT_EQ(rig.state.OfflineMsgNumber, atEnd.message);
        EXPECT_EQ(rig.refreshes, atEnd.refreshes) << "the window was asked to show more after the end";
        EXPECT_EQ(rig.calls.size(), atEnd.calls) << "the window was asked more after the end: " << rig.calls.back();
        EXPECT_EQ(rig.boxes, std::vector<std::string>{});
        EXPECT_EQ(std::count(rig.calls.begin(), rig.calls.end(), "print"), c.atThePrint ? 1 : 0);

        rig.pb.playOfflineFile();
        EXPECT_EQ(rig.columns, atEnd.columns) << "a play started after the end request";
        EXPECT_EQ(rig.waiter.yields, atEnd.yields);
    }
}

// --- labels, intervals, message window --------------------------------------------------------

TEST(PlaybackLabels, TimeLabelWithAndWithoutDate) {
    EXPECT_EQ(offlineTimeLabel(OleDate{(14 * 3600 + 20 * 60 + 5) / 86400.0}), "14:20:05");
    EXPECT_EQ(offlineTimeLabel(OleDate::fromParts(2026, 12, 4, 9, 5, 1)), "4-Dec 09:05:01");
    EXPECT_EQ(offlineTimeLabel(OleDate::fromParts(2027, 1, 31, 23, 59, 59)), "31-Jan 23:59:59");
    EXPECT_EQ(offlineMessageWindowText(OleDate::fromParts(2026, 12, 14, 12, 0, 15), "MSG"),
              "-14.12.2026 12:00:15\r\nMSG");
}

TEST_F(PlaybackTest, QuorvelRecordPlaysWithFillerAndATimeOnlyLabel) {
    const std::string msg = messageNo(1);
    // Quorvel keeps the message lines without SOH and without the check line.
    const std::string inner = msg.substr(1, msg.rfind(ETX) - 1);
    pb.openSelection(write("q.dat", "= 14:20:05" + CRLF + inner + CRLF));
    ASSERT_EQ(forward.size(), 1u);
    EXPECT_EQ(timeLabel, "14:20:05");
    EXPECT_NE(window.text().find("\x01" + inner + ETX + CRLF + "12345"), std::string::npos);
}

TEST_F(PlaybackTest, IntervalOfTheFileIsLearntOnceWithoutLayout) {
    std::string file = headerLines(start());
    for (int i = 0; i < 5; ++i) file += logRecord(addSeconds(start(), 60LL * i), messageNo(i + 1));
    pb.openSelection(write("slow.dat", file));
    EXPECT_EQ(settings.Message_Interval, 60);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "axes:xy"), 1);
    EXPECT_EQ(link.IntervalState, 4);
}

TEST_F(PlaybackTest, MessagesBeyondWhatAFileMayHoldAreNeitherCountedNorDrawn) {
    useType(kKR90);
    // The smallest record the older family accepts (it identifies as no kind).
    std::string file;
    file.reserve(static_cast<std::size_t>(kMaxOfflineMessages + 2) * 32);
    for (int i = 0; i < kMaxOfflineMessages + 2; ++i) file += logRecord(addSeconds(start(), i), "AB\r\n" + ETX);
    onColumn = nullptr;  // a copy of every column would be a quarter of a gigabyte
    pb.openSelection(write("huge.dat", file));
    EXPECT_EQ(pb.state().OfflineMsgNumber, kMaxOfflineMessages);
    EXPECT_EQ(columns, kMaxOfflineMessages);
    EXPECT_EQ(boxes, std::vector<std::string>{kTooLongFileText});
    EXPECT_TRUE(called("requestClose"));
    EXPECT_FALSE(pb.playing());
}

// The "Message" command during playback adds the current message again, but
// only when one was read: in a file without messages none is current, and
// the reader's -1 for it must not pass for a Quorvel message.
TEST_F(PlaybackTest, MessageCommandAddsTheCurrentMessageOnlyWhenOneWasRead) {
    EXPECT_FALSE(addCurrentOfflineMessage(pb, settings.CEILOMETER, window));
    EXPECT_EQ(window.text(), "");

    pb.openSelection(write("three.dat", logFile(3)));
    const int n = pb.state().OfflineMsgNumber;
    ASSERT_GE(n, 1);
    window.clear();
    EXPECT_TRUE(addCurrentOfflineMessage(pb, settings.CEILOMETER, window));
    // An own-format record reads back as the message and one CR LF.
    EXPECT_EQ(window.text(), offlineMessageWindowText(addSeconds(start(), 15LL * (n - 1)), messageNo(n) + CRLF));

    // A file without a message stays open with none current.
    pb.openSelection(write("empty.dat", headerLines(start())));
    ASSERT_TRUE(pb.offlineFileOpen());
    ASSERT_EQ(pb.state().OfflineMsgNumber, 0);
    window.clear();
    EXPECT_FALSE(addCurrentOfflineMessage(pb, settings.CEILOMETER, window));
    EXPECT_EQ(window.text(), "");

    const std::string msg = messageNo(1);
    const std::string inner = msg.substr(1, msg.rfind(ETX) - 1);
    pb.openSelection(write("q.dat", "= 14:20:05" + CRLF + inner + CRLF));
    window.clear();
    EXPECT_TRUE(addCurrentOfflineMessage(pb, settings.CEILOMETER, window));
    EXPECT_EQ(window.text().rfind("-", 0), 0u);
    EXPECT_NE(window.text().find(inner), std::string::npos);
}

}  // namespace
