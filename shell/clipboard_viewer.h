// The clipboard viewer chain's messages to the main window.
#pragma once

#include "platform/menu.h"
#include "shell/window_globals.h"

#include <initializer_list>

// WM_DRAWCLIPBOARD: passed on down the chain, then the flag, the menu and the repaint follow the
// clipboard.
void DrawClipboard(HWND hwnd, WPARAM wParam, LPARAM lParam);
// WM_CHANGECBCHAIN: wParam leaves the chain, lParam is the window after it.
void ChangeClipboardViewers(HWND hwnd, WPARAM wParam, LPARAM lParam);

// Grays or enables the items of the window's menu (the clipboard items move together).
inline void EnableMenuItems(std::initializer_list<WPARAM> ids, UINT state)
{
    for (WPARAM id : ids)
        EnableMenuItem(hMenu, UINT(id), state);
}
