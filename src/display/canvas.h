#pragma once
// A picture surface: a QImage that keeps what is drawn on it until cleared,
// with the coordinate scales, pens and block copies the graphs are built on.
//
// Coordinates: pixel scale (x from the left edge, y from the top edge down)
// or a user scale in which x runs from scaleLeft to scaleLeft + scaleWidth
// and y from scaleTop at the top edge to scaleTop + scaleHeight at the bottom
// edge (a negative height makes y grow upwards). A user coordinate maps to
// the nearest device pixel, as the old GDI did.
//
// Lines follow GDI's LineTo: the start pixel is drawn, the end pixel is not,
// so consecutive segments never paint a pixel twice (that is what keeps the
// invert and not-xor pens reversible).
//
// Pixels are kept in rows (the image itself) or, for a surface that is
// painted one column at a time, in columns: then every column is one run of
// memory and the image is only put together when somebody asks for it, and
// then only in the columns painted since it last was.
//
// A surface remembers which columns changed since it was last shown
// (takeDamage), so that the window brings up to date only those.
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRgb>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QPainter;

namespace nb {

enum class DrawMode : int16_t {
    Invert = 6,   // destination inverted, the colour is ignored
    NotXor = 10,  // NOT (destination XOR pen)
    CopyPen = 13,
};

enum class DrawStyle : int16_t {
    Solid = 0,
    Dot = 2,
};

// One Print call, kept so that tests (and anyone else) can read axis texts
// without recognising glyphs.
struct TextCall {
    std::string text;
    double x = 0, y = 0;  // CurrentX / CurrentY in the scale of the call
    int px = 0, py = 0;   // the same in pixels
    QRgb colour = 0;
};

// One line call, kept only while a Canvas records lines: tests read the
// segments a routine drew (start, end and colour) instead of tracing pixels.
struct LineCall {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // in the scale of the call
    QRgb colour = 0;
};

class Canvas {
public:
    enum class Layout { Rows, Columns };

    Canvas(int width = 1, int height = 1);

    // Changing the layout keeps every pixel.
    void setLayout(Layout layout);
    Layout layout() const { return layout_; }

    int width() const { return w_; }
    int height() const { return h_; }
    // New pixel size: the surface is cleared, as a resized picture box is.
    void resize(int width, int height);

    // ScaleMode 3: pixel coordinates.
    void setPixelScale();
    void setUserScale(double left, double top, double width, double height);
    double scaleLeft() const;
    double scaleTop() const;
    double scaleWidth() const;
    double scaleHeight() const;
    void setScaleWidth(double w);
    void setScaleHeight(double h);
    void setScaleTop(double t);
    void setScaleLeft(double l);

    // Scale to device pixel (nearest, may lie off the surface).
    int toPixelX(double x) const;
    int toPixelY(double y) const;
    double pixelXToUser(double px) const;
    double pixelYToUser(double py) const;

    DrawMode drawMode = DrawMode::CopyPen;
    DrawStyle drawStyle = DrawStyle::Solid;
    int drawWidth = 1;  // 1..3 are what the program uses
    QRgb foreColor = qRgb(0, 0, 0);
    QRgb backColor = qRgb(255, 255, 255);
    double currentX = 0, currentY = 0;

    // Line with start point and colour given; lineTo continues from the last
    // end point; both in the current scale, mode, style and width.
    void line(double x1, double y1, double x2, double y2, QRgb colour);
    void line(double x1, double y1, double x2, double y2) { line(x1, y1, x2, y2, foreColor); }
    void lineTo(double x2, double y2, QRgb colour);
    void lineTo(double x2, double y2) { lineTo(x2, y2, foreColor); }
    // A dot drawWidth pixels wide.
    void pset(double x, double y, QRgb colour);
    // Text at (currentX, currentY) in foreColor; the position moves to the
    // start of the next line, as the toolkit's Print does.
    void print(const std::string& text);

    void cls();  // the whole surface takes backColor; the text and line records are emptied

    // BitBlt within this surface: SRCCOPY as if through a temporary bitmap,
    // and WHITENESS. Pixel coordinates; parts outside the surface are clipped.
    void copyRect(int dstX, int dstY, int w, int h, int srcX, int srcY);
    void copyFrom(const Canvas& src, int dstX, int dstY, int w, int h, int srcX, int srcY);
    void whiteness(int x, int y, int w, int h);
    // The whole picture moved left by `shift` pixels (right when negative),
    // the freed strip white: the same pixels as a SRCCOPY plus WHITENESS, but
    // the move itself costs nothing, so scrolling one column per message
    // stays cheap on a large graph.
    void scrollHorizontal(int shift);

    // Direct pixel access for the column painter (pixel coordinates, clipped).
    QRgb pixel(int x, int y) const;
    void setPixelRaw(int x, int y, QRgb c);
    // Paints pixel rows [yTop, yBottom] of column x in copy pen; clipped.
    void fillColumnSpan(int x, int yTop, int yBottom, QRgb c);
    // Raw access to one pixel column for painters that write many spans:
    // pixel y of the column is base[y * stride] (stride 1 in the column
    // layout); base is null when x lies off the surface. Valid until the next
    // scroll, resize, layout change or whole-image access.
    struct ColumnAccess {
        QRgb* base = nullptr;
        qsizetype stride = 0;
        int height = 0;
    };
    ColumnAccess columnAccess(int x);

