/*
 * Tests printing of the time-height graph, its split view and a window picture to PDF files
 * through a Qt printer. Each test checks both the page the printer records (header lines,
 * orientation, picture target) and the written file itself. readPdf and firstPdfImage read the
 * page count, media boxes and image objects out of the PDF's plain dictionary text with regular
 * expressions. The PrintingTest fixture wires canvases, a fake clock and waiter, and recording
 * hooks into one Printing object, and SetUp points the printer at a PDF in a temporary directory.
 * A parameterised suite checks that a job failing for want of any output leaves the printer ready
 * for a file chosen in the setup dialog.
 */
#include <QRegularExpression>
#include <algorithm>
#include <cstdlib>
#include <QTemporaryDir>
#include <filesystem>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

#include "display/printing.h"
#include "printcaption.h"
#include "test_util.h"

using namespace nb;

namespace {

// What a PDF file says about itself, read from its (uncompressed) object
// dictionaries: the page count, the pages' media boxes and the image
// XObjects with their sizes.
struct PdfFacts {
    // File size; the tests only check it against a floor.
    long long bytes = 0;
    // Stays -1 when no /Pages dictionary with a /Count is found.
    int pages = -1;
    std::vector<QSizeF> mediaBoxes;
    std::vector<QSize> images;
};

PdfFacts readPdf(const std::string& path) {
    PdfFacts f;
    const std::string bytes = testutil::readFile(path);
    f.bytes = static_cast<long long>(bytes.size());
    // Latin-1 maps each byte to one character, so every byte survives and regex offsets equal byte
    // offsets.
    const QString text = QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
    // The lazy [^>]*? cannot pass a '>', so the /Count must sit in the same dictionary as /Type
    // /Pages; only the first match is read.
    const auto pages = QRegularExpression(R"(/Type\s*/Pages\b[^>]*?/Count\s+(\d+))").match(text);
    if (pages.hasMatch()) f.pages = pages.captured(1).toInt();
    // A media box is [llx lly urx ury], and its size is the differences; for example [0 0 842 595]
    // gives 842 x 595, wider than high.
    auto boxes = QRegularExpression(R"(/MediaBox\s*\[\s*([\d.]+)\s+([\d.]+)\s+([\d.]+)\s+([\d.]+)\s*\])").globalMatch(text);
    while (boxes.hasNext()) {
        const auto m = boxes.next();
        f.mediaBoxes.emplace_back(m.captured(3).toDouble() - m.captured(1).toDouble(),
                                  m.captured(4).toDouble() - m.captured(2).toDouble());
    }
    // The tempered (?:(?!>>).)*? cannot run past a '>>', which keeps /Width and /Height inside the
    // dictionary that names the image; /Width must come before /Height.
    auto images = QRegularExpression(R"(/Subtype\s*/Image\b(?:(?!>>).)*?/Width\s+(\d+)(?:(?!>>).)*?/Height\s+(\d+))",
                                     QRegularExpression::DotMatchesEverythingOption)
                      .globalMatch(text);
    while (images.hasNext()) {
        const auto m = images.next();
        f.images.emplace_back(m.captured(1).toInt(), m.captured(2).toInt());
    }
    return f;
}

// The first picture of a PDF file, as the page holds it (the writer stores
// it as JPEG or deflated RGB); a null image when there is none.
QImage firstPdfImage(const std::string& path) {
    const QByteArray bytes = QByteArray::fromStdString(testutil::readFile(path));
    // Adds the /Filter name and ends just after the "stream" keyword's line break, so
    // capturedEnd(0) is the first byte of the stream data.
    const auto m = QRegularExpression(R"(/Subtype\s*/Image\b(?:(?!>>).)*?/Width\s+(\d+)(?:(?!>>).)*?/Height\s+(\d+))"
                                      R"((?:(?!>>).)*?/Filter\s*/(\w+)(?:(?!>>).)*?>>\s*stream\r?\n)",
                                      QRegularExpression::DotMatchesEverythingOption)
                       .match(QString::fromLatin1(bytes));
    if (!m.hasMatch()) return {};
    const int width = m.captured(1).toInt(), height = m.captured(2).toInt();
    // The data is every byte from there up to the next "endstream"; without one there is no
    // picture.
    const qsizetype from = m.capturedEnd(0), to = bytes.indexOf("endstream", from);
    if (to < 0) return {};
    const QByteArray data = bytes.mid(from, to - from);
    // DCTDecode data is a whole JPEG file, so Qt decodes it directly.
    if (m.captured(3) == "DCTDecode") return QImage::fromData(data, "JPEG");
    // Any other filter gives a null image.
    if (m.captured(3) != "FlateDecode") return {};
    // qUncompress wants the length in front.
    QByteArray sized(4, '\0');
    // Expected RGB size, three bytes per pixel: 451 x 248 gives 335,544 bytes.
    const quint32 n = static_cast<quint32>(width) * static_cast<quint32>(height) * 3;
    // Writes the length most significant byte first (shifts 24, 16, 8, 0), the order qUncompress
    // reads.
    for (int i = 0; i < 4; ++i) sized[i] = static_cast<char>(n >> (24 - 8 * i));
    const QByteArray rgb = qUncompress(sized + data);
    // A failed inflate or a different pixel layout gives the wrong size, and then a null image.
    if (rgb.size() != static_cast<qsizetype>(n)) return {};
    // This QImage only borrows rgb's buffer; copy() takes its own before rgb is destroyed.
    return QImage(reinterpret_cast<const uchar*>(rgb.constData()), width, height, width * 3, QImage::Format_RGB888)
        .copy();
}

// The strips' screen background; every print must leave them on it.
const QRgb kGrey = qRgb(192, 192, 192);

// pictures and printing are built from surfaces() and hooks(), which reach the members above them,
// so those members must stay declared first.
class PrintingTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    Settings settings;
    GraphState state;
    MenuState menus;
    // The picture sizes the tests expect are sums of these canvas sizes.
    Canvas graph{400, 202}, lines{300, 202}, yl{33, 200}, xl{398, 27}, ylb{33, 200}, xlb{298, 27}, corner{65, 41};
    // yl's background at each label redraw, so a test can see the labels drawn on white for the
    // page and grey again afterwards.
    std::vector<QRgb> redrawnOn;
    // When set, timeHeightImage returns a null image and the job fails after its header.
    bool failGraph = false;
    testutil::KeyedPanels panels;
    // The header's time stamp is read from this clock, so the caption line is fixed.
    FakeClock clock{OleDate::fromParts(2026, 12, 14, 12, 0, 0)};
    FakeWaiter waiter{clock};
    QtPrinter printer;
    std::vector<std::string> boxes;
    std::vector<int> errors;
    int broughtToFront = 0;
    // Returned by the windowCaption hook as the first part of the header line.
    QString caption = QStringLiteral("NUBIRON - Port 1  [/data/A6121314.DAT]");
    GraphPictures pictures{surfaces(), settings, state};
    Printing printing{printer, pictures, menus, panels, clock, waiter, hooks()};

