// The help viewer over the bundled help pages.
#pragma once

#include "platform/wintypes.h"

inline constexpr UINT HELP_CONTEXT = 0x0001;
inline constexpr UINT HELP_QUIT = 0x0002;
inline constexpr UINT HELP_INDEX = 0x0003;

// HELP_INDEX opens the help window at the index page; HELP_QUIT closes it.
BOOL WinHelp(HWND hwnd, const char* file, UINT command, DWORD data);
