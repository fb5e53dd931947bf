#pragma once
// The current printer as the print commands use it: the printable area in
// printer pixels, one page per job built up from text lines and a picture,
// then ended (sent) or killed (dropped), the device settings the setup
// dialog chooses, and the system's print dialog. QtPrinter is the real one
// over a QPrinter; tests point it at PDF files.
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QRectF>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace nb {

// The printer device settings kept from the setup dialog (PrinterDevMode):
// of them the program uses the device name, copies, duplex, orientation,
// paper size and colour mode.
struct PrinterDevMode {
    std::string deviceName;
    int copies = 1;
    QPrinter::DuplexMode duplex = QPrinter::DuplexNone;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QPageSize paperSize = QPageSize(QPageSize::A4);
    QPrinter::ColorMode colorMode = QPrinter::Color;
};

class Printer {
public:
    virtual ~Printer() = default;
    // ScaleWidth and ScaleHeight: the printable area in printer pixels.
    virtual QSizeF scaleSize() const = 0;
    // Where the next text line goes: below the lines printed so far.
    virtual double currentY() const = 0;
    // Print: one line of text at the current position.
    virtual void print(const QString& line) = 0;
    // PaintPicture: the picture scaled into `target` (printer pixels).
    virtual void paintPicture(const QImage& picture, const QRectF& target) = 0;
    // EndDoc: ends the page and sends it. Throws RuntimeError 482 when the
    // printer cannot take it; the page is gone either way.
    virtual void endDoc() = 0;
    // KillDoc: drops the page in progress, so the next job starts afresh.
    virtual void killDoc() = 0;
    virtual bool docOpen() const = 0;

    virtual QPageLayout::Orientation orientation() const = 0;
    virtual void setOrientation(QPageLayout::Orientation orientation) = 0;
    virtual PrinterDevMode devMode() const = 0;
    // Copies, duplex, orientation, paper size and colour mode from `mode`,
    // in that order; a value the printer rejects leaves its own.
    virtual void applyDevMode(const PrinterDevMode& mode) = 0;
    // The system's print dialog for this printer (its print-setup use):
    // true when confirmed, the choices then in force; a cancelled dialog
    // leaves printer and settings as they were.
    virtual bool setupDialog(QWidget* owner) = 0;
};

// One page as it was sent, for tests and for anyone who wants to know.
struct PrintedPage {
    struct Line {
        QString text;
        double top = 0, bottom = 0;
    };
    struct Picture {
        QSize size;
        QRectF target;
    };
    std::vector<Line> lines;
    std::vector<Picture> pictures;
    QSizeF scaleSize;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
};

class QtPrinter final : public Printer {
public:
    QtPrinter();
    // The printer itself, for its output format and file (tests print to PDF).
    // Not to be kept: a job that leaves it stuck replaces it (see endDoc).
    QPrinter& qprinter() { return *printer_; }
    // The dialog that setupDialog runs on the printer; by default the
    // system's QPrintDialog. Returns true when confirmed.
    std::function<bool(QPrinter& printer, QWidget* owner)> runDialog;

    QSizeF scaleSize() const override;
    double currentY() const override { return y_; }
    void print(const QString& line) override;
    void paintPicture(const QImage& picture, const QRectF& target) override;
    void endDoc() override;
    void killDoc() override;
    bool docOpen() const override { return open_; }
    QPageLayout::Orientation orientation() const override;
    void setOrientation(QPageLayout::Orientation orientation) override;
    PrinterDevMode devMode() const override;
    void applyDevMode(const PrinterDevMode& mode) override;
    bool setupDialog(QWidget* owner) override;

    // The last page sent and the number of pages sent so far.
    const PrintedPage& lastPage() const { return last_; }
    int pagesSent() const { return sent_; }

private:
    double lineHeight() const;
    // A printer whose job failed at its start stays "active" in this toolkit
    // and refuses every later job and every new choice; it is replaced by a
    // fresh one with the same choices.
    void renewIfStuck();

    std::unique_ptr<QPrinter> printer_;
    // The page in progress: nothing reaches the printer before EndDoc, so
    // a job that fails half-way can be dropped whole.
    PrintedPage page_;
    std::vector<QImage> images_;
    double y_ = 0;
    bool open_ = false;
    PrintedPage last_;
    int sent_ = 0;
};

}  // namespace nb
