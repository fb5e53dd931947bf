#include "display/printer.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrintDialog>

#include "platform/errors.h"

namespace nb {

namespace {

constexpr int kErrPrinterError = 482;

// The header font: the toolkit's plain text at 10 points, in whatever
// resolution the printer has.
QFont headerFont() {
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(10);
    return f;
}

bool runPrintDialog(QPrinter& printer, QWidget* owner) {
    QPrintDialog dialog(&printer, owner);
    dialog.setWindowTitle(QStringLiteral("Print Setup"));
    // The setup use of the dialog: the printer and its settings, no pages
    // to choose.
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace

QtPrinter::QtPrinter() : runDialog(runPrintDialog), printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {}

QSizeF QtPrinter::scaleSize() const { return printer_->pageRect(QPrinter::DevicePixel).size(); }

double QtPrinter::lineHeight() const { return QFontMetricsF(headerFont(), printer_.get()).lineSpacing(); }

void QtPrinter::print(const QString& line) {
    if (!open_) {
        page_ = PrintedPage{};
        images_.clear();
        y_ = 0;
        open_ = true;
    }
    const double h = lineHeight();
    page_.lines.push_back({line, y_, y_ + h});
    y_ += h;
}

void QtPrinter::paintPicture(const QImage& picture, const QRectF& target) {
    if (picture.isNull()) throw RuntimeError(481, "Invalid picture");
    if (!open_) {
        page_ = PrintedPage{};
        images_.clear();
        y_ = 0;
        open_ = true;
    }
    page_.pictures.push_back({picture.size(), target});
    images_.push_back(picture);
}

void QtPrinter::endDoc() {
    if (!open_) return;
    // Whatever happens now, this page is over: a failed one must not be
    // the start of the next job.
    PrintedPage page = std::move(page_);
    std::vector<QImage> images = std::move(images_);
    killDoc();
    page.scaleSize = scaleSize();
    page.orientation = orientation();

    bool sent = false;
    {
        QPainter p;
        if (p.begin(printer_.get())) {
            p.setFont(headerFont());
            p.setPen(Qt::black);
            const double ascent = QFontMetricsF(headerFont(), printer_.get()).ascent();
            for (const auto& line : page.lines) p.drawText(QPointF(0, line.top + ascent), line.text);
            p.setRenderHint(QPainter::SmoothPixmapTransform, true);
            for (std::size_t i = 0; i < images.size(); ++i) p.drawImage(page.pictures[i].target, images[i]);
            sent = p.end();
        }
    }
    // Sent or not, the job is over: the next one must find the printer free.
    renewIfStuck();
    if (!sent) throw RuntimeError(kErrPrinterError, "Printer error");
    last_ = std::move(page);
    ++sent_;
}

void QtPrinter::renewIfStuck() {
    if (printer_->printerState() == QPrinter::Idle) return;
    const QPrinter& old = *printer_;
    auto fresh = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (old.outputFormat() == QPrinter::NativeFormat) {
        fresh->setPrinterName(old.printerName());
    } else {
        fresh->setOutputFormat(old.outputFormat());
    }
    // A file name switches the format by its suffix; the format is put back after it.
    if (!old.outputFileName().isEmpty()) fresh->setOutputFileName(old.outputFileName());
    if (fresh->outputFormat() != old.outputFormat()) fresh->setOutputFormat(old.outputFormat());
    fresh->setResolution(old.resolution());
    fresh->setPageLayout(old.pageLayout());
    fresh->setCopyCount(old.copyCount());
    fresh->setCollateCopies(old.collateCopies());
    fresh->setDuplex(old.duplex());
    fresh->setColorMode(old.colorMode());
    fresh->setFullPage(old.fullPage());
    fresh->setPageOrder(old.pageOrder());
    fresh->setDocName(old.docName());
    fresh->setCreator(old.creator());
    printer_ = std::move(fresh);
}

void QtPrinter::killDoc() {
    page_ = PrintedPage{};
    images_.clear();
    y_ = 0;
    open_ = false;
}

QPageLayout::Orientation QtPrinter::orientation() const { return printer_->pageLayout().orientation(); }

void QtPrinter::setOrientation(QPageLayout::Orientation o) { printer_->setPageOrientation(o); }

PrinterDevMode QtPrinter::devMode() const {
    PrinterDevMode m;
    m.deviceName = printer_->printerName().toStdString();
    m.copies = printer_->copyCount();
    m.duplex = printer_->duplex();
    m.orientation = printer_->pageLayout().orientation();
    m.paperSize = printer_->pageLayout().pageSize();
    m.colorMode = printer_->colorMode();
    return m;
}

void QtPrinter::applyDevMode(const PrinterDevMode& m) {
    printer_->setCopyCount(m.copies);
    printer_->setDuplex(m.duplex);
    printer_->setPageOrientation(m.orientation);
    printer_->setPageSize(m.paperSize);
    printer_->setColorMode(m.colorMode);
}

bool QtPrinter::setupDialog(QWidget* owner) {
    // The dialog may change the printer before it is cancelled; a cancel
    // must leave everything as it was.
    const QString name = printer_->printerName();
    const QPrinter::OutputFormat format = printer_->outputFormat();
    const QString file = printer_->outputFileName();
    const PrinterDevMode before = devMode();
    if (runDialog && runDialog(*printer_, owner)) return true;
    if (printer_->printerName() != name) printer_->setPrinterName(name);
    if (printer_->outputFileName() != file) printer_->setOutputFileName(file);
    if (printer_->outputFormat() != format) printer_->setOutputFormat(format);
    applyDevMode(before);
    return false;
}

}  // namespace nb
