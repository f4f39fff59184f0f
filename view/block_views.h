// The lower half of the main window: the file overview, the current block's information, the
// waveform of the open block, and opening and closing a block by double click.
#pragma once

#include "platform/gdi.h"

// The overview row of tiles from block wFilePos on, the current block's tile inverted.
void DrawFile(HDC hdc);
// The current block's labels and its one value control; expects the cursor at wCurrentBlock.
void DrawBlockInfo();
// The open block's rate, box, trace and highlight; the box only when the paint reaches below 0.49·H.
void DrawBlockData(HDC hdc, const PAINTSTRUCT* ps);
// A double click at lParam's point: opens the block under it in the overview, or closes the open one.
void OpenBlock(LPARAM lParam);

// Top row of the overview tiles, and their size.
int OverviewTop();
inline constexpr int TILE_WIDTH = 32;
inline constexpr int TILE_HEIGHT = 40;

// The highlight of the selection fStart..fEnd in the waveform box (right and bottom exclusive).
RECT HighlightRect(float fStart, float fEnd);
// The waveform box's left offset X0 = trunc(W·0.0625 − 5) and top Y0 = trunc(H·2/3 − 5).
int BoxLeft();
int BoxTop();
