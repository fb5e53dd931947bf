/*
 * Builds the cloud graph settings dialog and moves a CloudValues record between it and its
 * controls, while loadClouds, checkClouds and applyClouds do the reading, checking and storing.
 * The shared height box, grid and time-scale options sit on top. Below them come five limit boxes,
 * each with a shown upper end and a colour box, sixteen fixed swatches, three hit colour boxes and
 * the detection options. targets_ holds the eight colour boxes in setting order, the five class
 * colours and then the three hit colours. run loads, shows the dialog modally and applies only
 * what OK accepted.
 */
#include "app/dialogs/cloudsdialog.h"

#include <QColorDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/dialogs/colourbox.h"
#include "app/dialogs/dialogsupport.h"
#include "app/dialogs/heightbox.h"
#include "app/dialogs/optiongroup.h"

namespace nb {

namespace {

// One fixed palette colour: its object name and its red, green and blue parts.
struct Swatch {
    const char* name;
    int r, g, b;
};
// Laid out eight to a row: entries 0..7 form the first row and 8..15 the second.
constexpr Swatch kSwatches[16] = {
    {"Cwhite", 255, 255, 255}, {"Cyellow", 255, 255, 0},  {"Cgreen", 0, 255, 0},       {"ClightCyan", 0, 255, 255},
    {"Ccyan", 0, 128, 128},    {"Cblue", 0, 0, 255},      {"Cdarkblue", 0, 0, 128},     {"Cviolet", 192, 0, 192},
    {"Cdarkviolet", 128, 0, 128}, {"Cblack", 0, 0, 0},    {"Clightgrey", 192, 192, 192}, {"Cmidgrey", 128, 128, 128},
    {"Cgray", 64, 64, 64},     {"Cred", 255, 0, 0},       {"Cdarkred", 192, 0, 0},      {"CDGreen", 0, 128, 0},
};

// Object names of targets_ in index order; the build methods and colourBox rely on this order.
const char* const kTargetNames[8] = {"CloudColor1", "CloudColor2", "CloudColor3", "CloudColor4",
                                     "CloudColor5", "ChitColor",   "VVColor",     "HSColor"};

QLabel* heading(const char* text, QWidget* parent) {
    auto* label = new QLabel(QString::fromLatin1(text), parent);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    return label;
}

}  // namespace

CloudsDialog::CloudsDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("frmClouds");
    setWindowTitle("Cloud Graph Settings");
    setModal(true);
    showMessage = [this](const std::string& text) { showCheckMessage(this, text); };
    // Colour keeps blue-green-red order, so the value is turned to RGB for the picker and back
    // again; an invalid result means the operator cancelled.
    chooseColour = [this](Colour current) -> std::optional<Colour> {
        const QColor c = QColorDialog::getColor(QColor::fromRgb(bgrToRgb(current)), this);
        if (!c.isValid()) return std::nullopt;
        return rgbToBgr(c.rgb());
    };
    auto* top = new QVBoxLayout(this);

    // Height range, grid and time scale along the top
    auto* upper = new QHBoxLayout;
    height_ = HeightRangeBox::make(this, "&Y-Axis Range");
    upper->addWidget(height_.frame, 1);

    auto* gridFrame = new QGroupBox("&Show Grid", this);
    optShowGrid_ = makeOptionGroup(this, new QVBoxLayout(gridFrame),
                                   {{1, "&Yes", "optShowGrid1"}, {0, "&No", "optShowGrid0"}});
    upper->addWidget(gridFrame);
    auto* timeFrame = new QGroupBox("&Time Scale", this);
    auto* timeLayout = new QVBoxLayout(timeFrame);
    timeLayout->addWidget(new QLabel("Compression", this));
    optCompress_ = makeOptionGroup(this, timeLayout,
                                   {{0, "Off", "OptCompress0"}, {1, "2*", "OptCompress1"}, {2, "3*", "OptCompress2"}});
    upper->addWidget(timeFrame);
    top->addLayout(upper);

