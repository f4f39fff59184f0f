// The About box: the program's name, version and icon.
#pragma once

#include "platform/dialog.h"

inline constexpr const char* ABOUT_DIALOG = "AboutBox";

// Only "OK" (or Enter) ends it, with 0; Escape leaves it open.
BOOL ABOUTDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
