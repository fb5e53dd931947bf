/*
 * Implements the record functions of the backscatter settings and the dialog that shows them.
 * loadBackscatter turns the stored settings into the texts and options of a BackscatterValues
 * record. checkBackscatter tests that record against the value bounds and the HeightModel's
 * heights. applyBackscatter writes a passing record back and, in the split view, copies a changed
 * height range to the cloud graph. The dialog's load, values and okClicked only move the record to
 * and from the controls, and run ties them together: load, modal exec, then apply what OK
 * accepted.
 */
#include "app/dialogs/backscatterdialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/dialogs/dialogsupport.h"
#include "app/dialogs/heightbox.h"
#include "app/dialogs/optiongroup.h"
#include "display/axes.h"
#include "display/cloudgrid.h"
#include "platform/text.h"

namespace nb {

namespace {

// Two typed limits 10 and 10.1 differ by 0.09999999999999964 in binary; the
// least difference is meant in the decimals the operator typed.
constexpr double kDecimalSlack = 1e-9;

// Only the six offered counts pass: 25 does, while 0, 12 and 35 do not.
bool isAverages(int16_t n) { return n >= 5 && n <= 30 && n % 5 == 0; }

}  // namespace

BackscatterValues loadBackscatter(const Settings& s) {
    BackscatterValues v;
    // The setting is kept in hundredths: a stored 1010 becomes the number 10.1 before
    // axisNumberText turns it into text.
    v.xLow = axisNumberText(s.Backscatter_X_Low_Value / 100.0);
    v.xHigh = axisNumberText(s.Backscatter_X_High_Value / 100.0);
    // -1 is the stored true value; any other number reads as not user-defined.
    v.xUserDefined = s.Backscatter_X_User_Defined == -1;
    v.yLow = std::to_string(s.Backscatter_Y_Low_Value);
    v.yHigh = std::to_string(s.Backscatter_Y_High_Value);
    v.yUserDefined = s.Backscatter_Y_User_Defined == -1;
    // Each field on its own: a value the options lack selects nothing.
    const auto presets = heightPresets(s.CEILOMETER, PresetSpelling::ProfilePlot);
    if (s.Back_Step_Linear >= 0 && size_t(s.Back_Step_Linear) < presets.size()) v.preset = s.Back_Step_Linear;
    if (s.Backscatter_Mode >= 1 && s.Backscatter_Mode <= 3) v.mode = s.Backscatter_Mode;
    if (isAverages(s.Backscatter_Averages)) v.averages = s.Backscatter_Averages;
    if (s.Backscatter_Show_Grid == 0 || s.Backscatter_Show_Grid == 1) v.showGrid = s.Backscatter_Show_Grid;
    if (s.Back_Draw_Width >= 1 && s.Back_Draw_Width <= 3) v.drawWidth = s.Back_Draw_Width;
    return v;
}

std::optional<BackscatterProblem> checkBackscatter(const BackscatterValues& v, const HeightModel& m) {
    using F = BackscatterField;
    // The boxes are listed in dialog order, so the loop keeps the last bad one in that order. With
    // xLow and yHigh both non-numeric, YHigh is named.
    const std::pair<F, const std::string*> boxes[] = {
        {F::XLow, &v.xLow}, {F::XHigh, &v.xHigh}, {F::YLow, &v.yLow}, {F::YHigh, &v.yHigh}};
    const std::pair<F, const std::string*>* lastBad = nullptr;
    for (const auto& box : boxes)
        if (!isNumeric(*box.second)) lastBad = &box;
    // A non-numeric box returns at once with a message of its own, and no range check runs.
    if (lastBad) return BackscatterProblem{lastBad->first, notNumberMessage(*lastBad->second)};

    std::string message;
    F first = F::XLow;
    // Sentences pile up into one message, but the focus goes to the field of the first failing
    // check; later failures only add text.
    auto complain = [&](F field, const std::string& sentence) {
        if (message.empty()) first = field;
        message += sentence;
    };
    const double xLow = numericValue(v.xLow), xHigh = numericValue(v.xHigh);
    if (v.xUserDefined) {
        // When both ends are out of bounds, XLow gets the focus: xLow -400 with xHigh 400 names
        // XLow.
        if (xLow < -327 || xHigh > 327)
            complain(xLow < -327 ? F::XLow : F::XHigh, "The valid range of numbers for X-Axis is from -327 to 327.  ");
        // With xLow 10 and xHigh 10.1, the test 10.1 < 10.1 - 1e-9 is false, so the pair passes
        // despite binary rounding; an xHigh of 10.05 fails.
        if (xHigh < xLow + 0.1 - kDecimalSlack) complain(F::XHigh, "The minimum difference is 0.1 for X-Axis.  ");
    } else {
        // Stored whatever the option, so they must fit their setting; with
        // "User-defined" the range check above already holds them.
        if (!hundredths(xLow)) complain(F::XLow, tooLargeSentence(v.xLow));
        if (!hundredths(xHigh)) complain(F::XHigh, tooLargeSentence(v.xHigh));
    }
    // Rounded half to even before any check, so 12.5 counts as 12 and 13.5 as 14.
    const double yLow = roundHalfEven(numericValue(v.yLow)), yHigh = roundHalfEven(numericValue(v.yHigh));
    if (v.yUserDefined) {
        const std::string sentences = userHeightSentences(yLow, yHigh, m);
        // The focus goes to YHigh when the high end lies above the model's highest altitude,
        // otherwise to YLow, whatever sentences were returned.
        if (!sentences.empty()) complain(yHigh > highestAltitude(m) ? F::YHigh : F::YLow, sentences);
    } else {
        // Without User-defined the height boxes are still stored, so they need only fit an int32.
        if (!toInt32(yLow)) complain(F::YLow, tooLargeSentence(v.yLow));
        if (!toInt32(yHigh)) complain(F::YHigh, tooLargeSentence(v.yHigh));
    }
    if (message.empty()) return std::nullopt;
    return BackscatterProblem{first, message};
}

BackscatterApplied applyBackscatter(const BackscatterValues& v, Settings& s, bool splitView, CloudGrid& grid) {
    // Everything converted before anything is stored. The check has refused
    // every value that would not convert; 0 only stands in for the record.
    const int32_t xLow = hundredths(numericValue(v.xLow)).value_or(0);
    const int32_t xHigh = hundredths(numericValue(v.xHigh)).value_or(0);
    const int32_t yLow = toInt32(numericValue(v.yLow)).value_or(0);
    const int32_t yHigh = toInt32(numericValue(v.yHigh)).value_or(0);

    s.Backscatter_X_Low_Value = xLow;
    s.Backscatter_X_High_Value = xHigh;
    s.Backscatter_X_User_Defined = v.xUserDefined ? -1 : 0;
    s.Backscatter_Y_Low_Value = yLow;
    s.Backscatter_Y_High_Value = yHigh;
    if (v.yUserDefined) {
        s.Backscatter_Y_User_Defined = -1;
        // User-defined heights reset the preset index to 0, whatever preset was selected.
        s.Back_Step_Linear = 0;
    } else {
        s.Backscatter_Y_User_Defined = 0;
        // With no preset selected, the stored index stays as it was.
        if (v.preset) s.Back_Step_Linear = *v.preset;
    }
    // Each list left without a selection keeps its stored value.
    if (v.mode) s.Backscatter_Mode = *v.mode;
    if (v.averages) s.Backscatter_Averages = *v.averages;
    if (v.showGrid) s.Backscatter_Show_Grid = *v.showGrid;
    if (v.drawWidth) s.Back_Draw_Width = *v.drawWidth;

    BackscatterApplied applied;
    // Compared after storing, so the plot's new range is measured against the graph's current
    // Clouds_* values and Step_Linear.
    applied.heightsChanged = s.Back_Step_Linear != s.Step_Linear ||
                             s.Backscatter_Y_User_Defined != s.Clouds_Y_User_Defined ||
                             s.Backscatter_Y_Low_Value != s.Clouds_Y_Low_Value ||
                             s.Backscatter_Y_High_Value != s.Clouds_Y_High_Value;
    if (applied.heightsChanged && splitView) {
        // The grid's lines sit at the old heights: gone before they move.
        if (grid.drawn()) grid.toggleCloudGrid();
        // Copies the plot's range onto the graph, so both ranges end up equal while heightsChanged
        // still reports true.
        s.Clouds_Y_User_Defined = s.Backscatter_Y_User_Defined;
        s.Clouds_Y_Low_Value = s.Backscatter_Y_Low_Value;
        s.Step_Linear = s.Back_Step_Linear;
        s.Clouds_Y_High_Value = s.Backscatter_Y_High_Value;
        applied.sharedWithGraph = true;
    }
    return applied;
}

// --- the window --------------------------------------------------------------

BackscatterDialog::BackscatterDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("frmBackScatter");
    setWindowTitle("Backscatter Profile Settings");
    setModal(true);
    showMessage = [this](const std::string& text) { showCheckMessage(this, text); };
    auto* top = new QVBoxLayout(this);

