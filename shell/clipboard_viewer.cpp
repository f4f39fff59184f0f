// The window in the clipboard viewer chain: every clipboard change sets bClipFull and the
// clipboard items of the Edit menu, and stops clipboard playback.
#include "shell/clipboard_viewer.h"

#include "platform/clipboard.h"
#include "shell/shell.h"

void DrawClipboard(HWND hwnd, WPARAM wParam, LPARAM lParam)
{
    if (hwndNextViewer)
        SendMessage(hwndNextViewer, WM_DRAWCLIPBOARD, wParam, lParam);
    if (bClipPlay)
        SendMessage(hwnd, WM_COMMAND, CMD_STOP, 0);
    if (IsClipboardFormatAvailable(CF_WAVE)) {
        bClipFull = 1;
        EnableMenuItems({CMD_PLAYCLIP, CMD_CLEARCLIP}, MF_ENABLED);
        EnableMenuItems({CMD_PASTE, CMD_MERGE}, bBlockOpen ? MF_ENABLED : MF_GRAYED);
    } else {
        EnableMenuItems({CMD_PASTE, CMD_PLAYCLIP, CMD_CLEARCLIP, CMD_MERGE}, MF_GRAYED);
        bClipFull = 0;
    }
    DrawMenuBar(hwnd);
    InvalidateRect(hwnd, nullptr, TRUE);
}

void ChangeClipboardViewers(HWND, WPARAM wParam, LPARAM lParam)
{
    if (reinterpret_cast<HWND>(wParam) == hwndNextViewer)
        hwndNextViewer = reinterpret_cast<HWND>(lParam);
    else if (hwndNextViewer)
        SendMessage(hwndNextViewer, WM_CHANGECBCHAIN, wParam, lParam);
}
