#pragma once
// frmCType ("CEILOMETER"): the operator changes the instrument type while the
// program runs. OK applies the chosen type's row and resets the graphs, the
// column history and both height scales to the new profile length.
#include <QDialog>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "link/instrument.h"
#include "model/graphstate.h"
#include "model/history.h"
#include "model/records.h"
#include "model/settings.h"
#include "platform/errors.h"
#include "platform/palette.h"

class QRadioButton;

namespace nb {

// optCType 0 to 5: their type codes and captions.
inline constexpr std::array<int16_t, 6> kCTypeCodes{kKR90, kKR30, kKR15, kNX17, kMV66, kNX29};
inline constexpr std::array<const char*, 6> kCTypeCaptions{"KR90", "KR30", "KR15", "NX17", "MV66", "NX29"};
// Clouds_Color entry 4 while KR15 is chosen: light grey.
inline constexpr Colour kKR15TopClassColour = 0xC0C0C0;

struct CTypeValues {
    // The selected option's code; none when the stored type is none of them.
    std::optional<int16_t> code;
};

// The option of the current CEILOMETER. A code from the settings file that
// is none of the six (the program meanwhile runs as NX17) selects none.
CTypeValues loadCType(const Settings& s);

// The records a change of type rewrites.
struct CTypeTargets {
    Settings& settings;
    InstrumentParams& params;
    GraphState& graph;
    History& history;
    ProfileRing& ring;
};

// What the main window does after OK. Always: both model labels (lblKR and
// the sky window's lblKR_2) show params.ModelCaption, RedrawAxisLabels runs
// with both flags, the graph picture is refreshed, RedrawBackscatterProfile
// and UpdateAxisCaptions run.
struct CTypeEffects {
    // Message_Interval of the settings file was no usable number: the
    // type's default is in force; tell the operator.
    std::string intervalReport;
    // A stored range that does not fit 16 bits: shown in the error box.
    std::optional<RuntimeError> rangeFailure;
};

// OK. With a code: CEILOMETER (saved as chosen) and the type's row, with the
// dialog's interval rule (`readIntervalText(default)` gives the settings
// file's Message_Interval text); KR15 keeps the current Cloudmode in
// SavedCloudmode (unless KR15 is already the type, which would lose it),
// shows both intensity and hits, greys class 5 and stops status logging;
// every other type takes SavedCloudmode back. With or without a code: both
// height scales full linear and preset, and resetGraphsToType.
CTypeEffects applyCType(const CTypeValues& v, CTypeTargets& t,
                        const std::function<std::string(const std::string& defaultText)>& readIntervalText,
                        const std::function<void()>& clearCloudGraph);

class CTypeDialog : public QDialog {
    Q_OBJECT
public:
    struct Hooks {
        // The settings file's Message_Interval text, `defaultText` when absent.
        std::function<std::string(const std::string& defaultText)> readIntervalText;
        // ClearCloudGraph of the time-height graph.
        std::function<void()> clearCloudGraph;
    };

    // Every hook must be set (std::invalid_argument otherwise).
    CTypeDialog(CTypeTargets targets, Hooks hooks, QWidget* mainWindow);

    // Loads the options, places the dialog and shows it modally; the effects
    // when OK applied a type, nullopt for Cancel or the close box.
    std::optional<CTypeEffects> run();
    // The first half of run without the modal loop (tests, pictures).
    void prepare();

    QRadioButton* option(int index) const { return options_[static_cast<size_t>(index)]; }

private:
    void ok();

    CTypeTargets targets_;
    Hooks hooks_;
    QWidget* mainWindow_;
    std::array<QRadioButton*, 6> options_{};
    std::optional<CTypeEffects> effects_;
};

}  // namespace nb