    GraphSurfaces surfaces() {
        GraphSurfaces s;
        // The graph image is taken when it is asked for, so changing failGraph between jobs takes
        // effect.
        s.timeHeightImage = [this] { return failGraph ? QImage() : graph.image(); };
        s.picLines = &lines;
        s.picYLabels = &yl;
        s.picXLabels = &xl;
        s.picYLabelsBack = &ylb;
        s.picXLabelsBack = &xlb;
        s.picCorner = &corner;
        s.redrawLabels = [this] { redrawnOn.push_back(yl.backColor); };
        s.splitPlacement = [] { return SplitPlacement{400, 100, 450}; };
        return s;
    }

    PrintingHooks hooks() {
        PrintingHooks h;
        h.windowCaption = [this] { return caption; };
        h.bringToFront = [this] { ++broughtToFront; };
        h.showMessage = [this](const std::string& t) { boxes.push_back(t); };
        h.showError = [this](const RuntimeError& e) { errors.push_back(e.number); };
        return h;
    }

    void SetUp() override {
        // Gives all five strips the grey background that expectStripsRestored checks for.
        for (Canvas* c : {&yl, &xl, &ylb, &xlb, &corner}) {
            c->backColor = kGrey;
            c->cls();
        }
        graph.backColor = qRgb(200, 30, 30);
        graph.cls();
        // The diagonal line keeps the graph image from being a single colour.
        graph.line(0, 0, 399, 201, qRgb(0, 0, 255));
        // Fixture tests write job.pdf in the temporary directory unless they choose another file.
        printOnto("job.pdf");
    }

