// The sample count of the current block and the sample index of a selection fraction.
#pragma once

#include "include/brelm31.h"

// True when the block at the cursor holds samples: a data (type 1) or continuation (type 2) block.
bool IsSoundBlock();
// N: block length - 2 for a data block, the block length for a continuation block, else 0.
DWORD SampleCount();
// I(f) = trunc(N * f), formed in double precision.
LONG SampleIndex(DWORD n, float f);
