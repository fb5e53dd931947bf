#include "app/settingsfile.h"

#include "link/instrument.h"
#include "platform/oledate.h"
#include "platform/text.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <type_traits>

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
    const std::string text = defaultIntervalText(ceilometer);
    if (text.empty()) return std::nullopt;
    return convertInt16(text);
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

// --- the key table's kinds ---------------------------------------------------

namespace {

using enum KeyKind;

// Start-up's reading stages, by place in the reading order. Each stage reads
// from its first place up to the next stage's, so every key is read once.
constexpr int kPortStage = 10;      // Comm_Settings
constexpr int kGraphStage = 21;     // Backscatter_X_Low_Value
constexpr int kTypeStage = 62;      // CEILOMETER
constexpr int kIntervalStage = 63;  // Message_Interval
constexpr int kStartStage = 64;     // Port_open
constexpr int kBeforeAll = std::numeric_limits<int>::min();
constexpr int kAfterAll = std::numeric_limits<int>::max();

bool isWhole(KeyKind k) { return k == Int16 || k == Flag10 || k == FlagMinus1 || k == Int32; }

// Twips per unit of the key's default and range.
double scaleOf(const SettingsKey& k, double twipsPerPixelX, double twipsPerPixelY) {
    switch (k.unit) {
        case KeyUnit::PixelsX: return twipsPerPixelX;
        case KeyUnit::PixelsY: return twipsPerPixelY;
        case KeyUnit::Plain: break;
    }
    return 1;
}

// A time of day as the settings' documentation writes a default: "06:00".
std::string hoursMinutes(double dayFraction) {
    const long long minutes = std::llround(dayFraction * 24 * 60);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02lld:%02lld", minutes / 60, minutes % 60);
    return buf;
}

// A number as the file stores it for the key's kind.
std::string numberText(const SettingsKey& k, double v) {
    switch (k.kind) {
        case Single: return formatSingle(v);
        case Time: return formatFileLength(v);
        case Tenths: return std::to_string(splitRatioForFile(v));
        case Text:
        case Int16:
        case Flag10:
        case FlagMinus1:
        case Int32: break;
    }
    return std::to_string(static_cast<long long>(v));
}

// The text read in place of a missing key, and shown in a report as the
// value used instead of a refused one.
std::string defaultText(const SettingsKey& k, const KeyValue& v, double scale) {
    if (k.kind == Text) return v.text ? v.text : "";
    if (k.kind == Time) return hoursMinutes(v.number);
    return numberText(k, v.number * scale);
}

// What a refused value is not, for the report.
std::string expectedText(const SettingsKey& k, const std::string& defText, double scale) {
    switch (k.kind) {
        case Text: return k.rule == KeyRule::FileNameChar ? "allowed in a file name" : "a text";
        case Int32: return "a whole number from -2147483648 to 2147483647";
        case Int16:
        case Flag10:
        case FlagMinus1: return "a whole number from -32768 to 32767";
        case Time: return "a time such as " + defText;
        case Single:
        case Tenths: break;
    }
    if (k.range.expected) return k.range.expected;
    if (!k.range.any()) return "a number";
    return "a number from " + formatSingle(k.range.low * scale) + " to " + formatSingle(k.range.high * scale) +
           (k.unit == KeyUnit::Plain ? "" : " (twips)");
}

// The key's value as the file stores it.
std::string storedText(const SettingsKey& k, Settings& s, WindowAndPort& w) {
    if (k.rule == KeyRule::IntervalByType)
        return std::to_string(messageIntervalForFile(s.Message_Interval, s.Compress));
    if (k.rule == KeyRule::InstrumentType) return std::to_string(s.UnknownCeilometer.value_or(s.CEILOMETER));
    return std::visit(
        [&](auto* field) -> std::string {
            if constexpr (std::is_same_v<std::remove_pointer_t<decltype(field)>, std::string>) {
                return *field;
            } else {
                return numberText(k, static_cast<double>(*field));
            }
        },
        fieldOf(k, s, w));
}

// The value Restore Defaults or a missing key gives; nullopt where the key's
// value is left as it is (an interval of an unknown type).
std::optional<KeyValue> defaultOf(const SettingsKey& k, const Settings& s) {
    if (k.rule != KeyRule::IntervalByType) return k.absent;
    if (auto d = defaultMessageInterval(s.CEILOMETER)) return KeyValue(*d);
    return std::nullopt;
}

}  // namespace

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

