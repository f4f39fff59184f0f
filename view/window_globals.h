// The main window's values that start-up sets and painting reads: instance handles, menu, layout
// values, child controls, drawing objects and colours.
#pragma once

#include "include/brelm31.h"
#include "platform/gdi.h"
#include "platform/menu.h"
#include "platform/window.h"

inline constexpr int BUTTON_COUNT = 5;
// hbBlt: the block tiles "BLT0".."BLT8" by block type, then the transport pictures.
inline constexpr int BITMAP_SPEAKER = 9, BITMAP_MICRO = 10, BITMAP_COUNT = 11;

// Each global once; every one starts zeroed (null handles, no size yet).
// clang-format off
#define VIEW_GLOBALS(X, ARRAY)                                                                  \
    X(HINSTANCE, hInst) X(HINSTANCE, hPInst) X(HMENU, hMenu)                                    \
    X(WORD, xsize) X(WORD, ysize)  /* client size of the last repaint */                        \
    X(BYTE, xchar) X(BYTE, ychar)  /* average character width and character height */           \
    X(short, scrlht)               /* height of a horizontal scroll bar */                      \
    ARRAY(HWND, hwndbutton, BUTTON_COUNT)  /* Play 1, Stop 2, Record 3, Pause 4, Start 7 */     \
    X(HWND, hwndscroll)            /* id 5: time constant of the open block */                  \
    X(HWND, hwndblockscroll)       /* id 8: file overview position */                           \
    X(HWND, hwndstatic)            /* id 6: block information value */                         \
    X(HWND, hwndedit)              /* id 9: one-line value edit */                              \
    X(HWND, hwndbigedit)           /* id 10: message text edit */                               \
    ARRAY(HBITMAP, hbBlt, BITMAP_COUNT)  /* "BLT0".."BLT8", "SPEAKER", "MICRO" */               \
    X(HPEN, hpDGreenPen)
// clang-format on

#define DECLARE_VIEW_GLOBAL(type, name) extern type name;
#define DECLARE_VIEW_ARRAY(type, name, n) extern type name[n];
VIEW_GLOBALS(DECLARE_VIEW_GLOBAL, DECLARE_VIEW_ARRAY)
#undef DECLARE_VIEW_GLOBAL
#undef DECLARE_VIEW_ARRAY

inline constexpr int RATE_SCROLL_MAX = 211;
inline constexpr COLORREF BACKGROUND_COLOR = RGB(0, 128, 128);
inline constexpr COLORREF DARK_GREEN_COLOR = RGB(0, 192, 192);

// Puts the globals above back to their start values (tests).
void ResetViewGlobals();
