// Loading .VOC, .WAV and .SND files into the voice data image.
#pragma once

#include "include/brelm31.h"

// Reads szFilePath + szFileName into a fresh buffer with room for a header and terminator.
int ReadVoiceData();
// Checks the buffer read by ReadVoiceData and turns it into a valid image; frees it on failure.
int SetPointers();