    std::string path(const std::string& name) const { return dir.path().toStdString() + "/" + name; }

    void printOnto(const std::string& name) {
        printer.qprinter().setOutputFormat(QPrinter::PdfFormat);
        printer.qprinter().setOutputFileName(QString::fromStdString(path(name)));
    }

    // The labels must be redrawn at least twice, first on white for the printed picture and last
    // on grey again.
    void expectStripsRestored() {
        for (Canvas* c : {&yl, &xl, &ylb, &xlb, &corner}) EXPECT_EQ(c->backColor, kGrey);
        ASSERT_GE(redrawnOn.size(), 2u);
        EXPECT_EQ(redrawnOn.front(), qRgb(255, 255, 255));
        EXPECT_EQ(redrawnOn.back(), kGrey);
    }
};

// Case one: 1000 x 500 is wider than 3000 x 4000 in proportion, so w = 3000, h = 1500, y = 300.
// Case two: h = 2000 - 500 = 1500, w = 750. In the rounded case, 2999 * 300 / 700 = 1285.28 is cut
// to 1285.
TEST(PrintLayout, PictureFitsThePageWidthOrItsHeight) {
    struct Case {
        QSizeF picture, page;
        double headerBottom;
        bool rounded;
        PicturePlacement expected;
    };
    const std::vector<Case> cases = {
        // Wider than the page's proportions: the page width.
        {{1000, 500}, {3000, 4000}, 120, false, {0, 300, 3000, 1500}},
        // Taller: the page height less 500, the width in proportion.
        {{500, 1000}, {3000, 2000}, 120, false, {0, 300, 750, 1500}},
        {{200, 800}, {2400, 3300}, 120, true, {0, 300, 700, 2800}},
        // Whole pixels at each step for the commands, as computed for the automatic print.
        {{700, 300}, {2999, 4000}, 120, true, {0, 300, 2999, 1285}},
        {{700, 300}, {2999, 4000}, 120, false, {0, 300, 2999, 2999.0 * 300 / 700}},
        // Header lines below 300 (a 1200 dpi page): the picture starts under
        // them and keeps the 200 pixels below it.
        {{1000, 500}, {9000, 12000}, 380, false, {0, 380, 9000, 4500}},
        {{500, 1000}, {9000, 8000}, 380, true, {0, 380, 3710, 7420}},
    };
    for (const Case& c : cases) {
        // Each failure message names the picture size of its case.
        const PicturePlacement p = placePicture(c.picture, c.page, c.headerBottom, c.rounded);
        EXPECT_DOUBLE_EQ(p.x, c.expected.x);
        EXPECT_DOUBLE_EQ(p.y, c.expected.y) << c.picture.width() << "x" << c.picture.height();
        EXPECT_NEAR(p.w, c.expected.w, 1e-9) << c.picture.width() << "x" << c.picture.height();
        EXPECT_NEAR(p.h, c.expected.h, 1e-9) << c.picture.width() << "x" << c.picture.height();
    }
}

