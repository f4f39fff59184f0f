// Every build of the effects' sample loops this processor runs gives the double arithmetic's
// results, and so do the narrow-factor forms.
#include "edit/sample_kernels.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {
// The fixed seed gives the same bytes on every run, so a failing index can be reproduced. At least
// 4 bytes must be asked for, because the first four are overwritten after the fill.
std::vector<BYTE> Noise(std::size_t n, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<BYTE> bytes(n);
    for (BYTE& b : bytes)
        b = static_cast<BYTE>(random());
    // The extremes and the centre are always there.
    bytes[0] = 0, bytes[1] = 255, bytes[2] = 128, bytes[3] = 127;
    return bytes;
}

// An odd length, so that every loop also runs its tail.
constexpr std::size_t N = 4099;
// Factors above 1 drive samples past the byte range: 255 at 2.0f becomes 127 * 2 + 128 = 382. The
// negative one inverts, and 1/3 has no exact float.
const float FACTORS[] = {0.0f, 0.4f, 1.25f, 2.0f, 0.001f, 3.7f, -0.5f, 1.0f / 3.0f};

// Collects pointers into the table itself, not copies, so that a test can compare an entry's
// address with that of Kernels().
std::vector<const SampleKernels*> Variants()
{
    int count = 0;
    const SampleKernels* all = KernelVariants(&count);
    std::vector<const SampleKernels*> list;
    for (int i = 0; i < count; ++i)
        list.push_back(&all[i]);
    return list;
}
}  // namespace

TEST(SampleKernels, PlainComesFirstAndTheEffectsUseTheLast)
{
    auto variants = Variants();
    ASSERT_FALSE(variants.empty());
    EXPECT_STREQ(variants.front()->name, "plain");
    EXPECT_EQ(&Kernels(), variants.back());
}

#if defined(__x86_64__) && defined(__GNUC__)
TEST(SampleKernels, TheAvx2VariantIsOfferedExactlyWhenTheProcessorHasIt)
{
    // The program asks cpuid itself; the compiler's own probe must agree.
    int count = 0;
    KernelVariants(&count);
    EXPECT_EQ(count, __builtin_cpu_supports("avx2") ? 2 : 1);
}
#endif

TEST(SampleKernels, ScaleAndEchoGiveTheDoubleResults)
{
    const std::vector<BYTE> input = Noise(N, 1), other = Noise(N, 2);
    for (const SampleKernels* k : Variants())
        for (float v : FACTORS) {
            SCOPED_TRACE(std::string(k->name) + " factor " + std::to_string(v));
            FixedFactor fixed;
            ASSERT_TRUE(ToFixed(v, &fixed));
            std::vector<BYTE> scaled = input;
            k->scale(scaled.data(), DWORD(N), fixed);
            // The echo adds the delayed samples (src) to what is there (dst).
            std::vector<BYTE> mixed = other;
            k->echo(mixed.data(), input.data(), N, fixed);
            NarrowFactor narrow;
            std::vector<BYTE> narrowScaled = input, narrowMixed = other;
            // Not every factor need have a narrow form. Without one the two narrow buffers stay
            // unprocessed and the loop below skips them.
            const bool hasNarrow = ToNarrow(fixed, &narrow);
            if (hasNarrow) {
                ScaleSamplesNarrow(narrowScaled.data(), DWORD(N), narrow);
                EchoPassNarrow(narrowMixed.data(), input.data(), N, narrow);
            }
            for (std::size_t i = 0; i < N; ++i) {
                // Samples are unsigned around 128, so the centre is taken off before scaling and
                // put back after. Sample 0 at 0.4f gives about -51.2 + 128 = 76.8, truncated to
                // 76.
                const int wantScaled = LimitedTrunc((input[i] - 128) * double(v) + 128);
                // Only the source is centred. The target keeps its own offset, so a source of 128
                // adds nothing.
                const int wantMixed = LimitedTrunc((input[i] - 128) * double(v) + other[i]);
                ASSERT_EQ(scaled[i], wantScaled) << "sample " << i << " of value " << int(input[i]);
                ASSERT_EQ(mixed[i], wantMixed) << "sample " << i;
                if (hasNarrow) {
                    ASSERT_EQ(narrowScaled[i], wantScaled) << "narrow, sample " << i;
                    ASSERT_EQ(narrowMixed[i], wantMixed) << "narrow, sample " << i;
                }
            }
        }
}

TEST(SampleKernels, EchoReadsOverlappingSourcesBeforeMixing)
{
    // One block mixed with itself one sample later: every source is read unmixed.
    const std::vector<BYTE> input = Noise(N + 1, 3);
    FixedFactor fixed;
    ASSERT_TRUE(ToFixed(0.5f, &fixed));
    for (const SampleKernels* k : Variants()) {
        std::vector<BYTE> s = input;
        k->echo(s.data() + 1, s.data(), N, fixed);
        // With the pinned bytes 0, 255, 128, s[1] becomes -64 + 255 = 191 and s[2] becomes 63.5 +
        // 128, truncated to 191. Reading the mixed s[1] instead would give s[2] = 159.
        for (std::size_t q = 0; q < N; ++q)
            ASSERT_EQ(s[q + 1], LimitedTrunc((input[q] - 128) * 0.5 + input[q + 1])) << k->name << " at " << q;
        EXPECT_EQ(s[0], input[0]);
    }
}

TEST(SampleKernels, FadeGivesTheDoubleResults)
{
    const std::vector<BYTE> input = Noise(N, 4);
    struct Case {
        LONG from, to, weight0, step;
    };
    // The second case starts at weight N - 11 = 4088 and reaches 0 on its last sample, N - 1. The
    // third fades a single sample, the shortest range.
    const Case cases[] = {{0, LONG(N), 0, 1}, {10, LONG(N), LONG(N) - 11, -1}, {5, 6, 3, 1}};
    for (const SampleKernels* k : Variants())
        for (const Case& c : cases) {
            // The expected value widens this same float, so the rounding of the reciprocal is
            // shared with the kernel and cannot cause a mismatch.
            const float g = 1.0f / float(c.to - c.from);
            std::vector<BYTE> s = input;
            k->fade(s.data(), c.from, c.to, g, c.weight0, c.step);
            for (LONG j = 0; j < LONG(N); ++j) {
                int want = input[j];
                // The range is half open: the sample at c.to and everything outside must come back
                // unchanged.
                if (j >= c.from && j < c.to) {
                    const double weight = double(c.weight0 + c.step * (j - c.from));
                    want = int((input[j] - 128) * double(g) * weight + 128.0);
                }
                ASSERT_EQ(s[j], want) << k->name << " from " << c.from << " at " << j;
            }
        }
}
