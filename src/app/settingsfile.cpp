#include "app/settingsfile.h"

#include "link/instrument.h"
#include "platform/oledate.h"
#include "platform/text.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

namespace nb {

// --- conversions -------------------------------------------------------------

std::optional<int16_t> convertInt16(const std::string& text) {
    const auto v = parseNumber(text);
    if (!v) return std::nullopt;
    return toInt16(*v);
}

std::optional<int32_t> convertInt32(const std::string& text) {
    const auto v = parseNumber(text);
    if (!v) return std::nullopt;
    return toInt32(*v);
}

std::optional<float> convertSingle(const std::string& text) {
    const auto v = parseNumber(text);
    if (!v || std::fabs(*v) > FLT_MAX) return std::nullopt;
    return static_cast<float>(*v);
}

std::optional<double> convertTime(const std::string& text) {
    // h:m or h:m:s, digits only, blanks around allowed.
    int parts[3] = {0, 0, 0};
    int count = 0;
    int digits = 0;
    size_t i = 0, n = text.size();
    while (i < n && text[i] == ' ') ++i;
    while (n > i && text[n - 1] == ' ') --n;
    if (i == n) return std::nullopt;
    for (; i < n; ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            if (++digits > 2) return std::nullopt;
            parts[count] = parts[count] * 10 + (c - '0');
        } else if (c == ':') {
            if (digits == 0 || count == 2) return std::nullopt;
            ++count;
            digits = 0;
        } else {
            return std::nullopt;
        }
    }
    if (digits == 0 || count == 0) return std::nullopt;
    if (parts[0] > 23 || parts[1] > 59 || parts[2] > 59) return std::nullopt;
    return (parts[0] * 3600.0 + parts[1] * 60.0 + parts[2]) / kSecondsPerDay;
}

std::string formatSingle(double value) {
    // Narrowing a double beyond FLT_MAX to float is undefined; such a value
    // only reaches a report text, never the file.
    const double shown = std::fabs(value) <= FLT_MAX ? static_cast<double>(static_cast<float>(value)) : value;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.7g", shown);
    std::string s = buf;
    if (s == "-0") return "0";
    // "1e+07" as the classic runtime writes it: "1E+07".
    for (char& c : s)
        if (c == 'e') c = 'E';
    return s;
}

std::string formatFileLength(double dayFraction) {
    long long secs = static_cast<long long>(std::llround(dayFraction * kSecondsPerDay));
    if (secs < 0) secs = 0;
    const long long h = (secs / 3600) % 24;
    const long long m = (secs % 3600) / 60;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%lld:%02lld", h, m);
    return buf;
}

int16_t messageIntervalForFile(int16_t inMemory, int16_t compress) {
    const int factor = compress == 1 ? 2 : compress == 2 ? 3 : 1;
    const double v = roundHalfEven(static_cast<double>(inMemory) / factor);
    return static_cast<int16_t>(v < 15 ? 15 : v);
}

int16_t splitRatioForFile(double ratio) {
    if (std::isnan(ratio)) return 5;
    return static_cast<int16_t>(roundHalfEven(std::clamp(ratio, 0.0, 1.0) * 10.0));
}

std::optional<int16_t> defaultMessageInterval(int16_t ceilometer) {
    switch (ceilometer) {
        case kKR90: return 60;
        case kKR15: return 12;
        case kKR30:
        case kNX17:
        case kNX29:
        case kMV66: return 15;
        default: return std::nullopt;
    }
}

bool fileCharForbidden(const std::string& fileChar) {
    if (fileChar.find_first_of(".\\/:*?<>|\"") != std::string::npos) return true;
    // Control characters: a NUL would end the file name early (the log and
    // its status file would then share one name), the others make names
    // nobody can type.
    for (const char c : fileChar) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) return true;
    }
    return false;
}

// --- reading -----------------------------------------------------------------

SettingsReader::SettingsReader(const ProfileFile& file, std::string fileName)
    : file_(file), fileName_(std::move(fileName)), doc_(file.load()) {
    if (!doc_) {
        errors_.push_back("The settings file " + fileName_ + " cannot be read (" + file.lastError() +
                          "); the built-in settings are used.");
    }
}

