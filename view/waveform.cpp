// The waveform view of the open block: its sampling rate, the box with its scale, the min/max
// trace per column and the highlight of the selection.
#include "view/block_views.h"
#include "view/window_globals.h"
#include "voice/image.h"

#include <cstdio>
#include <cstring>

// Draws the open data or continuation block as a trace of minimum and maximum per pixel column,
// inside a box placed by BoxLeft and BoxTop. DrawBlockData reads the block at spDataBlockHeader
// and its samples at bpDataBytes, so the cursor must be set before the call, as must xsize and
// ysize. The selection, held as fractions of the width, is inverted over the finished trace.
int BoxLeft() { return int(double(xsize) * 0.0625 - 5); }
int BoxTop() { return int(double(ysize) * 0.6666666666666666 - 5); }

// Maps fractions from 0 to 1 onto the box. With W = 640, 0 gives left = 35, the same as BoxLeft,
// and 1 gives right = 636. The extra 1 is there because the right edge is exclusive: equal
// fractions still mark one column.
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
// The smallest and largest of the n bytes at s, 16 at a time in a vector of bytes.
void ByteRange(const BYTE* s, DWORD n, BYTE* mn, BYTE* mx)
{
    using Bytes16 = BYTE __attribute__((vector_size(16)));
    // The start values are the opposite extremes, so the first byte replaces both. With n = 0 they
    // stay, and the result is a minimum of 255 and a maximum of 0.
    Bytes16 low, high;
    std::memset(&low, 255, sizeof low);
    std::memset(&high, 0, sizeof high);
    DWORD j = 0;
    // Only full groups of 16 are taken here: of 40 bytes, 32 go through the vectors and the last
    // loop handles the other 8.
    for (; j + sizeof(Bytes16) <= n; j += sizeof(Bytes16)) {
        Bytes16 v;
        // Copied rather than read through a vector pointer, since s + j need not be aligned to 16
        // bytes.
        std::memcpy(&v, s + j, sizeof v);
        // The comparison and choice work on each of the 16 lanes separately; the lanes are merged
        // into one value after the loop.
        low = v < low ? v : low;
        high = v > high ? v : high;
    }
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
        // The scroll bar's position is the time constant itself, not the rate.
        SetScrollPos(hwndscroll, SB_CTL, tc, TRUE);
        ShowWindow(hwndscroll, SW_SHOW);
        DrawText(hdc, xsize / 2 - 15 * xchar, int(0.48 * H), "Sampling Rate:");
        // A fixed cell of five characters erases a longer number drawn before.
        char rate[16];
        int n = std::snprintf(rate, sizeof rate, "%li ", long(lSamplingRate));
        // Time constant 131 gives "8000 ", exactly five characters; for a five-digit rate the
        // trailing space is cut off.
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

    // A data block's length includes its time constant and packing byte, which are not samples:
    // length 3 means one sample.
    const float count = float(LONG(BlockLength(head)) - (type == BLOCK_DATA ? 2 : 0));
    if (!(count > 0))
        return;
    const int pw = xsize - x0 - 5;
    const int ph = ysize - y0 - 5;
    if (pw <= 0)
        return;
    // Samples per column, rounded down but at least 1. With 600 columns, 1200 samples give 2 each;
    // 300 samples give 1 each and the trace ends halfway.
    DWORD a = DWORD(double(count) / pw);
    if (a == 0)
        a = 1;
    const BYTE* samples = image + bpDataBytes;
    const double bottom = ysize - 6;
    double k = 0;
    for (int i = 0; i < pw && k < count; ++i) {
        BYTE mn, mx;
        ByteRange(samples + DWORD(i) * a, a, &mn, &mx);
        k += a;
        // Sample 0 lies on the bottom line and 255 lies ph above it. The two calls draw a stroke
        // from minimum to maximum, joined to the column before.
        LineTo(hdc, x0 + i, int(bottom - double(LONG(mn) * ph) / 255.0));
        LineTo(hdc, x0 + i, int(bottom - double(LONG(mx) * ph) / 255.0));
    }

    RECT highlight = HighlightRect(fSelStart, fSelEnd);
    // Inversion has to follow the trace, and only once: inverting the same rectangle again would
    // remove the highlight.
    InvertRect(hdc, &highlight);
}
