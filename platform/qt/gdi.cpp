// Device contexts over a window's backing image or a bitmap: pens, brushes, bitmaps, opaque
// text, one-pixel lines that leave out their end point, XOR inversion and bitmap copies.
#include "platform/qt/native.h"
#include "platform/resources.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cstdlib>

struct DeviceContext {
    HWND window = nullptr;  // a client-area DC; nullptr for a memory DC
    HGDIOBJ pen = nullptr;
    HGDIOBJ brush = nullptr;
    HGDIOBJ bitmap = nullptr;  // selected into a memory DC
    COLORREF bk = RGB(255, 255, 255);
    COLORREF text = RGB(0, 0, 0);
    QPoint position;
    bool clipped = false;
    QRect clip;   // a painting DC draws only inside the update region's bounding box
    QRect drawn;  // what a client-area DC has changed (a paint's erased box too), shown at its release
};

namespace {
GdiObject stockBlackPen{GdiObject::Pen, QColor(0, 0, 0), 1, {}, true, {}};
GdiObject stockWhitePen{GdiObject::Pen, QColor(255, 255, 255), 1, {}, true, {}};
GdiObject stockWhiteBrush{GdiObject::Brush, QColor(255, 255, 255), 1, {}, true, {}};
GdiObject stockBlackBrush{GdiObject::Brush, QColor(0, 0, 0), 1, {}, true, {}};
GdiObject stockArrow{GdiObject::Cursor, QColor(), 1, {}, true, "arrow"};

HDC NewDC(HWND window)
{
    auto* dc = new DeviceContext;
    dc->window = window;
    dc->pen = &stockBlackPen;
    dc->brush = &stockWhiteBrush;
    return dc;
}

QImage* Target(HDC dc)
{
    if (!dc)
        return nullptr;
    if (dc->window)
        return ClientImage(dc->window);
    return dc->bitmap ? &dc->bitmap->image : nullptr;
}

QRect Bounds(HDC dc, const QImage* image) { return dc->clipped ? dc->clip.intersected(image->rect()) : image->rect(); }

// Notes what a drawing changed (within what the DC may draw on).
void Touch(HDC dc, const QImage* image, const QRect& r) { dc->drawn |= r.intersected(Bounds(dc, image)); }

void Clip(HDC dc, QPainter& painter)
{
    if (dc->clipped)
        painter.setClipRect(dc->clip);
}

// A client-area DC goes: what it drew is shown, at once or with the next update.
void Retire(HWND hwnd, HDC dc, bool now)
{
    const QRect drawn = dc->drawn;
    delete dc;
    ShowClientChanges(hwnd, drawn, now);
}

// Bresenham from (x0, y0) toward (x1, y1), the end point left out, straight into the 32-bit rows
// (a trace draws thousands of such lines per paint).
void ThinLine(QImage* image, const QRect& bounds, int x0, int y0, int x1, int y1, QRgb color)
{
    uchar* const bits = image->bits();
    const qsizetype stride = image->bytesPerLine();
    const int left = bounds.left(), right = bounds.right(), top = bounds.top(), bottom = bounds.bottom();
    if (x0 == x1) {
        if (x0 < left || x0 > right || y0 == y1)
            return;
        const int first = std::max(y0 < y1 ? y0 : y1 + 1, top);
        const int last = std::min(y0 < y1 ? y1 - 1 : y0, bottom);
        if (first > last)
            return;
        uchar* p = bits + qsizetype(first) * stride + qsizetype(x0) * 4;
        for (int y = first; y <= last; ++y, p += stride)
            *reinterpret_cast<QRgb*>(p) = color;
        return;
    }
    int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    while (x0 != x1 || y0 != y1) {
        if (x0 >= left && x0 <= right && y0 >= top && y0 <= bottom)
            reinterpret_cast<QRgb*>(bits + qsizetype(y0) * stride)[x0] = color;
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}
}  // namespace

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps)
{
    NativeWindow* n = Native(hwnd);
    if (!n || !ps)
        return nullptr;
    DrawHeldText();  // drawn before the paint erases
    QRect update = n->update;
    bool erase = n->updateErase;
    n->update = QRect();
    n->updateErase = false;
    ps->rcPaint =
        update.isEmpty() ? RECT{} : RECT{update.left(), update.top(), update.right() + 1, update.bottom() + 1};
    ps->fErase = FALSE;
    ps->hdc = NewDC(hwnd);
    ps->hdc->clipped = true;
    ps->hdc->clip = update;
    if (erase && !update.isEmpty() && !n->backing.isNull()) {
        QColor brush = n->cls && n->cls->wc.hbrBackground ? n->cls->wc.hbrBackground->color : QColor(255, 255, 255);
        QPainter painter(&n->backing);
        painter.fillRect(update, brush);
        ps->hdc->drawn = update;
    }
    ++n->painting;
    return ps->hdc;
}

