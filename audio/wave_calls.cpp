// The checks and the header and time handling that the output and input calls share.
#include "audio/sound_host.h"

namespace sound {
namespace {

// Lowest and highest rates a caller may ask for (time constants give 3906 Hz to 1 MHz).
constexpr DWORD MIN_RATE = 100;
constexpr DWORD MAX_RATE = 1000000;

MMRESULT CheckFormat(const WAVEFORMAT* format)
{
    if (!format)
        return MMSYSERR_INVALPARAM;
    // wBitsPerSample lies beyond the end of WAVEFORMAT, so a PCM caller must pass a whole
    // PCMWAVEFORMAT. The tag is tested first, so that field is not read for other formats.
    if (format->wFormatTag != WAVE_FORMAT_PCM || format->nChannels != 1 || format->nBlockAlign != 1 ||
        reinterpret_cast<const PCMWAVEFORMAT*>(format)->wBitsPerSample != 8 || format->nSamplesPerSec < MIN_RATE ||
        format->nSamplesPerSec > MAX_RATE)
        return WAVERR_BADFORMAT;
    return MMSYSERR_NOERROR;
}

}  // namespace

MMRESULT CheckOpenFlags(DWORD flags, DWORD_PTR callback, HWND* window)
{
    if (flags & ~(CALLBACK_TYPEMASK | WAVE_FORMAT_QUERY | WAVE_ALLOWSYNC))
        return MMSYSERR_INVALFLAG;
    switch (flags & CALLBACK_TYPEMASK) {
    case CALLBACK_NULL: *window = nullptr; return MMSYSERR_NOERROR;
    // A null window passes only with a format query.
    case CALLBACK_WINDOW:
        *window = reinterpret_cast<HWND>(callback);
        // A window that goes away later just gets nothing (SendMessage skips it).
        return *window || (flags & WAVE_FORMAT_QUERY) ? MMSYSERR_NOERROR : MMSYSERR_INVALPARAM;
    default: return MMSYSERR_INVALFLAG;
    }
}

MMRESULT CheckOpenDevice(bool input, UINT id, const WAVEFORMAT* format, PaDeviceIndex* device)
{
    // The id is judged before the format, so a call wrong in both gets MMSYSERR_BADDEVICEID.
    if (!DeviceAt(input, id, device))
        return MMSYSERR_BADDEVICEID;
    return CheckFormat(format);
}

MMRESULT PrepareHeader(WAVEHDR* hdr)
{
    if (!hdr)
        return MMSYSERR_INVALPARAM;
    hdr->dwFlags |= WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT UnprepareHeader(WAVEHDR* hdr)
{
    if (!hdr)
        return MMSYSERR_INVALPARAM;
    // The flag stays set until MarkDone clears it, so a header cannot be unprepared while its
    // notice is still on the way.
    if (hdr->dwFlags & WHDR_INQUEUE)
        return WAVERR_STILLPLAYING;
    hdr->dwFlags &= ~WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT CheckQueueable(const WAVEHDR* hdr)
{
    // A null lpData is accepted when the length is 0.
    if (!hdr || (hdr->dwBufferLength && !hdr->lpData))
        return MMSYSERR_INVALPARAM;
    if (!(hdr->dwFlags & WHDR_PREPARED))
        return WAVERR_UNPREPARED;
    // Keeps one header from being queued twice before it comes back.
    if (hdr->dwFlags & WHDR_INQUEUE)
        return WAVERR_STILLPLAYING;
    return MMSYSERR_NOERROR;
}

MMRESULT SetTime(MMTIME* time, DWORD bytes, DWORD rate)
{
    if (!time)
        return MMSYSERR_INVALPARAM;
    if (time->wType == TIME_MS) {
        // Widened because bytes * 1000 overflows 32 bits past 4294967 bytes, about six and a half
        // minutes at 11025 Hz. 22050 bytes at that rate give 2000 ms. The rate must not be 0.
        time->u.ms = static_cast<DWORD>(static_cast<std::uint64_t>(bytes) * 1000 / rate);
    } else if (time->wType == TIME_SAMPLES) {
        // One byte is one sample in 8-bit mono.
        time->u.sample = bytes;
    } else {
        // Rewriting wType tells the caller which union member was filled.
        time->wType = TIME_BYTES;
        time->u.cb = bytes;
    }
    return MMSYSERR_NOERROR;
}

}  // namespace sound