std::string SettingsReader::readIniString(const std::string& key, const std::string& def) const {
    std::string v = def;
    if (doc_) {
        if (auto found = doc_->value(kSettingsSection, key)) v = *found;
    }
    if (v.size() > kProfileBufferSize - 1) v.resize(kProfileBufferSize - 1);
    return v;
}

void SettingsReader::report(const std::string& key, const std::string& value, const std::string& expected,
                            const std::string& used) {
    errors_.push_back("Settings file " + fileName_ + ", key " + key + ": \"" + value + "\" is not " + expected +
                      "; " + used + " is used.");
}

int16_t SettingsReader::int16Key(const std::string& key, int16_t def) {
    const std::string text = readIniString(key, std::to_string(def));
    if (auto v = convertInt16(text)) return *v;
    report(key, text, "a whole number from -32768 to 32767", "the default " + std::to_string(def));
    return def;
}

int32_t SettingsReader::int32Key(const std::string& key, int32_t def) {
    const std::string text = readIniString(key, std::to_string(def));
    if (auto v = convertInt32(text)) return *v;
    report(key, text, "a whole number from -2147483648 to 2147483647", "the default " + std::to_string(def));
    return def;
}

float SettingsReader::singleKey(const std::string& key, const std::string& defText, double low, double high,
                                const std::string& expected) {
    const std::string text = readIniString(key, defText);
    const auto v = convertSingle(text);
    if (v && *v >= low && *v <= high) return *v;
    report(key, text, expected, "the default " + defText);
    return convertSingle(defText).value_or(0.0f);
}

void SettingsReader::readModemAndWindow(Settings& s, WindowAndPort& w, double twipsPerPixelX,
                                        double twipsPerPixelY) {
    s.Modem_Initialization_String = readIniString("Modem_Initialization_String", "");
    s.Modem_used = int16Key("Modem_used", 0);
    s.Terminal_Settings = readIniString("Terminal_Settings", "ROZER.TRM");
    s.Start_Of_Information = int16Key("Start_Of_Information", 87);
    w.WindowState = int16Key("WindowState", 0);
    if (w.WindowState < 0 || w.WindowState > 2) {
        report("WindowState", std::to_string(w.WindowState), "0, 1 or 2", "the default 0");
        w.WindowState = 0;
    }
    // A hand-edited 1e30 or a position saved from a window that was pushed
    // off the desktop must not become the window's pixels.
    auto windowKey = [&](const char* key, const std::string& defText, double twipsPerPixel) {
        const double limit = kMaxWindowPixels * twipsPerPixel;
        return singleKey(key, defText, -limit, limit,
                         "a number from " + formatSingle(-limit) + " to " + formatSingle(limit) + " (twips)");
    };
    w.Top = windowKey("Top", "0", twipsPerPixelY);
    w.Left = windowKey("Left", "0", twipsPerPixelX);
    w.Width = windowKey("Width", formatSingle(640.0 * twipsPerPixelX), twipsPerPixelX);
    w.Height = windowKey("Height", formatSingle(480.0 * twipsPerPixelY), twipsPerPixelY);
}

void SettingsReader::readPortLogAndCaption(Settings& s, WindowAndPort& w) {
    w.Comm_Settings = readIniString("Comm_Settings", "19200,n,8,1");
    w.Comm_Port = int16Key("Comm_Port", 1);
    if (w.Comm_Port < 1 || w.Comm_Port > 16) {
        report("Comm_Port", std::to_string(w.Comm_Port), "a port number from 1 to 16", "the default 1");
        w.Comm_Port = 1;
    }
    const std::string len = readIniString("File_Length", "06:00");
    if (auto t = convertTime(len)) {
        s.File_Length = *t;
    } else {
        report("File_Length", len, "a time such as 06:00", "the default 06:00");
        s.File_Length = 0.25;
    }
    s.File_Char = readIniString("File_Char", "A");
    if (fileCharForbidden(s.File_Char)) {
        report("File_Char", s.File_Char, "allowed in a file name", "\"A\"");
        s.File_Char = "A";
    }
    s.Log_File_Path = readIniString("Log_File_Path", "");
    s.Status_Log = int16Key("Status_Log", 0);
    s.Enable_Zip = int16Key("Enable_Zip", 0);
    s.Del_After_Zip = int16Key("Del_After_Zip", 0);
    s.Zip_File_Path = readIniString("Zip_File_Path", "");
    s.Zip_Exe = readIniString("Zip_Exe", "");
    s.Main_Caption = readIniString("Main_Caption", "");
}