void EndPaint(HWND hwnd, const PAINTSTRUCT* ps)
{
    if (!ps || !ps->hdc)
        return;
    if (NativeWindow* n = Native(hwnd))
        n->painting = std::max(0, n->painting - 1);
    Retire(hwnd, ps->hdc, false);  // the paint came from the event loop, which shows it next
}

HDC GetDC(HWND hwnd) { return Native(hwnd) ? NewDC(hwnd) : nullptr; }

int ReleaseDC(HWND hwnd, HDC hdc)
{
    if (!hdc)
        return 0;
    // Drawn outside painting, it is shown at once: the program may go on working (an effect's
    // progress text) without returning to the event loop.
    NativeWindow* n = Native(hwnd);
    Retire(hwnd, hdc, n && n->painting == 0);
    return 1;
}

HDC CreateCompatibleDC(HDC) { return NewDC(nullptr); }

BOOL DeleteDC(HDC hdc)
{
    delete hdc;
    return TRUE;
}

COLORREF SetBkColor(HDC hdc, COLORREF color)
{
    if (!hdc)
        return 0;
    COLORREF old = hdc->bk;
    hdc->bk = color;
    return old;
}

COLORREF SetTextColor(HDC hdc, COLORREF color)
{
    if (!hdc)
        return 0;
    COLORREF old = hdc->text;
    hdc->text = color;
    return old;
}

namespace {
// The layer's font with its metrics, kept so that a TextOut (the play position, many times a
// second) neither looks the font up nor measures it again: made anew when the application's font
// changes, and dropped with the application.
struct TextFont {
    QFont base;
    QFont font;
    QFontMetrics metrics;
};
TextFont* textFont = nullptr;

const TextFont& CurrentTextFont()
{
    QFont base = QApplication::font();
    if (!textFont || textFont->base != base) {
        if (!textFont)
            qAddPostRoutine([] {
                delete textFont;
                textFont = nullptr;
            });
        delete textFont;
        QFont font = LayerFont();
        textFont = new TextFont{base, font, QFontMetrics(font)};
    }
    return *textFont;
}
}  // namespace

BOOL TextOut(HDC hdc, int x, int y, const char* text, int count)
{
    if (!hdc || !text || count < 0)
        return FALSE;
    if (hdc->window && !hdc->clipped && HoldsText()) {
        if (!ClientImageAsDrawn(hdc->window))
            return FALSE;
        HoldText(hdc->window, hdc->bk, hdc->text, x, y, FromText(text, count));
        return TRUE;
    }
    return DrawTextNow(hdc, hdc->bk, hdc->text, x, y, FromText(text, count)) ? TRUE : FALSE;
}

bool DrawTextNow(HDC hdc, COLORREF bk, COLORREF color, int x, int y, const QString& text)
{
    QImage* image = Target(hdc);
    if (!image)
        return false;
    const TextFont& f = CurrentTextFont();
    // Shaped once, for both the width of the opaque box and the drawing; trailing blanks (which
    // wipe a longer text drawn before) count in the width.
    QTextLayout layout(text, f.font);
    QTextOption option;
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    QPainter painter(image);
    Clip(hdc, painter);
    QRect box(x, y, line.isValid() ? qRound(line.horizontalAdvance()) : 0, f.metrics.height());
    painter.fillRect(box, ToQColor(bk));
    painter.setPen(ToQColor(color));
    // The baseline where drawText would put it: the font's rounded ascent below y.
    if (line.isValid())
        layout.draw(&painter, QPointF(x, y + f.metrics.ascent() - line.ascent()));
    // Glyphs may reach past their advance (italics, overhangs): a little more of the row is shown.
    Touch(hdc, image, box.adjusted(-2, 0, f.metrics.maxWidth(), 0));
    return true;
}

BOOL GetTextMetrics(HDC, TEXTMETRIC* tm)
{
    if (!tm)
        return FALSE;
    const QFontMetrics& metrics = CurrentTextFont().metrics;
    tm->tmHeight = metrics.height();
    tm->tmAscent = metrics.ascent();
    tm->tmDescent = metrics.descent();
    tm->tmAveCharWidth = metrics.averageCharWidth();
    tm->tmMaxCharWidth = metrics.maxWidth();
    return TRUE;
}

LONG MoveTo(HDC hdc, int x, int y)
{
    if (!hdc)
        return 0;
    QPoint old = hdc->position;
    hdc->position = QPoint(x, y);
    return MAKELONG(WORD(std::int16_t(old.x())), WORD(std::int16_t(old.y())));
}

