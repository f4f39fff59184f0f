// Opening a sound block from the overview by double click, and closing it again.
#include "platform/clipboard.h"
#include "view/block_views.h"
#include "view/window_globals.h"

// Switches between the overview and one open block on a double click in the lower part of the
// window. bBlockOpen picks the direction: closing drops the selection and insert state, opening
// derives the block from the click and wFilePos. Both swap the menu items that fit each state and
// end by invalidating the window, so that painting follows the new state.
void OpenBlock(LPARAM lParam)
{
    const int x = short(LOWORD(lParam)), y = short(HIWORD(lParam));
    const double H = ysize;
    if (y < 0.55 * H)
        return;
    if (bBlockOpen) {
        ShowWindow(hwndscroll, SW_HIDE);
        bBlockOpen = 0;
        bSelected = 0;
        bInsert = 0;
        EnableMenuItem(hMenu, MENU_POS_EFFECTS, MF_BYPOSITION | MF_GRAYED);
        EnableMenuItem(hMenu, CMD_PASTE, MF_GRAYED);
        EnableMenuItem(hMenu, CMD_MERGE, MF_GRAYED);
        EnableMenuItem(hMenu, CMD_INSERTBLOCK, MF_ENABLED);
        EnableMenuItem(hMenu, CMD_DELETEBLOCK, MF_ENABLED);
    } else {
        // Clicks beside the whole tiles are ignored: at a width of 650 they end at 640.
        if (y > 0.55 * H + 32 || x > xsize - xsize % TILE_WIDTH)
            return;
        // With wFilePos 10, x = 70 falls on tile 2 and so on block 12.
        const int block = x / TILE_WIDTH + wFilePos;
        if (block >= wBlockCount)
            return;
        wCurrentBlock = WORD(block);
        bBlockOpen = 1;
        EnableMenuItem(hMenu, MENU_POS_EFFECTS, MF_BYPOSITION | MF_ENABLED);
        EnableMenuItem(hMenu, CMD_INSERTBLOCK, MF_GRAYED);
        EnableMenuItem(hMenu, CMD_DELETEBLOCK, MF_GRAYED);
        if (IsClipboardFormatAvailable(CF_WAVE)) {
            EnableMenuItem(hMenu, CMD_PASTE, MF_ENABLED);
            EnableMenuItem(hMenu, CMD_MERGE, MF_ENABLED);
        }
        bInsert = 1;
        fSelStart = fSelEnd = 0;
    }
    InvalidateRect(hWnd, nullptr, TRUE);
}
