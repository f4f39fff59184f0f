// The scroll message of the main window: the time constant of the open block (bar 5) or the
// position of the file overview (bar 8), told apart by whether a block is open.
#include "shell/scroll.h"
#include "shell/shell.h"
#include "view/block_views.h"
#include "voice/image.h"

#include <cstdio>

namespace {
// The new position for a scroll code; a step down stops at 0, a step up at max (a position already
// above max may step down from there), a page is `page` steps and one more.
int Scrolled(WPARAM code, int p, int max, int page, int thumb)
{
    auto down = [](int v) { return v < 0 ? 0 : v; };
    auto up = [max](int v) { return v > max ? max : v; };
    switch (code) {
    case SB_LINEUP: return down(p - 1);
    case SB_LINEDOWN: return up(p + 1);
    case SB_PAGEUP: return down(down(p - page) - 1);
    case SB_PAGEDOWN: return up(up(p + page) + 1);
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: return thumb;
    case SB_TOP: return 0;
    case SB_BOTTOM: return max;
    default: return p;
    }
}

void ScrollTimeConstant(HWND hwnd, WPARAM code, LPARAM lParam)
{
    SetDataPointer(wCurrentBlock);
    BYTE* head = ImageBytes() + spDataBlockHeader;
    const int t = Scrolled(code, head[4], RATE_SCROLL_MAX, 15, LOWORD(lParam) & 0xFF);
    lSamplingRate = RateFromTimeConstant(BYTE(t));
    head[4] = BYTE(t);
    SetScrollPos(hwndscroll, SB_CTL, t, TRUE);
    HDC hdc = GetDC(hwnd);
    SetBkColor(hdc, BACKGROUND_COLOR);
    char rate[16];
    int n = std::snprintf(rate, sizeof rate, "%li  ", long(lSamplingRate));
    TextOut(hdc, xsize / 2, int(0.48 * double(ysize)), rate, n);
    ReleaseDC(hwnd, hdc);
    bDataSaved = 0;
    EnableMenuItem(hMenu, CMD_SAVE, MF_ENABLED);
    DrawMenuBar(hwnd);
}

void ScrollOverview(HWND hwnd, WPARAM code, LPARAM lParam)
{
    SetDataPointer(0);
    const short max = short(wBlockCount - xsize / TILE_WIDTH);
    SetScrollRange(hwndblockscroll, SB_CTL, 0, max, FALSE);
    if (max < 0)
        return;
    wFilePos = WORD(Scrolled(code, wFilePos, max, max / 4, LOWORD(lParam)));
    SetScrollPos(hwndblockscroll, SB_CTL, wFilePos, TRUE);
    HDC hdc = GetDC(hwnd);
    DrawFile(hdc);
    ReleaseDC(hwnd, hdc);
}
}  // namespace

void HScroll(HWND hwnd, WPARAM code, LPARAM lParam)
{
    if (bBlockOpen)
        ScrollTimeConstant(hwnd, code, lParam);
    else
        ScrollOverview(hwnd, code, lParam);
}
