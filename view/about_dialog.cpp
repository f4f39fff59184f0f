// The About box's dialog procedure.
#include "view/about_dialog.h"

#include "include/ids.h"
#include "platform/message.h"

// Returns TRUE for the messages it handles; FALSE leaves the others to the dialog's default
// handling.
BOOL ABOUTDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_INITDIALOG)
        return TRUE;
    if (message == WM_COMMAND && LOWORD(wParam) == ID_ABOUT_OK) {
        EndDialog(dialog, 0);
        return TRUE;
    }
    return FALSE;
}
