// The left mouse button of the main window: a click in the overview picks the current block and
// writes back the old block's typed value; a drag in the open block selects samples.
#include "shell/mouse.h"

#include "edit/block_values.h"
#include "edit/selection_math.h"
#include "shell/shell.h"
#include "view/block_views.h"
#include "voice/image.h"

#include <vector>

namespace {
// Turns mouse messages into a new current block or a sample range, depending on bBlockOpen. A
// press in an open block sets fSelStart and bSelecting; moves only flash the stretch, and the
// release sets fSelEnd, puts the two ends in order and inverts the highlight. MouseMove and
// LButtonUp do nothing unless a press has set bSelecting. In the overview a press stores the old
// block's edits before wCurrentBlock changes.
int PointX(LPARAM lParam) { return short(LOWORD(lParam)); }
int PointY(LPARAM lParam) { return short(HIWORD(lParam)); }

// Inversion undoes itself, so the same call draws and removes the highlight, provided fSelStart
// and fSelEnd have not changed in between.
void InvertHighlight()
{
    HDC hdc = GetDC(hWnd);
    RECT r = HighlightRect(fSelStart, fSelEnd);
    InvertRect(hdc, &r);
    ReleaseDC(hWnd, hdc);
}

void SelectSamples(int xpos)
{
    const long long n = SampleCount();
    const int x0 = BoxLeft();
    if (xpos > x0 + n - 1 || xpos < x0 || xpos > xsize - 5)
        return;
    if (bSelected || bInsert) {
        InvertHighlight();
        bSelected = 0;
    }
    bSelecting = 1;
    fSelStart = SelectionFraction(xpos, xsize);
    if (fSelStart < 0)
        fSelStart = 0;
    // Capture keeps moves and the release coming when the pointer leaves the window; coordinates
    // can then be negative, hence the signed short in PointX.
    SetCapture(hWnd);
}

// What was typed into the old block's value edit or message edit goes into the block.
void WriteBackBlockInfo()
{
    const BYTE type = ImageBytes()[spDataBlockHeader];
    if (type == BLOCK_MESSAGE) {
        std::vector<char> text(std::size_t(GetWindowTextLength(hwndbigedit)) + 1, '\0');
        GetWindowText(hwndbigedit, text.data(), int(text.size()));
        RewriteMessage(text.data());
    } else {
        char typed[10] = {};
        GetWindowText(hwndedit, typed, sizeof typed);
        StoreBlockValue(TypedValue(typed));
    }
}

void SelectTile(int xpos)
{
    const int s = xpos / TILE_WIDTH;
    // Clicks past the last block or in the cut-off tile at the right are ignored: with tiles 50
    // wide and xsize 620, xpos from 600 up is refused.
    if (s + wFilePos >= wBlockCount || xpos > xsize - xsize % TILE_WIDTH - 1)
        return;
    HDC hdc = GetDC(hWnd);
    // Negative when the current block is scrolled off to the left, so there is no mark to invert.
    const short n = short(TILE_WIDTH * (wCurrentBlock - wFilePos));
    if (n >= 0) {
        const double H = ysize;
        RECT mark{n, LONG(0.55 * H), n + TILE_WIDTH - 1, LONG(0.55 * H + TILE_HEIGHT)};
        InvertRect(hdc, &mark);
    }
    // Must run while spDataBlockHeader still points at the old block, before wCurrentBlock moves
    // on.
    if (bBlockDataChanged) {
        WriteBackBlockInfo();
        bBlockDataChanged = 0;
        bDataSaved = 0;
        EnableMenuItem(hMenu, CMD_SAVEAS, MF_ENABLED);
        EnableMenuItem(hMenu, CMD_SAVE, MF_ENABLED);
        DrawMenuBar(hWnd);
    }
    ShowWindow(hwndedit, SW_HIDE);
    ShowWindow(hwndbigedit, SW_HIDE);
    wCurrentBlock = WORD(wFilePos + s);
    InvalidateRect(hWnd, nullptr, TRUE);
    ReleaseDC(hWnd, hdc);
}
}  // namespace

