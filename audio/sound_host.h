// The parts shared by the output and input devices: PortAudio start-up, device tables, formats,
// the checks and locking of the calls, handle numbers and the hand-off of notifications.
#pragma once

#include "audio/wave_device.h"
#include "platform/message.h"

#include <portaudio.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

namespace sound {

// Serialises every PortAudio call and the device tables. Never held while a window procedure
// runs, never taken by a stream callback.
std::mutex& HostLock();

// The test probe around the stream callbacks (wave_seam.h); a relaxed load when there is none.
extern std::atomic<void (*)(bool)> callbackProbe;
inline void ProbeCallback(bool inside)
{
    if (auto probe = callbackProbe.load(std::memory_order_relaxed))
        probe(inside);
}

// Starts PortAudio on first use with the quiet error handlers of JACK and ALSA installed.
// False when it cannot start (then there are no devices). Call with HostLock held.
bool HostReady();

// Whether the last count of the devices is a second old (HostLock held).
bool RecountDue();
// Lists the devices again when a recount is due and nothing is open (HostLock held).
void RecountDevices();

// How many devices there are, and the PortAudio index of a caller's id (the default device is 0),
// false where there is none (HostLock held).
std::size_t DeviceCount(bool input);
bool DeviceAt(bool input, UINT id, PaDeviceIndex* device);

// How a stream is opened for a caller's rate: the device rate (the caller's own where the device
// takes it) and the channel count (mono, or stereo where the device has no mono).
struct StreamShape {
    double deviceRate = 0;
    int channels = 1;
};
// WAVERR_BADFORMAT where no shape is taken; MMSYSERR_BADDEVICEID or MMSYSERR_ALLOCATED where the
// device does not open at all (gone since it was counted, or busy).
MMRESULT ChooseShape(PaDeviceIndex device, bool input, DWORD rate, StreamShape* shape);
PaStreamParameters Parameters(PaDeviceIndex device, bool input, int channels);
MMRESULT ResultFromPaError(PaError error);

// The checks of an open: the flags (fill the window to notify, nullptr for CALLBACK_NULL), then
// under HostLock the device id (MMSYSERR_BADDEVICEID) and the caller's format (PCM, mono, 8 bits,
// a sane rate: WAVERR_BADFORMAT otherwise).
MMRESULT CheckOpenFlags(DWORD flags, DWORD_PTR callback, HWND* window);
MMRESULT CheckOpenDevice(bool input, UINT id, const WAVEFORMAT* format, PaDeviceIndex* device);

// The header calls both sides answer alike once the handle is found open.
MMRESULT PrepareHeader(WAVEHDR* hdr);
MMRESULT UnprepareHeader(WAVEHDR* hdr);
// Whether a header may be queued (written or added).
MMRESULT CheckQueueable(const WAVEHDR* hdr);
inline void MarkQueued(WAVEHDR* hdr) { hdr->dwFlags = (hdr->dwFlags & ~WHDR_DONE) | WHDR_INQUEUE; }
inline void MarkDone(WAVEHDR* hdr) { hdr->dwFlags = (hdr->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE; }
// Fills time with a byte count at the caller's rate, in bytes where its format is neither
// milliseconds nor samples.
MMRESULT SetTime(MMTIME* time, DWORD bytes, DWORD rate);

// A new handle value; values are never reused.
std::uintptr_t NewHandleValue();

// A notification on its way to the caller's window. Posting hands it to the relay window, whose
// procedure (on the thread that dispatches posted messages) marks the header done when asked and
// sends the message on.
struct Notice {
    HWND window = nullptr;
    UINT message = 0;
    std::uintptr_t handle = 0;
    WAVEHDR* hdr = nullptr;
    bool output = false;    // handle is an output handle
    bool markDone = false;  // from a stream: set WHDR_DONE, clear WHDR_INQUEUE if the handle is open
};
// A new notice, kept on a list until the relay delivers it (what is never delivered, for
// instance at exit, is freed with the list). Call on the using thread.
Notice* NewNotice(HWND window, UINT message, std::uintptr_t handle, WAVEHDR* hdr, bool output, bool markDone);
// Marks done the buffers of a handle whose notices are posted and not yet delivered, so that they
// stay marked once the handle is closed (a reset or close while a report is on its way).
void MarkPostedDone(std::uintptr_t handle, bool output);
// Creates the relay window if needed; call on the using thread before posting from elsewhere.
void PrepareRelay();
// Safe from any thread.
void PostNotice(Notice* notice);

// Posts the notices and empties the list.
using Outbox = std::vector<Notice*>;
void PostNotices(Outbox& outbox);

// Runs call(outbox) under HostLock, then posts what it left in the outbox once the lock is let
// go (the receiving window may call the devices again).
template <class Call>
MMRESULT Locked(Call call)
{
    Outbox outbox;
    MMRESULT r;
    {
        std::lock_guard<std::mutex> guard(HostLock());
        r = call(outbox);
    }
    PostNotices(outbox);
    return r;
}
// The same for a call on an open handle: find (called under HostLock) gives its record, and
// MMSYSERR_INVALHANDLE comes back where there is none.
template <class Handle, class Record, class Call>
MMRESULT OnHandle(Handle h, Record* (*find)(Handle), Call call)
{
    return Locked([&](Outbox& outbox) {
        Record* record = find(h);
        return record ? call(*record, outbox) : MMSYSERR_INVALHANDLE;
    });
}

// An open call: the checks, the handle to fill (cleared unless the call is a format query), then
// open(device, window, outbox) under HostLock for the rest.
template <class Handle, class Open>
MMRESULT OpenDevice(bool input, Handle* handle, UINT id, const WAVEFORMAT* format, DWORD_PTR callback, DWORD flags,
                    Open open)
{
    HWND window = nullptr;
    MMRESULT r = CheckOpenFlags(flags, callback, &window);
    if (r != MMSYSERR_NOERROR)
        return r;
    if (!(flags & WAVE_FORMAT_QUERY)) {
        if (!handle)
            return MMSYSERR_INVALPARAM;
        *handle = nullptr;
    }
    return Locked([&](Outbox& outbox) {
        PaDeviceIndex device;
        MMRESULT checked = CheckOpenDevice(input, id, format, &device);
        return checked != MMSYSERR_NOERROR ? checked : open(device, window, outbox);
    });
}

// Filled in by the output and input sides, called by the relay on the using thread.
bool OutputHandleOpen(std::uintptr_t handle);
// Keeps an output MM_WOM_DONE from the stream back while its handle is paused (posted again at
// the restart or reset); true when it took the notice.
bool HoldWhilePaused(Notice* notice);
bool InputHandleOpen(std::uintptr_t handle);

// Closes the output streams kept alive for a next open that have played out and been heard:
// those idle for a while, or all of them. Call with HostLock held; waits for nothing.
void CloseIdleOutputStreams(bool all, Outbox& outbox);
// Closes every output stream kept alive once its last sound is heard (at most a second), waiting
// without HostLock. Call without it.
void SettleOutputStreams();
// Whether a handle or a stream is open (HostLock held).
bool OutputInUse();
bool InputInUse();

}  // namespace sound
