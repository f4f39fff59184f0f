// An ALSA file device for the test process: what is played goes to a file, capture reads one.
#pragma once

#include "platform/wintypes.h"

#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<BYTE>;

// Makes "default" a file device for this process (ALSA_CONFIG_PATH) whose playback goes to
// played.raw and whose capture comes from captured.raw (16-bit samples); and removes it again.
void MakeFileDevice();
void RemoveFileDevice();
// Its directory.
const std::string& DeviceDir();
std::string PlayedFile();
// The unsigned 8-bit samples the capture side reads from its input file, in order.
const Bytes& CaptureSource();
// Makes the input file hold these 16-bit samples instead, for the devices opened from now on;
// an empty list puts CaptureSource() back.
void SetCaptureSamples(const std::vector<std::int16_t>& samples);
// The played file as unsigned 8-bit samples (high bytes of the 16-bit samples).
Bytes PlayedBytes();
// The played file's 16-bit samples.
std::vector<std::int16_t> PlayedSamples();
// Only the samples that are not silence (128), in order.
Bytes Audible(const Bytes& bytes);
// Position of needle in haystack, or npos.
std::size_t Find(const Bytes& haystack, const Bytes& needle);

// A pattern of n samples without the silence value.
Bytes Pattern(std::size_t n, unsigned seed);
