// The left mouse button of the main window: picking a block in the overview and selecting
// samples of the open block.
#pragma once

#include "include/brelm31.h"

// The mouse branches of the window procedure; the pointer is in lParam.
void LButtonDown(HWND hwnd, LPARAM lParam);
void MouseMove(HWND hwnd, LPARAM lParam);
void LButtonUp(HWND hwnd, LPARAM lParam);
void LButtonDblClk(HWND hwnd, LPARAM lParam);
// Starts a selection at xpos in the open block, or makes the overview tile at xpos current.
void Select(int xpos);
