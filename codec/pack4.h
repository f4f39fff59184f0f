// The 4-bit ADPCM packer and unpacker of sound blocks, and the bodies of their Compression commands.
#pragma once

#include "include/brelm31.h"

// Packs the data block at the cursor (type 1, packing byte 0, at least one sample) in place.
void Pack4();
// Unpacks the data block at the cursor (type 1, packing byte 1); 0 after "Not enough memory!".
int UnPack4();

// "4-Bit ADPCM" without Stop and repaint: checks the current block, packs it, updates the state.
// 1 when the block was packed; 0 after "Can't pack data!".
int CompressCommand4Bit();
// "8-Bit Uncompressed" without Stop and repaint; 0 after "Can't unpack data!" or a memory message.
int CompressCommand8Bit();
