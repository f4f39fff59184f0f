// The device counts and capability records of the output and input sides.
#include "audio/sound_host.h"

#include <algorithm>
#include <cstring>

using namespace sound;

namespace {

UINT CountDevices(bool input)
{
    bool due;
    {
        std::lock_guard<std::mutex> guard(HostLock());
        due = RecountDue();
    }
    if (due)
        SettleOutputStreams();  // PortAudio starts again only with no stream open
    std::lock_guard<std::mutex> guard(HostLock());
    RecountDevices();
    return static_cast<UINT>(DeviceCount(input));
}

// The device's name, cut to fit without splitting a UTF-8 character.
void CopyName(PaDeviceIndex device, char (&to)[MAXPNAMELEN])
{
    const PaDeviceInfo* info = Pa_GetDeviceInfo(device);
    const char* name = info && info->name ? info->name : "";
    std::size_t n = std::strlen(name);
    if (n > MAXPNAMELEN - 1) {
        n = MAXPNAMELEN - 1;
        while (n > 0 && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80)
            --n;
    }
    std::memcpy(to, name, n);
    to[n] = '\0';
}

// WAVEOUTCAPS and WAVEINCAPS differ only in WAVEOUTCAPS's trailing dwSupport, left 0.
template <class Record>
MMRESULT GetCaps(bool input, UINT id, Record* caps, UINT size)
{
    std::lock_guard<std::mutex> guard(HostLock());
    PaDeviceIndex device;
    if (!DeviceAt(input, id, &device))
        return MMSYSERR_BADDEVICEID;
    if (!caps)
        return MMSYSERR_INVALPARAM;
    Record record{};
    const PaVersionInfo* version = Pa_GetVersionInfo();
    record.vDriverVersion = static_cast<WORD>(((version->versionMajor & 0xFF) << 8) | (version->versionMinor & 0xFF));
    CopyName(device, record.szPname);
    record.dwFormats = WAVE_FORMAT_1M08 | WAVE_FORMAT_2M08 | WAVE_FORMAT_4M08;
    record.wChannels = 1;
    std::memcpy(caps, &record, std::min<std::size_t>(size, sizeof record));
    return MMSYSERR_NOERROR;
}

}  // namespace

UINT waveOutGetNumDevs() { return CountDevices(false); }
UINT waveInGetNumDevs() { return CountDevices(true); }

MMRESULT waveOutGetDevCaps(UINT id, WAVEOUTCAPS* caps, UINT size) { return GetCaps(false, id, caps, size); }
MMRESULT waveInGetDevCaps(UINT id, WAVEINCAPS* caps, UINT size) { return GetCaps(true, id, caps, size); }
