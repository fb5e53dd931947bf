#include "display/skywindow.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <algorithm>
#include <stdexcept>

#include "display/skysymbols.h"

namespace nb {

namespace {

QString latin1(const std::string& s) { return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size())); }

std::string trimLeadingBlanks(const std::string& s) {
    const auto first = s.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : s.substr(first);
}

// The top strip: a dark band from the left edge past the right one, the
// program's name in the logo's place and the white "/" and model caption
// on the band.
const QColor kStripColour(0x1d, 0x35, 0x5e);

QImage bannerImage(QSize size) {
    QImage img(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient shade(0, 0, 0, img.height());
    shade.setColorAt(0, kStripColour.lighter(125));
    shade.setColorAt(1, kStripColour);
    p.fillRect(img.rect(), shade);
    return img;
}

QImage logoImage(QSize size) {
    QImage img = bannerImage(size);
    QPainter p(&img);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont font("Arial");
    font.setBold(true);
    font.setItalic(true);
    // As large as the strip's height allows, but always short of the "/"
    // that stands near the logo's right end.
    const QString name = "NUBIRON";
    const int margin = std::max(1, img.width() / 24);
    font.setPixelSize(std::max(1, img.height() * 9 / 20));
    const int room = img.width() * 5 / 6 - margin;
    const int wide = QFontMetrics(font).horizontalAdvance(name);
    if (wide > room && room > 0) font.setPixelSize(std::max(1, font.pixelSize() * room / wide));
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(img.rect().adjusted(margin, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, name);
    return img;
}

}  // namespace

SkyWindow::SkyWindow(const Settings& settings, MenuState& menus, std::function<void()> closed)
    : QWidget(nullptr), settings_(settings), menus_(menus), closed_(std::move(closed)) {
    if (!closed_) throw std::invalid_argument("SkyWindow: the close hook is not set");
    setObjectName("frmSkyCond");
    setWindowTitle("Sky Condition");
    // A companion of the main window: it never keeps the program running
    // once the main window has closed.
    setAttribute(Qt::WA_QuitOnClose, false);
    symbols_.fill(kBlankSkySymbol);
    build();
    tmrAlarm_.setInterval(AlarmBlink::kIntervalMs);
    connect(&tmrAlarm_, &QTimer::timeout, this, [this] { alarmTimer(); });
    resize(skyDesignClientPixels());
    applyScale();
}

SkyWindow::~SkyWindow() { tmrAlarm_.stop(); }

void SkyWindow::build() {
    const auto& designs = skyControlDesigns();
    for (size_t i = 0; i < designs.size(); ++i) {
        const SkyControlDesign& d = designs[i];
        QWidget* parent = d.frame ? controls_[static_cast<size_t>(*d.frame)] : this;
        QWidget* w = nullptr;
        if (d.kind == SkyControlKind::Frame) {
            w = new QGroupBox(parent);
        } else {
            auto* l = new QLabel(parent);
            // The strip's pictures stretch with their controls; a symbol is
            // drawn square at the control's smaller side, so a window
            // stretched one way shows circles, not ovals.
            if (d.kind == SkyControlKind::Picture) {
                if (QString(d.name) == "imgSky")
                    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
                else
                    l->setScaledContents(true);
            }
            w = l;
        }
        // The control arrays keep their names with the index, as the main
        // window's controls do (lblSkyCond3, imgSky0).
        int index = 0, count = 0;
        for (size_t k = 0; k < designs.size(); ++k) {
            if (QString(designs[k].name) != QString(d.name)) continue;
            if (k < i) ++index;
            ++count;
        }
        w->setObjectName(count > 1 ? QString("%1%2").arg(d.name).arg(index) : QString(d.name));
        if (d.kind != SkyControlKind::Picture) {
            QFont f("Arial");
            f.setBold(d.kind == SkyControlKind::Label);
            w->setFont(f);
        }
        controls_[i] = w;
    }
    static_cast<QGroupBox*>(control(SkyControl::fraCloud))->setTitle("Cloud Heights");
    static_cast<QGroupBox*>(control(SkyControl::fraSkyCond))->setTitle("Sky Condition");

    for (SkyControl c : {SkyControl::lblKR_2, SkyControl::Label1}) {
        QPalette pal = label(c)->palette();
        pal.setColor(QPalette::WindowText, Qt::white);
        label(c)->setPalette(pal);
    }
    label(SkyControl::Label1)->setText("/");
    label(SkyControl::lblKR_2)->setText("NX17");
    label(SkyControl::lblDateTime)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label(SkyControl::lblStatus)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label(SkyControl::lblStatus)->setIndent(2);  // off the edge of its red background
    for (int i = 0; i < 3; ++i) {
        label(cloudTextControl(i))->setText(QString("Cloud Height %1").arg(i + 1));
        label(cloudValueControl(i))->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    for (int i = 0; i < kSkyLayerCount; ++i) {
        label(skyLabelControl(2 * i))->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        label(skyLabelControl(2 * i + 1))->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        // The amount stands over its symbol.
        label(skyLabelControl(2 * i))->raise();
        label(skySymbolControl(i))->setVisible(false);
    }
    // The "/" and the model caption lie on the banner.
    label(SkyControl::Label1)->raise();
    label(SkyControl::lblKR_2)->raise();
}

QLabel* SkyWindow::label(SkyControl c) const { return static_cast<QLabel*>(control(c)); }

QString SkyWindow::text(SkyControl c) const { return label(c)->text(); }

bool SkyWindow::staysOnTop() const { return windowFlags().testFlag(Qt::WindowStaysOnTopHint); }

void SkyWindow::setText(SkyControl c, const std::string& text) { label(c)->setText(latin1(text)); }

// --- Form_Load ----------------------------------------------------------------

void SkyWindow::formLoad(const QRect& mainWindow, const std::optional<QRect>& restored) {
    move(mainWindow.x() + mainWindow.width() / 4, mainWindow.y() + mainWindow.height() / 4);
    resize(skyDesignClientPixels());
    reShape();
    if (restored) {
        move(restored->topLeft());
        resize(restored->size());
    }
    // A hidden window hears of its new size only when shown; lay it out
    // now, so it never shows itself at the wrong scale first.
    applyScale();
}

QRect SkyWindow::placeForSave() const {
    if (isMinimized() || isMaximized()) {
        // normalGeometry is the client area; the frame stands where the
        // frame of the shown window stands relative to its client area.
        const QRect normal = normalGeometry();
        if (normal.isValid()) return QRect(normal.topLeft() - (geometry().topLeft() - pos()), normal.size());
    }
    return QRect(pos(), size());
}

// --- scaling ------------------------------------------------------------------

void SkyWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    applyScale();
}

void SkyWindow::applyScale() {
    const auto scale = skyScaleFor(size());
    if (!scale) return;
    const auto& designs = skyControlDesigns();
    for (size_t i = 0; i < designs.size(); ++i) {
        QWidget* w = controls_[i];
        w->setGeometry(scaledPlace(designs[i].geometry, *scale));
        if (designs[i].kind == SkyControlKind::Picture) continue;
        QFont f = w->font();
        f.setPointSizeF(scaledFontSize(designs[i].geometry, *scale));
        w->setFont(f);
    }
    drawTopStrip();
    for (int i = 0; i < kSkyLayerCount; ++i) drawSymbol(i);
}

void SkyWindow::drawTopStrip() {
    label(SkyControl::imgLogo)->setPixmap(QPixmap::fromImage(logoImage(control(SkyControl::imgLogo)->size())));
    // The banner shades only from top to bottom, so a narrow picture
    // stretched over its whole width looks the same as a wide one.
    QLabel* banner = label(SkyControl::Image1);
    banner->setPixmap(QPixmap::fromImage(bannerImage(QSize(16, banner->height()))));
}

// --- the sky -----------------------------------------------------------------

void SkyWindow::setSymbol(int layer, int16_t index) {
    if (symbols_[static_cast<size_t>(layer)] == index) return;
    symbols_[static_cast<size_t>(layer)] = index;
    drawSymbol(layer);
}

void SkyWindow::drawSymbol(int layer) {
    QLabel* l = label(skySymbolControl(layer));
    const int size = std::max(8, std::min(l->width(), l->height()));
    l->setPixmap(QPixmap::fromImage(skySymbolImage(symbols_[static_cast<size_t>(layer)], size)));
}

void SkyWindow::upDateSkyCond(const SkyCondition& layers, const SkyPanelView& panel) {
    if (layers.Valid == 0) {
        clearSkyCond();
        return;
    }
    for (int i = 0; i < 2 * kSkyLayerCount; ++i) setText(skyLabelControl(i), panel.lblSkyCond[static_cast<size_t>(i)]);
    if (settings_.Cloud_Amount != kCloudAmountSymbols) return;
    const auto pictures = skyWindowSymbols(layers);
    for (int i = 0; i < kSkyLayerCount; ++i) setSymbol(i, pictures[static_cast<size_t>(i)]);
}

void SkyWindow::clearSkyCond() {
    for (int i = 0; i < 2 * kSkyLayerCount; ++i) label(skyLabelControl(i))->clear();
    for (int i = 0; i < kSkyLayerCount; ++i) setSymbol(i, kBlankSkySymbol);
}

void SkyWindow::clearValues() {
    for (int i = 0; i < 3; ++i) label(cloudValueControl(i))->clear();
    clearSkyCond();
}

void SkyWindow::reShape() {
    setTop();
    const bool symbols = settings_.Cloud_Amount == kCloudAmountSymbols;
    for (int i = 0; i < kSkyLayerCount; ++i) {
        QLabel* picture = label(skySymbolControl(i));
        picture->setVisible(symbols);
        if (!symbols) setSymbol(i, kBlankSkySymbol);
        // With symbols the number stands right of the symbol it overlaps.
        QLabel* amount = label(skyLabelControl(2 * i));
        amount->setAlignment((symbols ? Qt::AlignRight : Qt::AlignHCenter) | Qt::AlignVCenter);
        amount->clear();
    }
}

// --- values and status --------------------------------------------------------

void SkyWindow::updateAll(const SkyWindowFeed& feed, const SkyCondition& layers, const SkyPanelView& panel) {
    setWindowTitle("Sky Condition [" + latin1(feed.windowTitle) + "]");
    setText(SkyControl::lblDateTime, trimLeadingBlanks(feed.dateTime));
    upDateStatus(feed.statusText, feed.statusRed ? kColourRed : kColourBlack);
    setCloudValues(feed.cloudValues);
    setCloudTexts(feed.cloudTexts);
    upDateSkyCond(layers, panel);
}

void SkyWindow::setCloudValues(const std::array<std::string, 3>& values) {
    for (int i = 0; i < 3; ++i) setText(cloudValueControl(i), values[static_cast<size_t>(i)]);
}

void SkyWindow::setCloudTexts(const std::array<std::string, 3>& texts) {
    for (int i = 0; i < 3; ++i) setText(cloudTextControl(i), texts[static_cast<size_t>(i)]);
}

void SkyWindow::setDateTime(const std::string& text) { setText(SkyControl::lblDateTime, trimLeadingBlanks(text)); }

void SkyWindow::setModelCaption(const std::string& caption) { setText(SkyControl::lblKR_2, caption); }

void SkyWindow::upDateStatus(const std::string& text, Colour colour) {
    blink_.upDateStatus(text, colour);
    if (!blink_.timerRunning())
        tmrAlarm_.stop();
    else if (!tmrAlarm_.isActive())
        tmrAlarm_.start();
    showStatusLine();
}

void SkyWindow::alarmTimer() {
    blink_.tick();
    showStatusLine();
}

void SkyWindow::showStatusLine() {
    const StatusShown status{blink_.text(), blink_.textColour(), blink_.redBackground()};
    if (statusShown_ == status) return;
    statusShown_ = status;
    QLabel* l = label(SkyControl::lblStatus);
    l->setText(latin1(blink_.text()));
    QPalette pal = l->palette();
    // On the red background the text is white: in the status colour (dark
    // red after a warning, black otherwise) it would vanish into it or be
    // hard to read, and the alarm text would show only every other blink.
    const QColor textColour = blink_.redBackground() ? QColor(Qt::white) : QColor::fromRgb(bgrToRgb(blink_.textColour()));
    pal.setColor(QPalette::WindowText, textColour);
    pal.setColor(QPalette::Window, QColor::fromRgb(bgrToRgb(kColourRed)));
    l->setPalette(pal);
    // The normal background is the frame's, as lblDateTime shows it.
    l->setAutoFillBackground(blink_.redBackground());
}

// --- on top and closing ---------------------------------------------------------

void SkyWindow::setTop() { applyTopmost(settings_.Sky_Cond_On_Top == 1); }

void SkyWindow::sendToBack() {
    applyTopmost(false);
    if (isVisible()) lower();
}

void SkyWindow::applyTopmost(bool top) {
    if (staysOnTop() == top) return;
    // Changing a window's flags hides it; only a window that was shown is
    // shown again, in its place and without taking the focus.
    const bool shown = isVisible();
    const QPoint place = pos();
    const QSize extent = size();
    setWindowFlag(Qt::WindowStaysOnTopHint, top);
    if (!shown) return;
    move(place);
    resize(extent);
    const bool quiet = testAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_ShowWithoutActivating, true);
    show();
    setAttribute(Qt::WA_ShowWithoutActivating, quiet);
}

void SkyWindow::closeEvent(QCloseEvent* event) {
    event->ignore();
    menus_.mnuSkyCond = false;
    hide();
    closed_();
}

}  // namespace nb
