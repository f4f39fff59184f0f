// The texts of the wave device result codes, shared by the output and input sides.
#include "audio/wave_device.h"

#include <cstring>

namespace {

// A row of the table GetErrorText searches; text points at a string literal, so nobody frees it.
struct ErrorText {
    MMRESULT code;
    const char* text;
};

// A code without a row here gets the fallback text and MMSYSERR_BADERRNUM.
constexpr ErrorText TEXTS[] = {
    {MMSYSERR_NOERROR, "The sound device call succeeded."},
    {MMSYSERR_ERROR, "The sound device failed for an unknown reason."},
    {MMSYSERR_BADDEVICEID, "There is no such sound device. Choose a device with Settings, Hardware."},
    {MMSYSERR_NOTENABLED, "The sound device is not enabled."},
    {MMSYSERR_ALLOCATED, "The sound device is busy: another program is using it."},
    {MMSYSERR_INVALHANDLE, "The sound device is not open."},
    {MMSYSERR_NODRIVER, "The sound system is not available."},
    {MMSYSERR_NOMEM, "There is not enough memory for the sound device."},
    {MMSYSERR_NOTSUPPORTED, "The sound device cannot do this."},
    {MMSYSERR_BADERRNUM, "This sound device error number is unknown."},
    {MMSYSERR_INVALFLAG, "The sound device was called with an invalid option."},
    {MMSYSERR_INVALPARAM, "The sound device was called with an invalid parameter."},
    {WAVERR_BADFORMAT, "The sound device cannot play or record this sound format."},
    {WAVERR_STILLPLAYING, "The sound device is still playing or recording a buffer."},
    {WAVERR_UNPREPARED, "The sound buffer was not prepared."},
    {WAVERR_SYNC, "The sound device cannot be opened synchronously."},
};

MMRESULT GetErrorText(MMRESULT code, char* text, UINT size)
{
    // Size 0 must stop here: size - 1 below is unsigned and would wrap to a huge limit.
    if (!text || size == 0)
        return MMSYSERR_INVALPARAM;
    const char* found = nullptr;
    // The scan runs to the end, so the later of two rows with one code would win.
    for (const ErrorText& e : TEXTS)
        if (e.code == code)
            found = e.text;
    const char* shown = found ? found : "This sound device error number is unknown.";
    std::size_t n = std::strlen(shown);
    // Leaves a byte for the terminator: with size 5, the 32 characters for MMSYSERR_NOERROR are
    // cut to 4, and size 1 gives an empty string.
    if (n > size - 1)
        n = size - 1;
    std::memcpy(text, shown, n);
    text[n] = '\0';
    // The buffer is filled even for an unknown code, and a cut text is not reported.
    return found ? MMSYSERR_NOERROR : MMSYSERR_BADERRNUM;
}

}  // namespace

MMRESULT waveOutGetErrorText(MMRESULT code, char* text, UINT size) { return GetErrorText(code, text, size); }
MMRESULT waveInGetErrorText(MMRESULT code, char* text, UINT size) { return GetErrorText(code, text, size); }
