// The WM_HSCROLL branch of the main window procedure.
#pragma once

#include "include/brelm31.h"

// `code` is the scroll code, the thumb position is in the low word of lParam.
void HScroll(HWND hwnd, WPARAM code, LPARAM lParam);
