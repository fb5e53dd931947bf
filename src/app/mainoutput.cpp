// The main window's pictures of its graphs: composed for the clipboard and
// for the printer, which is one for the whole run so that the choices of
// "Print Setup..." stay.
#include <QClipboard>
#include <QGuiApplication>

#include "app/mainwidgets.h"
#include "app/mainwindow.h"
#include "display/graphpicture.h"
#include "display/printer.h"
#include "display/printing.h"

namespace nb {

// Wires the clipboard and printing objects to the core; it reads widgets_ through splitPlacement,
// so it runs after the widgets exist. pictures_ and printer_ are made before printing_, which
// holds both for its whole life.
void MainWindow::buildOutput() {
    ProgramCore& k = *core_;
    GraphSurfaces s;
    // The time-height image is fetched at each call, so a picture shows whatever the grid shows at
    // that moment.
    s.timeHeightImage = [this] { return core_->grid->shownImage(); };
    s.picLines = &k.picLines;
    s.picYLabels = &k.picYLabels;
    s.picXLabels = &k.picXLabels;
    s.picYLabelsBack = &k.picYLabelsBack;
    s.picXLabelsBack = &k.picXLabelsBack;
    s.picCorner = nullptr;
    // Asks for both axes' labels before redrawing them, and then flushes so the widgets show the
    // new labels at once.
    s.redrawLabels = [this] {
        ProgramCore& c = *core_;
        c.axes->requestTimeLabels();
        c.axes->requestHeightLabels();
        c.axes->redrawAxisLabels();
        c.axes->drawBackscatterAxes();
        refreshPictures();
    };
    // The split's widths and label positions are measured from the widgets as they stand when the
    // picture is composed.
    s.splitPlacement = [this] {
        return SplitPlacement{widgets_->picCombination->frameGeometry().width(), widgets_->lblXaxis->x(),
                              widgets_->lblXaxisBack->x()};
    };
    pictures_ = std::make_unique<GraphPictures>(s, k.settings, k.graph);
    printer_ = std::make_unique<QtPrinter>();
    PrintingHooks h;
    h.windowCaption = [this] { return windowTitle(); };
    h.bringToFront = [this] {
        raise();
        activateWindow();
    };
    h.showMessage = [this](const std::string& t) { showMessage(t); };
    h.showError = [this](const RuntimeError& e) { showErrorBox(e); };
    printing_ = std::make_unique<Printing>(*printer_, *pictures_, k.menuState, k.panels, k.clock, k.waiter, h);
    // The core prints through this hook; the destructor sets it to null before the core stops.
    k.printGraph = [this] { return printing_->printGraph(); };
}

void MainWindow::mnuCopyPictureClick() {
    // When there is no clipboard, nothing is copied.
    if (QClipboard* clipboard = QGuiApplication::clipboard()) pictures_->copyToClipboard(core_->menuState, *clipboard);
}

// The screen print is the whole main window as it is drawn at this moment.
void MainWindow::mnuPrintScreenClick() { printing_->mnuPrintScreenClick(grab().toImage()); }

}  // namespace nb
