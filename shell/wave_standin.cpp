// The stand-in wave device layer: no devices.
#include "shell/wave_standin.h"

#include <cstring>

// Answers the wave calls like a machine without sound hardware: both counts are 0, every device id
// is refused, and reset and close judge a handle only by whether it is null.
HWAVEOUT hwaveout = nullptr;
HWAVEIN hwavein = nullptr;

UINT waveOutGetNumDevs() { return 0; }
UINT waveInGetNumDevs() { return 0; }

MMRESULT waveOutGetDevCaps(UINT, WAVEOUTCAPS* caps, UINT size)
{
    // Clears at most size bytes, so a shorter record is not overrun.
    if (caps)
        std::memset(caps, 0, size < sizeof *caps ? size : sizeof *caps);
    return MMSYSERR_BADDEVICEID;
}

MMRESULT waveInGetDevCaps(UINT, WAVEINCAPS* caps, UINT size)
{
    if (caps)
        std::memset(caps, 0, size < sizeof *caps ? size : sizeof *caps);
    return MMSYSERR_BADDEVICEID;
}

MMRESULT waveOutReset(HWAVEOUT device) { return device ? MMSYSERR_NOERROR : MMSYSERR_INVALHANDLE; }
MMRESULT waveOutClose(HWAVEOUT device) { return device ? MMSYSERR_NOERROR : MMSYSERR_INVALHANDLE; }
