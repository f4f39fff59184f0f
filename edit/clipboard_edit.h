// Samples of the current block through the clipboard: copy, cut, paste and merge, and the wave
// layout the clipboard carries them in.
#pragma once

#include "include/brelm31.h"

// The clipboard data block an operation is using, and its start while in use.
extern HGLOBAL hSelMem;
extern BYTE* lpSelection;

// Opens the clipboard and takes its wave data into hSelMem; and gives it back and closes it.
void TakeClipboardData();
void ReleaseClipboardData();

// The pixel x of sample n in a block of `count` samples drawn `width` pixels wide: Q(n).
WORD SamplePixel(DWORD n, DWORD count, WORD width);

// Puts samples I(start) to I(end) − 1 (capped at the block's end) on the clipboard with
// lSamplingRate; 0 after "No memory available!".
int GetSelection(float start, float end);
// Removes that stretch (after GetSelection succeeded for it); returns Q(i) of the new block, 0
// when no sample is left.
WORD CutSelection(float start, float end, WORD width);
// Inserts the clipboard's samples at I(start); Q(i) in the low and Q(i + S) in the high word for
// the new block, or 0 after "Not enough memory to perform operation!" (also for clipboard data
// that claims more samples than it holds, or a block that would pass the 24-bit length).
DWORD PasteSelection(float start, WORD width);
// Mixes the clipboard data in hSelMem (the clipboard open) into the block from I(start), limited
// to 0..255, up to the block's end. 1; 0 after the memory message for data that claims more
// samples than it holds.
int Merge(float start);
