/*
 * Prints one-page jobs: the automatic time-height graph, the current view's graphs, the main
 * window, and a setup dialog whose choices are kept. Each print command sets the hourglass, prints
 * the header, gets a picture, paints it placed by placePicture and ends the document, then
 * applyPrinterSettings(0) puts the kept setup back on the printer. On any exception the open
 * document is killed, the pointer is restored if the hourglass was set, and the failure is
 * reported. Only a confirmed setup dialog sets PrinterSettingsValid, and only then do later jobs
 * reapply its device mode.
 */
#include "display/printing.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <optional>
#include <stdexcept>

#include "platform/palette.h"
#include "platform/text.h"

namespace nb {

namespace {

// The top of the picture and the room kept below it on a page whose header
// fits above that top.
constexpr double kPictureTop = 300;
constexpr double kPageReserve = 500;

// Error numbers of the platform's dialog services that mean "nothing was
// chosen": the setup command passes them over silently.
constexpr int kErrDialogCancelled = 32755;
constexpr int kErrDialogFailedSilently = 28663;

void requireHook(bool set) {
    if (!set) throw std::invalid_argument("Printing: every hook must be set");
}

}  // namespace

// For example, a caption "Graph" gives "Graph, " followed by the short date, one blank and the
// time.
QString printHeaderLine(const QString& caption, OleDate now) {
    return caption + QStringLiteral(", ") + QString::fromLatin1(formatShortDate(now) + " " + formatTime(now));
}

// Worked example: picture 1000x500 (r = 0.5), printable 3000x2000, header bottom 400.2, rounded. y
// = 401 and limit = 2000 - 500 - 101 = 1399. w = 3000 gives h = 1500, which is over the limit, so
// h = 1399 and w = 2798.
PicturePlacement placePicture(QSizeF picture, QSizeF printable, double headerBottom, bool rounded) {
    auto whole = [rounded](double v) { return rounded ? roundHalfEven(v) : v; };
    // A zero width would divide by zero here; paintAndEnd rejects empty pictures before calling
    // this.
    const double r = picture.height() / picture.width();
    PicturePlacement p;
    // ceil puts the picture on the first whole pixel at or below the header's bottom.
    p.y = std::max(kPictureTop, std::ceil(headerBottom));
    // At least one pixel high, on a page too small for anything else.
    const double limit = std::max(1.0, printable.height() - kPageReserve - (p.y - kPictureTop));
    // x stays 0, so the picture sits at the left edge of the printable area.
    p.w = whole(printable.width());
    p.h = whole(p.w * r);
    if (p.h > limit) {
        p.h = whole(limit);
        p.w = whole(p.h / r);
    }
    return p;
}

Printing::Printing(Printer& printer, GraphPictures& pictures, const MenuState& menus, Panels& panels,
                   const Clock& clock, Waiter& waiter, PrintingHooks hooks)
    : printer_(printer),
      pictures_(pictures),
      menus_(menus),
      panels_(panels),
      clock_(clock),
      waiter_(waiter),
      hooks_(std::move(hooks)) {
    // One check covers all four hooks, so the methods below call them without testing.
    requireHook(hooks_.windowCaption && hooks_.bringToFront && hooks_.showMessage && hooks_.showError);
}

void Printing::printHeader() {
    printer_.print(QString());
    printer_.print(printHeaderLine(hooks_.windowCaption(), clock_.now()));
}

void Printing::paintAndEnd(const QImage& picture, bool rounded, WhiteLabelStrips* strips) {
    // Checked before placement, which divides by the width.
    if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0)
        throw RuntimeError(kErrInvalidPicture, "Invalid picture");
    const PicturePlacement at = placePicture(picture.size(), printer_.scaleSize(), printer_.currentY(), rounded);
    printer_.paintPicture(picture, QRectF(at.x, at.y, at.w, at.h));
    // Strips are restored while the page is still open, before endDoc sends it.
    if (strips) strips->restore();
    printer_.endDoc();
}

