// The window timer (WM_TIMER) and the millisecond clock.
#pragma once

#include "platform/wintypes.h"

// Sends WM_TIMER with `id` to the window every `milliseconds` until KillTimer; returns `id`,
// or 0 for no window. Setting an existing id restarts it.
UINT SetTimer(HWND hwnd, UINT id, UINT milliseconds, void* unused);
BOOL KillTimer(HWND hwnd, UINT id);
// Milliseconds since an arbitrary start, steadily increasing, wrapping at 32 bits.
DWORD GetCurrentTime();