    // The intensity classes beside the hits
    auto* lower = new QHBoxLayout;
    lower->addWidget(buildLimitsAndSwatches(), 1);
    lower->addWidget(buildDetection());
    top->addLayout(lower);

    const OkCancel buttons = addOkCancel(*this, top, "cmdOk", "Command2");
    connect(buttons.ok, &QPushButton::clicked, this, [this] { okClicked(); });

    // Runs after both build methods have filled targets_, so every pointer is set.
    for (int i = 0; i < 8; ++i) {
        // i is captured by value, so each request changes only its own box; a cancelled choice
        // leaves the box as it was.
        connect(targets_[size_t(i)], &ColourBox::pickRequested, this, [this, i] {
            ColourBox* box = targets_[size_t(i)];
            if (auto c = chooseColour(box->colour())) box->setColour(*c);
        });
    }
}

QWidget* CloudsDialog::buildLimitsAndSwatches() {
    auto* column = new QWidget(this);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(heading("Cloud Intensity Graph", this));
    auto* limitsFrame = new QGroupBox("&Limits for Colors (100*srad*km)^-1", this);
    auto* limitsGrid = new QGridLayout(limitsFrame);
    for (int i = 0; i < 5; ++i) {
        auto* text = new QLineEdit(this);
        text->setObjectName(QString("txtLimit%1").arg(i));
        text->setMaximumWidth(90);
        txtLimit_[size_t(i)] = text;
        auto* upperEnd = new QLabel(this);
        upperEnd->setObjectName(QString("Limit%1").arg(i));
        upperEnd->setMinimumWidth(50);
        limitLabel_[size_t(i)] = upperEnd;
        // Starts at colour value 0; load later sets the stored colour.
        auto* box = new ColourBox(0, ColourBox::Role::Target, this);
        box->setObjectName(kTargetNames[i]);
        targets_[size_t(i)] = box;
        limitsGrid->addWidget(text, i, 0);
        limitsGrid->addWidget(new QLabel("--", this), i, 1);
        limitsGrid->addWidget(upperEnd, i, 2);
        limitsGrid->addWidget(box, i, 3);
        // An edit of any limit refreshes all four shown upper ends.
        connect(text, &QLineEdit::textChanged, this, [this] { limitsChanged(); });
    }
    // The top class has no next limit, so its upper end is fixed at 327.
    limitLabel_[4]->setText("327");
    layout->addWidget(limitsFrame);

    auto* swatchFrame = new QGroupBox("Drag && Drop", this);
    auto* swatchGrid = new QGridLayout(swatchFrame);
    for (int i = 0; i < 16; ++i) {
        const Swatch& s = kSwatches[i];
        // Converted into the same blue-green-red Colour order the target boxes hold.
        auto* box = new ColourBox(rgbToBgr(qRgb(s.r, s.g, s.b)), ColourBox::Role::Swatch, this);
        box->setObjectName(s.name);
        swatchGrid->addWidget(box, i / 8, i % 8);
    }
    layout->addWidget(swatchFrame);
    layout->addStretch(1);
    return column;
}

QWidget* CloudsDialog::buildDetection() {
    auto* column = new QWidget(this);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(heading("Cloud Detection Graph", this));
    auto* hits = new QGridLayout;
    const char* const captions[3] = {"Cloud Base Det.", "Vertical Visibility", "Highest Signal"};
    for (int i = 0; i < 3; ++i) {
        auto* box = new ColourBox(0, ColourBox::Role::Target, this);
        // Indices 5, 6 and 7: ChitColor, VVColor and HSColor.
        box->setObjectName(kTargetNames[5 + i]);
        targets_[size_t(5 + i)] = box;
        hits->addWidget(box, i, 0);
        hits->addWidget(new QLabel(captions[i], this), i, 1);
    }
    layout->addLayout(hits);

    auto* detection = new QGroupBox("Detection", this);
    auto* detectionLayout = new QHBoxLayout(detection);
    detectionLayout->addWidget(new QLabel("Point Size", this));
    pointSize_ = makeOptionGroup(this, detectionLayout,
                                 {{0, "&1*1", "PointSize0"}, {1, "&2*2", "PointSize1"}, {2, "&3*3", "PointSize2"}});
    layout->addWidget(detection);

    auto* both = new QGroupBox("Show both Intensity && Detection in same Graph", this);
    // Id 0 is Yes, so load selects 0 for bothGraphs and values reads id 0 as true.
    optBothGraph_ = makeOptionGroup(this, new QHBoxLayout(both),
                                    {{0, "&Yes", "OptbothGraph0"}, {1, "&No", "OptbothGraph1"}});
    layout->addWidget(both);
    layout->addStretch(1);
    return column;
}

