// The wave devices the program plays and records with: their counts, the capability records
// read into, and the ids chosen (an id equal to its count means no device).
#pragma once

#include "audio/wave_device.h"

// Each once; all start zeroed.
// clang-format off
#define DEVICE_CHOICE(X)                                                                          \
    X(WORD, wNumIn) X(WORD, wNumOut) X(WAVEINCAPS, waveincaps) X(WAVEOUTCAPS, waveoutcaps)       \
    X(WORD, idwavein) X(WORD, idwaveout)
// clang-format on

#define DECLARE_DEVICE_CHOICE(type, name) extern type name;
DEVICE_CHOICE(DECLARE_DEVICE_CHOICE)
#undef DECLARE_DEVICE_CHOICE

// Puts the values above back to their start values (tests).
void ResetDeviceChoice();