BOOL LineTo(HDC hdc, int x, int y)
{
    QImage* image = Target(hdc);
    if (!image)
        return FALSE;
    GdiObject* pen = hdc->pen;
    QPoint from = hdc->position;
    if (pen->width <= 1) {
        ThinLine(image, Bounds(hdc, image), from.x(), from.y(), x, y, pen->color.rgb());
    } else {
        QPainter painter(image);
        Clip(hdc, painter);
        painter.setPen(QPen(pen->color, pen->width));
        painter.drawLine(from, QPoint(x, y));
    }
    int w = pen->width;
    Touch(hdc, image, QRect(from, QPoint(x, y)).normalized().adjusted(-w, -w, w, w));
    hdc->position = QPoint(x, y);
    return TRUE;
}

BOOL InvertRect(HDC hdc, const RECT* rect)
{
    QImage* image = Target(hdc);
    if (!image || !rect)
        return FALSE;
    QRect r =
        QRect(QPoint(rect->left, rect->top), QPoint(rect->right - 1, rect->bottom - 1)).intersected(Bounds(hdc, image));
    for (int y = r.top(); y <= r.bottom() && !r.isEmpty(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image->scanLine(y));
        for (int x = r.left(); x <= r.right(); ++x)
            row[x] ^= 0x00FFFFFF;
    }
    Touch(hdc, image, r);
    return TRUE;
}

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD)
{
    QImage* to = Target(dest);
    QImage* from = Target(src);
    if (!to || !from || to == from)
        return FALSE;
    QPainter painter(to);
    Clip(dest, painter);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QPoint(x, y), *from, QRect(srcX, srcY, width, height));
    Touch(dest, to, QRect(x, y, width, height));
    return TRUE;
}

HPEN CreatePen(int, int width, COLORREF color)
{
    return new GdiObject{GdiObject::Pen, ToQColor(color), std::max(width, 1), {}, false, {}};
}

HBRUSH CreateSolidBrush(COLORREF color) { return new GdiObject{GdiObject::Brush, ToQColor(color), 1, {}, false, {}}; }

HGDIOBJ GetStockObject(int which)
{
    switch (which) {
    case BLACK_PEN: return &stockBlackPen;
    case WHITE_PEN: return &stockWhitePen;
    case WHITE_BRUSH: return &stockWhiteBrush;
    case BLACK_BRUSH: return &stockBlackBrush;
    default: return nullptr;
    }
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object)
{
    if (!hdc || !object)
        return nullptr;
    HGDIOBJ old = nullptr;
    switch (object->kind) {
    case GdiObject::Pen:
        old = hdc->pen;
        hdc->pen = object;
        break;
    case GdiObject::Brush:
        old = hdc->brush;
        hdc->brush = object;
        break;
    case GdiObject::Bitmap:
        if (hdc->window)
            return nullptr;
        old = hdc->bitmap;
        hdc->bitmap = object;
        break;
    default: return nullptr;
    }
    return old;
}

BOOL DeleteObject(HGDIOBJ object)
{
    if (!object)
        return FALSE;
    if (!object->stock)
        delete object;
    return TRUE;
}

int GetObject(HGDIOBJ object, int size, void* out)
{
    if (!object || object->kind != GdiObject::Bitmap || !out || size < int(sizeof(BITMAP)))
        return 0;
    BITMAP bm;
    bm.bmWidth = object->image.width();
    bm.bmHeight = object->image.height();
    bm.bmWidthBytes = int(object->image.bytesPerLine());
    *static_cast<BITMAP*>(out) = bm;
    return int(sizeof(BITMAP));
}

HBITMAP LoadBitmap(HINSTANCE, const char* name)
{
    const char* const* xpm = name ? FindBitmapResource(name) : nullptr;
    if (!xpm)
        return nullptr;
    QImage image(xpm);
    if (image.isNull())
        return nullptr;
    return new GdiObject{GdiObject::Bitmap, QColor(), 1, image.convertToFormat(QImage::Format_RGB32), false, name};
}

HICON LoadIcon(HINSTANCE, const char* name)
{
    const char* const* xpm = name ? FindBitmapResource(name) : nullptr;
    if (!xpm)
        return nullptr;
    QImage image(xpm);
    if (image.isNull())
        return nullptr;
    return new GdiObject{GdiObject::Icon, QColor(), 1, image, false, name};
}

HCURSOR LoadCursor(HINSTANCE, const char*) { return &stockArrow; }

int GetMapMode(HDC) { return MM_TEXT; }
int SetMapMode(HDC, int) { return MM_TEXT; }
BOOL DPtoLP(HDC, POINT*, int) { return TRUE; }
