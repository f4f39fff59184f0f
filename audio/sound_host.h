// The PortAudio side shared by the output and input devices: start-up, device tables, formats,
// handle numbers and the hand-off of notifications to the thread that uses the devices.
#pragma once

#include "audio/wave_device.h"
#include "platform/message.h"

#include <portaudio.h>

#include <cstdint>
#include <mutex>
#include <vector>

namespace sound {

// Serialises every PortAudio call and the device tables. Never held while a window procedure
// runs, never taken by a stream callback.
std::mutex& HostLock();

// Starts PortAudio on first use with the quiet error handlers of JACK and ALSA installed.
// False when it cannot start (then there are no devices). Call with HostLock held.
bool HostReady();

// Lists the devices again when nothing is open and the last count is a second old (HostLock
// held).
void RecountDevices();

// PortAudio device indices in our order: the default device first, then the others.
const std::vector<PaDeviceIndex>& OutputDevices();
const std::vector<PaDeviceIndex>& InputDevices();

// The capability fields common to both records.
struct Caps {
    char name[MAXPNAMELEN];
    WORD version;
};
Caps DeviceCaps(PaDeviceIndex device);

// How a stream is opened for a caller's rate: the device rate (the caller's own where the device
// takes it) and the channel count (mono, or stereo where the device has no mono).
struct StreamShape {
    double deviceRate = 0;
    int channels = 1;
};
// Checks the caller's format (PCM, mono, 8 bits, a sane rate): WAVERR_BADFORMAT otherwise.
MMRESULT CheckFormat(const WAVEFORMAT* format);
bool ChooseShape(PaDeviceIndex device, bool input, DWORD rate, StreamShape* shape);
PaStreamParameters Parameters(PaDeviceIndex device, bool input, int channels);
MMRESULT ResultFromPaError(PaError error);

// Checks the open flags; fills the window to notify (nullptr for CALLBACK_NULL).
MMRESULT CheckOpenFlags(DWORD flags, DWORD_PTR callback, HWND* window);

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
    bool output = false;   // handle is an output handle
    bool markDone = false; // from a stream: set WHDR_DONE, clear WHDR_INQUEUE if the handle is open
};
// A new notice, kept on a list until the relay delivers it (what is never delivered, for
// instance at exit, is freed with the list). Call on the using thread.
Notice* NewNotice(HWND window, UINT message, std::uintptr_t handle, WAVEHDR* hdr, bool output, bool markDone);
// Creates the relay window if needed; call on the using thread before posting from elsewhere.
void PrepareRelay();
// Safe from any thread, the stream callbacks included.
void PostNotice(Notice* notice);
// Asks the relay to move captured input of the handle into its buffers (from the callback).
void PostInputArrived(std::uintptr_t handle);

// Filled in by the output and input sides, called by the relay on the using thread.
bool OutputHandleOpen(std::uintptr_t handle);
// Keeps an output MM_WOM_DONE from the stream back while its handle is paused (posted again at
// the restart or reset); true when it took the notice.
bool HoldWhilePaused(Notice* notice);
bool InputHandleOpen(std::uintptr_t handle);
void DrainInput(std::uintptr_t handle);

// Closes the output streams kept alive for a next open: those idle for a while, or all of them
// once they have played out. Call with HostLock held.
void CloseIdleOutputStreams(bool all);
// Whether a handle or a stream is open (HostLock held).
bool OutputInUse();
bool InputInUse();

}  // namespace sound
