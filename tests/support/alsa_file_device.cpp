// An ALSA file device for the test process: what is played goes to a file, capture reads one.
#include "tests/support/alsa_file_device.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {
// Empty until MakeFileDevice() runs; the file paths here are built from it.
std::string deviceDir;
// Filled once by MakeFileDevice() and kept unchanged, so SetCaptureSamples({}) can restore it
// after a test used other samples.
Bytes captureSource;
}  // namespace

void MakeFileDevice()
{
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/tavro-audio-XXXXXX";
    const char* dir = mkdtemp(pattern);
    if (!dir) {
        std::perror("mkdtemp");
        std::exit(2);
    }
    deviceDir = dir;
    std::ofstream config(deviceDir + "/asound.conf");
    config << "pcm.!default {\n"
              "  type file\n"
              "  slave.pcm \"nulldev\"\n"
              "  file \""
           << deviceDir
           << "/played.raw\"\n"
              "  infile \""
           << deviceDir
           << "/captured.raw\"\n"
              "  format \"raw\"\n"
              "}\n"
              "pcm.nulldev { type null }\n";
    captureSource.resize(40000);
    // The i / 256 term shifts each stretch of 256 bytes by one, so a lost or repeated buffer
    // shows: index 0 gives 0, index 1 gives 37, index 256 gives 1 instead of 0 again.
    for (std::size_t i = 0; i < captureSource.size(); ++i)
        captureSource[i] = static_cast<BYTE>((i * 37 + i / 256) & 0xFF);
    // Has to follow the fill above, because an empty list writes out captureSource.
    SetCaptureSamples({});
    // ALSA finds its configuration through this variable, so it must be set before the process
    // opens its first device.
    setenv("ALSA_CONFIG_PATH", (deviceDir + "/asound.conf").c_str(), 1);
}

void SetCaptureSamples(const std::vector<std::int16_t>& samples)
{
    std::vector<std::int16_t> source = samples;
    // Widens unsigned 8-bit to signed 16-bit around the midpoint: 0 becomes -32768, 128 becomes 0,
    // 255 becomes 32512. The low byte stays 0.
    if (source.empty())
        for (BYTE b : captureSource)
            source.push_back(static_cast<std::int16_t>((b - 128) * 256));
    std::ofstream in(deviceDir + "/captured.raw", std::ios::binary | std::ios::trunc);
    for (std::int16_t s : source) {
        char le[2] = {static_cast<char>(s & 0xFF), static_cast<char>((s >> 8) & 0xFF)};
        in.write(le, 2);
    }
}

void RemoveFileDevice()
{
    // With an error code remove_all reports failure instead of throwing, so cleanup can't change
    // the test result.
    std::error_code ignored;
    std::filesystem::remove_all(deviceDir, ignored);
}

const std::string& DeviceDir() { return deviceDir; }
std::string PlayedFile() { return deviceDir + "/played.raw"; }
const Bytes& CaptureSource() { return captureSource; }

Bytes PlayedBytes()
{
    std::ifstream f(PlayedFile(), std::ios::binary);
    std::vector<char> raw((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    Bytes bytes;
    // A lone last byte is half a sample and is dropped; a missing file gives an empty result.
    for (std::size_t i = 0; i + 1 < raw.size(); i += 2) {
        EXPECT_EQ(raw[i], 0) << "a sample played without conversion keeps its low byte 0, at " << i;
        // Flipping the top bit turns the signed high byte into an unsigned sample: 0x00 becomes
        // 128 (silence), 0x80 becomes 0.
        bytes.push_back(static_cast<BYTE>(static_cast<BYTE>(raw[i + 1]) ^ 0x80));
    }
    return bytes;
}

std::vector<std::int16_t> PlayedSamples()
{
    std::ifstream f(PlayedFile(), std::ios::binary);
    std::vector<char> raw((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::vector<std::int16_t> samples;
    // Low byte first; the casts to BYTE stop a negative char from spreading its sign over the
    // other half. Bytes 0x00 0x80 give -32768.
    for (std::size_t i = 0; i + 1 < raw.size(); i += 2)
        samples.push_back(static_cast<std::int16_t>(static_cast<BYTE>(raw[i]) | (static_cast<BYTE>(raw[i + 1]) << 8)));
    return samples;
}

Bytes Audible(const Bytes& bytes)
{
    Bytes out;
    for (BYTE b : bytes)
        if (b != 128)
            out.push_back(b);
    return out;
}

std::size_t Find(const Bytes& haystack, const Bytes& needle)
{
    auto it = std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end());
    // An empty needle is found at 0, except in an empty haystack, where begin equals end and the
    // answer is npos.
    return it == haystack.end() ? std::string::npos : static_cast<std::size_t>(it - haystack.begin());
}

Bytes Pattern(std::size_t n, unsigned seed)
{
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) {
        BYTE v = static_cast<BYTE>((i * 13 + seed * 71 + i / 7) & 0xFF);
        // 128 would be dropped by Audible(), so it is moved to 129 and the pattern keeps its full
        // length there.
        b[i] = v == 128 ? 129 : v;
    }
    return b;
}
