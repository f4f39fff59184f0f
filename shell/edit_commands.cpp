// The Edit menu's clipboard commands (Cut 21, Copy 22, Paste 23, Merge 24, Clear Clipboard 26)
// around the clipboard editing routines: the selection afterwards, the menu and the repaint.
#include "edit/clipboard_edit.h"
#include "edit/selection_math.h"
#include "platform/clipboard.h"
#include "shell/clipboard_viewer.h"
#include "shell/commands.h"
#include "shell/menu_commands.h"
#include "shell/shell.h"
#include "view/block_views.h"
#include "voice/image.h"

#include <algorithm>

namespace {
constexpr float SELECTION_MAX = 0.9999f;

// Stop, then the cursor on the current block; false unless that block holds samples.
bool OnSoundBlock(HWND hwnd)
{
    SendMessage(hwnd, WM_COMMAND, CMD_STOP, 0);
    if (!bDataFileLoaded || !ImageBytes())
        return false;
    SetDataPointer(wCurrentBlock);
    return IsSoundBlock();
}

// The fraction of pixel x, kept inside the block so that the next indices stay in it.
float LimitedFraction(int x) { return std::clamp(SelectionFraction(x, xsize), 0.0f, SELECTION_MAX); }

// The selection flickers: eight inversions leave it as it was.
void FlickerSelection()
{
    RECT r = HighlightRect(fSelStart, fSelEnd);
    r.right -= 1;
    HDC hdc = GetDC(hWnd);
    for (int n = 0; n < 8; ++n)
        InvertRect(hdc, &r);
    ReleaseDC(hWnd, hdc);
}
}  // namespace

void Copy(HWND hwnd, LPARAM)
{
    if (!OnSoundBlock(hwnd) || !GetSelection(fSelStart, fSelEnd))
        return;
    FlickerSelection();
    EnableMenuItems({CMD_PLAYCLIP, CMD_MERGE, CMD_PASTE, CMD_CLEARCLIP}, MF_ENABLED);
    DrawMenuBar(hwnd);
}

void Cut(HWND hwnd, LPARAM)
{
    if (!OnSoundBlock(hwnd) || !GetSelection(fSelStart, fSelEnd))
        return;
    const WORD p = CutSelection(fSelStart, fSelEnd, xsize);
    fSelStart = LimitedFraction(p);
    bDataSaved = 0;
    EnableMenuItems({CMD_PLAYCLIP, CMD_MERGE, CMD_PASTE, CMD_CLEARCLIP}, MF_ENABLED);
    EnableMenuItems({CMD_CUT, CMD_COPY}, MF_GRAYED);
    EnableMenuItems({CMD_SAVE}, MF_ENABLED);
    DrawMenuBar(hwnd);
    bSelected = 0;
    fSelEnd = fSelStart;
    InvalidateRect(hwnd, nullptr, TRUE);
}

void Paste(HWND hwnd, LPARAM)
{
    if (!IsClipboardFormatAvailable(CF_WAVE) || !OnSoundBlock(hwnd))
        return;
    const DWORD r = PasteSelection(fSelStart, xsize);
    if (!r)
        return;
    fSelStart = LimitedFraction(LOWORD(r));
    fSelEnd = LimitedFraction(HIWORD(r));
    bDataSaved = 0;
    EnableMenuItems({CMD_SAVE, CMD_CUT}, MF_ENABLED);
    DrawMenuBar(hwnd);
    InvalidateRect(hwnd, nullptr, TRUE);
}

void MergeClipboard(HWND hwnd, LPARAM)
{
    if (!IsClipboardFormatAvailable(CF_WAVE) || !OnSoundBlock(hwnd))
        return;
    TakeClipboardData();
    if (Merge(fSelStart)) {
        bDataSaved = 0;
        EnableMenuItems({CMD_SAVE}, MF_ENABLED);
        DrawMenuBar(hwnd);
        InvalidateRect(hwnd, nullptr, TRUE);
    }
    ReleaseClipboardData();
}

void ClearClipboard(HWND hwnd, LPARAM)
{
    if (!bClipFull)
        return;
    SendMessage(hwnd, WM_COMMAND, CMD_STOP, 0);
    bClipFull = 0;
    OpenClipboard(hwnd);
    EmptyClipboard();
    CloseClipboard();
    EnableMenuItems({CMD_CLEARCLIP, CMD_PASTE, CMD_PLAYCLIP, CMD_MERGE}, MF_GRAYED);
    DrawMenuBar(hwnd);
}
