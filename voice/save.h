// Saving the voice data image as a .VOC, .WAV or .SND file.
#pragma once

#include "include/brelm31.h"

// Writes the image to szFilePath + szFileName in the kind bVocFile/bWavFile select.
int WriteVoiceData();

// The number of sample bytes a .WAV or .SND save of the image writes, silence and repeats
// expanded, computed by walking the blocks from the cursor without touching a sample. Saturates
// at the largest value rather than wrap.
unsigned long long SavedSampleBytes();

// The 44-byte header of an 8-bit mono PCM .WAV holding `samples` bytes at `rate`, as saving and
// the clipboard write it.
WAVEHEADER WaveFileHeader(DWORD samples, LONG rate);

// Number of silence samples a silence block of period p at time constant tc gives in a
// document at `documentRate`.
DWORD SilenceSamples(WORD period, BYTE tc, LONG documentRate);
