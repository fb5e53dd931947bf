// The settings file as the program reads, saves and restores it, held byte
// for byte: a fresh start, a file with every key set, a file with bad values
// (and the report of what was refused), Restore Defaults and the start-up
// options. Any change to a key's name, order, default, range or stored form
// shows up here as a changed line of the transcript.
#include "app/dialogs/startdialog.h"
#include "app/settingsfile.h"
#include "app/startup.h"
#include "test_util.h"

#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace nb {
namespace {

using testutil::readFile;
using testutil::writeFile;

// The file's lines with their CR LF ends shown as plain line ends; a line end
// of any other kind fails the test, so nothing is hidden by the conversion.
std::string fileLines(const std::string& bytes) {
    // The bytes are walked one at a time rather than by replacing each "\r\n", so a CR or LF
    // standing alone is caught and named by its byte offset instead of slipping into the listing.
    std::string out;
    for (size_t i = 0; i < bytes.size(); ++i) {
        // A CR LF pair becomes one '\n', and the extra increment skips the LF. A CR as the very
        // last byte fails the bounds check and falls to the next branch, so it is flagged as a bad
        // line end.
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
            out += '\n';
            ++i;
        } else if (bytes[i] == '\r' || bytes[i] == '\n') {
            // The test carries on after this failure and marks the place in the listing, so the
            // golden comparison also shows where the odd byte sits.
            ADD_FAILURE() << "a line end other than CR LF at byte " << i;
            out += "<bad line end>\n";
        } else {
            out += bytes[i];
        }
    }
    return out;
}

// Doubles are printed with nine significant digits and no trailing zeros: 1440.0 prints as "1440"
// and 150.5 as "150.5". File_Length read from "2:30" is held as 2.5/24 of a day, just as the
// default 0.25 saves as 6:00, and it prints as "0.104166667".
std::string number(double v) {
    char buf[64];
    // The result of %.9g for any double fits well within 64 bytes, so the output is never cut
    // short.
    std::snprintf(buf, sizeof buf, "%.9g", v);
    return buf;
}

// Every field of both records, so that keys the save never writes are held
// too.
std::string describe(const Settings& s, const WindowAndPort& w) {
    // The order of these calls fixes each field's number in the listing, and changedLines prints
    // that number before every changed line. WindowState is 1, Top 2, Clouds_Limit[0] 38 and
    // Sky_Win_Top 59, so inserting or moving a field renumbers every later line of kExpected.
    std::string o;
    // `line` appends "name: value" and a newline. `n` formats whole numbers through
    // std::to_string, while doubles go through `number` so they avoid the fixed six-decimal form
    // that std::to_string gives a double.
    auto line = [&](const char* name, const std::string& value) { o += std::string(name) + ": " + value + "\n"; };
    auto n = [&](const char* name, long long v) { line(name, std::to_string(v)); };
    line("WindowState", std::to_string(w.WindowState));
    line("Top", number(w.Top));
    line("Left", number(w.Left));
    line("Width", number(w.Width));
    line("Height", number(w.Height));
    line("Comm_Settings", w.Comm_Settings);
    n("Comm_Port", w.Comm_Port);
    line("Modem_Initialization_String", s.Modem_Initialization_String);
    n("Modem_used", s.Modem_used);
    line("Terminal_Settings", s.Terminal_Settings);
    n("Start_Of_Information", s.Start_Of_Information);
    line("File_Length", number(s.File_Length));
    line("File_Char", s.File_Char);
    line("Log_File_Path", s.Log_File_Path);
    n("Status_Log", s.Status_Log);
    n("Enable_Zip", s.Enable_Zip);
    n("Del_After_Zip", s.Del_After_Zip);
    line("Zip_File_Path", s.Zip_File_Path);
    line("Zip_Exe", s.Zip_Exe);
    line("Main_Caption", s.Main_Caption);
    n("Backscatter_X_Low_Value", s.Backscatter_X_Low_Value);
    n("Backscatter_X_High_Value", s.Backscatter_X_High_Value);
    n("Backscatter_X_User_Defined", s.Backscatter_X_User_Defined);
    n("Backscatter_Y_Low_Value", s.Backscatter_Y_Low_Value);
    n("Backscatter_Y_High_Value", s.Backscatter_Y_High_Value);
    n("Backscatter_Y_User_Defined", s.Backscatter_Y_User_Defined);
    n("Backscatter_Mode", s.Backscatter_Mode);
    n("Backscatter_Averages", s.Backscatter_Averages);
    n("Back_Draw_Width", s.Back_Draw_Width);
    n("Step_Linear", s.Step_Linear);
    n("Back_Step_Linear", s.Back_Step_Linear);
    n("Units", s.Units);
    n("Cloud_Show_Grid", s.Cloud_Show_Grid);
    n("Backscatter_Show_Grid", s.Backscatter_Show_Grid);
    n("Clouds_Y_Low_Value", s.Clouds_Y_Low_Value);
    n("Clouds_Y_High_Value", s.Clouds_Y_High_Value);
    n("Clouds_Y_User_Defined", s.Clouds_Y_User_Defined);
    // Each array element gets its own "name[index]" line, so the listing's length depends on the
    // array sizes. If a size changes, the lengths differ and changedLines returns the whole text.
    auto element = [&](const std::string& name, size_t i, long long v) {
        line((name + "[" + std::to_string(i) + "]").c_str(), std::to_string(v));
    };
    for (size_t i = 0; i < s.Clouds_Limit.size(); ++i) element("Clouds_Limit", i, s.Clouds_Limit[i]);
    for (size_t i = 0; i < s.Clouds_Color.size(); ++i) element("Clouds_Color", i, s.Clouds_Color[i]);
    for (size_t i = 0; i < s.HitColor.size(); ++i) element("HitColor", i, s.HitColor[i]);
    n("Chit_Point_Size", s.Chit_Point_Size);
    n("Cloudmode", s.Cloudmode);
    n("SavedCloudmode", s.SavedCloudmode);
    n("Compress", s.Compress);
    line("Split_Ratio", number(s.Split_Ratio));
    n("Cloud_Amount", s.Cloud_Amount);
    n("Show_Sky_Cond", s.Show_Sky_Cond);
    n("Sky_Cond_On_Top", s.Sky_Cond_On_Top);
    n("Sky_Win_Top", s.Sky_Win_Top);
    n("Sky_Win_Left", s.Sky_Win_Left);
    n("Sky_Win_Height", s.Sky_Win_Height);
    n("Sky_Win_Width", s.Sky_Win_Width);
    n("CEILOMETER", s.CEILOMETER);
    // An empty optional prints "none", so a held type code and no code are told apart.
    line("UnknownCeilometer", s.UnknownCeilometer ? std::to_string(*s.UnknownCeilometer) : "none");
    n("Message_Interval", s.Message_Interval);
    n("Port_open", s.Port_open);
    n("Log_on", s.Log_on);
    return o;
}

