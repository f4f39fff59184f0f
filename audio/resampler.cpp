// Rate conversion with libsamplerate's fastest band-limited (sinc) converter.
#include "audio/resampler.h"

#include <samplerate.h>

#include <cmath>

Resampler::~Resampler()
{
    if (state_)
        src_delete(state_);
}

bool Resampler::Open(double inRate, double outRate)
{
    // Output samples per input sample: 11025 Hz to 44100 Hz gives 4.0.
    ratio_ = outRate / inRate;
    // src_delete returns null, so a ratio refused below leaves state_ null rather than dangling,
    // and Process then drops its input.
    if (state_)
        state_ = src_delete(state_);
    if (!src_is_valid_ratio(ratio_))
        return false;
    int error = 0;
    state_ = src_new(SRC_SINC_FASTEST, 1, &error);
    return state_ != nullptr;
}

void Resampler::Reset()
{
    if (state_)
        src_reset(state_);
}

void Resampler::Process(const float* in, std::size_t inCount, float* out, std::size_t outCount, std::size_t* used,
                        std::size_t* made)
{
    // Zeroing leaves end_of_input at 0, so the converter keeps its filter history for the next
    // call and blocks join without a break.
    SRC_DATA d{};
    d.data_in = in;
    d.data_out = out;
    d.input_frames = static_cast<long>(inCount);
    d.output_frames = static_cast<long>(outCount);
    d.src_ratio = ratio_;
    if (!state_ || src_process(state_, &d) != 0) {
        *used = inCount;  // nothing to convert with: drop the input rather than stall
        *made = 0;
        return;
    }
    *used = static_cast<std::size_t>(d.input_frames_used);
    *made = static_cast<std::size_t>(d.output_frames_gen);
}

std::int16_t SampleFromFloat(float x)
{
    // Full scale is lopsided: -1.0 gives -32768 exactly, but 1.0 gives 32768, which is clamped to
    // 32767 instead of wrapping negative.
    long v = std::lrintf(x * 32768.0f);
    return static_cast<std::int16_t>(v < -32768 ? -32768 : v > 32767 ? 32767 : v);
}