void SettingsReader::readStage(int first, int last, Settings& s, WindowAndPort* w, const StageContext& context) {
    std::vector<const SettingsKey*> stage;
    for (const SettingsKey& k : settingsKeys())
        if (k.readOrder >= first && k.readOrder < last) stage.push_back(&k);
    std::stable_sort(stage.begin(), stage.end(),
                     [](const SettingsKey* a, const SettingsKey* b) { return a->readOrder < b->readOrder; });
    WindowAndPort none;
    for (const SettingsKey* k : stage) {
        if (!w && !heldBySettings(*k))
            throw std::logic_error(std::string("the window key ") + k->name + " is read in a stage without the window");
        readKey(*k, s, w ? *w : none, context);
    }
}

void SettingsReader::readKey(const SettingsKey& k, Settings& s, WindowAndPort& w, const StageContext& context) {
    if (k.rule == KeyRule::InstrumentType) s.UnknownCeilometer.reset();
    const auto def = defaultOf(k, s);
    if (!def) return;  // the interval of a type that has none
    const double scale = scaleOf(k, context.twipsPerPixelX, context.twipsPerPixelY);
    if (scale == 0) throw std::logic_error(std::string("the key ") + k.name + " needs the screen");
    const std::string defText = defaultText(k, *def, scale);
    const std::string text = readIniString(k.name, defText);
    const std::string used = k.kind == Text ? "\"" + defText + "\"" : "the default " + defText;

    if (k.kind == Text) {
        // Byte for byte, a NUL included: whoever uses the value (a path is
        // refused where it is opened) must see what the file holds, and the
        // save must write it back unchanged.
        if (k.rule == KeyRule::FileNameChar && fileCharForbidden(text)) {
            report(k.name, text, expectedText(k, defText, scale), used);
            setText(k, s, w, defText);
        } else {
            setText(k, s, w, text);
        }
    } else if (isWhole(k.kind)) {
        auto convert = [&](const std::string& t) -> std::optional<double> {
            if (k.kind == Int32) {
                if (auto v = convertInt32(t)) return *v;
            } else if (auto v = convertInt16(t)) {
                return *v;
            }
            return std::nullopt;
        };
        auto v = convert(text);
        if (!v) {
            report(k.name, text, expectedText(k, defText, scale), used);
            v = convert(defText);
        } else if (k.range.any() && (*v < k.range.low || *v > k.range.high)) {
            report(k.name, std::to_string(static_cast<long long>(*v)), k.range.expected, used);
            v = convert(defText);
        }
        setField(k, s, w, v.value_or(0));
    } else if (k.kind == Time) {
        auto v = convertTime(text);
        if (!v) {
            report(k.name, text, expectedText(k, defText, scale), used);
            v = convertTime(defText);
        }
        setField(k, s, w, v.value_or(0));
    } else {
        // Single and Tenths: every single key becomes an integer somewhere,
        // and an unchecked cast of 1e30 is undefined, so each has a range.
        auto v = convertSingle(text);
        if (!v || (k.range.any() && (*v < k.range.low * scale || *v > k.range.high * scale))) {
            report(k.name, text, expectedText(k, defText, scale), used);
            v = convertSingle(defText);
        }
        const double number = static_cast<double>(v.value_or(0.0f));
        setField(k, s, w, k.kind == Tenths ? number / 10.0 : number);
    }

    if (k.rule == KeyRule::InstrumentType && !isKnownType(s.CEILOMETER)) {
        const std::string code = std::to_string(s.CEILOMETER);
        report(k.name, code, "a known instrument type",
               "the file keeps " + code + " until a type is chosen; meanwhile " + used);
        s.UnknownCeilometer = s.CEILOMETER;
        setField(k, s, w, *def);
    }
    if (k.rule == KeyRule::SkyTopFromMain || k.rule == KeyRule::SkyLeftFromMain) {
        // A sky window never placed opens a quarter of the main window in.
        int16_t& field = k.rule == KeyRule::SkyTopFromMain ? s.Sky_Win_Top : s.Sky_Win_Left;
        if (field == 0) {
            if (!context.placed) throw std::logic_error(std::string("the key ") + k.name + " needs the main window");
            const WindowAndPort& m = *context.placed;
            const double origin = k.rule == KeyRule::SkyTopFromMain ? m.Top : m.Left;
            const double extent = k.rule == KeyRule::SkyTopFromMain ? m.Height : m.Width;
            // Whole twips divided by 4, remainder dropped; kept in doubles so
            // that no size, however large, meets an integer cast unchecked.
            const double quarter = std::trunc(roundHalfEven(extent) / 4.0);
            if (auto r = toInt16(origin + quarter)) {
                field = *r;
            } else {
                errors_.push_back(std::string("The default sky window position ") + k.name +
                                  " lies outside the 16-bit range; 0 is used.");
            }
        }
    }
    settleFollowers(k, s);
}