// The lines of `now` that differ from the lines of `before` at the same
// place, each after its number ("12| Top: 1440"); the whole of `now`, as it
// is, when the two do not hold the same number of lines.
std::string changedLines(const std::string& before, const std::string& now) {
    // Splits on '\n' without making an empty entry after a final newline: "a\nb\n" gives {"a",
    // "b"}, and empty text gives no lines at all. A last line without '\n' is still taken, because
    // substr with npos runs to the end.
    const auto lines = [](const std::string& text) {
        std::vector<std::string> out;
        for (size_t i = 0; i < text.size();) {
            const size_t end = text.find('\n', i);
            out.push_back(text.substr(i, end - i));
            i = end == std::string::npos ? text.size() : end + 1;
        }
        return out;
    };
    const std::vector<std::string> was = lines(before), is = lines(now);
    // With a different count the lines no longer match up by place, so the whole new text is
    // returned, unnumbered.
    if (was.size() != is.size()) return now;
    std::string o;
    // Numbers are one-based to match the listings. In the restored save, number 14 is
    // Comm_Settings, counting the comment, [Ports], COM3 and [NUBIRON] lines above it. Identical
    // texts give an empty string, so a step that changes nothing adds only its heading.
    for (size_t i = 0; i < is.size(); ++i)
        if (is[i] != was[i]) o += std::to_string(i + 1) + "| " + is[i] + "\n";
    return o;
}

// The "! " prefix sets reports apart from the record and file lines around them in the transcript.
std::string reportLines(const std::vector<std::string>& reports) {
    std::string o;
    for (const auto& r : reports) o += "! " + r + "\n";
    return o;
}

