// Silence packing: runs of one repeated sample value in a sound block become silence blocks.
#pragma once

#include "include/brelm31.h"

// Splits the sound block at the cursor (type 1 with packing byte 0, or type 2) in one pass in place.
int SilencePack();

// "Silence Packing" without Stop and repaint: 1 when SilencePack ran; 0 when nothing was done
// (no document, not a sound block) or after "Can't silence-pack data!".
int CompressCommandSilence();