void SettingsReader::readGraphAndSky(Settings& s, const WindowAndPort& placed) {
    s.Backscatter_X_Low_Value = int32Key("Backscatter_X_Low_Value", -1000);
    s.Backscatter_X_High_Value = int32Key("Backscatter_X_High_Value", 1000);
    s.Backscatter_X_User_Defined = int16Key("Backscatter_X_User_Defined", 0);
    s.Backscatter_Y_Low_Value = int32Key("Backscatter_Y_Low_Value", 0);
    s.Backscatter_Y_High_Value = int32Key("Backscatter_Y_High_Value", 25500);
    s.Backscatter_Y_User_Defined = int16Key("Backscatter_Y_User_Defined", 0);
    s.Backscatter_Mode = int16Key("Backscatter_Mode", 1);
    s.Backscatter_Averages = int16Key("Backscatter_Averages", 5);
    s.Back_Draw_Width = int16Key("Back_Draw_Width", 1);
    s.Step_Linear = int16Key("Step_Linear", 0);
    s.Back_Step_Linear = int16Key("Back_Step_Linear", 0);
    s.Units = int16Key("Units", 0);
    s.Cloud_Show_Grid = int16Key("Cloud_Show_Grid", 0);
    s.Backscatter_Show_Grid = int16Key("Backscatter_Show_Grid", 0);
    s.Clouds_Y_Low_Value = int32Key("Clouds_Y_Low_Value", 0);
    s.Clouds_Y_High_Value = int32Key("Clouds_Y_High_Value", 25500);
    s.Clouds_Y_User_Defined = int16Key("Clouds_Y_User_Defined", 0);
    static const int16_t limitDefaults[5] = {100, 200, 350, 600, 1000};
    for (int i = 0; i < 5; ++i)
        s.Clouds_Limit[i] = int16Key("Clouds_Limit_" + std::to_string(i), limitDefaults[i]);
    static const int32_t colourDefaults[5] = {16776960, 8421376, 16711680, 8388608, 0};
    for (int i = 0; i < 5; ++i)
        s.Clouds_Color[i] = int32Key("Clouds_Color_" + std::to_string(i), colourDefaults[i]);
    s.HitColor[0] = int32Key("Cloudhit_Color", 0);
    s.HitColor[1] = int32Key("Vertical_V_Color", 16711680);
    s.HitColor[2] = int32Key("Highest_S_Color", 16776960);
    s.Chit_Point_Size = int16Key("Chit_Point_Size", 1);
    s.Cloudmode = int16Key("Cloudmode", 0);
    s.SavedCloudmode = s.Cloudmode;
    s.Compress = int16Key("Compress", 0);
    // The split bar keeps the ratio between 0.02 and 0.98, so the file holds
    // 0 to 10; anything else is no share of the graph width.
    s.Split_Ratio = singleKey("Split_Ratio", "5", 0, 10, "a number from 0 to 10") / 10.0;
    s.Cloud_Amount = int16Key("Cloud_Amount", 0);
    s.Show_Sky_Cond = int16Key("Show_Sky_Cond", 0);
    s.Sky_Cond_On_Top = int16Key("Sky_Cond_On_Top", 0);

    // A sky window never placed opens a quarter of the main window in.
    auto skyDefault = [&](const char* key, double origin, double extent) -> int16_t {
        int16_t v = int16Key(key, 0);
        if (v != 0) return v;
        // Whole twips divided by 4, remainder dropped; kept in doubles so
        // that no size, however large, meets an integer cast unchecked.
        const double quarter = std::trunc(roundHalfEven(extent) / 4.0);
        if (auto r = toInt16(origin + quarter)) return *r;
        errors_.push_back(std::string("The default sky window position ") + key +
                          " lies outside the 16-bit range; 0 is used.");
        return 0;
    };
    s.Sky_Win_Top = skyDefault("Sky_Win_Top", placed.Top, placed.Height);
    s.Sky_Win_Left = skyDefault("Sky_Win_Left", placed.Left, placed.Width);
    s.Sky_Win_Height = int16Key("Sky_Win_Height", 4356);
    s.Sky_Win_Width = int16Key("Sky_Win_Width", 5256);
}

