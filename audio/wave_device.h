// The wave output and input devices (waveOut*/waveIn*): 8-bit unsigned mono PCM over PortAudio.
#pragma once

#include "platform/wintypes.h"

#include <cstdint>

using DWORD_PTR = std::uintptr_t;
using MMRESULT = UINT;

// Device handles; a closed handle's value is never handed out again.
struct HWAVEOUT__;
struct HWAVEIN__;
using HWAVEOUT = HWAVEOUT__*;
using HWAVEIN = HWAVEIN__*;

// Results.
inline constexpr MMRESULT MMSYSERR_NOERROR = 0;
inline constexpr MMRESULT MMSYSERR_ERROR = 1;
inline constexpr MMRESULT MMSYSERR_BADDEVICEID = 2;
inline constexpr MMRESULT MMSYSERR_NOTENABLED = 3;
inline constexpr MMRESULT MMSYSERR_ALLOCATED = 4;
inline constexpr MMRESULT MMSYSERR_INVALHANDLE = 5;
inline constexpr MMRESULT MMSYSERR_NODRIVER = 6;
inline constexpr MMRESULT MMSYSERR_NOMEM = 7;
inline constexpr MMRESULT MMSYSERR_NOTSUPPORTED = 8;
inline constexpr MMRESULT MMSYSERR_BADERRNUM = 9;
inline constexpr MMRESULT MMSYSERR_INVALFLAG = 10;
inline constexpr MMRESULT MMSYSERR_INVALPARAM = 11;
inline constexpr MMRESULT WAVERR_BADFORMAT = 32;
inline constexpr MMRESULT WAVERR_STILLPLAYING = 33;
inline constexpr MMRESULT WAVERR_UNPREPARED = 34;
inline constexpr MMRESULT WAVERR_SYNC = 35;

// Open flags: how notifications come back, and format queries.
inline constexpr DWORD CALLBACK_TYPEMASK = 0x00070000;
inline constexpr DWORD CALLBACK_NULL = 0x00000000;
inline constexpr DWORD CALLBACK_WINDOW = 0x00010000;
inline constexpr DWORD WAVE_FORMAT_QUERY = 0x0001;
inline constexpr DWORD WAVE_ALLOWSYNC = 0x0002;

// Buffer header flags.
inline constexpr DWORD WHDR_DONE = 0x00000001;
inline constexpr DWORD WHDR_PREPARED = 0x00000002;
inline constexpr DWORD WHDR_BEGINLOOP = 0x00000004;
inline constexpr DWORD WHDR_ENDLOOP = 0x00000008;
inline constexpr DWORD WHDR_INQUEUE = 0x00000010;

// Format bits of the capability records (rate class, mono/stereo, 8/16 bits).
inline constexpr DWORD WAVE_FORMAT_1M08 = 0x00000001;
inline constexpr DWORD WAVE_FORMAT_2M08 = 0x00000010;
inline constexpr DWORD WAVE_FORMAT_4M08 = 0x00000100;

inline constexpr WORD WAVE_FORMAT_PCM = 1;

// Time formats of MMTIME.
inline constexpr UINT TIME_MS = 0x0001;
inline constexpr UINT TIME_SAMPLES = 0x0002;
inline constexpr UINT TIME_BYTES = 0x0004;

inline constexpr int MAXPNAMELEN = 32;
inline constexpr UINT MAXERRORLENGTH = 128;

#pragma pack(push, 1)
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

// 48 bytes, as the settings dialog expects.
struct WAVEOUTCAPS {
    WORD wMid;
    WORD wPid;
    WORD vDriverVersion;  // major version in the high byte, minor in the low byte
    char szPname[MAXPNAMELEN];
    DWORD dwFormats;
    WORD wChannels;
    DWORD dwSupport;
};

// 44 bytes.
struct WAVEINCAPS {
    WORD wMid;
    WORD wPid;
    WORD vDriverVersion;
    char szPname[MAXPNAMELEN];
    DWORD dwFormats;
    WORD wChannels;
};
#pragma pack(pop)

static_assert(sizeof(PCMWAVEFORMAT) == 16);
static_assert(sizeof(WAVEOUTCAPS) == 48);
static_assert(sizeof(WAVEINCAPS) == 44);