void CloudsDialog::load(const Settings& s, const HeightModel& m) {
    model_ = m;
    const CloudValues v = loadClouds(s);
    height_.load(v.yLow, v.yHigh, v.yUserDefined, v.preset, m, PresetSpelling::CloudGraph);
    selectOption(optBothGraph_, v.bothGraphs ? 0 : 1);
    selectOption(optShowGrid_, v.showGrid);
    // Setting the texts emits textChanged, so the upper-end labels follow the loaded limits.
    for (size_t i = 0; i < 5; ++i) {
        txtLimit_[i]->setText(fromLatin1(v.limits[i]));
        targets_[i]->setColour(v.classColours[i]);
    }
    for (size_t i = 0; i < 3; ++i) targets_[5 + i]->setColour(v.hitColours[i]);
    selectOption(pointSize_, v.pointSize);
    selectOption(optCompress_, v.compress);
    placeDialog(*this, parentWidget(), DialogPlace::Centred);
}

CloudValues CloudsDialog::values() const {
    CloudValues v;
    height_.read(v.yLow, v.yHigh, v.yUserDefined, v.preset);
    v.showGrid = selectedOption(optShowGrid_);
    for (size_t i = 0; i < 5; ++i) {
        v.limits[i] = toLatin1(txtLimit_[i]->text());
        v.classColours[i] = targets_[i]->colour();
    }
    for (size_t i = 0; i < 3; ++i) v.hitColours[i] = targets_[5 + i]->colour();
    // With neither option checked, checkedId gives -1, which reads as false.
    v.bothGraphs = optBothGraph_->checkedId() == 0;
    v.pointSize = selectedOption(pointSize_);
    v.compress = selectedOption(optCompress_);
    return v;
}

void CloudsDialog::limitsChanged() {
    // Class i ends where class i+1 starts: limits 10, 20, 50, 100, 200 show upper ends 20, 50,
    // 100, 200 for the first four classes.
    for (int i = 0; i < 4; ++i) limitLabel_[size_t(i)]->setText(txtLimit_[size_t(i) + 1]->text());
}

void CloudsDialog::okClicked() {
    const CloudValues v = values();
    if (auto problem = checkClouds(v, model_)) {
        showMessage(problem->message);
        // problem->limit is read only when the field is neither height box.
        QLineEdit* box = problem->field == CloudField::YLow    ? height_.txtYLow
                         : problem->field == CloudField::YHigh ? height_.txtYHigh
                                                               : txtLimit_[size_t(problem->limit)];
        // A disabled box cannot take the focus, so the focus stays where it was.
        if (box->isEnabled()) {
            box->setFocus();
            box->selectAll();
        }
        return;
    }
    accepted_ = v;
    accept();
}

std::optional<CloudsApplied> CloudsDialog::run(Settings& s, MenuState& menus, const HeightModel& m, bool splitView,
                                               CloudGrid& grid) {
    load(s, m);
    if (exec() != QDialog::Accepted) return std::nullopt;
    // The settings and menus are written only here, after OK.
    return applyClouds(accepted_, s, menus, splitView, grid);
}

}  // namespace nb
