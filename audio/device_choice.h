// The wave devices the program plays and records with: their counts, the capability records
// read into, and the ids chosen (an id equal to its count means no device).
#pragma once

#include "audio/wave_device.h"

extern WORD wNumIn, wNumOut;
extern WAVEINCAPS waveincaps;
extern WAVEOUTCAPS waveoutcaps;
extern WORD idwavein, idwaveout;