TEST_F(PrintingTest, AutomaticPrintPutsTheTimeHeightGraphOnALandscapePage) {
    menus.mnuLinePlot = true;  // the view does not matter
    ASSERT_TRUE(printing.printGraph());
    EXPECT_EQ(broughtToFront, 1);
    EXPECT_EQ(panels.hourglass, 0);
    EXPECT_TRUE(panels.errorsHistory.empty());
    expectStripsRestored();
    EXPECT_FALSE(printer.docOpen());

    const PrintedPage& page = printer.lastPage();
    ASSERT_EQ(page.lines.size(), 2u);
    EXPECT_EQ(page.lines[0].text, QString());
    EXPECT_EQ(page.lines[1].text, caption + ", 14.12.2026 12:00:00");
    EXPECT_EQ(page.orientation, QPageLayout::Landscape);
    ASSERT_EQ(page.pictures.size(), 1u);
    // 400 + 33 + 2 + 16 by 202 + 27 + 2 + 17, that is 451 x 248 pixels.
    const QSize composed(400 + 33 + 2 + 16, 202 + 27 + 2 + 17);
    EXPECT_EQ(page.pictures[0].size, composed);
    // The page's width, and never over the header (1200 dpi: the header is
    // more than 300 pixels high).
    EXPECT_DOUBLE_EQ(page.pictures[0].target.width(), page.scaleSize.width());
    // At the printer's default resolution the header ends below 300 pixels, so the picture is
    // placed under it.
    EXPECT_GT(page.lines[1].bottom, 300);
    EXPECT_GE(page.pictures[0].target.top(), page.lines[1].bottom);

    const PdfFacts pdf = readPdf(path("job.pdf"));
    EXPECT_GT(pdf.bytes, 2000);
    EXPECT_EQ(pdf.pages, 1);
    ASSERT_EQ(pdf.mediaBoxes.size(), 1u);
    // A landscape page has a media box wider than it is high.
    EXPECT_GT(pdf.mediaBoxes[0].width(), pdf.mediaBoxes[0].height());
    // The file holds the composed picture at its own size, whatever size it is drawn at.
    EXPECT_EQ(pdf.images, std::vector<QSize>{composed});
}

// The printed page shows the vertical caption with its letters spaced as
// the text set level: read back level it is that text, pixel for pixel
// within what the file's picture compression changes (a letter a pixel out
// of place differs by far more).
TEST_F(PrintingTest, ThePrintedCaptionIsSpacedAsItsTextSetLevel) {
    printing.mnuPrintGraphClick();
    ASSERT_TRUE(errors.empty());
    const QImage page = firstPdfImage(path("job.pdf"));
    ASSERT_EQ(page.size(), QSize(400 + 33 + 2 + 16, 202 + 27 + 2 + 17));
    const QImage printed = testutil::turnedBack(page, testutil::captionArea(200, 27));
    const QImage level = testutil::levelCaption(YAxisImage::AltitudeFt);
    ASSERT_EQ(printed.size(), level.size());
    // The largest grey-level difference over all caption pixels.
    int worst = 0;
    for (int y = 0; y < level.height(); ++y)
        for (int x = 0; x < level.width(); ++x)
            worst = std::max(worst, std::abs(qGray(printed.pixel(x, y)) - qGray(level.pixel(x, y))));
    EXPECT_LT(worst, 48);
}

TEST_F(PrintingTest, AtThreeHundredDotsThePictureStartsAt300) {
    // At 300 dpi the header ends above 300, so the picture starts at the fixed 300.
    printer.qprinter().setResolution(300);
    printing.mnuPrintGraphClick();
    ASSERT_EQ(printer.lastPage().pictures.size(), 1u);
    EXPECT_LT(printer.lastPage().lines[1].bottom, 300);
    EXPECT_DOUBLE_EQ(printer.lastPage().pictures[0].target.top(), 300);
}

