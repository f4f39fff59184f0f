// The main window's repaint: layout of the controls, the decoration and the file name.
#pragma once

#include "platform/gdi.h"

// The WM_PAINT branch of the window procedure.
void PaintWindow(HWND hwnd);
// Copies a bitmap at its own size with its left-top corner at (x, y).
void DrawBitmap(HDC hdc, HBITMAP bitmap, int x, int y);
