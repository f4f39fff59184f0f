// Files dropped on a window from other programs (a file manager): which drags the window takes,
// and the dropped file's name.
#pragma once

#include "platform/message.h"

struct DropObject;  // the files of one drop; defined by the toolkit side
using HDROP = DropObject*;

// Sent while one local file (no folder) is dragged over a window that accepts files: nonzero
// (the default) takes it, 0 refuses it and the pointer shows so.
inline constexpr UINT WM_QUERYDROPFILES = 0x022B;
// Posted when a file taken so is dropped: wParam is the HDROP, which the window gives back with
// DragFinish.
inline constexpr UINT WM_DROPFILES = 0x0233;

// Lets the top-level window take dropped files (or no longer).
void DragAcceptFiles(HWND hwnd, BOOL accept);
// With index 0xFFFFFFFF, the number of files; else copies the name of file `index` (its bytes, a
// path) into buffer, at most size - 1 of them and the terminating 0, and returns its length; with
// buffer null, the length alone.
UINT DragQueryFile(HDROP drop, UINT index, char* buffer, UINT size);
void DragFinish(HDROP drop);