// Every key set to a value other than its default, in reading order, after a
// foreign section; a few names in another case, as a hand-edited file has.
const char* const kEveryKeySet =
    "; the site's file\r\n"
    "[Ports]\r\n"
    "COM3=/dev/ttyUSB0\r\n"
    "[NUBIRON]\r\n"
    "Modem_Initialization_String=ATDT0123\r\n"
    "Modem_used=1\r\n"
    "Terminal_Settings=OTHER.TRM\r\n"
    "Start_Of_Information=90\r\n"
    "WindowState=2\r\n"
    "Top=150.5\r\n"
    "Left=300\r\n"
    "Width=8000\r\n"
    "Height=6000\r\n"
    "Comm_Settings=9600,e,7,2\r\n"
    "comm_port=3\r\n"
    "File_Length=2:30\r\n"
    "File_Char=B\r\n"
    "Log_File_Path=/var/log/nb\r\n"
    "Status_Log=1\r\n"
    "Enable_Zip=1\r\n"
    "Del_After_Zip=1\r\n"
    "Zip_File_Path=/srv/archive\r\n"
    "Zip_Exe=/usr/bin/zip\r\n"
    "Main_Caption=Roof\r\n"
    "Backscatter_X_Low_Value=-500\r\n"
    "Backscatter_X_High_Value=2000\r\n"
    "Backscatter_X_User_Defined=-1\r\n"
    "Backscatter_Y_Low_Value=100\r\n"
    "Backscatter_Y_High_Value=12000\r\n"
    "Backscatter_Y_User_Defined=-1\r\n"
    "Backscatter_Mode=3\r\n"
    "Backscatter_Averages=10\r\n"
    "Back_Draw_Width=2\r\n"
    "Step_Linear=2\r\n"
    "Back_Step_Linear=3\r\n"
    "UNITS=1\r\n"
    "Cloud_Show_Grid=1\r\n"
    "Backscatter_Show_Grid=1\r\n"
    "Clouds_Y_Low_Value=200\r\n"
    "Clouds_Y_High_Value=9000\r\n"
    "Clouds_Y_User_Defined=-1\r\n"
    "Clouds_Limit_0=11\r\n"
    "Clouds_Limit_1=22\r\n"
    "Clouds_Limit_2=2.5\r\n"
    "Clouds_Limit_3=44\r\n"
    "Clouds_Limit_4=55\r\n"
    "Clouds_Color_0=1\r\n"
    "Clouds_Color_1=2\r\n"
    "Clouds_Color_2=3\r\n"
    "Clouds_Color_3=4\r\n"
    "Clouds_Color_4=5\r\n"
    "Cloudhit_Color=255\r\n"
    "Vertical_V_Color=65280\r\n"
    "Highest_S_Color=16711935\r\n"
    "Chit_Point_Size=2\r\n"
    "Cloudmode=2\r\n"
    "Compress=1\r\n"
    "Split_Ratio=3\r\n"
    "Cloud_Amount=2\r\n"
    "Show_Sky_Cond=1\r\n"
    "Sky_Cond_On_Top=1\r\n"
    "Sky_Win_Top=500\r\n"
    "Sky_Win_Left=600\r\n"
    "Sky_Win_Height=3000\r\n"
    "Sky_Win_Width=4000\r\n"
    "CEILOMETER=90\r\n"
    "Message_Interval=30\r\n"
    "Port_open=1\r\n"
    "Log_on=1\r\n"
    "Mystery=keep me\r\n"
    "[After]\r\n"
    "z=1\r\n";

// Values their keys cannot take, one or more per kind of check.
const char* const kBadValues =
    "[NUBIRON]\r\n"
    "Modem_used=x\r\n"
    "Start_Of_Information=1e9\r\n"
    "WindowState=2.6\r\n"
    "Top=1e30\r\n"
    "Left=300\r\n"
    "Width=abc\r\n"
    "Height=-2.147484E+09\r\n"
    "Comm_Port=17\r\n"
    "File_Length=25:00\r\n"
    "File_Char=../\r\n"
    "Status_Log=40000\r\n"
    "Backscatter_X_Low_Value=3000000000\r\n"
    "Units=\r\n"
    "Clouds_Limit_1=40000\r\n"
    "Clouds_Color_2=abc\r\n"
    "Cloudhit_Color=1,5\r\n"
    "Compress=2\r\n"
    "Split_Ratio=11\r\n"
    "Sky_Win_Height=x\r\n"
    "CEILOMETER=15\r\n"
    "Message_Interval=abc\r\n"
    "Port_open=y\r\n"
    "Log_on=\r\n";

// Holds the records, a temporary directory for the settings files, and the transcript that the
// single test builds step by step and compares with kExpected at the end.
class SettingsRoundTrip : public ::testing::Test {
protected:
    // Every path is built inside dir, so if the directory could not be made the test stops before
    // any file is written.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    std::string pathOf(const std::string& name) { return dir.filePath(QString::fromStdString(name)).toStdString(); }

    // Loads as start-up does (an absent file when `content` is null), then
    // notes the reports and the records.
    void load(const std::string& title, const std::string& path, const char* content) {
        // With null content nothing is written, so loadAllSettings finds no file, as on a first
        // start.
        if (content) writeFile(path, content);
        // Both records are reset so that values from an earlier step cannot carry into this load's
        // listing.
        s = Settings{};
        w = WindowAndPort{};
        // The second argument is the name the reports show, not the path. The bad-values reports
        // name NUBIRON1.INI although the file is bad.INI.
        const auto reports = loadAllSettings(ProfileFile(path), "NUBIRON1.INI", screen, s, w);
        transcript += "== " + title + ": loaded\n" + reportLines(reports);
        noteRecords();
    }
    void save(const std::string& title, const std::string& path, const std::optional<SkyWindowGeometry>& sky) {
        ProfileFile f(path);
        // The save's reports, such as the refused Sky_Win_Top in the bad-values step, are listed
        // before the file.
        const auto reports = saveSettings(f, s, w, sky);
        transcript += "== " + title + ": saved\n" + reportLines(reports);
        noteFile(path);
    }

