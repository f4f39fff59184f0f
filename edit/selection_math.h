// The sample count of the current block, and the mappings between a pointer x, a selection
// fraction and a sample index.
#pragma once

#include "include/brelm31.h"

// True when the block at the cursor holds samples: a data (type 1) or continuation (type 2) block.
bool IsSoundBlock();
// N: block length - 2 for a data block, the block length for a continuation block, else 0.
DWORD SampleCount();
// I(f) = trunc(N * f), formed in double precision.
LONG SampleIndex(DWORD n, float f);
// F(x) = (x − W·0.0625 + 5) / (W·0.9375): the fraction of the box's nominal width at pointer x.
float SelectionFraction(int x, WORD width);
