// Loading .VOC, .WAV and .SND files into the voice data image.
#pragma once

#include "include/brelm31.h"

// Reads szFilePath + szFileName into a fresh buffer with room for a header and terminator.
int ReadVoiceData();
// Checks the buffer read by ReadVoiceData and turns it into a valid image; frees it on failure.
int SetPointers();
// Opens szFilePath + szFileName, of the kind bVocFile/bWavFile name, as the document: read, turned
// into an image on block 0, then loaded and saved under that name. 0 after the routine's message.
int LoadVoiceFile();
// Reads and checks szFilePath + szFileName as LoadVoiceFile does, with the same messages, into an
// image of its own that is freed after: the document, its image and its state stay as they are.
// 1 when the file would load.
int CheckVoiceFile();
