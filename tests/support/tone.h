// Tones and the measure of one frequency's amplitude, for the rate conversion tests.
#pragma once

#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

// n samples of a sine of the given amplitude (full scale 1).
inline std::vector<float> Tone(double hz, double rate, std::size_t n, double amplitude = 0.5)
{
    std::vector<float> x(n);
    for (std::size_t i = 0; i < n; ++i)
        x[i] = static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / rate));
    return x;
}

// The amplitude of the component at hz in the middle half of x (a single-bin DFT over whole
// periods), for samples of full scale `scale`.
template <class Sample>
double Amplitude(const std::vector<Sample>& x, double hz, double rate, double scale = 1.0)
{
    std::size_t begin = x.size() / 4;
    auto n = static_cast<std::size_t>(std::floor(static_cast<double>(x.size() / 2) * hz / rate) * rate / hz);
    double re = 0, im = 0;
    for (std::size_t i = 0; i < n; ++i) {
        double phase = 2 * std::numbers::pi * hz * static_cast<double>(i) / rate;
        re += static_cast<double>(x[begin + i]) * std::cos(phase);
        im += static_cast<double>(x[begin + i]) * std::sin(phase);
    }
    return n ? 2 * std::hypot(re, im) / static_cast<double>(n) / scale : 0.0;
}
