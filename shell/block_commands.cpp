// Insert New Block (27) and Delete Block (28): their dialog or question, then the menu and repaint.
#include "platform/msgbox.h"
#include "shell/commands.h"
#include "shell/menu_commands.h"
#include "shell/shell.h"
#include "voice/blocks.h"
#include "voice/insert_block_dialog.h"

// Both handlers send Stop first, let the user back out, and hand the actual change to a command
// routine; the menu and the window are touched only when that routine reports success. Backing out
// of the insert dialog also sets bCancel, while declining the delete question leaves it alone.
void InsertNewBlock(HWND hwnd, LPARAM)
{
    SendMessage(hwnd, WM_COMMAND, CMD_STOP, 0);
    if (DialogBox(hInst, INSERT_BLOCK_DIALOG, hwnd, INSERTBLOCKDLGPROC) != 1) {
        bCancel = 1;
        return;
    }
    // Sampled before the command runs, so that a document begun by this insert enables only Save
    // As; Save needs one that was already loaded.
    const BOOL existed = bDataFileLoaded;
    if (!InsertBlockCommand())
        return;
    EnableMenuItem(hMenu, CMD_SAVEAS, MF_ENABLED);
    if (existed)
        EnableMenuItem(hMenu, CMD_SAVE, MF_ENABLED);
    DrawMenuBar(hwnd);
    InvalidateRect(hwnd, nullptr, TRUE);
}

void DeleteBlock(HWND hwnd, LPARAM)
{
    SendMessage(hwnd, WM_COMMAND, CMD_STOP, 0);
    if (!bDataFileLoaded)
        return;
    if (MessageBox(hwnd, "Are you sure you want to delete this block?", QUESTION_CAPTION,
                   MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    const WORD before = wBlockCount;
    if (!DeleteBlockCommand()) {
        // The last terminator stays: tell the user nothing went.
        if (bDataFileLoaded && wBlockCount == before)
            MessageBeep(MB_OK);
        return;
    }
    EnableMenuItem(hMenu, CMD_SAVE, MF_ENABLED);
    EnableMenuItem(hMenu, CMD_SAVEAS, MF_ENABLED);
    DrawMenuBar(hwnd);
    InvalidateRect(hwnd, nullptr, TRUE);
}
