/*
 * Keeps one table of the settings keys and proves at compile time that each row's field, kind,
 * default and restore value fit together and that no name or field appears twice. Each row names
 * its field as a member pointer into Settings or WindowAndPort, held in a variant. The lookup and
 * store functions all go through fieldIn, which visits that variant to reach the field in
 * whichever record holds it. The two constructors walk the table in row order and give each field
 * of their own record the row's default for a missing key.
 */
#include "model/settingskeys.h"

#include <stdexcept>
#include <string>
#include <type_traits>

namespace nb {

namespace {

using enum KeyKind;
using enum KeyWriter;
using enum KeyUnit;
using enum KeyRule;
using S = Settings;
using W = WindowAndPort;

// Position and size keys accept -32767 to 32767 pixels; the check is made in pixels before
// conversion.
constexpr KeyRange kWindowPixels{-kMaxWindowPixels, kMaxWindowPixels};

// name, kind, field, default when absent, Restore Defaults, reading place,
// then where they differ from Save / no range / Plain / None: writer, range,
// unit, rule.
constexpr SettingsKey kKeys[] = {
    {"WindowState", Int16, &W::WindowState, 0, kKeep, 5, Save, {0, 2, "0, 1 or 2"}},
    {"Width", Single, &W::Width, 640, kKeep, 8, Save, kWindowPixels, PixelsX},
    {"Height", Single, &W::Height, 480, kKeep, 9, Save, kWindowPixels, PixelsY},
    {"Top", Single, &W::Top, 0, kKeep, 6, Save, kWindowPixels, PixelsY},
    {"Left", Single, &W::Left, 0, kKeep, 7, Save, kWindowPixels, PixelsX},
    {"Comm_Settings", Text, &W::Comm_Settings, "19200,n,8,1", restoreTo("19200,N,8,1"), 10},
    {"Comm_Port", Int16, &W::Comm_Port, 1, kToDefault, 11, Save, {1, 16, "a port number from 1 to 16"}},
    {"File_Length", Time, &S::File_Length, 6.0 / 24, kToDefault, 12},
    {"File_Char", Text, &S::File_Char, "A", kKeep, 13, Save, {}, Plain, FileNameChar},
    {"Status_Log", Flag10, &S::Status_Log, 0, kToDefault, 15},
    {"Log_File_Path", Text, &S::Log_File_Path, "", kToDefault, 14},
    {"Enable_Zip", Flag10, &S::Enable_Zip, 0, kToDefault, 16},
    {"Del_After_Zip", Flag10, &S::Del_After_Zip, 0, kToDefault, 17},
    {"Zip_File_Path", Text, &S::Zip_File_Path, "", kToDefault, 18},
    {"Zip_Exe", Text, &S::Zip_Exe, "", kToDefault, 19},
    {"Backscatter_X_Low_Value", Int32, &S::Backscatter_X_Low_Value, -1000, kToDefault, 21},
    {"Backscatter_X_High_Value", Int32, &S::Backscatter_X_High_Value, 1000, kToDefault, 22},
    {"Backscatter_X_User_Defined", FlagMinus1, &S::Backscatter_X_User_Defined, 0, kToDefault, 23},
    {"Backscatter_Y_Low_Value", Int32, &S::Backscatter_Y_Low_Value, 0, kToDefault, 24},
    {"Backscatter_Y_High_Value", Int32, &S::Backscatter_Y_High_Value, 25500, kToDefault, 25},
    {"Backscatter_Y_User_Defined", FlagMinus1, &S::Backscatter_Y_User_Defined, 0, kToDefault, 26},
    {"Backscatter_Mode", Int16, &S::Backscatter_Mode, 1, kToDefault, 27},
    {"Backscatter_Averages", Int16, &S::Backscatter_Averages, 5, kToDefault, 28},
    {"Back_Draw_Width", Int16, &S::Back_Draw_Width, 1, kToDefault, 29},
    {"Step_Linear", Int16, &S::Step_Linear, 0, kToDefault, 30},
    {"Back_Step_Linear", Int16, &S::Back_Step_Linear, 0, kToDefault, 31},
    {"Units", Int16, &S::Units, 0, kToDefault, 32},
    {"Cloud_Show_Grid", Flag10, &S::Cloud_Show_Grid, 0, kToDefault, 33},
    {"Backscatter_Show_Grid", Flag10, &S::Backscatter_Show_Grid, 0, kToDefault, 34},
    {"Clouds_Y_Low_Value", Int32, &S::Clouds_Y_Low_Value, 0, kToDefault, 35},
    {"Clouds_Y_High_Value", Int32, &S::Clouds_Y_High_Value, 25500, kToDefault, 36},
    {"Clouds_Y_User_Defined", FlagMinus1, &S::Clouds_Y_User_Defined, 0, kToDefault, 37},
    {"Modem_Initialization_String", Text, &S::Modem_Initialization_String, "", kKeep, 1},
    // The default type's interval; the others come from the type table.
    {"Message_Interval", Int16, &S::Message_Interval, 15, kToDefault, 63, Save, {}, Plain, IntervalByType},
    {"CEILOMETER", Int16, &S::CEILOMETER, 17, kKeep, 62, Save, {}, Plain, InstrumentType},
    {"Modem_used", Flag10, &S::Modem_used, 0, kKeep, 2},
    // Read as 16-bit numbers, held in 32 bits; restored to other values
    // than a missing key gets.
    {"Clouds_Limit_0", Int16, {&S::Clouds_Limit, 0}, 100, restoreTo(20), 38},
    {"Clouds_Limit_1", Int16, {&S::Clouds_Limit, 1}, 200, restoreTo(100), 39},
    {"Clouds_Limit_2", Int16, {&S::Clouds_Limit, 2}, 350, restoreTo(200), 40},
    {"Clouds_Limit_3", Int16, {&S::Clouds_Limit, 3}, 600, restoreTo(300), 41},
    {"Clouds_Limit_4", Int16, {&S::Clouds_Limit, 4}, 1000, restoreTo(400), 42},
    {"Clouds_Color_0", Int32, {&S::Clouds_Color, 0}, 16776960, kToDefault, 43},
    {"Clouds_Color_1", Int32, {&S::Clouds_Color, 1}, 8421376, kToDefault, 44},
    {"Clouds_Color_2", Int32, {&S::Clouds_Color, 2}, 16711680, kToDefault, 45},
    {"Clouds_Color_3", Int32, {&S::Clouds_Color, 3}, 8388608, kToDefault, 46},
    {"Clouds_Color_4", Int32, {&S::Clouds_Color, 4}, 0, kToDefault, 47},
    {"Cloudhit_Color", Int32, {&S::HitColor, 0}, 0, kToDefault, 48},
    {"Vertical_V_Color", Int32, {&S::HitColor, 1}, 16711680, kToDefault, 49},
    {"Highest_S_Color", Int32, {&S::HitColor, 2}, 16776960, kToDefault, 50},
    {"Chit_Point_Size", Int16, &S::Chit_Point_Size, 1, kKeep, 51},
    {"Cloudmode", Int16, &S::Cloudmode, 0, kToDefault, 52, Save, {}, Plain, CopiedToSaved},
    {"Compress", Int16, &S::Compress, 0, kToDefault, 53},
    // The split bar keeps the share between 0.02 and 0.98, so the file
    // holds 0 to 10; anything else is no share of the graph width.
    {"Split_Ratio", Tenths, &S::Split_Ratio, 0.5, kToDefault, 54, Save, {0, 10}},
    {"Cloud_Amount", Int16, &S::Cloud_Amount, 0, kToDefault, 55},
    {"Show_Sky_Cond", Flag10, &S::Show_Sky_Cond, 0, kToDefault, 56},
    {"Sky_Cond_On_Top", Flag10, &S::Sky_Cond_On_Top, 0, kToDefault, 57},
    {"Sky_Win_Top", Int16, &S::Sky_Win_Top, 0, kKeep, 58, Save, {}, Plain, SkyTopFromMain},
    {"Sky_Win_Left", Int16, &S::Sky_Win_Left, 0, kKeep, 59, Save, {}, Plain, SkyLeftFromMain},
    {"Sky_Win_Height", Int16, &S::Sky_Win_Height, 4356, kKeep, 60},
    {"Sky_Win_Width", Int16, &S::Sky_Win_Width, 5256, kKeep, 61},
    // Written at once by the start-up options dialog, never by the save.
    {"Port_open", Flag10, &S::Port_open, 0, kKeep, 64, StartOptions},
    {"Log_on", Flag10, &S::Log_on, 0, kKeep, 65, StartOptions},
    {"Main_Caption", Text, &S::Main_Caption, "", kToDefault, 20, StartOptions},
    // Read and never written.
    {"Terminal_Settings", Text, &S::Terminal_Settings, "ROZER.TRM", kKeep, 3, ReadOnly},
    {"Start_Of_Information", Int16, &S::Start_Of_Information, 87, kKeep, 4, ReadOnly},
};

// --- checks of the table, at compile time -----------------------------------

constexpr bool isText(const KeyField& f) {
    // Either record's string member counts, so Comm_Settings in WindowAndPort is a text field as
    // much as File_Char in Settings.
    return std::holds_alternative<std::string Settings::*>(f.member) ||
           std::holds_alternative<std::string WindowAndPort::*>(f.member);
}

// The field's type fits the kind: texts in strings, singles in floats, times
// and tenths in doubles, whole numbers in integers (arrays within bounds).
constexpr bool fieldFitsKind(const SettingsKey& k) {
    const auto& m = k.field.member;
    switch (k.kind) {
        // A Text key must carry a text default, even an empty one, because setFieldIn would
        // otherwise write whatever the null pointer maps to.
        case Text: return isText(k.field) && k.absent.text != nullptr;
        // Only WindowAndPort holds floats, so a Single key in Settings fails the build.
        case Single: return std::holds_alternative<float WindowAndPort::*>(m) && !k.absent.text;
        case Time:
        case Tenths: return std::holds_alternative<double Settings::*>(m) && !k.absent.text;
        case Int16:
        case Flag10:
        case FlagMinus1:
        case Int32:
            // Every numeric kind refuses a text default, so setFieldIn always finds a number to
            // convert.
            if (k.absent.text) return false;
            // An array element must lie inside its array: Clouds_Limit index 4 passes for the
            // 5-element array, while an index of 3 on the 3-element HitColor would fail.
            if (std::holds_alternative<std::array<int32_t, 5> Settings::*>(m))
                return k.field.index >= 0 && k.field.index < 5;
            if (std::holds_alternative<std::array<int32_t, 3> Settings::*>(m))
                return k.field.index >= 0 && k.field.index < 3;
            return std::holds_alternative<int16_t Settings::*>(m) || std::holds_alternative<int32_t Settings::*>(m) ||
                   std::holds_alternative<int16_t WindowAndPort::*>(m);
    }
    // Reached only if kind holds a value outside the enumerators.
    return false;
}

// ASCII letters only; any other byte compares as it stands.
constexpr char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Key names match case-insensitively in the file.
constexpr bool sameName(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (lower(*a) != lower(*b)) return false;
    // The loop stops at the first end; both ending together means equal length, so "Top" matches
    // "TOP" but not "Tops", where 0 differs from 's'.
    return *a == *b;
}

constexpr bool tableIsSound() {
    for (const SettingsKey& k : kKeys) {
        if (!fieldFitsKind(k)) return false;
        // A fixed restore value must be text exactly for Text keys, as with Comm_Settings restored
        // to "19200,N,8,1".
        if (k.restore.rule == RestoreRule::ToValue && (k.restore.value.text != nullptr) != (k.kind == Text))
            return false;
        // Pixel units apply only to Single keys, the float window fields.
        if (k.unit != Plain && k.kind != Single) return false;
        // A whole number out of range is reported as read, in the row's words.
        if (k.kind != Single && k.kind != Tenths && k.range.any() && !k.range.expected) return false;
    }
    // Every pair is compared during constant evaluation, so a duplicate name, in any letter case,
    // or a second row for the same member and index fails the build.
    for (const SettingsKey& a : kKeys)
        for (const SettingsKey& b : kKeys)
            if (&a != &b &&
                (sameName(a.name, b.name) || (a.field.member == b.field.member && a.field.index == b.field.index)))
                return false;
    return true;
}
// Any row that breaks these rules stops compilation instead of misbehaving at run time.
static_assert(tableIsSound(), "each key needs a name and a field of its own, of its kind");

}  // namespace

// The span views the static array, so it stays valid for the whole run.
std::span<const SettingsKey> settingsKeys() { return kKeys; }

namespace {

// Yields the class a pointer-to-member belongs to; inSettings and fieldIn use it to tell the two
// records apart at compile time.
template <class M>
struct MemberOf;
template <class T, class C>
struct MemberOf<T C::*> {
    using Class = C;
};

bool inSettings(const KeyField& f) {
    // Each variant alternative is tested at compile time; only which alternative is held is
    // decided at run time.
    return std::visit([](auto m) { return std::is_same_v<typename MemberOf<decltype(m)>::Class, Settings>; },
                      f.member);
}

// The field in whichever record holds it; the other may be absent.
FieldRef fieldIn(const SettingsKey& key, Settings* s, WindowAndPort* w) {
    return std::visit(
        [&](auto member) -> FieldRef {
            using M = decltype(member);
            if constexpr (std::is_same_v<typename MemberOf<M>::Class, WindowAndPort>) {
                // The constructors pass a null pointer for the record they do not build, so they
                // must reach only their own record's keys or this throws.
                if (!w) throw std::logic_error(std::string("no window record for key ") + key.name);
                return &(w->*member);
            } else {
                if (!s) throw std::logic_error(std::string("no settings record for key ") + key.name);
                if constexpr (std::is_same_v<M, std::array<int32_t, 5> Settings::*> ||
                              std::is_same_v<M, std::array<int32_t, 3> Settings::*>) {
                    // at() throws std::out_of_range on a bad index, though tableIsSound has
                    // already ruled that out for the table's rows.
                    return &(s->*member).at(static_cast<size_t>(key.field.index));
                } else {
                    return &(s->*member);
                }
            }
        },
        key.field.member);
}

void setFieldIn(const SettingsKey& key, Settings* s, WindowAndPort* w, const KeyValue& v) {
    std::visit(
        [&](auto* field) {
            using T = std::remove_pointer_t<decltype(field)>;
            if constexpr (std::is_same_v<T, std::string>) {
                *field = v.text ? v.text : "";
            } else {
                *field = static_cast<T>(v.number);
            }
        },
        fieldIn(key, s, w));
}

}  // namespace

bool heldBySettings(const SettingsKey& key) { return inSettings(key.field); }

// Both records are always given, so the missing-record errors of fieldIn cannot arise through this
// call.
FieldRef fieldOf(const SettingsKey& key, Settings& s, WindowAndPort& w) { return fieldIn(key, &s, &w); }

void setField(const SettingsKey& key, Settings& s, WindowAndPort& w, const KeyValue& v) {
    setFieldIn(key, &s, &w, v);
}

void setText(const SettingsKey& key, Settings& s, WindowAndPort& w, std::string text) {
    const FieldRef field = fieldIn(key, &s, &w);
    // get_if yields null when the key's field is not a string, which the next line turns into an
    // error.
    std::string* const* target = std::get_if<std::string*>(&field);
    if (!target) throw std::logic_error(std::string("the key ") + key.name + " holds no text");
    **target = std::move(text);
}

void settleFollowers(const SettingsKey& key, Settings& s) {
    // Only CopiedToSaved acts here; every other rule leaves the record unchanged in this function.
    if (key.rule == CopiedToSaved) s.SavedCloudmode = s.Cloudmode;
}

const SettingsKey& settingsKeyOf(const KeyField& field) {
    // A linear search over member pointer and index; the compile-time uniqueness check guarantees
    // at most one match.
    for (const SettingsKey& k : kKeys)
        if (k.field.member == field.member && k.field.index == field.index) return k;
    throw std::logic_error("a settings field without a key");
}

Settings::Settings() {
    for (const SettingsKey& k : kKeys) {
        // WindowAndPort fields are skipped, which keeps the null window pointer below from ever
        // being used.
        if (!inSettings(k.field)) continue;
        setFieldIn(k, this, nullptr, k.absent);
        // Runs after each row, so SavedCloudmode takes Cloudmode's default of 0 as soon as that
        // row is set.
        settleFollowers(k, *this);
    }
}

WindowAndPort::WindowAndPort() {
    for (const SettingsKey& k : kKeys) {
        // A size in pixels becomes twips only on a known screen: start-up
        // gives it.
        if (inSettings(k.field) || k.unit != Plain) continue;
        setFieldIn(k, nullptr, this, k.absent);
    }
}

}  // namespace nb