    // The records where they differ from a fresh pair.
    void noteRecords() { transcript += changedLines(freshRecords, describe(s, w)); }
    // The file at `path`: whole the first time, then where it differs from
    // how it was noted last.
    void noteFile(const std::string& path) {
        // The raw bytes pass through fileLines, so a wrong line end fails the test here, before
        // any comparison.
        const std::string now = fileLines(readFile(path));
        const auto last = noted.find(path);
        // The first listing of a path is whole. Later ones show only the lines changed since the
        // last listing of that same path, not since the first.
        transcript += last == noted.end() ? now : changedLines(last->second, now);
        // The listing is stored each time so that the next difference for this path is taken
        // against it.
        noted[path] = now;
    }

    QTemporaryDir dir;
    // One default ScreenInfo is passed to every load, so each step reads against the same screen.
    ScreenInfo screen;
    Settings s;
    WindowAndPort w;
    // Listed whole at the top of the transcript. Every noteRecords difference is taken against it,
    // so a record listing shows the fields that differ from defaults, not from the previous step.
    const std::string freshRecords = describe(Settings{}, WindowAndPort{});
    std::map<std::string, std::string> noted;  // each file as last noted
    // Each step appends to it in order, and only the final comparison checks it, so a change
    // anywhere fails that one comparison.
    std::string transcript;
};