    // Value range
    auto* xFrame = new QGroupBox("&X-Axis Range (100*srad*km)^-1", this);
    auto* xGrid = new QGridLayout(xFrame);
    // No layout is passed because the buttons are placed in xGrid by hand below.
    optXUser_ = makeOptionGroup(this, nullptr, {{0, "&Full", "optXUser0"}, {1, "User-defined", "optXUser1"}});
    txtXLow_ = new QLineEdit(this);
    txtXLow_->setObjectName("txtXLow");
    txtXHigh_ = new QLineEdit(this);
    txtXHigh_->setObjectName("txtXHigh");
    xGrid->addWidget(optXUser_->button(0), 0, 0);
    xGrid->addWidget(optXUser_->button(1), 1, 0);
    xGrid->addWidget(txtXLow_, 1, 1);
    xGrid->addWidget(new QLabel("To", this), 1, 2);
    xGrid->addWidget(txtXHigh_, 1, 3);
    xGrid->setColumnStretch(4, 1);
    top->addWidget(xFrame);

    // Height range
    height_ = HeightRangeBox::make(this, "&Y-Axis Range ");
    height_.grid->setColumnStretch(5, 1);
    top->addWidget(height_.frame);

    // Mode, averages, grid and width side by side
    auto* row = new QHBoxLayout;
    // Each call makes a captioned box in the row and returns its layout for makeOptionGroup to
    // fill.
    auto frame = [&](const char* caption) {
        auto* box = new QGroupBox(caption, this);
        auto* layout = new QVBoxLayout(box);
        row->addWidget(box);
        return layout;
    };
    optAverageMode_ = makeOptionGroup(this, frame("Mode"), {{1, "Instant", "optAverageMode1"},
                                                            {2, "Average", "optAverageMode2"},
                                                            {3, "Both", "optAverageMode3"}});
    auto* averagesBox = new QGroupBox("No. of averaged Messages", this);
    auto* averagesGrid = new QGridLayout(averagesBox);
    optNAverages_ = makeOptionGroup(this, nullptr, {{5, "  5", "optNAverages5"}, {10, " 10", "optNAverages10"},
                                                    {15, " 15", "optNAverages15"}, {20, "  20", "optNAverages20"},
                                                    {25, "  25", "optNAverages25"}, {30, "  30", "optNAverages30"}});
    // Button ids are the counts themselves, so i = 0..5 looks up 5..30. i % 3 and i / 3 put 5, 10,
    // 15 in the first column and 20, 25, 30 in the second.
    for (int i = 0; i < 6; ++i) averagesGrid->addWidget(optNAverages_->button(5 * (i + 1)), i % 3, i / 3);
    row->addWidget(averagesBox);
    optShowGrid_ = makeOptionGroup(this, frame("&Show Grid"), {{0, "&No", "optShowGrid0"}, {1, "&Yes", "optShowGrid1"}});
    // Ids 0..2 stand for stored widths 1..3: load subtracts 1 and values adds 1.
    optBackDrawWidth_ = makeOptionGroup(this, frame("Draw Width"), {{0, "1", "optBackDrawWidth0"},
                                                                     {1, "2", "optBackDrawWidth1"},
                                                                     {2, "3", "optBackDrawWidth2"}});
    top->addLayout(row);

