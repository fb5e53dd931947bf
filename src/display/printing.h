#pragma once
// Printing: the automatic print of a full time-height graph (PrintGraph),
// "&Print Graph" (the graphs of the current view), "Print &Screen" (the main
// window as shown) and "Print S&etup..." (the system's print dialog, whose
// choices are kept and applied again after every job). Each job is one page:
// an empty line, a header line with the window caption, date and time, and
// below it the picture scaled to the page width.
#include <QImage>
#include <QSizeF>
#include <QString>
#include <cstdint>
#include <functional>
#include <string>

#include "display/graphpicture.h"
#include "display/printer.h"
#include "link/panels.h"
#include "model/menustate.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/waiter.h"

class QWidget;

namespace nb {

inline constexpr const char* kPrinterErrorText = "Printer Error. Check that printer is installed.";
inline constexpr const char* kPrintErrorPanelText = "Print Error";
inline constexpr int kErrPrinter = 482;
inline constexpr int kErrInvalidPicture = 481;

// The header line: caption, ", ", date, a blank and the time.
QString printHeaderLine(const QString& caption, OleDate now);

// Where the picture goes on the page, in printer pixels.
struct PicturePlacement {
    double x = 0, y = 0, w = 0, h = 0;
};
// The picture scaled to the printable width, or, when that makes it higher
// than the page allows, to the page height less 500 pixels with its width
// in proportion; its top 300 pixels down. On a printer whose header lines
// reach further down (high resolutions) the picture starts below them and
// keeps the same 200-pixel bottom margin, so it never covers the header.
// `rounded`: w and h are whole pixels at each step (the print commands);
// the automatic print uses them as computed.
PicturePlacement placePicture(QSizeF picture, QSizeF printable, double headerBottom, bool rounded);

// PrinterSetup: what the last confirmed setup dialog chose.
struct PrinterSetup {
    nb::PrinterDevMode PrinterDevMode;
    int16_t PrinterSettingsValid = 0;  // 1 after the first confirmed dialog
};

struct PrintingHooks {
    // The main window's caption of the moment, as the window shows it (a
    // file path in it decoded as the window decodes it).
    std::function<QString()> windowCaption;
    std::function<void()> bringToFront;          // the main window to the front of the screen
    std::function<void(const std::string& text)> showMessage;  // OK-only box
    std::function<void(const RuntimeError& error)> showError;  // the shared error box
};

class Printing {
public:
    // All hooks must be set.
    Printing(Printer& printer, GraphPictures& pictures, const MenuState& menus, Panels& panels, const Clock& clock,
             Waiter& waiter, PrintingHooks hooks);

    // PrintGraph: the time-height graph in landscape, whatever the view.
    // True when the page went out; on a failure the page is dropped,
    // "Print Error" shown in red in the Errors panel, and false returned, so
    // that the caller keeps its graph.
    bool printGraph();
    // mnuPrintGraph_Click: the graphs of the current view.
    void mnuPrintGraphClick();
    // mnuPrintScreen_Click: `window` is the main window as shown on the
    // screen (QWidget::grab).
    void mnuPrintScreenClick(const QImage& window);
    // mnuPrintSetup_Click: ShowPrinterDialog with the main window.
    void mnuPrintSetupClick(QWidget* owner);
    // ShowPrinterDialog: true when the dialog was confirmed and its choices
    // kept.
    bool showPrinterDialog(QWidget* owner);
    // ApplyPrinterSettings: flag 1 marks the setup as made; with a setup
    // made, its settings go to the printer again. Never reports.
    void applyPrinterSettings(int16_t flag);

    PrinterSetup setup;

private:
    void printHeader();
    // Paints `picture` below the header and ends the page.
    void paintAndEnd(const QImage& picture, bool rounded, WhiteLabelStrips* strips);
    void reportCommandFailure(const RuntimeError& e);

    Printer& printer_;
    GraphPictures& pictures_;
    const MenuState& menus_;
    Panels& panels_;
    const Clock& clock_;
    Waiter& waiter_;
    PrintingHooks hooks_;
};

}  // namespace nb
