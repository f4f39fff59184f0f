// The main window's menu: items by command id, pop-ups by position, grayed and enabled.
#pragma once

#include "platform/wintypes.h"

struct MenuObject;  // the menu bar of a window
using HMENU = MenuObject*;

inline constexpr UINT MF_BYCOMMAND = 0x0000;
inline constexpr UINT MF_ENABLED = 0x0000;
inline constexpr UINT MF_GRAYED = 0x0001;
inline constexpr UINT MF_DISABLED = 0x0002;
inline constexpr UINT MF_BYPOSITION = 0x0400;

HMENU GetMenu(HWND hwnd);
// Grays (MF_GRAYED) or enables (MF_ENABLED) an item by command id, or a whole pop-up of the bar
// by position with MF_BYPOSITION. Returns the previous state, or -1 when there is no such item.
int EnableMenuItem(HMENU menu, UINT item, UINT flags);
// MF_GRAYED or MF_ENABLED for the item, or -1 (as unsigned) when there is no such item.
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
void DrawMenuBar(HWND hwnd);
