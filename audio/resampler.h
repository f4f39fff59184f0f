// Linear-interpolation rate conversion of 16-bit samples, one sample at a time, for the devices.
#pragma once

#include <cmath>
#include <cstdint>

class LinearResampler {
public:
    // Input samples per output sample is inRate / outRate.
    void SetRates(double inRate, double outRate)
    {
        step_ = inRate / outRate;
        Reset();
    }
    void Reset()
    {
        filled_ = 0;
        frac_ = 0.0;
    }

    // Produces one output sample, taking input from fetch(std::int16_t&) -> bool as needed.
    // Returns false when fetch runs dry; the state is kept, so the next call goes on from there.
    template <class Fetch>
    bool Pull(Fetch&& fetch, std::int16_t* out)
    {
        std::int16_t x;
        while (filled_ < 2) {
            if (!fetch(x))
                return false;
            (filled_ == 0 ? a_ : b_) = x;
            ++filled_;
        }
        while (frac_ >= 1.0) {
            if (!fetch(x))
                return false;
            a_ = b_;
            b_ = x;
            frac_ -= 1.0;
        }
        *out = static_cast<std::int16_t>(std::lround(a_ + (b_ - a_) * frac_));
        frac_ += step_;
        return true;
    }

    // Feeds one input sample and hands every output sample it completes to emit(std::int16_t).
    template <class Emit>
    void Push(std::int16_t in, Emit&& emit)
    {
        bool pending = true;
        auto fetch = [&](std::int16_t& x) {
            if (!pending)
                return false;
            x = in;
            pending = false;
            return true;
        };
        std::int16_t y;
        while (Pull(fetch, &y))
            emit(y);
    }

private:
    double step_ = 1.0;
    double frac_ = 0.0;
    int filled_ = 0;
    double a_ = 0.0;
    double b_ = 0.0;
};

// The device sample for an unsigned 8-bit sample, and back (the high byte, offset by 128).
inline std::int16_t SampleFromByte(std::uint8_t b) { return static_cast<std::int16_t>((b - 128) * 256); }
inline std::uint8_t ByteFromSample(std::int16_t s) { return static_cast<std::uint8_t>((s >> 8) + 128); }
