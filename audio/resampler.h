// Band-limited rate conversion of mono samples for the devices (libsamplerate), and the device
// sample of an 8-bit sample and back.
#pragma once

#include <cstddef>
#include <cstdint>

struct SRC_STATE_tag;

class Resampler {
public:
    Resampler() = default;
    Resampler(const Resampler&) = delete;
    Resampler& operator=(const Resampler&) = delete;
    ~Resampler();

    // Converts from inRate to outRate from now on. Allocates: call before a stream runs. False
    // when the ratio is beyond the converter's.
    bool Open(double inRate, double outRate);
    // Forgets all earlier input. Allocates nothing.
    void Reset();
    // Converts what fits of in[0, inCount) into out[0, outCount): *used input samples taken,
    // *made output samples written. Allocates nothing and takes no lock.
    void Process(const float* in, std::size_t inCount, float* out, std::size_t outCount, std::size_t* used,
                 std::size_t* made);
    // Output samples per input sample.

private:
    SRC_STATE_tag* state_ = nullptr;
    double ratio_ = 1.0;
};

// The device sample for an unsigned 8-bit sample, and back (the high byte, offset by 128).
inline std::int16_t SampleFromByte(std::uint8_t b) { return static_cast<std::int16_t>((b - 128) * 256); }
inline std::uint8_t ByteFromSample(std::int16_t s) { return static_cast<std::uint8_t>((s >> 8) + 128); }
// The same for the converter's samples, full scale at ±1.
inline float FloatFromByte(std::uint8_t b) { return static_cast<float>(b - 128) / 128.0f; }
std::int16_t SampleFromFloat(float x);