// The whole transcript: the records after each step, every report, and each
// file as written (lines shown without their CR LF). The records before
// loading are listed whole and each later listing only where it differs from
// them; a file is listed whole the first time and then where it differs from
// its last listing (each line after its number). A difference is a change to
// what the program reads or writes, never a detail of the test.
const char* const kExpected = R"golden(== records before loading
WindowState: 0
Top: 0
Left: 0
Width: 0
Height: 0
Comm_Settings: 19200,n,8,1
Comm_Port: 1
Modem_Initialization_String: 
Modem_used: 0
Terminal_Settings: ROZER.TRM
Start_Of_Information: 87
File_Length: 0.25
File_Char: A
Log_File_Path: 
Status_Log: 0
Enable_Zip: 0
Del_After_Zip: 0
Zip_File_Path: 
Zip_Exe: 
Main_Caption: 
Backscatter_X_Low_Value: -1000
Backscatter_X_High_Value: 1000
Backscatter_X_User_Defined: 0
Backscatter_Y_Low_Value: 0
Backscatter_Y_High_Value: 25500
Backscatter_Y_User_Defined: 0
Backscatter_Mode: 1
Backscatter_Averages: 5
Back_Draw_Width: 1
Step_Linear: 0
Back_Step_Linear: 0
Units: 0
Cloud_Show_Grid: 0
Backscatter_Show_Grid: 0
Clouds_Y_Low_Value: 0
Clouds_Y_High_Value: 25500
Clouds_Y_User_Defined: 0
Clouds_Limit[0]: 100
Clouds_Limit[1]: 200
Clouds_Limit[2]: 350
Clouds_Limit[3]: 600
Clouds_Limit[4]: 1000
Clouds_Color[0]: 16776960
Clouds_Color[1]: 8421376
Clouds_Color[2]: 16711680
Clouds_Color[3]: 8388608
Clouds_Color[4]: 0
HitColor[0]: 0
HitColor[1]: 16711680
HitColor[2]: 16776960
Chit_Point_Size: 1
Cloudmode: 0
SavedCloudmode: 0
Compress: 0
Split_Ratio: 0.5
Cloud_Amount: 0
Show_Sky_Cond: 0
Sky_Cond_On_Top: 0
Sky_Win_Top: 0
Sky_Win_Left: 0
Sky_Win_Height: 4356
Sky_Win_Width: 5256
CEILOMETER: 17
UnknownCeilometer: none
Message_Interval: 15
Port_open: 0
Log_on: 0
== fresh start: loaded
2| Top: 1440
3| Left: 1920
4| Width: 11520
5| Height: 8640
59| Sky_Win_Top: 3600
60| Sky_Win_Left: 4800
== fresh start: saved
[NUBIRON]
WindowState=0
Width=11520
Height=8640
Top=1440
Left=1920
Comm_Settings=19200,n,8,1
Comm_Port=1
File_Length=6:00
File_Char=A
Status_Log=0
Log_File_Path=
Enable_Zip=0
Del_After_Zip=0
Zip_File_Path=
Zip_Exe=
Backscatter_X_Low_Value=-1000
Backscatter_X_High_Value=1000
Backscatter_X_User_Defined=0
Backscatter_Y_Low_Value=0
Backscatter_Y_High_Value=25500
Backscatter_Y_User_Defined=0
Backscatter_Mode=1
Backscatter_Averages=5
Back_Draw_Width=1
Step_Linear=0
Back_Step_Linear=0
Units=0
Cloud_Show_Grid=0
Backscatter_Show_Grid=0
Clouds_Y_Low_Value=0
Clouds_Y_High_Value=25500
Clouds_Y_User_Defined=0
Modem_Initialization_String=
Message_Interval=15
CEILOMETER=17
Modem_used=0
Clouds_Limit_0=100
Clouds_Limit_1=200
Clouds_Limit_2=350
Clouds_Limit_3=600
Clouds_Limit_4=1000
Clouds_Color_0=16776960
Clouds_Color_1=8421376
Clouds_Color_2=16711680
Clouds_Color_3=8388608
Clouds_Color_4=0
Cloudhit_Color=0
Vertical_V_Color=16711680
Highest_S_Color=16776960
Chit_Point_Size=1
Cloudmode=0
Compress=0
Split_Ratio=5
Cloud_Amount=0
Show_Sky_Cond=0
Sky_Cond_On_Top=0
Sky_Win_Top=3600
Sky_Win_Left=4800
Sky_Win_Height=4356
Sky_Win_Width=5256
== every key set: loaded
1| WindowState: 2
2| Top: 150.5
3| Left: 300
4| Width: 8000
5| Height: 6000
6| Comm_Settings: 9600,e,7,2
7| Comm_Port: 3
8| Modem_Initialization_String: ATDT0123
9| Modem_used: 1
10| Terminal_Settings: OTHER.TRM
11| Start_Of_Information: 90
12| File_Length: 0.104166667
13| File_Char: B
14| Log_File_Path: /var/log/nb
15| Status_Log: 1
16| Enable_Zip: 1
17| Del_After_Zip: 1
18| Zip_File_Path: /srv/archive
19| Zip_Exe: /usr/bin/zip
20| Main_Caption: Roof
21| Backscatter_X_Low_Value: -500
22| Backscatter_X_High_Value: 2000
23| Backscatter_X_User_Defined: -1
24| Backscatter_Y_Low_Value: 100
25| Backscatter_Y_High_Value: 12000
26| Backscatter_Y_User_Defined: -1
27| Backscatter_Mode: 3
28| Backscatter_Averages: 10
29| Back_Draw_Width: 2
30| Step_Linear: 2
31| Back_Step_Linear: 3
32| Units: 1
33| Cloud_Show_Grid: 1
34| Backscatter_Show_Grid: 1
35| Clouds_Y_Low_Value: 200
36| Clouds_Y_High_Value: 9000
37| Clouds_Y_User_Defined: -1
38| Clouds_Limit[0]: 11
39| Clouds_Limit[1]: 22
40| Clouds_Limit[2]: 2
41| Clouds_Limit[3]: 44
42| Clouds_Limit[4]: 55
43| Clouds_Color[0]: 1
44| Clouds_Color[1]: 2
45| Clouds_Color[2]: 3
46| Clouds_Color[3]: 4
47| Clouds_Color[4]: 5
48| HitColor[0]: 255
49| HitColor[1]: 65280
50| HitColor[2]: 16711935
51| Chit_Point_Size: 2
52| Cloudmode: 2
53| SavedCloudmode: 2
54| Compress: 1
55| Split_Ratio: 0.3
56| Cloud_Amount: 2
57| Show_Sky_Cond: 1
58| Sky_Cond_On_Top: 1
59| Sky_Win_Top: 500
60| Sky_Win_Left: 600
61| Sky_Win_Height: 3000
62| Sky_Win_Width: 4000
63| CEILOMETER: 90
65| Message_Interval: 60
66| Port_open: 1
67| Log_on: 1
== every key set: saved
; the site's file
[Ports]
COM3=/dev/ttyUSB0
[NUBIRON]
Modem_Initialization_String=ATDT0123
Modem_used=1
Terminal_Settings=OTHER.TRM
Start_Of_Information=90
WindowState=2
Top=150.5
Left=300
Width=8000
Height=6000
Comm_Settings=9600,e,7,2
Comm_Port=3
File_Length=2:30
File_Char=B
Log_File_Path=/var/log/nb
Status_Log=1
Enable_Zip=1
Del_After_Zip=1
Zip_File_Path=/srv/archive
Zip_Exe=/usr/bin/zip
Main_Caption=Roof
Backscatter_X_Low_Value=-500
Backscatter_X_High_Value=2000
Backscatter_X_User_Defined=-1
Backscatter_Y_Low_Value=100
Backscatter_Y_High_Value=12000
Backscatter_Y_User_Defined=-1
Backscatter_Mode=3
Backscatter_Averages=10
Back_Draw_Width=2
Step_Linear=2
Back_Step_Linear=3
Units=1
Cloud_Show_Grid=1
Backscatter_Show_Grid=1
Clouds_Y_Low_Value=200
Clouds_Y_High_Value=9000
Clouds_Y_User_Defined=-1
Clouds_Limit_0=11
Clouds_Limit_1=22
Clouds_Limit_2=2
Clouds_Limit_3=44
Clouds_Limit_4=55
Clouds_Color_0=1
Clouds_Color_1=2
Clouds_Color_2=3
Clouds_Color_3=4
Clouds_Color_4=5
Cloudhit_Color=255
Vertical_V_Color=65280
Highest_S_Color=16711935
Chit_Point_Size=2
Cloudmode=2
Compress=1
Split_Ratio=3
Cloud_Amount=2
Show_Sky_Cond=1
Sky_Cond_On_Top=1
Sky_Win_Top=1000
Sky_Win_Left=2001
Sky_Win_Height=3000
Sky_Win_Width=4000
CEILOMETER=90
Message_Interval=30
Port_open=1
Log_on=1
Mystery=keep me
[After]
z=1
== every key set: restored
1| WindowState: 2
2| Top: 150.5
3| Left: 300
4| Width: 8000
5| Height: 6000
6| Comm_Settings: 19200,N,8,1
8| Modem_Initialization_String: ATDT0123
9| Modem_used: 1
10| Terminal_Settings: OTHER.TRM
11| Start_Of_Information: 90
13| File_Char: B
38| Clouds_Limit[0]: 20
39| Clouds_Limit[1]: 100
40| Clouds_Limit[2]: 200
41| Clouds_Limit[3]: 300
42| Clouds_Limit[4]: 400
51| Chit_Point_Size: 2
59| Sky_Win_Top: 1000
60| Sky_Win_Left: 2001
61| Sky_Win_Height: 3000
62| Sky_Win_Width: 4000
63| CEILOMETER: 90
65| Message_Interval: 60
66| Port_open: 1
67| Log_on: 1
== every key set, restored: saved
14| Comm_Settings=19200,N,8,1
15| Comm_Port=1
16| File_Length=6:00
18| Log_File_Path=
19| Status_Log=0
20| Enable_Zip=0
21| Del_After_Zip=0
22| Zip_File_Path=
23| Zip_Exe=
25| Backscatter_X_Low_Value=-1000
26| Backscatter_X_High_Value=1000
27| Backscatter_X_User_Defined=0
28| Backscatter_Y_Low_Value=0
29| Backscatter_Y_High_Value=25500
30| Backscatter_Y_User_Defined=0
31| Backscatter_Mode=1
32| Backscatter_Averages=5
33| Back_Draw_Width=1
34| Step_Linear=0
35| Back_Step_Linear=0
36| Units=0
37| Cloud_Show_Grid=0
38| Backscatter_Show_Grid=0
39| Clouds_Y_Low_Value=0
40| Clouds_Y_High_Value=25500
41| Clouds_Y_User_Defined=0
42| Clouds_Limit_0=20
43| Clouds_Limit_1=100
44| Clouds_Limit_2=200
45| Clouds_Limit_3=300
46| Clouds_Limit_4=400
47| Clouds_Color_0=16776960
48| Clouds_Color_1=8421376
49| Clouds_Color_2=16711680
50| Clouds_Color_3=8388608
51| Clouds_Color_4=0
52| Cloudhit_Color=0
53| Vertical_V_Color=16711680
54| Highest_S_Color=16776960
56| Cloudmode=0
57| Compress=0
58| Split_Ratio=5
59| Cloud_Amount=0
60| Show_Sky_Cond=0
61| Sky_Cond_On_Top=0
67| Message_Interval=60
== start-up options: NUBIRON - Site two
24| Main_Caption=Site two
69| Log_on=0
== start-up options into a new file
[NUBIRON]
Port_open=0
Log_on=1
Main_Caption=
== bad values: loaded
! Settings file NUBIRON1.INI, key Modem_used: "x" is not a whole number from -32768 to 32767; the default 0 is used.
! Settings file NUBIRON1.INI, key Start_Of_Information: "1e9" is not a whole number from -32768 to 32767; the default 87 is used.
! Settings file NUBIRON1.INI, key WindowState: "3" is not 0, 1 or 2; the default 0 is used.
! Settings file NUBIRON1.INI, key Top: "1e30" is not a number from -491505 to 491505 (twips); the default 0 is used.
! Settings file NUBIRON1.INI, key Width: "abc" is not a number from -491505 to 491505 (twips); the default 9600 is used.
! Settings file NUBIRON1.INI, key Height: "-2.147484E+09" is not a number from -491505 to 491505 (twips); the default 7200 is used.
! Settings file NUBIRON1.INI, key Comm_Port: "17" is not a port number from 1 to 16; the default 1 is used.
! Settings file NUBIRON1.INI, key File_Length: "25:00" is not a time such as 06:00; the default 06:00 is used.
! Settings file NUBIRON1.INI, key File_Char: "../" is not allowed in a file name; "A" is used.
! Settings file NUBIRON1.INI, key Status_Log: "40000" is not a whole number from -32768 to 32767; the default 0 is used.
! Settings file NUBIRON1.INI, key Backscatter_X_Low_Value: "3000000000" is not a whole number from -2147483648 to 2147483647; the default -1000 is used.
! Settings file NUBIRON1.INI, key Units: "" is not a whole number from -32768 to 32767; the default 0 is used.
! Settings file NUBIRON1.INI, key Clouds_Limit_1: "40000" is not a whole number from -32768 to 32767; the default 200 is used.
! Settings file NUBIRON1.INI, key Clouds_Color_2: "abc" is not a whole number from -2147483648 to 2147483647; the default 16711680 is used.
! Settings file NUBIRON1.INI, key Cloudhit_Color: "1,5" is not a whole number from -2147483648 to 2147483647; the default 0 is used.
! Settings file NUBIRON1.INI, key Split_Ratio: "11" is not a number from 0 to 10; the default 5 is used.
! Settings file NUBIRON1.INI, key Sky_Win_Height: "x" is not a whole number from -32768 to 32767; the default 4356 is used.
! Settings file NUBIRON1.INI, key Message_Interval: "abc" is not a whole number from -32768 to 32767; the default 12 is used.
! Settings file NUBIRON1.INI, key Port_open: "y" is not a whole number from -32768 to 32767; the default 0 is used.
! Settings file NUBIRON1.INI, key Log_on: "" is not a whole number from -32768 to 32767; the default 0 is used.
3| Left: 300
4| Width: 9600
5| Height: 7200
54| Compress: 2
59| Sky_Win_Top: 1800
60| Sky_Win_Left: 2700
63| CEILOMETER: 15
65| Message_Interval: 36
== bad values: saved
! The sky window value Sky_Win_Top is no number; the previous value 1800 is saved.
[NUBIRON]
Modem_used=0
Start_Of_Information=1e9
WindowState=0
Top=0
Left=300
Width=9600
Height=7200
Comm_Port=1
File_Length=6:00
File_Char=A
Status_Log=0
Backscatter_X_Low_Value=-1000
Units=0
Clouds_Limit_1=200
Clouds_Color_2=16711680
Cloudhit_Color=0
Compress=2
Split_Ratio=5
Sky_Win_Height=-32768
CEILOMETER=15
Message_Interval=15
Port_open=y
Log_on=
Comm_Settings=19200,n,8,1
Log_File_Path=
Enable_Zip=0
Del_After_Zip=0
Zip_File_Path=
Zip_Exe=
Backscatter_X_High_Value=1000
Backscatter_X_User_Defined=0
Backscatter_Y_Low_Value=0
Backscatter_Y_High_Value=25500
Backscatter_Y_User_Defined=0
Backscatter_Mode=1
Backscatter_Averages=5
Back_Draw_Width=1
Step_Linear=0
Back_Step_Linear=0
Cloud_Show_Grid=0
Backscatter_Show_Grid=0
Clouds_Y_Low_Value=0
Clouds_Y_High_Value=25500
Clouds_Y_User_Defined=0
Modem_Initialization_String=
Clouds_Limit_0=100
Clouds_Limit_2=350
Clouds_Limit_3=600
Clouds_Limit_4=1000
Clouds_Color_0=16776960
Clouds_Color_1=8421376
Clouds_Color_3=8388608
Clouds_Color_4=0
Vertical_V_Color=16711680
Highest_S_Color=16776960
Chit_Point_Size=1
Cloudmode=0
Cloud_Amount=0
Show_Sky_Cond=0
Sky_Cond_On_Top=0
Sky_Win_Top=1800
Sky_Win_Left=32767
Sky_Win_Width=5000
== type 90
interval 180, saved 60 and CEILOMETER=90, restored 60 19200,N,8,1
== type 30
interval 45, saved 15 and CEILOMETER=30, restored 15 19200,N,8,1
== type 15
interval 36, saved 15 and CEILOMETER=15, restored 12 19200,N,8,1
== type 17
interval 45, saved 15 and CEILOMETER=17, restored 15 19200,N,8,1
== type 29
interval 45, saved 15 and CEILOMETER=29, restored 15 19200,N,8,1
== type 66
interval 45, saved 15 and CEILOMETER=66, restored 15 19200,N,8,1
== type 42
! Settings file NUBIRON1.INI, key CEILOMETER: "42" is not a known instrument type; the file keeps 42 until a type is chosen; meanwhile the default 17 is used.
interval 45, saved 15 and CEILOMETER=42, restored 15 19200,N,8,1
== restore with type 42 in the record: interval 99
)golden";

