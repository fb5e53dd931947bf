/*
 * Loads the serial control's port and "baud,parity,data,stop" text, together with the modem
 * settings, into CommValues, shows them in the Communication Settings dialog and stores them back
 * on OK. run calls prepare to load and fill the widgets, then enters the modal loop. OK reads the
 * widgets over the loaded values, so a list or option group with nothing selected keeps the loaded
 * text. applyComm then stores the modem settings, switches the port and sets the line settings.
 * When the serial control fails, the dialog stays open with the port list showing the port in use.
 * The title to return is kept in newTitle_ until run ends.
 */
#include "app/dialogs/configscrndialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "app/dialogs/dialogsupport.h"
#include "app/startup.h"
#include "files/windowtitle.h"
#include "platform/text.h"

namespace nb {

namespace {

// Only spaces and tabs are stripped from both ends; a blank string gives an empty one.
std::string trimmed(const std::string& s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

std::vector<std::string> commaFields(const std::string& text) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const auto comma = text.find(',', start);
        fields.push_back(trimmed(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    // At least four fields always come back, so loadComm can index 0 to 3: "9600,N" gives "9600",
    // "N", "", "".
    fields.resize(std::max<std::size_t>(fields.size(), 4));
    return fields;
}

// Option buttons of one frame: caption and the value it stands for.
struct Option {
    const char* caption;
    const char* value;
};
constexpr Option kDataBitOptions[] = {{"7", "7"}, {"8", "8"}};
constexpr Option kStopBitOptions[] = {{"1", "1"}, {"2", "2"}};
constexpr Option kParityOptions[] = {{"None", "N"}, {"Odd", "O"}, {"Even", "E"}};

template <std::size_t N>
QGroupBox* optionFrame(QWidget* parent, const char* name, const char* title, const Option (&options)[N],
                       QButtonGroup*& group, const char* const (&names)[N]) {
    auto* frame = new QGroupBox(title, parent);
    frame->setObjectName(name);
    auto* layout = new QVBoxLayout(frame);
    // The button ids are the option indices, which selectOption and optionValue rely on.
    group = new QButtonGroup(parent);
    for (std::size_t i = 0; i < N; ++i) {
        auto* b = new QRadioButton(options[i].caption, frame);
        b->setObjectName(names[i]);
        group->addButton(b, static_cast<int>(i));
        layout->addWidget(b);
    }
    layout->addStretch(1);
    return frame;
}

// Selects the option whose value is `value`, or none.
template <std::size_t N>
void selectOption(QButtonGroup* group, const Option (&options)[N], const std::string& value) {
    // Exclusivity is off while setting the buttons, so all of them can end unchecked when no
    // option has the value.
    group->setExclusive(false);
    for (std::size_t i = 0; i < N; ++i) group->button(static_cast<int>(i))->setChecked(value == options[i].value);
    group->setExclusive(true);
}

// The selected option's value; `kept` (the loaded value) when none is selected.
template <std::size_t N>
std::string optionValue(const QButtonGroup* group, const Option (&options)[N], const std::string& kept) {
    const int id = group->checkedId();
    // checkedId is -1 when no button is checked.
    return id >= 0 ? std::string(options[static_cast<std::size_t>(id)].value) : kept;
}

}  // namespace

CommValues loadComm(const SerialLine& line, const Settings& s, bool portMarkedOpen) {
    CommValues v;
    v.port = line.commPort();
    const std::vector<std::string> f = commaFields(line.settings());
    v.baud = f[0];
    // Parity is matched in upper case, so "e" selects Even; unknown text is kept as stored.
    const std::string parity = toUpper(f[1]);
    v.parity = parity == "N" || parity == "E" || parity == "O" ? parity : f[1];
    v.dataBits = f[2];
    // Read from its first character: 1.5 stop bits show (and are written) as 1.
    v.stopBits = !f[3].empty() && (f[3][0] == '1' || f[3][0] == '2') ? f[3].substr(0, 1) : f[3];
    v.modemUsed = s.Modem_used != 0;
    v.modemInit = s.Modem_Initialization_String;
    v.portListEnabled = !portMarkedOpen;
    return v;
}

std::string commSettingsText(const CommValues& v) {
    // Only the baud text is trimmed; the other fields come from option values or the loaded
    // fields.
    return trimmed(v.baud) + "," + v.parity + "," + v.dataBits + "," + v.stopBits;
}

std::optional<std::string> portFrameClick(bool portMarkedOpen) {
    if (portMarkedOpen) return std::string(kClosePortFirstText);
    return std::nullopt;
}

CommResult applyComm(const CommValues& v, Settings& s, SerialLine& line, PortController& port) {
    CommResult result;
    s.Modem_used = v.modemUsed ? 1 : 0;
    s.Modem_Initialization_String = textToStore(v.modemInit, s.Modem_Initialization_String);
    // The port before the switch is recorded so the title can follow a port that changed before
    // setSettings failed.
    const int16_t before = line.commPort();
    try {
        // Only port numbers 1 to 16 are handed to the port controller; others leave the port
        // alone.
        if (v.port >= 1 && v.port <= kPortEntries) port.switchPort(v.port);
        line.setSettings(commSettingsText(v));
    } catch (const RuntimeError& e) {
        // The modem settings stored above stay stored after a failure.
        result.failure = e;
    }
    // Without a user caption, the title is made on success, or on failure when the port number
    // changed.
    if (s.Main_Caption.empty() && (!result.failure || line.commPort() != before))
        result.windowTitle = windowTitle(s.Main_Caption, line.commPort());
    return result;
}

ConfigScrnDialog::ConfigScrnDialog(Settings& settings, SerialLine& line, PortController& port, QWidget* mainWindow)
    : QDialog(mainWindow), settings_(settings), line_(line), port_(port), mainWindow_(mainWindow) {
    setObjectName("ConfigScrn");
    setWindowTitle("Communication Settings");
    setModal(true);

    auto* outer = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    outer->addLayout(grid);

    frmPorts_ = new QGroupBox("&Com Port", this);
    frmPorts_->setObjectName("frmPorts");
    auto* portLayout = new QVBoxLayout(frmPorts_);
    cboPort_ = new QComboBox(frmPorts_);
    cboPort_->setObjectName("cboPort");
    for (int n = 1; n <= kPortEntries; ++n) cboPort_->addItem(QString("com%1").arg(n));
    portLayout->addWidget(cboPort_);
    // The filter routes presses on the frame to portFrameClicked.
    frmPorts_->installEventFilter(this);

    auto* frame1 = new QGroupBox("&Baud Rate", this);
    frame1->setObjectName("Frame1");
    auto* baudLayout = new QVBoxLayout(frame1);
    cboBaud_ = new QComboBox(frame1);
    cboBaud_->setObjectName("cboBaud");
    baudLayout->addWidget(cboBaud_);

    static constexpr const char* kDataNames[] = {"Data7", "Data8"};
    static constexpr const char* kStopNames[] = {"Stop1", "Stop2"};
    static constexpr const char* kParityNames[] = {"NoParity", "OddParity", "EvenParity"};
    QGroupBox* frame2 = optionFrame(this, "Frame2", "&Data Bits", kDataBitOptions, dataBits_, kDataNames);
    QGroupBox* frame3 = optionFrame(this, "Frame3", "&Stop Bits", kStopBitOptions, stopBits_, kStopNames);
    QGroupBox* frame4 = optionFrame(this, "Frame4", "&Parity", kParityOptions, parity_, kParityNames);

    grid->addWidget(frmPorts_, 0, 0);
    grid->addWidget(frame1, 0, 1, 1, 2);
    grid->addWidget(frame2, 1, 0);
    grid->addWidget(frame3, 1, 1);
    grid->addWidget(frame4, 1, 2);

    auto* frame8 = new QGroupBox("Modem Initialization String", this);
    frame8->setObjectName("Frame8");
    auto* modemLayout = new QHBoxLayout(frame8);
    chkModem_ = new QCheckBox("Modem", frame8);
    chkModem_->setObjectName("ChkModem");
    auto* initLabel = new QLabel("Init.", frame8);
    txtModemInitialization_ = new QLineEdit(frame8);
    txtModemInitialization_->setObjectName("txtModemInitialization");
    txtModemInitialization_->setMinimumWidth(180);
    initLabel->setBuddy(txtModemInitialization_);
    // Binds the text box with Latin-1 conversion of its bytes.
    modemInit_ = LoadedText(txtModemInitialization_, LoadedText::Bytes::Latin1);
    modemLayout->addWidget(chkModem_);
    modemLayout->addSpacing(12);
    modemLayout->addWidget(initLabel);
    modemLayout->addWidget(txtModemInitialization_, 1);
    grid->addWidget(frame8, 2, 0, 1, 3);

    const OkCancel buttons = addOkCancel(*this, outer, "OKButton", "CancelButton");

    connect(buttons.ok, &QPushButton::clicked, this, [this] { this->ok(); });
}

void ConfigScrnDialog::prepare() {
    // Cleared so that a Cancel after an earlier OK returns no title.
    newTitle_.reset();
    loaded_ = loadComm(line_, settings_, port_.portMarkedOpen());
    const CommValues& v = loaded_;

    // Ports outside 1 to 16 select no entry.
    cboPort_->setCurrentIndex(v.port >= 1 && v.port <= kPortEntries ? v.port - 1 : -1);
    cboPort_->setEnabled(v.portListEnabled);

    // The eight rates, and a stored one they lack in its place among them.
    cboBaud_->clear();
    for (const char* rate : kBaudEntries) cboBaud_->addItem(rate);
    const QString baud = fromLatin1(v.baud);
    // A missing rate goes before the first entry above it: "14400" lands between "9600" and
    // "19200".
    if (cboBaud_->findText(baud) < 0 && !baud.isEmpty()) {
        int at = 0;
        const auto number = parseNumber(v.baud);
        while (number && at < cboBaud_->count() && cboBaud_->itemText(at).toDouble() < *number) ++at;
        // A rate that is not a number goes to the end of the list.
        if (!number) at = cboBaud_->count();
        cboBaud_->insertItem(at, baud);
    }
    // An empty stored rate is never inserted, so findText gives -1 and nothing is selected.
    cboBaud_->setCurrentIndex(cboBaud_->findText(baud));

    modemInit_.load(v.modemInit);
    chkModem_->setChecked(v.modemUsed);
    selectOption(parity_, kParityOptions, v.parity);
    selectOption(dataBits_, kDataBitOptions, v.dataBits);
    selectOption(stopBits_, kStopBitOptions, v.stopBits);

    placeDialog(*this, mainWindow_, DialogPlace::AboveMiddle);
    if (cboPort_->isEnabled())
        cboPort_->setFocus();
    else
        cboBaud_->setFocus();
}

std::optional<std::string> ConfigScrnDialog::run() {
    prepare();
    exec();
    return newTitle_;
}

CommValues ConfigScrnDialog::fieldValues() const {
    CommValues v = loaded_;
    // With no entry selected, the loaded port number is kept.
    if (cboPort_->currentIndex() >= 0) v.port = static_cast<int16_t>(cboPort_->currentIndex() + 1);
    v.baud = toLatin1(cboBaud_->currentText());
    v.parity = optionValue(parity_, kParityOptions, loaded_.parity);
    v.dataBits = optionValue(dataBits_, kDataBitOptions, loaded_.dataBits);
    v.stopBits = optionValue(stopBits_, kStopBitOptions, loaded_.stopBits);
    v.modemUsed = chkModem_->isChecked();
    v.modemInit = modemInit_.value();
    return v;
}

void ConfigScrnDialog::ok() {
    const CommValues v = fieldValues();
    const CommResult result = applyComm(v, settings_, line_, port_);
    // The title is taken even on failure, since the port may have changed before the failing step.
    if (result.windowTitle) newTitle_ = result.windowTitle;
    if (result.failure) {
        // The port list follows a switch that was taken back.
        const int16_t now = line_.commPort();
        cboPort_->setCurrentIndex(now >= 1 && now <= kPortEntries ? now - 1 : -1);
        loaded_.port = now;
        showBox(result.failure->what(), true);
        return;
    }
    accept();
}

void ConfigScrnDialog::portFrameClicked() {
    if (auto refusal = portFrameClick(port_.portMarkedOpen())) showBox(*refusal, false);
}

bool ConfigScrnDialog::eventFilter(QObject* watched, QEvent* event) {
    // The event still goes on to the base filter after the refusal is shown.
    if (watched == frmPorts_ && event->type() == QEvent::MouseButtonPress) portFrameClicked();
    return QDialog::eventFilter(watched, event);
}

void ConfigScrnDialog::showBox(const std::string& text, bool exclamation) {
    // With a hook set, no box is shown and the text goes to the hook.
    if (messageBoxHook) {
        messageBoxHook(text);
        return;
    }
    QMessageBox box(exclamation ? QMessageBox::Warning : QMessageBox::NoIcon, "NUBIRON", fromLatin1(text),
                    QMessageBox::Ok, this);
    box.exec();
}

}  // namespace nb
