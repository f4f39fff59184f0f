// The system clipboard as the window uses it: the wave format's data, and the clipboard viewer
// chain.
#pragma once

#include "platform/wintypes.h"

inline constexpr UINT CF_WAVE = 12;  // "audio/wav" (also "audio/x-wav", "audio/vnd.wave")

BOOL IsClipboardFormatAvailable(UINT format);

// The data calls between OpenClipboard and CloseClipboard.
BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
BOOL EmptyClipboard();
// The block's bytes go onto the system clipboard under each wave MIME type; the block then
// belongs to the clipboard, which frees it. Returns nullptr (and frees nothing) for another format.
HGLOBAL SetClipboardData(UINT format, HGLOBAL block);
// A block holding exactly the bytes the clipboard has for the format (GlobalSize tells how many),
// owned by the clipboard until CloseClipboard; nullptr when there are none or memory is lacking.
HGLOBAL GetClipboardData(UINT format);

// Joins the viewer chain: the window receives WM_DRAWCLIPBOARD now and at every clipboard
// change. Returns the next viewer in the chain (nullptr when this is the only one).
HWND SetClipboardViewer(HWND hwnd);
// Leaves the chain; the next viewer learns of it by WM_CHANGECBCHAIN.
BOOL ChangeClipboardChain(HWND hwnd, HWND next);