TEST_F(PrintingTest, PrintGraphPrintsTheViewAndKeepsTheOrientation) {
    // The split view adds the 300-pixel-wide lines canvas to the picture's width.
    menus.mnuSplitScreen = true;
    printing.mnuPrintGraphClick();
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(errors.empty());
    // The job yields to the waiter exactly once.
    EXPECT_EQ(waiter.yields(), 1);
    expectStripsRestored();
    // Unlike the automatic print, the print command keeps the printer's portrait orientation.
    EXPECT_EQ(printer.lastPage().orientation, QPageLayout::Portrait);
    const PdfFacts pdf = readPdf(path("job.pdf"));
    EXPECT_EQ(pdf.pages, 1);
    EXPECT_EQ(pdf.images, std::vector<QSize>{QSize(400 + 33 + 300 + 2 + 16, 202 + 27 + 2 + 17)});
    // Rounded to whole printer pixels.
    const QRectF t = printer.lastPage().pictures[0].target;
    // The command places the picture with rounding on, so its target has whole pixel sizes.
    EXPECT_EQ(t.width(), std::round(t.width()));
    EXPECT_EQ(t.height(), std::round(t.height()));
}

TEST_F(PrintingTest, FailedJobsAreDroppedAndReportedAsThePrintSays) {
    // The picture cannot be made after the header was printed.
    failGraph = true;
    printing.mnuPrintGraphClick();
    EXPECT_EQ(errors, std::vector<int>{kErrInvalidPicture});
    EXPECT_FALSE(printer.docOpen());
    EXPECT_EQ(panels.hourglass, 0);
    expectStripsRestored();

    // The automatic print: no box, "Print Error" in red, the strips back.
    redrawnOn.clear();
    // The automatic print returns false and shows its failure in the Errors panel; the error list
    // stays at one entry, so no second error report is made.
    EXPECT_FALSE(printing.printGraph());
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(panels.text("Errors"), kPrintErrorPanelText);
    EXPECT_EQ(panels.colours["Errors"], kColourRed);
    EXPECT_FALSE(printer.docOpen());
    expectStripsRestored();

    // A printer that cannot take the page.
    failGraph = false;
    // The folder does not exist, so the PDF cannot be opened and the printer-error box is shown.
    printOnto("no/such/folder/job.pdf");
    printing.mnuPrintGraphClick();
    EXPECT_EQ(boxes, std::vector<std::string>{kPrinterErrorText});
    EXPECT_FALSE(printer.docOpen());

    // The next job is a page of its own, with its own header only.
    printOnto("next.pdf");
    printing.mnuPrintGraphClick();
    // Each earlier job in this test failed, so this is the only page sent.
    EXPECT_EQ(printer.pagesSent(), 1);
    EXPECT_EQ(printer.lastPage().lines.size(), 2u);
    EXPECT_EQ(printer.lastPage().pictures.size(), 1u);
    const PdfFacts pdf = readPdf(path("next.pdf"));
    EXPECT_EQ(pdf.pages, 1);
    EXPECT_EQ(pdf.images.size(), 1u);
}