    const OkCancel buttons = addOkCancel(*this, top, "cmdOk", "Command2");
    connect(buttons.ok, &QPushButton::clicked, this, [this] { okClicked(); });
}

void BackscatterDialog::load(const Settings& s, const HeightModel& m) {
    // Kept for okClicked, which checks against the same model the fields were loaded with.
    model_ = m;
    const BackscatterValues v = loadBackscatter(s);
    txtXLow_->setText(fromLatin1(v.xLow));
    txtXHigh_->setText(fromLatin1(v.xHigh));
    selectOption(optXUser_, v.xUserDefined ? 1 : 0);
    height_.load(v.yLow, v.yHigh, v.yUserDefined, v.preset, m, PresetSpelling::ProfilePlot);
    selectOption(optAverageMode_, v.mode);
    selectOption(optNAverages_, v.averages);
    selectOption(optShowGrid_, v.showGrid);
    // A stored width of 2 selects button id 1; an empty width selects nothing.
    selectOption(optBackDrawWidth_, v.drawWidth ? std::optional<int>(*v.drawWidth - 1) : std::nullopt);
    placeDialog(*this, parentWidget(), DialogPlace::AboveMiddle);
}

BackscatterValues BackscatterDialog::values() const {
    BackscatterValues v;
    v.xLow = toLatin1(txtXLow_->text());
    v.xHigh = toLatin1(txtXHigh_->text());
    // With neither option checked, checkedId gives -1, which reads as not user-defined.
    v.xUserDefined = optXUser_->checkedId() == 1;
    height_.read(v.yLow, v.yHigh, v.yUserDefined, v.preset);
    v.mode = selectedOption(optAverageMode_);
    v.averages = selectedOption(optNAverages_);
    v.showGrid = selectedOption(optShowGrid_);
    if (auto w = selectedOption(optBackDrawWidth_)) v.drawWidth = static_cast<int16_t>(*w + 1);
    return v;
}

