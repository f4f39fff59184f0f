// Writing what the user typed into the block information back into the current block.
#pragma once

#include "include/brelm31.h"

// The typed value of the one-line edit: leading blanks, an optional sign, digits up to the first
// other character; 0 without digits.
LONG TypedValue(const char* text);
// Stores a typed value into the silence (milliseconds at lSamplingRate), marker or repeat start
// block at the cursor; other types are left alone.
void StoreBlockValue(LONG typed);
// Replaces the text of the message block at the cursor, moving the rest of the image; 0 when the
// image cannot grow ("Not enough memory to perform operation!"), the old text then stays.
int RewriteMessage(const char* text);
