// A stand-in for the wave device layer while it is not built in: no devices, and the calls the
// window makes at close are harmless on a closed handle.
#pragma once

#include "platform/wintypes.h"

struct WaveOutDevice;
using HWAVEOUT = WaveOutDevice*;
struct WaveInDevice;
using HWAVEIN = WaveInDevice*;
using MMRESULT = UINT;

inline constexpr MMRESULT MMSYSERR_NOERROR = 0;
inline constexpr MMRESULT MMSYSERR_BADDEVICEID = 2;
inline constexpr MMRESULT MMSYSERR_INVALHANDLE = 5;

struct WAVEFORMAT {
    WORD wFormatTag;
    WORD nChannels;
    DWORD nSamplesPerSec;
    DWORD nAvgBytesPerSec;
    WORD nBlockAlign;
};
struct PCMWAVEFORMAT {
    WAVEFORMAT wf;
    WORD wBitsPerSample;
};
inline constexpr WORD WAVE_FORMAT_PCM = 1;

struct WAVEHDR {
    char* lpData;
    DWORD dwBufferLength;
    DWORD dwBytesRecorded;
    DWORD dwUser;
    DWORD dwFlags;
    DWORD dwLoops;
    WAVEHDR* lpNext;
    DWORD reserved;
};

struct WAVEOUTCAPS {
    WORD wMid;
    WORD wPid;
    UINT vDriverVersion;
    char szPname[32];
    DWORD dwFormats;
    WORD wChannels;
    DWORD dwSupport;
};
struct WAVEINCAPS {
    WORD wMid;
    WORD wPid;
    UINT vDriverVersion;
    char szPname[32];
    DWORD dwFormats;
    WORD wChannels;
};

extern HWAVEOUT hwaveout;
extern HWAVEIN hwavein;

UINT waveOutGetNumDevs();
UINT waveInGetNumDevs();
MMRESULT waveOutGetDevCaps(UINT id, WAVEOUTCAPS* caps, UINT size);
MMRESULT waveInGetDevCaps(UINT id, WAVEINCAPS* caps, UINT size);
MMRESULT waveOutReset(HWAVEOUT device);
MMRESULT waveOutClose(HWAVEOUT device);