TEST_F(PrintingTest, LandscapeStaysUntilASetupIsMadeThenTheSetupComesBack) {
    ASSERT_TRUE(printing.printGraph());
    // With no setup made, the automatic print leaves the printer in landscape.
    EXPECT_EQ(printer.orientation(), QPageLayout::Landscape);
    printing.mnuPrintGraphClick();
    EXPECT_EQ(printer.lastPage().orientation, QPageLayout::Landscape);

    // A cancelled dialog changes nothing, whatever it touched meanwhile.
    printer.runDialog = [](QPrinter& p, QWidget*) {
        p.setPageOrientation(QPageLayout::Portrait);
        p.setCopyCount(5);
        return false;
    };
    printing.mnuPrintSetupClick(nullptr);
    // A cancelled dialog leaves no valid setup and undoes its changes: landscape, one copy.
    EXPECT_EQ(printing.setup.PrinterSettingsValid, 0);
    EXPECT_EQ(printer.orientation(), QPageLayout::Landscape);
    EXPECT_EQ(printer.qprinter().copyCount(), 1);

    // The stub changes orientation, copies and paper size, then reports acceptance.
    printer.runDialog = [](QPrinter& p, QWidget*) {
        p.setPageOrientation(QPageLayout::Portrait);
        p.setCopyCount(2);
        p.setPageSize(QPageSize(QPageSize::Letter));
        return true;
    };
    printing.mnuPrintSetupClick(nullptr);
    EXPECT_EQ(printing.setup.PrinterSettingsValid, 1);
    // The accepted setup is stored together with its portrait orientation.
    EXPECT_EQ(printing.setup.PrinterDevMode.orientation, QPageLayout::Portrait);

    // The automatic print turns the page, and the setup comes back after it.
    ASSERT_TRUE(printing.printGraph());
    EXPECT_EQ(printer.lastPage().orientation, QPageLayout::Landscape);
    // After the landscape page, the printer returns to the stored setup: portrait, two copies,
    // Letter.
    EXPECT_EQ(printer.orientation(), QPageLayout::Portrait);
    EXPECT_EQ(printer.qprinter().copyCount(), 2);
    EXPECT_EQ(printer.qprinter().pageLayout().pageSize().id(), QPageSize::Letter);
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(errors.empty());
}

// A job that finds no printer queue (no printer installed: the printer has
// neither a queue nor a file to write) fails; whatever job it was, the next
// one starts clean: a file chosen in the setup dialog is taken, and the
// print command and the automatic print both write their page into it.
enum class FailedJob { Automatic, PrintGraph, PrintScreen };

// Runs the failure test once for each kind of job.
class AfterAFailedJob : public PrintingTest, public ::testing::WithParamInterface<FailedJob> {};

TEST_P(AfterAFailedJob, TheNextJobPrintsToTheFileChosenInSetup) {
    // A PDF format with no file name leaves no queue and no file, so the first job must fail.
    printer.qprinter().setOutputFileName(QString());
    printer.qprinter().setOutputFormat(QPrinter::PdfFormat);
    ASSERT_TRUE(printer.qprinter().outputFileName().isEmpty());
    ASSERT_EQ(printer.qprinter().outputFormat(), QPrinter::PdfFormat) << "a test never prints on a real printer";
    // Three copies and Letter paper are set so the test can check that the failed job keeps them.
    printer.qprinter().setCopyCount(3);
    printer.qprinter().setPageSize(QPageSize(QPageSize::Letter));

    QImage window(300, 200, QImage::Format_RGB32);
    window.fill(qRgb(10, 120, 10));
    switch (GetParam()) {
        case FailedJob::Automatic: EXPECT_FALSE(printing.printGraph()); break;
        case FailedJob::PrintGraph: printing.mnuPrintGraphClick(); break;
        case FailedJob::PrintScreen: printing.mnuPrintScreenClick(window); break;
    }
    EXPECT_EQ(printer.pagesSent(), 0);
    EXPECT_EQ(printer.qprinter().printerState(), QPrinter::Idle) << "the failed job was ended";
    EXPECT_EQ(printer.qprinter().copyCount(), 3) << "the printer keeps what was chosen";
    EXPECT_EQ(printer.qprinter().pageLayout().pageSize().id(), QPageSize::Letter);

    const std::string chosen = path("chosen.pdf");
    // The dialog stub chooses the file and reports acceptance only if the printer kept the name.
    printer.runDialog = [&](QPrinter& p, QWidget*) {
        p.setOutputFileName(QString::fromStdString(chosen));
        return p.outputFileName() == QString::fromStdString(chosen);
    };
    printing.mnuPrintSetupClick(nullptr);
    ASSERT_EQ(printing.setup.PrinterSettingsValid, 1) << "the setup dialog's choice was refused";

    boxes.clear();
    errors.clear();
    printing.mnuPrintGraphClick();
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(printer.pagesSent(), 1);
    EXPECT_EQ(readPdf(chosen).pages, 1);

    // The file is removed so the next read shows that the automatic print wrote it again.
    std::filesystem::remove(chosen);
    EXPECT_TRUE(printing.printGraph());
    EXPECT_EQ(readPdf(chosen).pages, 1) << "the automatic print goes to the same file";
}

