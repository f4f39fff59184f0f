// Playback, the About sound, clipboard playback and recording: their state, commands and the
// wave device messages of the main window.
#pragma once

#include "shell/window_globals.h"

// Each once; all start zeroed. Positions (lpRepeatStart) are byte offsets into the image.
// clang-format off
#define SOUND_GLOBALS(X)                                                                             \
    X(DWORD, lpRepeatStart)   /* the head of the block after the repeat start */                     \
    X(WORD, wRepeatBlock)     /* index of the repeat start block */                                  \
    X(LONG, lRepeatCount)     /* repeats still to run */                                             \
    X(DWORD, dwSilenceStart)  /* clock time at which the silence being timed began */                \
    X(DWORD, dwTime)          /* clock time playing or recording began, moved on by pauses */        \
    X(DWORD, ulTemp)          /* clock time the pause began */                                       \
    X(float, fPlayPos)        /* play cursor in the open block, a fraction of its length */          \
    X(MMTIME, mmtime)                                                                                \
    X(HGLOBAL, hQuarnData) X(BYTE*, lpQUARN)      /* the About sound while it plays */               \
    X(HGLOBAL, hRecordBuffer) X(BYTE*, lpRecordBuffer) /* the capture buffer */                      \
    X(DWORD, dwDataLength)    /* bytes recorded until now */                                         \
    X(BOOL, bStopAtOpen)      /* a Stop in this device cycle: the open notice returns its buffer */
// clang-format on

#define DECLARE_SOUND_GLOBAL(type, name) extern type name;
SOUND_GLOBALS(DECLARE_SOUND_GLOBAL)
#undef DECLARE_SOUND_GLOBAL

inline constexpr UINT POSITION_TIMER = 1;
inline constexpr UINT POSITION_PERIOD = 100;  // ms
inline constexpr DWORD QUARN_LENGTH = 24108;
inline constexpr DWORD RECORD_BUFFER_LENGTH = 16384;

// Puts the values above back to their start values (tests).
void ResetSoundGlobals();

// Points the shared buffer header at length bytes from data, every other field at its start value.
void FillWaveHeader(BYTE* data, DWORD length);
// Plays the block under spDBHeader: fills the shared buffer header and opens the output device.
int PlayData();
// Opens the output device in pcmwaveformat, its notices going to `hwnd`. On failure shows the
// device's error text captioned `caption` (after the default beep when `beep`); false then.
bool OpenOutputDevice(HWND hwnd, const char* caption, bool beep = false);
// Builds the empty image of a recording; 0 when memory is short.
int RecordData();

// Command handlers, which the command table (shell/commands.cpp) names.
void Play(HWND hwnd, LPARAM);
void Stop(HWND hwnd, LPARAM);
void Record(HWND hwnd, LPARAM);
void Pause(HWND hwnd, LPARAM);
void StartRecording(HWND hwnd, LPARAM);
void PlayClipboard(HWND hwnd, LPARAM);
void About(HWND hwnd, LPARAM);

// The About box, run while its sound plays (or without it), and the end of its sound.
void RunAboutBox(HWND hwnd);
void FreeAboutSound();
// The end of clipboard playback: the data unlocked, the clipboard closed.
void EndClipboardPlay();

// At the window's close in record mode: the input device reset and closed, the capture buffer
// and the empty image freed.
void EndRecordingAtClose();

// Messages of the window procedure.
void WomOpen(HWND hwnd);
void WomDone(HWND hwnd);
void PositionTimer(HWND hwnd);
void WimOpen(HWND hwnd);
void WimData(HWND hwnd);
void WimClose(HWND hwnd);