QLineEdit* BackscatterDialog::field(BackscatterField f) const {
    switch (f) {
        case BackscatterField::XLow: return txtXLow_;
        case BackscatterField::XHigh: return txtXHigh_;
        case BackscatterField::YLow: return height_.txtYLow;
        case BackscatterField::YHigh: return height_.txtYHigh;
    }
    // Reached only with a value outside the four enumerators.
    return txtXLow_;
}

void BackscatterDialog::okClicked() {
    const BackscatterValues v = values();
    // A refused OK leaves the dialog open and accepted_ unchanged.
    if (auto problem = checkBackscatter(v, model_)) {
        showMessage(problem->message);
        // A disabled box cannot take the focus; its text is still the one
        // the message names.
        if (QLineEdit* box = field(problem->field); box->isEnabled()) {
            box->setFocus();
            box->selectAll();
        }
        return;
    }
    // Stored before accept, so run reads it once exec returns Accepted.
    accepted_ = v;
    accept();
}

std::optional<BackscatterApplied> BackscatterDialog::run(Settings& s, const HeightModel& m, bool splitView,
                                                         CloudGrid& grid) {
    load(s, m);
    if (exec() != QDialog::Accepted) return std::nullopt;
    // The settings change only here, after OK; Cancel returns before anything is stored.
    return applyBackscatter(accepted_, s, splitView, grid);
}

}  // namespace nb
