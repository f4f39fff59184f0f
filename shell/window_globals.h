// The main window's globals: those painting shares (view/window_globals.h), and the shared wave
// buffer header, the clipboard viewer chain, the .WAV header template and the open devices (the
// device choices are audio/device_choice.h).
#pragma once

#include "audio/device_choice.h"
#include "audio/wave_device.h"
#include "include/brelm31.h"
#include "view/window_globals.h"

// Each global once; every one starts zeroed (no device, no buffer, empty records).
// clang-format off
#define SHELL_GLOBALS(X)                                                                           \
    X(HGLOBAL, hWaveHdr) X(WAVEHDR*, lpWaveHdr) X(HWND, hwndNextViewer) X(WAVEHEADER, waveheader)  \
    X(HWAVEOUT, hwaveout) X(HWAVEIN, hwavein) X(PCMWAVEFORMAT, pcmwaveformat)
// clang-format on

#define DECLARE_SHELL_GLOBAL(type, name) extern type name;
SHELL_GLOBALS(DECLARE_SHELL_GLOBAL)
#undef DECLARE_SHELL_GLOBAL

// Puts every window global, painting's included, back to its start value (tests).
void ResetWindowGlobals();
