// Messages to child controls and the notifications they send as WM_COMMAND to their parent.
#pragma once

#include "platform/wintypes.h"

// WM_COMMAND from a control: wParam is the control id, the notification code is the high word
// of lParam.
inline constexpr WORD BN_CLICKED = 0;
inline constexpr WORD EN_SETFOCUS = 0x0100;
inline constexpr WORD EN_KILLFOCUS = 0x0200;
inline constexpr WORD EN_CHANGE = 0x0300;
inline constexpr WORD LBN_SELCHANGE = 1;
inline constexpr WORD LBN_DBLCLK = 2;
inline constexpr WORD CBN_SELCHANGE = 1;

// A static control drawn as a black rectangle outline.
inline constexpr DWORD SS_BLACKFRAME = 0x0007;

// Edits.
inline constexpr UINT EM_LIMITTEXT = 0x0415;  // wParam: most characters, 0 for no limit
// Buttons.
inline constexpr UINT BM_GETCHECK = 0x0420;
inline constexpr UINT BM_SETCHECK = 0x0421;
// List boxes; lParam carries a `const char*` or `char*` where a text passes.
inline constexpr UINT LB_ADDSTRING = 0x0430;
inline constexpr UINT LB_RESETCONTENT = 0x0431;
inline constexpr UINT LB_SETCURSEL = 0x0432;
inline constexpr UINT LB_GETCURSEL = 0x0433;
inline constexpr UINT LB_GETTEXT = 0x0434;
inline constexpr UINT LB_GETTEXTLEN = 0x0435;
inline constexpr UINT LB_GETCOUNT = 0x0436;
// Drop-down boxes.
inline constexpr UINT CB_ADDSTRING = 0x0440;
inline constexpr UINT CB_RESETCONTENT = 0x0441;
inline constexpr UINT CB_SETCURSEL = 0x0442;
inline constexpr UINT CB_GETCURSEL = 0x0443;
inline constexpr UINT CB_GETLBTEXT = 0x0444;
inline constexpr UINT CB_GETLBTEXTLEN = 0x0445;
inline constexpr UINT CB_GETCOUNT = 0x0446;

inline constexpr LRESULT LB_ERR = -1;
inline constexpr LRESULT CB_ERR = -1;