TEST_F(SettingsRoundTrip, LoadSaveRestoreAndStartOptionsWriteTheSameBytes) {
    // The records as the program holds them before anything is read.
    transcript += "== records before loading\n" + freshRecords;

    // A first start: no file at all.
    const std::string fresh = pathOf("fresh.INI");
    // No file is written for fresh.INI. The expected listing shows only the window place and the
    // sky window's top and left moving off their defaults.
    load("fresh start", fresh, nullptr);
    // With no sky geometry, the save writes the held sky window values, Sky_Win_Top=3600 and
    // Sky_Win_Left=4800 after this load.
    save("fresh start", fresh, std::nullopt);

    // Every key set; saved with the sky window where the operator left it.
    const std::string every = pathOf("every.INI");
    // The transcript pins the conversions made on reading: Clouds_Limit_2=2.5 is held as 2,
    // Message_Interval=30 as 60, and Split_Ratio=3 as 0.3. Names in another case, such as
    // comm_port and UNITS, are still read.
    load("every key set", every, kEveryKeySet);
    // The geometry is rounded when written: 1000.4 becomes Sky_Win_Top=1000 and 2000.6 becomes
    // Sky_Win_Left=2001, while 3000 and 4000 go to height and width. The keys are rewritten in
    // place in their proper case, and the comment, the foreign sections and Mystery stay where
    // they were.
    save("every key set", every, SkyWindowGeometry{1000.4, 2000.6, 3000, 4000});
    // Restore Defaults on that, saved over it.
    restoreDefaults(s, w);
    transcript += "== every key set: restored\n";
    noteRecords();
    // Saved over the every-key file, so the listing shows only the lines the restore changed,
    // numbered by their place in that file.
    save("every key set, restored", every, std::nullopt);
    // The start-up options write their own three keys.
    ProfileFile everyFile(every);
    // The three options land on Port_open, Log_on and Main_Caption. With true, false and "Site
    // two", Port_open stays 1, Log_on turns to 0 and the caption is set, and the window title
    // comes back as "NUBIRON - Site two".
    const auto applied = applyStartOptions({true, false, "Site two"}, s, w.Comm_Port, everyFile);
    // A failed write adds " (failed)" to the heading, so it shows up as a changed line in the
    // comparison.
    transcript += "== start-up options: " + applied.windowTitle + (applied.writeFailure ? " (failed)" : "") + "\n";
    noteFile(every);
    const std::string startOnly = pathOf("start.INI");
    ProfileFile startFile(startOnly);
    // The file does not exist yet. The expected listing shows the options creating it with only
    // the NUBIRON section and their three keys, the caption left empty.
    applyStartOptions({false, true, ""}, s, 7, startFile);
    transcript += "== start-up options into a new file\n";
    noteFile(startOnly);

    // Bad values: the report, what was taken, and the save (with a sky
    // window place no key can hold).
    const std::string bad = pathOf("bad.INI");
    // Refused keys are reported and take their defaults. WindowState=2.6 is reported as "3", while
    // Compress=2 and CEILOMETER=15 are taken without a report.
    load("bad values", bad, kBadValues);
    // Top, left, height and width are NaN, 40000, -40000 and 5000.5. The NaN is reported and the
    // held 1800 is saved, 40000 is written as 32767, -40000 as -32768, and 5000.5 as 5000. Keys
    // the file lacked are appended after its own. Keys the save never writes, such as
    // Start_Of_Information=1e9 and Port_open=y, keep their bad text.
    save("bad values", bad, SkyWindowGeometry{std::nan(""), 40000, -40000, 5000.5});

    // The interval's default and restored value follow the type code; an
    // unknown code leaves the interval alone.
    for (const char* code : {"90", "30", "15", "17", "29", "66", "42"}) {
        // Each code gets its own file, so no case reads what an earlier one saved.
        const std::string path = pathOf(std::string("type") + code + ".INI");
        // Only CEILOMETER differs between the files; every one also holds Compress=2.
        writeFile(path, std::string("[NUBIRON]\r\nCEILOMETER=") + code + "\r\nCompress=2\r\n");
        s = Settings{};
        w = WindowAndPort{};
        const auto reports = loadAllSettings(ProfileFile(path), "NUBIRON1.INI", screen, s, w);
        ProfileFile f(path);
        // The save's reports are not listed here; only the load's are.
        saveSettings(f, s, w, std::nullopt);
        // The saved bytes are parsed again so the transcript shows what the file holds, which can
        // differ from the record: type 90 holds interval 180 but saves 60. "(none)" would mark a
        // key the save left out.
        const ProfileDocument doc(readFile(path));
        transcript += std::string("== type ") + code + "\n" + reportLines(reports) + "interval " +
                      std::to_string(s.Message_Interval) + ", saved " +
                      doc.value("NUBIRON", "Message_Interval").value_or("(none)") + " and CEILOMETER=" +
                      doc.value("NUBIRON", "CEILOMETER").value_or("(none)");
        // For these codes the restore gives 60, 15 or 12, so a printed 99 would mean it left the
        // interval alone.
        s.Message_Interval = 99;
        restoreDefaults(s, w);
        transcript += ", restored " + std::to_string(s.Message_Interval) + " " + w.Comm_Settings + "\n";
    }
    // A type code the program does not know, held in the record: the restore
    // leaves the interval as it is.
    s = Settings{};
    // The code is set directly, with no load and so no report, and w is not reset. The expected 99
    // shows that the restore keeps the interval for an unknown code.
    s.CEILOMETER = 42;
    s.Message_Interval = 99;
    restoreDefaults(s, w);
    transcript += "== restore with type 42 in the record: interval " + std::to_string(s.Message_Interval) + "\n";

    // A single comparison of the whole transcript. On failure, the printed difference points at
    // the step heading and the line that changed.
    EXPECT_EQ(transcript, kExpected);
}

}  // namespace
}  // namespace nb
