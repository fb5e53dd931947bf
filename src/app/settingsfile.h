#pragma once
// The settings file of one running copy: reading its keys in start-up order
// with their conversions and defaults, the save command (mnuSaveSettingsNow),
// the start-up options' own keys and the factory reset (mnuRestore /
// RestoreDefaults), all driven by the key table (model/settingskeys.h).
//
// A key whose text its type cannot take is reported (the messages are
// collected for the window to show), takes its default, and loading goes on:
// one bad line must not leave the rest of the program unconfigured.
#include "model/settings.h"
#include "model/settingskeys.h"
#include "platform/profile.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace nb {

inline constexpr const char* kRestoreRefusal = "Close port and open log files before restoring defaults";

// The sky-condition window's current place and size (twips) at save time.
// Without a window, the keys' defaults.
struct SkyWindowGeometry {
    double Top = settingsKey(&Settings::Sky_Win_Top).absent.number;
    double Left = settingsKey(&Settings::Sky_Win_Left).absent.number;
    double Height = settingsKey(&Settings::Sky_Win_Height).absent.number;
    double Width = settingsKey(&Settings::Sky_Win_Width).absent.number;
};

// --- conversions of one value ---------------------------------------------
std::optional<int16_t> convertInt16(const std::string& text);   // rounded half-even
std::optional<int32_t> convertInt32(const std::string& text);   // rounded half-even
std::optional<float> convertSingle(const std::string& text);
// "06:00", "6:00", "6:0", "23:59:59" -> fraction of a day.
std::optional<double> convertTime(const std::string& text);
// At most seven significant digits, a whole number without a decimal point.
// A value beyond single precision is written as it is, never cast.
std::string formatSingle(double value);
// "h:nn": 0.25 -> "6:00"; 23:59:59 -> "23:59".
std::string formatFileLength(double dayFraction);
// The interval written to the file: per graph column back to per message,
// rounded half-even, at least 15.
int16_t messageIntervalForFile(int16_t inMemory, int16_t compress);
// Split ratio as the file holds it (tenths, rounded half-even); a ratio
// outside 0 to 1 is written as the nearer end, one that is no number as 5.
int16_t splitRatioForFile(double ratio);
// Built-in interval of a type code; nullopt for a code that is none of the six.
std::optional<int16_t> defaultMessageInterval(int16_t ceilometer);
// A File_Char the log settings dialog would refuse (it would let a log file
// name leave the log folder): . \ / : * ? < > | and the double quote, and
// control characters (NUL would cut the name short).
bool fileCharForbidden(const std::string& fileChar);

// --- reading at start-up ---------------------------------------------------
// Reads the keys stage by stage, each in the table's reading order, so that
// start-up can place its own steps between them in the documented order.
class SettingsReader {
public:
    SettingsReader(const ProfileFile& file, std::string fileName);

    // ReadIniString: the key from the program's section, or `def`.
    std::string readIniString(const std::string& key, const std::string& def) const;

    // Keys 1-9: modem keys, Terminal_Settings, Start_Of_Information, then the
    // window keys. The default size is 640 x 480 pixels in twips; a window
    // value beyond kMaxWindowPixels takes its default with a report.
    void readModemAndWindow(Settings& s, WindowAndPort& w, double twipsPerPixelX, double twipsPerPixelY);
    // Keys 10-20: port, log keys, Main_Caption.
    void readPortLogAndCaption(Settings& s, WindowAndPort& w);
    // Keys 21-61; the sky window's default place comes from the main window
    // as start-up has placed it. A Split_Ratio outside 0 to 10 (tenths of
    // the graph width) takes its default with a report.
    void readGraphAndSky(Settings& s, const WindowAndPort& placed);
    // Key 62 (an unknown type code is reported and replaced by the default
    // for the run; Settings::UnknownCeilometer keeps it for the save).
    void readCeilometer(Settings& s);
    // Key 63 with the type's default; not read for an unknown type.
    void readMessageInterval(Settings& s);
    // Keys 64-65.
    void readStartOptions(Settings& s);

    // One message per key that could not be taken, in reading order.
    const std::vector<std::string>& errors() const { return errors_; }

private:
    // What a stage knows beyond the records: the screen for keys counted in
    // pixels, the placed main window for the sky window's first place.
    struct StageContext {
        double twipsPerPixelX = 0, twipsPerPixelY = 0;
        const WindowAndPort* placed = nullptr;
    };
    // Reads the keys whose reading place lies in [first, last).
    void readStage(int first, int last, Settings& s, WindowAndPort* w, const StageContext& context);
    void readKey(const SettingsKey& key, Settings& s, WindowAndPort& w, const StageContext& context);
    void report(const std::string& key, const std::string& value, const std::string& expected,
                const std::string& used);

    const ProfileFile& file_;
    std::string fileName_;
    std::optional<ProfileDocument> doc_;
    std::vector<std::string> errors_;
};

// The in-memory interval counts seconds per graph column.
void applyCompressionToInterval(Settings& s);

// --- saving (mnuSaveSettingsNow) -------------------------------------------
// Writes the keys of the save command in table order. With a sky window,
// its geometry is copied into Settings first (a value beyond 16 bits is
// clamped to the nearest one the key holds); without one (nullopt) the
// Sky_Win_* values in Settings are written as they are. CEILOMETER writes back an unknown code that was read
// (Settings::UnknownCeilometer). Returns the reports, among them one when the
// file cannot be written.
std::vector<std::string> saveSettings(ProfileFile& file, Settings& s, const WindowAndPort& w,
                                      const std::optional<SkyWindowGeometry>& sky);
// The same keys and values into a document (exposed for tests).
std::vector<std::string> saveSettingsTo(ProfileDocument& doc, Settings& s, const WindowAndPort& w,
                                        const std::optional<SkyWindowGeometry>& sky);

// The start-up options dialog's own keys (Port_open, Log_on, Main_Caption)
// into a document, in the table's order.
void writeStartOptionsTo(ProfileDocument& doc, const Settings& s);

// The Message_Interval text of the file, or `def` (the instrument type
// dialog reads it when it selects a type).
std::string readMessageIntervalText(const ProfileFile& file, const std::string& def);

// --- restore (mnuRestore) --------------------------------------------------
// The refusal text while the port or an off-line file is open; nullopt when
// the restore may go ahead. Logging alone does not block it.
std::optional<std::string> restoreRefusal(bool portOpen, bool offlineFileOpen);
// RestoreDefaults on the records: the caller then sets the window title
// (windowTitle in files/windowtitle.h), resets CompressCounter, hides the sky panel and
// redraws, as the restore command goes on.
void restoreDefaults(Settings& s, WindowAndPort& w);

}  // namespace nb