INSTANTIATE_TEST_SUITE_P(Jobs, AfterAFailedJob,
                         ::testing::Values(FailedJob::Automatic, FailedJob::PrintGraph, FailedJob::PrintScreen));

TEST_F(PrintingTest, PrintScreenPrintsTheWindowAsShown) {
    QImage window(640, 900, QImage::Format_ARGB32);
    window.fill(qRgb(10, 120, 10));
    printing.mnuPrintScreenClick(window);
    // Print Screen prints the given image as it is, so the label strips are never redrawn.
    EXPECT_TRUE(redrawnOn.empty());  // the strips are not touched
    EXPECT_EQ(panels.hourglass, 0);
    ASSERT_EQ(printer.lastPage().pictures.size(), 1u);
    // A window higher than wide: limited to the page height less 500.
    const PrintedPage& page = printer.lastPage();
    const QRectF t = page.pictures[0].target;
    // The picture starts at 300 and is the page height less 500 high, so its bottom is the page
    // height less 200.
    EXPECT_NEAR(t.bottom(), page.scaleSize.height() - 200, 1.0);
    EXPECT_LT(t.width(), page.scaleSize.width());
    // The window is stored in the file at its own 640 x 900 size.
    EXPECT_EQ(readPdf(path("job.pdf")).images, std::vector<QSize>{QSize(640, 900)});

    // A null window image is reported as an invalid picture, and the document is closed.
    printing.mnuPrintScreenClick(QImage());
    EXPECT_EQ(errors, std::vector<int>{kErrInvalidPicture});
    EXPECT_FALSE(printer.docOpen());
}

}  // namespace

// Prints a graph with real axes to PDF files for a look by eye. Not part of
// the test run; start it by hand:
//   test_display --gtest_also_run_disabled_tests --gtest_filter='*LookAtPrintedPages*'
// and turn $TMPDIR/nubiron-print-*.pdf (default /tmp) into PNG with pdftoppm.
#include <QPainter>
#include <cmath>
#include <cstdlib>

#include "display/profileplot.h"
#include "display/timeheightgraph.h"
#include "link/instrument.h"

