#pragma once
// frmBackScatter, "Backscatter Profile Settings": the value range, height
// range, mode, averages, grid and line width of the profile plot.
//
// The dialog works on a BackscatterValues record: loadBackscatter fills it
// from the settings each time the dialog opens, checkBackscatter returns the
// first bad field with the whole message OK shows, applyBackscatter writes
// it into the settings and says what must be redrawn. The widget class only
// moves values between the record and its controls.
#include <QDialog>
#include <functional>
#include <optional>
#include <string>

#include "app/dialogs/heightbox.h"
#include "model/settings.h"

class QButtonGroup;
class QLineEdit;

namespace nb {

class CloudGrid;

struct BackscatterValues {
    std::string xLow, xHigh;  // the value range as shown: the setting / 100
    bool xUserDefined = false;
    std::string yLow, yHigh;
    bool yUserDefined = false;
    // The option lists. A stored value that none of the options shows leaves
    // nothing selected, and OK keeps the stored value.
    std::optional<int16_t> preset;     // Back_Step_Linear, an index of heightPresets
    std::optional<int16_t> mode;       // 1 instant, 2 average, 3 both
    std::optional<int16_t> averages;   // 5, 10, ... 30
    std::optional<int16_t> showGrid;   // 0 / 1
    std::optional<int16_t> drawWidth;  // 1..3
};

enum class BackscatterField { XLow, XHigh, YLow, YHigh };

struct BackscatterProblem {
    BackscatterField field;  // the field that gets the focus
    std::string message;     // the whole text of the one message box
};

// What OK must have redrawn.
struct BackscatterApplied {
    // The profile plot's height range now differs from the time-height
    // graph's.
    bool heightsChanged = false;
    // In the split view the graph took the plot's height range (its grid was
    // erased first): recompute both ranges and lay the window out again.
    // Otherwise the plot alone is redrawn.
    bool sharedWithGraph = false;
};

BackscatterValues loadBackscatter(const Settings& s);

// First the numbers: the last of the four boxes that is not numeric, in a
// message of its own (whichever options are selected). Then every failing
// range check, in one message.
std::optional<BackscatterProblem> checkBackscatter(const BackscatterValues& v, const HeightModel& m);

// Stores values that passed the check. In the split view a changed height
// range is also given to the time-height graph, after `grid` is erased.
BackscatterApplied applyBackscatter(const BackscatterValues& v, Settings& s, bool splitView, CloudGrid& grid);

class BackscatterDialog : public QDialog {
    Q_OBJECT
public:
    explicit BackscatterDialog(QWidget* parent = nullptr);

    // Form_Load: the fields from `s`, the preset list of the type, the unit
    // label; placed a little above the middle of the main window's screen.
    void load(const Settings& s, const HeightModel& m);
    // The record as the controls show it.
    BackscatterValues values() const;
    // What OK accepted; set when the dialog closed with OK.
    const BackscatterValues& accepted() const { return accepted_; }

    // Shows the dialog modally; on OK stores the values and returns what
    // must be redrawn, on Cancel or the close box nothing.
    std::optional<BackscatterApplied> run(Settings& s, const HeightModel& m, bool splitView, CloudGrid& grid);

    // Where check messages go: a message box unless replaced (tests).
    std::function<void(const std::string&)> showMessage;

private:
    void okClicked();
    QLineEdit* field(BackscatterField f) const;

    HeightModel model_;
    BackscatterValues accepted_;
    QLineEdit *txtXLow_, *txtXHigh_;
    HeightRangeBox height_;
    QButtonGroup *optXUser_, *optAverageMode_, *optNAverages_, *optShowGrid_, *optBackDrawWidth_;
};

}  // namespace nb