void SettingsReader::readCeilometer(Settings& s) {
    s.UnknownCeilometer.reset();
    s.CEILOMETER = int16Key("CEILOMETER", 17);
    if (!isKnownType(s.CEILOMETER)) {
        const std::string code = std::to_string(s.CEILOMETER);
        report("CEILOMETER", code, "a known instrument type",
               "the file keeps " + code + " until a type is chosen; meanwhile the default 17");
        s.UnknownCeilometer = s.CEILOMETER;
        s.CEILOMETER = 17;
    }
}

void SettingsReader::readMessageInterval(Settings& s) {
    const auto def = defaultMessageInterval(s.CEILOMETER);
    if (!def) return;
    s.Message_Interval = int16Key("Message_Interval", *def);
}

void SettingsReader::readStartOptions(Settings& s) {
    s.Port_open = int16Key("Port_open", 0);
    s.Log_on = int16Key("Log_on", 0);
}

void applyCompressionToInterval(Settings& s) {
    s.Message_Interval = clampInt16(static_cast<long long>(s.Message_Interval) * s.compressFactor());
}

// --- saving ------------------------------------------------------------------

std::vector<std::string> saveSettingsTo(ProfileDocument& doc, Settings& s, const WindowAndPort& w,
                                        const std::optional<SkyWindowGeometry>& sky) {
    std::vector<std::string> reports;
    auto put = [&](const char* key, const std::string& value) { doc.setValue(kSettingsSection, key, value); };
    auto num = [&](const char* key, long long v) { put(key, std::to_string(v)); };

    num("WindowState", w.WindowState);
    put("Width", formatSingle(w.Width));
    put("Height", formatSingle(w.Height));
    put("Top", formatSingle(w.Top));
    put("Left", formatSingle(w.Left));
    put("Comm_Settings", w.Comm_Settings);
    num("Comm_Port", w.Comm_Port);
    put("File_Length", formatFileLength(s.File_Length));
    put("File_Char", s.File_Char);
    num("Status_Log", s.Status_Log);
    put("Log_File_Path", s.Log_File_Path);
    num("Enable_Zip", s.Enable_Zip);
    num("Del_After_Zip", s.Del_After_Zip);
    put("Zip_File_Path", s.Zip_File_Path);
    put("Zip_Exe", s.Zip_Exe);
    num("Backscatter_X_Low_Value", s.Backscatter_X_Low_Value);
    num("Backscatter_X_High_Value", s.Backscatter_X_High_Value);
    num("Backscatter_X_User_Defined", s.Backscatter_X_User_Defined);
    num("Backscatter_Y_Low_Value", s.Backscatter_Y_Low_Value);
    num("Backscatter_Y_High_Value", s.Backscatter_Y_High_Value);
    num("Backscatter_Y_User_Defined", s.Backscatter_Y_User_Defined);
    num("Backscatter_Mode", s.Backscatter_Mode);
    num("Backscatter_Averages", s.Backscatter_Averages);
    num("Back_Draw_Width", s.Back_Draw_Width);
    num("Step_Linear", s.Step_Linear);
    num("Back_Step_Linear", s.Back_Step_Linear);
    const int16_t fileInterval = messageIntervalForFile(s.Message_Interval, s.Compress);
    num("Units", s.Units);
    num("Cloud_Show_Grid", s.Cloud_Show_Grid);
    num("Backscatter_Show_Grid", s.Backscatter_Show_Grid);
    num("Clouds_Y_Low_Value", s.Clouds_Y_Low_Value);
    num("Clouds_Y_High_Value", s.Clouds_Y_High_Value);
    num("Clouds_Y_User_Defined", s.Clouds_Y_User_Defined);
    put("Modem_Initialization_String", s.Modem_Initialization_String);
    num("Message_Interval", fileInterval);
    num("CEILOMETER", s.UnknownCeilometer.value_or(s.CEILOMETER));
    num("Modem_used", s.Modem_used);
    for (int i = 0; i < 5; ++i) put(("Clouds_Limit_" + std::to_string(i)).c_str(), std::to_string(s.Clouds_Limit[i]));
    for (int i = 0; i < 5; ++i) put(("Clouds_Color_" + std::to_string(i)).c_str(), std::to_string(s.Clouds_Color[i]));
    num("Cloudhit_Color", s.HitColor[0]);
    num("Vertical_V_Color", s.HitColor[1]);
    num("Highest_S_Color", s.HitColor[2]);
    num("Chit_Point_Size", s.Chit_Point_Size);
    num("Cloudmode", s.Cloudmode);
    num("Compress", s.Compress);
    num("Split_Ratio", splitRatioForFile(s.Split_Ratio));
    num("Cloud_Amount", s.Cloud_Amount);
    num("Show_Sky_Cond", s.Show_Sky_Cond);
    num("Sky_Cond_On_Top", s.Sky_Cond_On_Top);

    // A place beyond 16 bits (a window on a second 4K screen lies past
    // 32767 twips) is stored as the nearest value the key can hold, never
    // wrapped round to the far side; only a value that is no number keeps
    // the previous one.
    auto take = [&](const char* key, double value, int16_t& field) {
        if (std::isnan(value)) {
            reports.push_back(std::string("The sky window value ") + key +
                              " is no number; the previous value " + std::to_string(field) + " is saved.");
            return;
        }
        const double clamped = std::clamp(value, double(INT16_MIN), double(INT16_MAX));
        field = toInt16(clamped).value_or(clamped < 0 ? int16_t(INT16_MIN) : int16_t(INT16_MAX));
    };
    if (sky) {
        take("Sky_Win_Top", sky->Top, s.Sky_Win_Top);
        take("Sky_Win_Left", sky->Left, s.Sky_Win_Left);
        take("Sky_Win_Height", sky->Height, s.Sky_Win_Height);
        take("Sky_Win_Width", sky->Width, s.Sky_Win_Width);
    }
    num("Sky_Win_Top", s.Sky_Win_Top);
    num("Sky_Win_Left", s.Sky_Win_Left);
    num("Sky_Win_Height", s.Sky_Win_Height);
    num("Sky_Win_Width", s.Sky_Win_Width);
    return reports;
}

