// Test seam of the wave devices: the output streams kept alive between opens, the device rate,
// the sound left to take, a sound system that does not start, and a probe around the stream
// callbacks.
#pragma once

#include <cstddef>

// Output streams open now, in use or kept alive for a next open at the same device and rate.
std::size_t OpenOutputStreams();
// Closes the streams kept alive, once what they still hold has played.
void CloseIdleWaveStreams();
// Opens the streams opened from now on at this device rate and channel count, converting as for
// a device that refuses the caller's rate or mono; 0 goes back to the caller's rate and mono
// where the device takes them.
void ForceDeviceShape(double rate, int channels);
// Adds this much to what waveOutGetSoundLeft answers, as for a device that takes its sound late.
void AddSoundLeft(unsigned ms);
// Makes PortAudio's next starts (the first use, and each recount) fail as when it cannot start.
void FailSoundSystemStart(bool fail);
// Called with true as a stream callback starts and with false as it ends, on its thread; nullptr
// for none.
void SetCallbackProbe(void (*probe)(bool inside));
