// The band-limited rate converter the devices use where a device refuses the caller's rate.
#include "audio/resampler.h"
#include "tests/support/tone.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Converts in pieces of at most `piece` input samples, with an output room of `room`, taking all
// the converter can give before it is fed again (as the output callback does).
std::vector<float> Convert(Resampler& r, const std::vector<float>& in, std::size_t piece, std::size_t room = 512)
{
    std::vector<float> out;
    std::vector<float> buffer(room);
    for (std::size_t at = 0; at < in.size();) {
        std::size_t n = std::min(piece, in.size() - at);
        for (;;) {
            std::size_t used = 0, made = 0;
            r.Process(in.data() + at, n, buffer.data(), buffer.size(), &used, &made);
            out.insert(out.end(), buffer.begin(), buffer.begin() + static_cast<long>(made));
            at += used;
            n -= used;
            if (n == 0 && made == 0)
                break;
        }
    }
    return out;
}

struct RateCase {
    double in, out, tone, image;  // image: where a converter without a low-pass puts energy
};

TEST(Resampler, KeepsTheToneAndKeepsImagesAndAliasesOut)
{
    const RateCase cases[] = {
        {11111, 48000, 4000, 11111 - 4000},      // up: the image mirrored about the input rate
        {48000, 8000, 6000, 8000 - 6000},        // down: a tone above the new Nyquist folds to 2 kHz
        {3906, 48000, 1000, 3906 - 1000},        // the slowest time constant
        {1000000, 48000, 30000, 48000 - 30000},  // the fastest, 30 kHz must not fold to 18 kHz
    };
    for (const RateCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.in << " Hz to " << c.out << " Hz");
        Resampler r;
        ASSERT_TRUE(r.Open(c.in, c.out));
        std::vector<float> out = Convert(r, Tone(c.tone, c.in, static_cast<std::size_t>(c.in / 2)), 4096);
        EXPECT_NEAR(static_cast<double>(out.size()), c.out / 2, c.out / 50) << "output at the ratio";
        if (c.tone < c.out / 2) {
            EXPECT_NEAR(Amplitude(out, c.tone, c.out), 0.5, 0.05) << "the tone passes";
        }
        EXPECT_LT(Amplitude(out, c.image, c.out), 0.005) << "the image or alias is at least 40 dB down";
    }
}

TEST(Resampler, PiecesOfAnySizeGiveTheSameStreamAndResetForgetsTheEarlierSound)
{
    std::vector<float> in = Tone(1000, 11111, 3000);
    Resampler whole;
    ASSERT_TRUE(whole.Open(11111, 48000));
    std::vector<float> expected = Convert(whole, in, in.size(), 20000);
    ASSERT_GT(expected.size(), 12000u);
    for (std::size_t piece : {1, 37, 256}) {
        Resampler r;
        ASSERT_TRUE(r.Open(11111, 48000));
        std::vector<float> out = Convert(r, in, piece, 7);
        ASSERT_EQ(out.size(), expected.size()) << "piece " << piece;
        for (std::size_t i = 0; i < out.size(); ++i)
            ASSERT_NEAR(out[i], expected[i], 1e-6) << "piece " << piece << ", sample " << i;
    }

    // After a reset, silence in gives silence out: nothing of the tone is left inside.
    Resampler r;
    ASSERT_TRUE(r.Open(11111, 48000));
    Convert(r, in, 256);
    r.Reset();
    std::vector<float> after = Convert(r, std::vector<float>(2000, 0.0f), 256);
    ASSERT_FALSE(after.empty());
    for (float y : after)
        ASSERT_EQ(y, 0.0f);
}

TEST(Resampler, RefusesARatioBeyondTheConverter)
{
    Resampler r;
    EXPECT_FALSE(r.Open(100, 1000000));
    EXPECT_TRUE(r.Open(1000000, 48000));
}

TEST(Resampler, SampleWidthConversionKeepsEveryByte)
{
    for (int b = 0; b < 256; ++b) {
        EXPECT_EQ(ByteFromSample(SampleFromByte(static_cast<std::uint8_t>(b))), b);
        EXPECT_EQ(SampleFromFloat(FloatFromByte(static_cast<std::uint8_t>(b))),
                  SampleFromByte(static_cast<std::uint8_t>(b)));
    }
    EXPECT_EQ(SampleFromByte(128), 0);
    EXPECT_EQ(ByteFromSample(-32768), 0);
    EXPECT_EQ(ByteFromSample(32767), 255);
    EXPECT_EQ(ByteFromSample(-1), 127) << "just below silence rounds down";
    EXPECT_EQ(SampleFromFloat(1.5f), 32767) << "overshoot is clipped";
    EXPECT_EQ(SampleFromFloat(-1.5f), -32768);
}

}  // namespace