std::vector<std::string> saveSettings(ProfileFile& file, Settings& s, const WindowAndPort& w,
                                      const std::optional<SkyWindowGeometry>& sky) {
    auto doc = file.load();
    if (!doc) {
        // Writing over a file we cannot read would drop its foreign sections.
        return {"The settings were not saved: " + file.lastError()};
    }
    auto reports = saveSettingsTo(*doc, s, w, sky);
    if (!file.save(*doc)) reports.push_back("The settings were not saved: " + file.lastError());
    return reports;
}

// --- restore -----------------------------------------------------------------

std::optional<std::string> restoreRefusal(bool portOpen, bool offlineFileOpen) {
    if (portOpen || offlineFileOpen) return std::string(kRestoreRefusal);
    return std::nullopt;
}

void restoreDefaults(Settings& s, WindowAndPort& w) {
    w.Comm_Settings = "19200,N,8,1";
    w.Comm_Port = 1;
    s.Main_Caption.clear();
    s.File_Length = 0.25;
    s.Log_File_Path.clear();
    s.Status_Log = s.Enable_Zip = s.Del_After_Zip = 0;
    s.Zip_File_Path.clear();
    s.Zip_Exe.clear();
    s.Backscatter_Y_High_Value = s.Clouds_Y_High_Value = 25500;
    s.Backscatter_X_Low_Value = -1000;
    s.Backscatter_X_High_Value = 1000;
    s.Backscatter_X_User_Defined = 0;
    s.Backscatter_Y_Low_Value = 0;
    s.Backscatter_Y_User_Defined = 0;
    s.Units = 0;
    s.Backscatter_Mode = 1;
    s.Backscatter_Averages = 5;
    s.Back_Draw_Width = 1;
    s.Backscatter_Show_Grid = s.Cloud_Show_Grid = 0;
    s.Clouds_Y_Low_Value = 0;
    s.Clouds_Y_User_Defined = 0;
    s.Clouds_Limit = {20, 100, 200, 300, 400};
    s.Clouds_Color = {16776960, 8421376, 16711680, 8388608, 0};
    s.HitColor = {0, 16711680, 16776960};
    s.Compress = s.Cloudmode = s.SavedCloudmode = s.Step_Linear = s.Back_Step_Linear = 0;
    s.Split_Ratio = 0.5;
    s.Cloud_Amount = 0;
    s.Show_Sky_Cond = s.Sky_Cond_On_Top = 0;
    if (auto mi = defaultMessageInterval(s.CEILOMETER)) s.Message_Interval = *mi;
}

}  // namespace nb
