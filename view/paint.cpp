// The repaint: client size, controls moved to their fractions of it, the divider, the two
// pictures, the button frame, and with a file loaded "FILE:", its name and the block views.
#include "view/paint.h"
#include "view/block_views.h"
#include "view/window_globals.h"
#include "voice/image.h"

#include <cstring>

// Lays out and draws the main window in proportion to the client size, which PaintWindow stores in
// xsize and ysize before any view uses it. The upper part is skipped when the update rectangle
// starts too low to touch it. With a file loaded, SetDataPointer puts the block cursor on the
// current block before the block views run. DrawBitmap serves the two pictures and draws nothing
// for a null handle.
void DrawBitmap(HDC hdc, HBITMAP bitmap, int x, int y)
{
    if (!bitmap)
        return;
    HDC memory = CreateCompatibleDC(hdc);
    SelectObject(memory, bitmap);
    // Both contexts need the same mapping mode, because DPtoLP turns the pixel size into logical
    // units of hdc and BitBlt uses that size.
    SetMapMode(memory, GetMapMode(hdc));
    BITMAP bm;
    GetObject(bitmap, sizeof bm, &bm);
    POINT size{bm.bmWidth, bm.bmHeight};
    DPtoLP(hdc, &size, 1);
    BitBlt(hdc, x, y, size.x, size.y, memory, 0, 0, SRCCOPY);
    DeleteDC(memory);
}

void PaintWindow(HWND hwnd)
{
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    SetBkColor(hdc, BACKGROUND_COLOR);
    RECT rect;
    GetClientRect(hwnd, &rect);
    xsize = WORD(rect.right - rect.left);
    ysize = WORD(rect.bottom - rect.top);
    const double W = xsize, H = ysize;

    // The upper part is redrawn only when the request reaches above the block information.
    const bool upper = ps.rcPaint.top < 0.78 * H;
    // With H = 400 the limit is about 312: a request starting at 300 redraws everything, one
    // starting at 320 only the lower part.
    if (upper) {
        MoveTo(hdc, 0, int(0.47 * H));
        LineTo(hdc, xsize, int(0.47 * H));

        MoveWindow(hwndbutton[0], int(0.25 * W), int(0.15 * H), int(0.1 * W), int(0.1 * H), TRUE);
        MoveWindow(hwndbutton[1], int(0.45 * W), int(0.15 * H), int(0.1 * W), int(0.1 * H), TRUE);
        MoveWindow(hwndbutton[2], int(0.65 * W), int(0.15 * H), int(0.1 * W), int(0.1 * H), TRUE);
        MoveWindow(hwndbutton[3], int(0.45 * W), int(0.27 * H), int(0.1 * W), int(0.1 * H), TRUE);
        MoveWindow(hwndbutton[4], int(0.45 * W), int(0.03 * H), int(0.1 * W), int(0.1 * H), TRUE);
        MoveWindow(hwndbigedit, int(0.25 * W), int(0.85 * H), xsize / 2, int(0.14 * H), TRUE);

        DrawBitmap(hdc, hbBlt[BITMAP_SPEAKER], int(W / 16), int(0.2 * H));
        BITMAP micro{};
        if (hbBlt[BITMAP_MICRO])
            GetObject(hbBlt[BITMAP_MICRO], sizeof micro, &micro);
        // Mirrors the left picture's margin: with W = 640 and a bitmap 32 wide, x is 640 - 32 - 40
        // = 568.
        DrawBitmap(hdc, hbBlt[BITMAP_MICRO], int((W - micro.bmWidth) - W / 16), int(0.2 * H));

        const int x0 = int(0.25 * W - 2), y0 = int(0.03 * H - 2);
        const int x1 = int(0.75 * W + 2), y1 = int(0.37 * H + 2);
        // Each LineTo goes on from the last point, so the order matters: left and top edges in the
        // current pen, right and bottom in hpDGreenPen.
        MoveTo(hdc, x0, y1);
        LineTo(hdc, x0, y0);
        LineTo(hdc, x1, y0);
        SelectObject(hdc, hpDGreenPen);
        LineTo(hdc, x1, y1);
        LineTo(hdc, x0, y1);
        SelectObject(hdc, GetStockObject(BLACK_PEN));

        // Hidden here and shown again further down only if the blocks outnumber xsize / 32: at 640
        // wide, from 21 blocks on.
        ShowWindow(hwndblockscroll, SW_HIDE);
        MoveWindow(hwndscroll, 0, int(0.55 * H), xsize, scrlht, TRUE);
        MoveWindow(hwndblockscroll, 0, int(0.73 * H), xsize, scrlht, TRUE);
    }

    // The static and the edit control share one rectangle, ten characters wide and centred, so at
    // most one of them should be visible.
    MoveWindow(hwndstatic, int(0.5 * W - 5 * xchar), int(0.85 * H), 10 * xchar, scrlht, TRUE);
    MoveWindow(hwndedit, int(0.5 * W - 5 * xchar), int(0.85 * H), 10 * xchar, scrlht, TRUE);
    ShowWindow(hwndedit, SW_HIDE);
    ShowWindow(hwndbigedit, SW_HIDE);
    ShowWindow(hwndstatic, SW_HIDE);

    if (bDataFileLoaded) {
        SetDataPointer(wCurrentBlock);
        SetBkColor(hdc, BACKGROUND_COLOR);
        TextOut(hdc, xsize / 2 - 6 * xchar, int(0.4 * H), "FILE:", 5);
        TextOut(hdc, xsize / 2, int(0.4 * H), szFileName, int(std::strlen(szFileName)));
        if (bBlockOpen) {
            DrawBlockData(hdc, &ps);
        } else {
            if (upper) {
                DrawFile(hdc);
                if (xsize / 32 < wBlockCount)
                    ShowWindow(hwndblockscroll, SW_SHOW);
            }
            // DrawBlockInfo gets the cursor on the current block, wherever DrawFile left it.
            SetDataPointer(wCurrentBlock);
            DrawBlockInfo();
        }
    }
    EndPaint(hwnd, &ps);
}
