#pragma once
// The settings key table: every key of the program's section with its kind,
// the field it fills, its default, what Restore Defaults does with it, its
// place in start-up's reading, who writes it and its range. The rows stand in
// the order the save command writes them. The settings file code (reading,
// saving, restoring, the start-up report of refused values) and the records'
// constructors all work from this table, so a key is added with one row here
// and one field in model/settings.h.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <variant>

#include "model/settings.h"

namespace nb {

// The program's section of the settings file. (The [Ports] section, which
// names the devices behind the port numbers, belongs to the platform's
// serial port names, not to this table.)
inline constexpr const char* kSettingsSection = "NUBIRON";

// The farthest a main-window position or size may reach, in pixels: X11
// keeps window coordinates in 16 bits, so a stored value beyond this is no
// place on any desktop (and would not survive the conversion to pixels).
inline constexpr int kMaxWindowPixels = 32767;

// How a key's value is stored in the file and held in memory.
enum class KeyKind : uint8_t {
    Text,        // stored unchanged
    Int16,       // whole number, rounded half-even on reading
    Flag10,      // an Int16 flag, 1 on and 0 off
    FlagMinus1,  // an Int16 flag, -1 on and 0 off
    Int32,       // whole number (colours are 0x00BBGGRR numbers)
    Single,      // single-precision number, at most seven digits written
    Time,        // read as a time of day, held as a fraction of a day, written h:mm
    Tenths,      // a single in the file, held divided by 10
};

// A key's rule beyond its kind; the settings file code carries out each one.
enum class KeyRule : uint8_t {
    None,
    FileNameChar,     // refused when it could lead a log file name out of its folder
    SkyTopFromMain,   // 0: the main window's Top plus a quarter of its Height
    SkyLeftFromMain,  // 0: the main window's Left plus a quarter of its Width
    CopiedToSaved,    // SavedCloudmode takes the value too
    InstrumentType,   // a code none of the six runs as the default, the file keeps it
    IntervalByType,   // default and restored value per instrument type (the type
                      // table's); read only for a known type; saved per message
};

// Who writes the key to the file.
enum class KeyWriter : uint8_t {
    Save,          // the save command, in table order
    StartOptions,  // the start-up options dialog, in table order
    ReadOnly,      // read, never written
};

// Window keys are held in twips; their default and range are in pixels of
// the screen's horizontal or vertical axis.
enum class KeyUnit : uint8_t { Plain, PixelsX, PixelsY };

// A default or restored value: a number as the field holds it (a fraction of
// a day for Time, the share for Tenths), or a text for Text keys.
// A text here is a literal of the table only (consteval): a C string ends at
// its first NUL, so a value read from the file, which may hold one, must never
// pass through it; setText stores such a value whole.
struct KeyValue {
    double number = 0;
    const char* text = nullptr;
    constexpr KeyValue(int n) : number(n) {}
    constexpr KeyValue(double n) : number(n) {}
    consteval KeyValue(const char* t) : text(t) {}
};

enum class RestoreRule : uint8_t { Keep, ToDefault, ToValue };
struct KeyRestore {
    RestoreRule rule = RestoreRule::Keep;
    KeyValue value = 0;
};
inline constexpr KeyRestore kKeep{RestoreRule::Keep};
inline constexpr KeyRestore kToDefault{RestoreRule::ToDefault};
constexpr KeyRestore restoreTo(KeyValue v) { return {RestoreRule::ToValue, v}; }

// A range narrower than the kind's. `expected` words the report; without it
// the report says "a number from <low> to <high>". Tenths are checked in the
// file's unit, pixel keys in pixels.
struct KeyRange {
    double low = 0, high = 0;
    const char* expected = nullptr;
    constexpr bool any() const { return low != 0 || high != 0; }
};

// The field a key fills: a member of Settings or WindowAndPort, or one
// element of a Settings array.
struct KeyField {
    using Member =
        std::variant<std::string Settings::*, int16_t Settings::*, int32_t Settings::*, double Settings::*,
                     std::array<int32_t, 5> Settings::*, std::array<int32_t, 3> Settings::*,
                     std::string WindowAndPort::*, int16_t WindowAndPort::*, float WindowAndPort::*>;
    Member member;
    int index = 0;
    template <class M>
    constexpr KeyField(M m, int i = 0) : member(m), index(i) {}
};

struct SettingsKey {
    const char* name;
    KeyKind kind;
    KeyField field;
    KeyValue absent;     // the value of a key missing from the file
    KeyRestore restore;  // what Restore Defaults sets
    int readOrder;       // place in start-up's reading; equal places go in table order
    KeyWriter writer = KeyWriter::Save;
    KeyRange range = {};
    KeyUnit unit = KeyUnit::Plain;
    KeyRule rule = KeyRule::None;
    const char* section = kSettingsSection;
};

// The table, in the order the save command writes the keys.
std::span<const SettingsKey> settingsKeys();

// Whether the key's field is in Settings (else in WindowAndPort).
bool heldBySettings(const SettingsKey& key);

// The field of `key` in the two records.
using FieldRef = std::variant<std::string*, int16_t*, int32_t*, float*, double*>;
FieldRef fieldOf(const SettingsKey& key, Settings& s, WindowAndPort& w);

// Stores `v` into the key's field (a number converted to the field's type).
void setField(const SettingsKey& key, Settings& s, WindowAndPort& w, const KeyValue& v);
// Stores the bytes of `text`, every one of them, into the field of a Text key.
void setText(const SettingsKey& key, Settings& s, WindowAndPort& w, std::string text);

// What a key's rule makes follow from its field (SavedCloudmode after
// Cloudmode); run after every change of the field by reading or restoring.
void settleFollowers(const SettingsKey& key, Settings& s);

// The row of a field, for code that needs one key's name or default:
// settingsKey(&Settings::Message_Interval).name. A field without a row is a
// programming error (std::logic_error).
const SettingsKey& settingsKeyOf(const KeyField& field);
template <class M>
const SettingsKey& settingsKey(M member, int index = 0) {
    return settingsKeyOf(KeyField(member, index));
}

}  // namespace nb