// One buffer handed to a device. The device reads (output) or fills (input) lpData while the
// header is queued; the flags and dwBytesRecorded change only on the thread that calls these
// functions, while it delivers posted messages.
struct WAVEHDR {
    char* lpData;
    DWORD dwBufferLength;
    DWORD dwBytesRecorded;
    DWORD_PTR dwUser;
    DWORD dwFlags;
    DWORD dwLoops;
    WAVEHDR* lpNext;
    DWORD_PTR reserved;
};

struct MMTIME {
    UINT wType;
    union {
        DWORD ms;
        DWORD sample;
        DWORD cb;
    } u;
};

using LPWAVEHDR = WAVEHDR*;
using LPWAVEFORMAT = WAVEFORMAT*;

// Output. Device 0 is the system's default output, then the others in PortAudio's order; an id
// equal to the count ("<none>") is no device. The size arguments of the header and time calls are
// accepted as given; the records must be whole WAVEHDR and MMTIME records.
UINT waveOutGetNumDevs();
MMRESULT waveOutGetDevCaps(UINT id, WAVEOUTCAPS* caps, UINT size);
// Notifications (MM_WOM_OPEN, MM_WOM_DONE, MM_WOM_CLOSE) are posted to the window given as
// dwCallback with CALLBACK_WINDOW; wParam is the handle, lParam the header for MM_WOM_DONE.
MMRESULT waveOutOpen(HWAVEOUT* handle, UINT id, const WAVEFORMAT* format, DWORD_PTR dwCallback, DWORD_PTR dwInstance,
                     DWORD flags);
MMRESULT waveOutPrepareHeader(HWAVEOUT h, WAVEHDR* hdr, UINT size);
MMRESULT waveOutUnprepareHeader(HWAVEOUT h, WAVEHDR* hdr, UINT size);
// Copies the buffer's bytes at once, so the caller may reuse the buffer after MM_WOM_DONE, which
// comes two device callbacks' worth and 2 ms (at least 10 ms) before the stream takes the last
// byte: time enough to close, open and write the next buffer with no gap (waveOutGetSoundLeft
// says how much is still to come). A buffer of length 0 comes back too.
MMRESULT waveOutWrite(HWAVEOUT h, WAVEHDR* hdr, UINT size);
// Pause silences the device at once; Restart plays on from the sample the pause held at.
MMRESULT waveOutPause(HWAVEOUT h);
MMRESULT waveOutRestart(HWAVEOUT h);
// Silences the device at once, dropping what it still holds, and returns every queued buffer
// (MM_WOM_DONE each, posted).
MMRESULT waveOutReset(HWAVEOUT h);
// Milliseconds of the sound written to output device id (open or closed since) that the device
// has yet to take: a buffer written that much later follows it with no gap. The device's latency
// is left out, as it delays a buffer written later just as much. 0 when it holds none.
DWORD waveOutGetSoundLeft(UINT id);
// Bytes of the caller's buffers played since the open or the last reset.
MMRESULT waveOutGetPosition(HWAVEOUT h, MMTIME* time, UINT size);
MMRESULT waveOutClose(HWAVEOUT h);
// The text of any result code of the output or input side, cut to size − 1 characters.
MMRESULT waveOutGetErrorText(MMRESULT code, char* text, UINT size);

// Input: the same numbering. MM_WIM_DATA's header has dwBytesRecorded set.
UINT waveInGetNumDevs();
MMRESULT waveInGetDevCaps(UINT id, WAVEINCAPS* caps, UINT size);
MMRESULT waveInOpen(HWAVEIN* handle, UINT id, const WAVEFORMAT* format, DWORD_PTR dwCallback, DWORD_PTR dwInstance,
                    DWORD flags);
MMRESULT waveInPrepareHeader(HWAVEIN h, WAVEHDR* hdr, UINT size);
MMRESULT waveInUnprepareHeader(HWAVEIN h, WAVEHDR* hdr, UINT size);
MMRESULT waveInAddBuffer(HWAVEIN h, WAVEHDR* hdr, UINT size);
// Capture runs from waveInStart; input that comes while no buffer is queued waits in a ring.
MMRESULT waveInStart(HWAVEIN h);
// Stops capturing and returns every queued buffer with what it holds (MM_WIM_DATA each, posted).
MMRESULT waveInReset(HWAVEIN h);
// Bytes captured since the start or the last reset.
MMRESULT waveInGetPosition(HWAVEIN h, MMTIME* time, UINT size);
// MM_WIM_CLOSE follows.
MMRESULT waveInClose(HWAVEIN h);
MMRESULT waveInGetErrorText(MMRESULT code, char* text, UINT size);