void Select(int xpos)
{
    if (bBlockOpen)
        SelectSamples(xpos);
    else
        SelectTile(xpos);
}

void LButtonDown(HWND hwnd, LPARAM lParam)
{
    if (!bDataFileLoaded)
        return;
    SendMessage(hwnd, WM_COMMAND, CMD_STOP, 0);
    const double H = ysize;
    const int y = PointY(lParam);
    if (y < 0.55 * H || (y > 0.55 * H + 32 && !bBlockOpen))
        return;
    SetDataPointer(wCurrentBlock);
    Select(PointX(lParam));
    PositionOnBlock(wCurrentBlock);
}

void MouseMove(HWND, LPARAM lParam)
{
    if (!bSelecting)
        return;
    const double W = xsize;
    int x = PointX(lParam);
    if (x < W * 0.0625 - 5)
        x = BoxLeft();
    if (x > xsize - 6)
        x = xsize - 6;
    // Pixel column of fSelStart: with xsize 640 and fSelStart 0.5 it is 300 + 40 - 5 = 335.
    const double anchor = W * double(fSelStart) * 0.9375 + W * 0.0625 - 5;
    RECT r{0, BoxTop(), 0, ysize - 5};
    if (x < anchor) {
        r.left = x;
        r.right = LONG(anchor + 1);
    } else {
        r.left = LONG(anchor);
        r.right = x + 1;
    }
    // Four inversions leave the screen as it was: the stretch flickers while the button is held.
    HDC hdc = GetDC(hWnd);
    for (int i = 0; i < 4; ++i)
        InvertRect(hdc, &r);
    ReleaseDC(hWnd, hdc);
}

void LButtonUp(HWND hwnd, LPARAM lParam)
{
    if (!bSelecting)
        return;
    hMenu = GetMenu(hwnd);
    bSelecting = 0;
    SetDataPointer(wCurrentBlock);
    const double n = SampleCount();
    const double W = xsize;
    int x = PointX(lParam);
    // Limits x to the last sample when the block is narrower than the window: xsize 640 and 100
    // samples give 35 + 99 = 134.
    if (x > W * 0.0625 - 5 + n - 1)
        x = int(W * 0.0625 - 5 + n - 1);
    if (x > xsize - 6)
        x = xsize - 6;
    if (x < W * 0.0625 - 4)
        x = int(W * 0.0625 - 4);
    const float anchor = fSelStart;
    fSelEnd = SelectionFraction(x, xsize);
    if (fSelStart == fSelEnd) {
        EnableMenuItem(hMenu, CMD_COPY, MF_GRAYED);
        EnableMenuItem(hMenu, CMD_CUT, MF_GRAYED);
    } else {
        bSelected = 1;
        EnableMenuItem(hMenu, CMD_COPY, MF_ENABLED);
        EnableMenuItem(hMenu, CMD_CUT, MF_ENABLED);
    }
    // A drag to the left swaps the ends: pressed at 0.6 and released at 0.2, fSelEnd becomes 0.6
    // and fSelStart 0.2.
    if (fSelEnd < fSelStart) {
        fSelEnd = anchor;
        fSelStart = SelectionFraction(x, xsize);
    }
    if (bClipFull) {
        EnableMenuItem(hMenu, CMD_PASTE, MF_ENABLED);
        EnableMenuItem(hMenu, CMD_MERGE, MF_ENABLED);
    }
    DrawMenuBar(hwnd);
    InvertHighlight();
    ReleaseCapture();
}

void LButtonDblClk(HWND hwnd, LPARAM lParam)
{
    if (!bDataFileLoaded)
        return;
    SendMessage(hwnd, WM_COMMAND, CMD_STOP, 0);
    // The first click of the pair has already made its tile current through LButtonDown.
    SetDataPointer(wCurrentBlock);
    const BYTE type = ImageBytes()[spDataBlockHeader];
    if (type == BLOCK_DATA || type == BLOCK_CONTINUATION)
        OpenBlock(lParam);
}