    // The pixels as an image, in place (in the column layout put together
    // from the columns changed since it last was).
    const QImage& image() const;
    // The same pixels written into `out`, which is reallocated only when its
    // size or format differ or it is shared.
    void writeImage(QImage& out) const;
    // Draws the part `part` of the surface (its pixel coordinates, clipped to
    // it) with the painter, its top left corner at `at` + part's top left:
    // only those pixels are put together and copied. Columns painted on a
    // plain image (a window's pixels, say) go there straight from the column
    // store.
    void paintPart(QPainter& painter, const QPoint& at, const QRect& part) const;
    // Changes with every change of a pixel, so that pictures made from this
    // surface know when to be made again.
    uint64_t version() const;
    const std::vector<TextCall>& texts() const;
    void clearTextRecord();
    // Off by default, so drawing costs nothing extra; cls empties the record.
    bool recordLines = false;
    const std::vector<LineCall>& lines() const;
    void clearLineRecord();

    // What changed since the last call: the whole surface (cleared, resized,
    // scrolled: every pixel may have moved) or a range of columns.
    struct Damage {
        bool whole = false;
        int x0 = 0, x1 = 0;  // columns x0 .. x1 - 1 when not whole
        bool empty() const { return !whole && x0 >= x1; }
    };
    Damage takeDamage();

    // The whole surface is to be drawn again by `redraw`, which must begin by
    // clearing it (cls). The drawing is done at the surface's next use (any
    // member but width and height), with the back colour and draw mode the
    // surface had when this was called; a newer redrawLater before then takes
    // its place, since its clearing would wipe out the older one's pixels.
    // `redraw` must hold everything it needs by value. So a label strip that
    // is redrawn for every message is drawn only as often as it is looked at.
    void redrawLater(std::function<void(Canvas&)> redraw);

    // Font height in pixels of the label font (8.25 pt Arial at 96 dpi).
    static constexpr int kFontPixels = 11;

private:
    // Every member but width and height first makes a drawing put off
    // with redrawLater (the check is all most calls pay).
    void settle() const {
        if (pending_) runPending();
    }
    void runPending() const;
    void plot(int px, int py, QRgb colour, bool& dotOn, int& dotCount);
    void applyPixel(int px, int py, QRgb colour);
    void rasterLine(int x0, int y0, int x1, int y1, QRgb colour);

    // Columns are stored rotated by origin_ after cheap scrolls; anything
    // that hands out or paints the whole bitmap first puts them back in place.
    int physX(int x) const {
        const int p = x + origin_;
        return p >= w_ ? p - w_ : p;
    }
    void normalize() const;
    // Brings the row image of the column layout up to date and returns it.
    const QImage& assembled() const;
    // Stored columns p0 .. p1 - 1, rows y0 .. y1 - 1, written as rows into
    // `dst` with stored column p0 and row y0 at (dstX, dstY); `pastCache`
    // when this program does not read them again soon.
    void transposeColumns(QImage& dst, int p0, int p1, int y0, int y1, int dstX, int dstY, bool pastCache) const;
    bool paintColumnsStraight(QPainter& painter, const QPoint& at, const QRect& part) const;
    // Address of a pixel on the surface (x, y in range).
    QRgb* at(int x, int y);
    const QRgb* at(int x, int y) const;
    // Every pixel may have changed.
    void touchAll() {
        ++version_;
        imageStale_ = true;
        allStale_ = true;
        damageWhole_ = true;
    }
    // Columns x0 .. x1 - 1 (on the surface) change.
    void touchColumns(int x0, int x1);
    void touchColumn(int x) { touchColumns(x, x + 1); }

    // Strips up to this many columns wide are whitened column by column.
    static constexpr int kNarrowStrip = 8;

    Layout layout_ = Layout::Rows;
    int w_ = 1, h_ = 1;
    // The pixels in the row layout; in the column layout the image in place
    // (x = 0 at the left edge), made on demand from rowCache_.
    mutable QImage image_;
    mutable bool imageStale_ = false;
    std::vector<QRgb> columns_;  // column layout: column p at p * h_
    // Column layout: the columns put together as rows, in the order they
    // are stored (rotated by origin_ like them, so a scroll moves nothing
    // here either); staleCols_ marks the stored columns changed since.
    mutable QImage rowCache_;
    mutable std::vector<uint8_t> staleCols_;
    mutable bool anyStale_ = false;
    mutable bool allStale_ = true;
    uint64_t version_ = 0;
    mutable int origin_ = 0;
    // Changed since takeDamage, in columns on the surface.
    bool damageWhole_ = true;
    int damageX0_ = 0, damageX1_ = 0;
    // redrawLater's drawing, with the colour and mode it draws in.
    mutable std::function<void(Canvas&)> pending_;
    QRgb pendingBack_ = 0;
    DrawMode pendingMode_ = DrawMode::CopyPen;
    double left_ = 0, top_ = 0, sw_ = 1, sh_ = 1;
    double lastX_ = 0, lastY_ = 0;
    std::vector<TextCall> texts_;
    std::vector<LineCall> lines_;
};

// Saves a surface's scale on entry and puts it back on exit, as every
// drawing routine must; saved values are rounded to whole numbers.
class ScaleGuard {
public:
    explicit ScaleGuard(Canvas& c);
    ~ScaleGuard();
    ScaleGuard(const ScaleGuard&) = delete;
    ScaleGuard& operator=(const ScaleGuard&) = delete;

private:
    Canvas& c_;
    double left_, top_, w_, h_;
};

}  // namespace nb