// Builds a real time-height graph and profile plot from 600 synthetic one-minute columns. It then
// prints the automatic page, the split view and a painted window into PDF files under TMPDIR, and
// saves each printed picture as a PNG.
TEST(PrintLook, DISABLED_LookAtPrintedPages) {
    const char* tmp = std::getenv("TMPDIR");
    const std::string out = std::string(tmp ? tmp : "/tmp") + "/nubiron-print-";
    Canvas graph(700, 400), xl(698, 27), yl(33, 398), lines(300, 400), xlb(298, 27), ylb(33, 398), corner(65, 41);
    GraphState st;
    Settings s;
    CurrentMessage msg;
    InstrumentParams params;
    HitCaptions captions;
    ProfileRing ring;
    MenuState menus;
    s.CEILOMETER = kKR90;
    s.Cloudmode = 2;
    s.Message_Interval = 60;
    params.ProfileSamples = 250;
    msg.SamplesPerRow = 1;
    msg.MsgType = 16;
    st.CloudRowLow = st.BackRowLow = 0;
    st.CloudRowHigh = st.BackRowHigh = 100;
    st.BackValueLow = -1000;
    st.BackValueHigh = 6000;
    CloudGrid grid(graph, st, s, msg);
    ValuesFrame frame;
    Axes axes(AxesPictures{&graph, &xl, &yl, &lines, &xlb, &ylb}, st, s, msg, AxesLinks{grid, menus, frame},
              AxesHooks{[] {}});
    History history;
    TimeHeightGraph g(graph, st, s, msg, params, captions, nullptr, GraphLinks{axes, grid, menus, history},
                      GraphWindowHooks{[] { return false; }, [] {}});
    ProfilePlot plot(lines, axes, ring, msg, params, s, st);
    const OleDate t0 = OleDate::fromParts(2026, 3, 1, 9, 10, 0);
    // 251 entries: samples 0 to 250 for ProfileSamples 250.
    std::vector<int32_t> profile(251);
    for (int i = 0; i < 600; ++i) {
        // The cloud height wanders with the column. Each profile is a decaying background plus a
        // Gaussian peak at that height; at k = 0, i = 0 the value is 3000 + 1500 * exp(-225),
        // which is 3000.
        const double base = 60 + 20 * std::sin(i / 25.0);
        for (int k = 0; k <= 250; ++k) {
            const double d = (k - base) / 4.0;
            profile[static_cast<size_t>(k)] = static_cast<int32_t>(3000 * std::exp(-k / 15.0) + 1500 * std::exp(-d * d));
        }
        // The caption's cloud value follows the peak: base 60 gives 5850.
        captions.CloudValue = {std::to_string(static_cast<int>(base * 100 - 150)), "-----", "-----"};
        msg.MessageTime = addSeconds(t0, 60LL * i);
        g.plotGraphColumn(profile, -1);
    }
    // The last profile also goes into the ring's newest slot, marked valid, so the profile plot
    // has a line to draw.
    std::copy(profile.begin(), profile.end(), ring.newest().Profile.begin());
    ring.newest().Valid = -1;
    for (Canvas* c : {&yl, &xl, &ylb, &xlb, &corner}) {
        c->backColor = qRgb(212, 208, 200);
        c->cls();
    }
    // Passed as the redrawLabels hook; it redraws the labels and the profile on the strips'
    // current background.
    auto redraw = [&] {
        axes.requestTimeLabels();
        axes.requestHeightLabels();
        axes.redrawAxisLabels();
        plot.redrawBackscatterProfile();
    };
    redraw();
    GraphSurfaces surf{[&] { return graph.image(); }, &lines, &yl, &xl, &ylb, &xlb, &corner, redraw,
                       [] { return SplitPlacement{700, 700 / 2 - 217 / 2 + 45, 745 + 150 - 177 / 5}; }};
    GraphPictures pictures(surf, s, st);
    testutil::KeyedPanels panels;
    FakeClock clock(OleDate::fromParts(2026, 3, 1, 19, 10, 0));
    FakeWaiter waiter(clock);
    QtPrinter printer;
    // Any message box or error reported during these prints fails the test.
    PrintingHooks h{[] { return QStringLiteral("NUBIRON - Port 1  [/data/A6030109.DAT]"); }, [] {},
                    [](const std::string& t) { ADD_FAILURE() << t; },
                    [](const RuntimeError& e) { ADD_FAILURE() << e.what(); }};
    Printing printing(printer, pictures, menus, panels, clock, waiter, h);
    printer.qprinter().setOutputFormat(QPrinter::PdfFormat);
    printer.qprinter().setOutputFileName(QString::fromStdString(out + "graph.pdf"));
    ASSERT_TRUE(printing.printGraph());
    // The picture that was just printed, saved for comparison with its PDF.
    pictures.picture().save(QString::fromStdString(out + "graph.png"));
    menus.mnuSplitScreen = true;
    printer.qprinter().setOutputFileName(QString::fromStdString(out + "split.pdf"));
    printing.mnuPrintGraphClick();
    pictures.picture().save(QString::fromStdString(out + "split.png"));
    QImage window(1100, 700, QImage::Format_RGB32);
    window.fill(qRgb(212, 208, 200));
    QPainter p(&window);
    p.drawImage(12, 95, yl.image());
    p.drawImage(45, 95, graph.image());
    p.drawImage(46, 95 + 400, xl.image());
    p.end();
    printer.qprinter().setOutputFileName(QString::fromStdString(out + "screen.pdf"));
    printing.mnuPrintScreenClick(window);
}
