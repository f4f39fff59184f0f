// The system clipboard as far as the window needs it now: the wave format query and the
// clipboard viewer chain.
#pragma once

#include "platform/wintypes.h"

inline constexpr UINT CF_WAVE = 12;  // "audio/wav" (also "audio/x-wav", "audio/vnd.wave")

BOOL IsClipboardFormatAvailable(UINT format);
// Joins the viewer chain: the window receives WM_DRAWCLIPBOARD now and at every clipboard
// change. Returns the next viewer in the chain (nullptr when this is the only one).
HWND SetClipboardViewer(HWND hwnd);
// Leaves the chain; the next viewer learns of it by WM_CHANGECBCHAIN.
BOOL ChangeClipboardChain(HWND hwnd, HWND next);
