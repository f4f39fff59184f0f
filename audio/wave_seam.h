// Test seam of the wave output device: the PortAudio streams kept alive between opens.
#pragma once

#include <cstddef>

// Output streams open now, in use or kept alive for a next open at the same device and rate.
std::size_t OpenOutputStreams();
// Closes the streams kept alive, once what they still hold has played.
void CloseIdleWaveStreams();
