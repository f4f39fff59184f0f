// The waveform view of the open block: its sampling rate, the box with its scale, the min/max
// trace per column and the highlight of the selection.
#include "view/block_views.h"
#include "view/window_globals.h"
#include "voice/image.h"

#include <cstdio>
#include <cstring>
#include <vector>

int BoxLeft() { return int(double(xsize) * 0.0625 - 5); }
int BoxTop() { return int(double(ysize) * 0.6666666666666666 - 5); }

RECT HighlightRect(float fStart, float fEnd)
{
    const double W = xsize;
    RECT r;
    r.left = LONG(W * double(fStart) * 0.9375 + W * 0.0625 - 5);
    r.right = LONG(W * double(fEnd) * 0.9375 + W * 0.0625 - 5 + 1);
    r.top = BoxTop();
    r.bottom = ysize - 5;
    return r;
}

namespace {
using Bytes16 = BYTE __attribute__((vector_size(16)));

Bytes16 Load16(const BYTE* s)
{
    Bytes16 v;
    std::memcpy(&v, s, sizeof v);
    return v;
}
Bytes16 Min16(Bytes16 a, Bytes16 b) { return a < b ? a : b; }
Bytes16 Max16(Bytes16 a, Bytes16 b) { return a > b ? a : b; }

// The smallest and largest of the n bytes at s, 64 at a time in four pairs of 16-byte vectors that
// stay in registers.
void ByteRange(const BYTE* s, DWORD n, BYTE* mn, BYTE* mx)
{
    const Bytes16 none = {};
    Bytes16 low0 = ~none, low1 = ~none, low2 = ~none, low3 = ~none;
    Bytes16 high0 = none, high1 = none, high2 = none, high3 = none;
    DWORD j = 0;
    for (; j + 64 <= n; j += 64) {
        const Bytes16 a = Load16(s + j), b = Load16(s + j + 16), c = Load16(s + j + 32), d = Load16(s + j + 48);
        low0 = Min16(low0, a);
        low1 = Min16(low1, b);
        low2 = Min16(low2, c);
        low3 = Min16(low3, d);
        high0 = Max16(high0, a);
        high1 = Max16(high1, b);
        high2 = Max16(high2, c);
        high3 = Max16(high3, d);
    }
    const Bytes16 low = Min16(Min16(low0, low1), Min16(low2, low3));
    const Bytes16 high = Max16(Max16(high0, high1), Max16(high2, high3));
    BYTE lo = 255, hi = 0;
    for (unsigned k = 0; k < sizeof(Bytes16); ++k) {
        lo = low[k] < lo ? low[k] : lo;
        hi = high[k] > hi ? high[k] : hi;
    }
    for (; j < n; ++j) {
        lo = s[j] < lo ? s[j] : lo;
        hi = s[j] > hi ? s[j] : hi;
    }
    *mn = lo;
    *mx = hi;
}

void DrawText(HDC hdc, int x, int y, const char* text) { TextOut(hdc, x, y, text, int(std::strlen(text))); }

void DrawScaleAndBox(HDC hdc, int x0, int y0)
{
    const double W = xsize, H = ysize, cw = xchar, ch = ychar;
    DrawText(hdc, int(x0 - 3.7 * cw), int(y0 - 0.3 * ch), "255");
    DrawText(hdc, int(x0 - 3.7 * cw), int(y0 + (H - y0) * 0.5 - 0.5 * ch - 1), "128-");
    DrawText(hdc, x0 - 2 * xchar, int(H - 1.2 * ch), "0_");

    // Left and top edges dark, right and bottom light; the top edge starts with a tick by "255".
    MoveTo(hdc, x0 - 1, ysize - 5);
    LineTo(hdc, x0 - 1, y0 - 1);
    MoveTo(hdc, x0 - 4, y0 - 1);
    LineTo(hdc, int(W) - 6, y0 - 1);
    SelectObject(hdc, hpDGreenPen);
    LineTo(hdc, int(W) - 6, ysize - 5);
    LineTo(hdc, x0 - 1, ysize - 5);
    SelectObject(hdc, GetStockObject(BLACK_PEN));
}
}  // namespace

void DrawBlockData(HDC hdc, const PAINTSTRUCT* ps)
{
    const BYTE* image = ImageBytes();
    if (!image || spDataBlockHeader >= ImageBufferSize())
        return;
    const BYTE* head = image + spDataBlockHeader;
    const BYTE type = head[0];
    const double H = ysize;
    if (type == BLOCK_DATA) {
        const BYTE tc = head[4];
        lSamplingRate = RateFromTimeConstant(tc);
        SetScrollPos(hwndscroll, SB_CTL, tc, TRUE);
        ShowWindow(hwndscroll, SW_SHOW);
        DrawText(hdc, xsize / 2 - 15 * xchar, int(0.48 * H), "Sampling Rate:");
        // A fixed cell of five characters erases a longer number drawn before.
        char rate[16];
        int n = std::snprintf(rate, sizeof rate, "%li ", long(lSamplingRate));
        TextOut(hdc, xsize / 2, int(0.48 * H), rate, n < 5 ? n : 5);
    } else if (type != BLOCK_CONTINUATION) {
        return;
    }

    SelectObject(hdc, hpDGreenPen);
    MoveTo(hdc, 0, int(0.55 * H + scrlht));
    LineTo(hdc, xsize, int(0.55 * H + scrlht));
    SelectObject(hdc, GetStockObject(BLACK_PEN));

    if (!(0.49 * H < double(ps->rcPaint.bottom)))
        return;

    const int x0 = BoxLeft(), y0 = BoxTop();
    DrawScaleAndBox(hdc, x0, y0);
    MoveTo(hdc, x0, y0 + (ysize - y0 - 5) / 2 - 1);

    const float count = float(LONG(BlockLength(head)) - (type == BLOCK_DATA ? 2 : 0));
    if (!(count > 0))
        return;
    const int pw = xsize - x0 - 5;
    const int ph = ysize - y0 - 5;
    if (pw <= 0)
        return;
    DWORD a = DWORD(double(count) / pw);
    if (a == 0)
        a = 1;
    const BYTE* samples = image + bpDataBytes;
    const double bottom = ysize - 6;
    // Every column's extremes first, then the strokes: the pass over the samples does not push the
    // window's image out of the caches between strokes.
    std::vector<BYTE> low(static_cast<std::size_t>(pw)), high(static_cast<std::size_t>(pw));
    int columns = 0;
    for (double k = 0; columns < pw && k < count; ++columns, k += a)
        ByteRange(samples + DWORD(columns) * a, a, &low[std::size_t(columns)], &high[std::size_t(columns)]);
    for (int i = 0; i < columns; ++i) {
        LineTo(hdc, x0 + i, int(bottom - double(LONG(low[std::size_t(i)]) * ph) / 255.0));
        LineTo(hdc, x0 + i, int(bottom - double(LONG(high[std::size_t(i)]) * ph) / 255.0));
    }

    RECT highlight = HighlightRect(fSelStart, fSelEnd);
    InvertRect(hdc, &highlight);
}