void SettingsReader::readModemAndWindow(Settings& s, WindowAndPort& w, double twipsPerPixelX,
                                        double twipsPerPixelY) {
    readStage(kBeforeAll, kPortStage, s, &w, {twipsPerPixelX, twipsPerPixelY, nullptr});
}

void SettingsReader::readPortLogAndCaption(Settings& s, WindowAndPort& w) {
    readStage(kPortStage, kGraphStage, s, &w, {});
}

void SettingsReader::readGraphAndSky(Settings& s, const WindowAndPort& placed) {
    readStage(kGraphStage, kTypeStage, s, nullptr, {0, 0, &placed});
}

void SettingsReader::readCeilometer(Settings& s) { readStage(kTypeStage, kIntervalStage, s, nullptr, {}); }

void SettingsReader::readMessageInterval(Settings& s) { readStage(kIntervalStage, kStartStage, s, nullptr, {}); }

void SettingsReader::readStartOptions(Settings& s) { readStage(kStartStage, kAfterAll, s, nullptr, {}); }

void applyCompressionToInterval(Settings& s) {
    s.Message_Interval = clampInt16(static_cast<long long>(s.Message_Interval) * s.compressFactor());
}

// --- saving ------------------------------------------------------------------

std::vector<std::string> saveSettingsTo(ProfileDocument& doc, Settings& s, const WindowAndPort& w,
                                        const std::optional<SkyWindowGeometry>& sky) {
    std::vector<std::string> reports;
    // A place beyond 16 bits (a window on a second 4K screen lies past
    // 32767 twips) is stored as the nearest value the key can hold, never
    // wrapped round to the far side; only a value that is no number keeps
    // the previous one.
    auto take = [&](int16_t Settings::*member, double value) {
        int16_t& field = s.*member;
        if (std::isnan(value)) {
            reports.push_back(std::string("The sky window value ") + settingsKey(member).name +
                              " is no number; the previous value " + std::to_string(field) + " is saved.");
            return;
        }
        const double clamped = std::clamp(value, double(INT16_MIN), double(INT16_MAX));
        field = toInt16(clamped).value_or(clamped < 0 ? int16_t(INT16_MIN) : int16_t(INT16_MAX));
    };
    if (sky) {
        take(&Settings::Sky_Win_Top, sky->Top);
        take(&Settings::Sky_Win_Left, sky->Left);
        take(&Settings::Sky_Win_Height, sky->Height);
        take(&Settings::Sky_Win_Width, sky->Width);
    }
    WindowAndPort window = w;
    for (const SettingsKey& k : settingsKeys())
        if (k.writer == KeyWriter::Save) doc.setValue(k.section, k.name, storedText(k, s, window));
    return reports;
}

void writeStartOptionsTo(ProfileDocument& doc, const Settings& s) {
    Settings copy = s;
    WindowAndPort none;
    for (const SettingsKey& k : settingsKeys())
        if (k.writer == KeyWriter::StartOptions) doc.setValue(k.section, k.name, storedText(k, copy, none));
}

std::string readMessageIntervalText(const ProfileFile& file, const std::string& def) {
    const SettingsKey& k = settingsKey(&Settings::Message_Interval);
    return file.readString(k.section, k.name, def);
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
    for (const SettingsKey& k : settingsKeys()) {
        std::optional<KeyValue> v;
        switch (k.restore.rule) {
            case RestoreRule::Keep: continue;
            case RestoreRule::ToDefault: v = defaultOf(k, s); break;
            case RestoreRule::ToValue: v = k.restore.value; break;
        }
        if (!v) continue;
        setField(k, s, w, *v);
        settleFollowers(k, s);
    }
}

}  // namespace nb
