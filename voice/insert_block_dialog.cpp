// The Insert Block dialog procedure: the eight block types in type order.
#include "voice/insert_block_dialog.h"

#include "include/brelm31.h"
#include "platform/controls.h"

// Fills the list so that an entry's index is itself the block type number, which lets the OK
// branch store the selection in bBlockType without a lookup table.
BOOL INSERTBLOCKDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_INITDIALOG) {
        for (const char* entry : szInsertBlockEntry)
            SendDlgItemMessage(dialog, ID_INSERT_TYPE, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry));
        SendDlgItemMessage(dialog, ID_INSERT_TYPE, CB_SETCURSEL, 0, 0);
        return TRUE;
    }
    if (message != WM_COMMAND)
        return FALSE;
    switch (int(wParam)) {
    case ID_INSERT_OK: {
        LRESULT type = SendDlgItemMessage(dialog, ID_INSERT_TYPE, CB_GETCURSEL, 0, 0);
        // Without a selection the index is CB_ERR (-1), which the BYTE cast alone would turn into
        // 255.
        bBlockType = type == CB_ERR ? BLOCK_END : BYTE(type);
        EndDialog(dialog, 1);
        return TRUE;
    }
    case ID_INSERT_CANCEL: EndDialog(dialog, 0); return TRUE;
    default: return FALSE;
    }
}
