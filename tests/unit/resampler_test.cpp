// The linear rate converter the devices use where a device refuses the caller's rate.
#include "audio/resampler.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<std::int16_t> Convert(double inRate, double outRate, const std::vector<std::int16_t>& in)
{
    LinearResampler r;
    r.SetRates(inRate, outRate);
    std::vector<std::int16_t> out;
    for (std::int16_t x : in)
        r.Push(x, [&](std::int16_t y) { out.push_back(y); });
    return out;
}

TEST(LinearResampler, ConvertsAtTheRatioAndInterpolatesBetweenSamples)
{
    const std::vector<std::int16_t> in = {0, 1000, -1000, 3000, 3000};
    // Equal rates: the same samples (the last one waits for its successor).
    EXPECT_EQ(Convert(8000, 8000, in), (std::vector<std::int16_t>{0, 1000, -1000, 3000}));
    // Twice the rate: the midpoints between.
    EXPECT_EQ(Convert(8000, 16000, in), (std::vector<std::int16_t>{0, 500, 1000, 0, -1000, 1000, 3000, 3000}));
    // Half the rate: every other sample.
    EXPECT_EQ(Convert(16000, 8000, in), (std::vector<std::int16_t>{0, -1000}));
}

TEST(LinearResampler, PullAndPushGiveTheSameStreamAcrossPieces)
{
    // 11111 Hz to 48000 Hz, as for a block whose time constant is 166.
    std::vector<std::int16_t> in;
    for (int i = 0; i < 2000; ++i)
        in.push_back(static_cast<std::int16_t>((i * 977) % 20000 - 10000));
    std::vector<std::int16_t> pushed = Convert(11111, 48000, in);
    EXPECT_NEAR(static_cast<double>(pushed.size()), 2000.0 * 48000 / 11111, 6.0);

    // Pulled in pieces with the input running dry now and then, as the output callback does.
    LinearResampler r;
    r.SetRates(11111, 48000);
    std::vector<std::int16_t> pulled;
    std::size_t next = 0, available = 0;
    auto fetch = [&](std::int16_t& x) {
        if (next >= available)
            return false;
        x = in[next++];
        return true;
    };
    while (available < in.size()) {
        available = std::min(in.size(), available + 37);
        std::int16_t y;
        while (r.Pull(fetch, &y))
            pulled.push_back(y);
    }
    EXPECT_EQ(pulled, pushed);
    for (std::size_t i = 0; i + 1 < pulled.size(); ++i)
        ASSERT_LE(std::abs(pulled[i + 1] - pulled[i]), 20000) << "no jump beyond the input's own, at " << i;
}

TEST(LinearResampler, SampleWidthConversionKeepsEveryByte)
{
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(ByteFromSample(SampleFromByte(static_cast<std::uint8_t>(b))), b);
    EXPECT_EQ(SampleFromByte(128), 0);
    EXPECT_EQ(ByteFromSample(-32768), 0);
    EXPECT_EQ(ByteFromSample(32767), 255);
    EXPECT_EQ(ByteFromSample(-1), 127) << "just below silence rounds down";
}

}  // namespace