bool Printing::printGraph() {
    std::optional<WhiteLabelStrips> white;
    // Set only once the hourglass is up, so a failure before that point does not restore a pointer
    // that was never changed.
    bool busy = false;
    try {
        hooks_.bringToFront();
        white.emplace(pictures_.surfaces());
        panels_.setHourglass();
        busy = true;
        printer_.setOrientation(QPageLayout::Landscape);
        printHeader();
        if (!pictures_.compose(PictureView::TimeHeight)) throw RuntimeError(kErrInvalidPicture, "Invalid picture");
        // The strips come back after painting and before the page is ended.
        paintAndEnd(pictures_.picture(), false, &*white);
        // Flag 0 does not mark a setup as made; it only reapplies one that a confirmed dialog made
        // earlier.
        applyPrinterSettings(0);
        panels_.restoreMousePointer();
        return true;
    } catch (...) {
        // A page left open would be the first part of the next job.
        printer_.killDoc();
        white.reset();
        panels_.setErrorsPanel(kPrintErrorPanelText, kColourRed);
        if (busy) panels_.restoreMousePointer();
        return false;
    }
}

void Printing::mnuPrintGraphClick() {
    std::optional<WhiteLabelStrips> white;
    bool busy = false;
    try {
        white.emplace(pictures_.surfaces());
        // The yield comes after the strips are taken and before the hourglass is set.
        waiter_.yield();
        panels_.setHourglass();
        busy = true;
        printHeader();
        if (!pictures_.compose(pictureView(menus_))) throw RuntimeError(kErrInvalidPicture, "Invalid picture");
        paintAndEnd(pictures_.picture(), true, nullptr);
        applyPrinterSettings(0);
        panels_.restoreMousePointer();
        white.reset();
    } catch (...) {
        // The exception is converted before the cleanup, so the report uses the original failure.
        const RuntimeError e = asRuntimeError(std::current_exception());
        printer_.killDoc();
        white.reset();
        if (busy) panels_.restoreMousePointer();
        reportCommandFailure(e);
    }
}

void Printing::mnuPrintScreenClick(const QImage& window) {
    try {
        panels_.setHourglass();
        printHeader();
        // A null window stays null, so paintAndEnd throws kErrInvalidPicture; any other image is
        // converted to RGB32 first.
        paintAndEnd(window.isNull() ? QImage() : window.convertToFormat(QImage::Format_RGB32), true, nullptr);
        applyPrinterSettings(0);
        panels_.restoreMousePointer();
    } catch (...) {
        const RuntimeError e = asRuntimeError(std::current_exception());
        printer_.killDoc();
        // No busy flag is needed here: the hourglass is the first step, so the pointer is always
        // restored.
        panels_.restoreMousePointer();
        reportCommandFailure(e);
    }
}

void Printing::reportCommandFailure(const RuntimeError& e) {
    // A printer failure shows the fixed install hint; every other error goes to the shared error
    // box.
    if (e.number == kErrPrinter)
        hooks_.showMessage(kPrinterErrorText);
    else
        hooks_.showError(e);
}

void Printing::mnuPrintSetupClick(QWidget* owner) {
    try {
        showPrinterDialog(owner);
    } catch (...) {
        const RuntimeError e = asRuntimeError(std::current_exception());
        // The two "nothing chosen" numbers end the command silently.
        if (e.number != kErrDialogCancelled && e.number != kErrDialogFailedSilently) hooks_.showError(e);
    }
}

bool Printing::showPrinterDialog(QWidget* owner) {
    // The dialog selects the printer itself; a cancelled one changes nothing.
    if (!printer_.setupDialog(owner)) return false;
    // The device mode is kept before flag 1 marks the setup valid and sends it to the printer.
    setup.PrinterDevMode = printer_.devMode();
    waiter_.yield();
    applyPrinterSettings(1);
    return true;
}

void Printing::applyPrinterSettings(int16_t flag) {
    if (flag == 1) setup.PrinterSettingsValid = 1;
    // While no dialog has been confirmed, flag 0 leaves the printer's own settings untouched.
    if (setup.PrinterSettingsValid != 1) return;
    try {
        printer_.applyDevMode(setup.PrinterDevMode);
    } catch (...) {
        // A printer that rejects a value keeps its own.
    }
}

}  // namespace nb
