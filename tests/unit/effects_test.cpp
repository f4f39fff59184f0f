// The sound effects, their parameter arithmetic and the Effects command bodies.
#include "tests/support/test_support.h"

#include "edit/dialog_numbers.h"
#include "edit/effects.h"

#include <string>

namespace {
// Runs the six effect commands on small images and compares the resulting samples, image and saved
// flag. Samples are unsigned bytes around a centre of 128; the commands work on the current block
// and read their settings from globals such as fVolume, iLevel and fSelStart, which a test sets
// before the call. The progress hook writes the texts shown and blanked into one static string.
// The last tests compare Amplify, Echo and the fades with double arithmetic, and Filter with a
// reference gate.
class EffectsTest : public RoutineTest {
protected:
    void SetUp() override
    {
        RoutineTest::SetUp();
        // The settings are globals; without this a test would start with those of the one before.
        ResetEffectParameters();
        progress.clear();
        SetEffectProgressHook(Record);
    }
    void TearDown() override
    {
        SetEffectProgressHook(nullptr);
        RoutineTest::TearDown();
    }
    static void Record(EffectText text, int pass, bool blank)
    {
        // Text 1 shown in pass 0 gives '1+0 ', blanked '1-0 '.
        progress += std::to_string(static_cast<int>(text)) + (blank ? "-" : "+") + std::to_string(pass) + " ";
    }
    // The samples of the data block at index `block`.
    static Bytes SamplesOf(WORD block)
    {
        // Moves the shared block position, so a command's own position cannot be checked after
        // this call.
        SetDataPointer(block);
        const BYTE* head = ImageBytes() + spDataBlockHeader;
        // A data block's length includes the rate and packing bytes: length 5 means 3 samples. A
        // continuation holds samples only.
        DWORD n = BlockLength(head) - (head[0] == BLOCK_DATA ? 2 : 0);
        return Bytes(ImageBytes() + bpDataBytes, ImageBytes() + bpDataBytes + n);
    }
    static void InstallSamples(const Bytes& samples)
    {
        // The marker behind the samples shows whether an effect wrote or moved too much.
        InstallImage(ImageBuilder().Data(131, 0, samples).Marker(300).End().Build());
    }
    static std::string progress;
};
std::string EffectsTest::progress;

// Takes signed distances from the centre: 10 and -10 become 138 and 118. They must lie in
// -128..127 or the cast wraps.
Bytes Offsets(std::initializer_list<int> offsets)
{
    Bytes b;
    for (int o : offsets)
        b.push_back(static_cast<BYTE>(128 + o));
    return b;
}
}  // namespace

TEST(EffectParameters, DialogArithmetic)
{
    // 1 + p/100 for flag 1, 1 - p/100 for flag 0, not below 0: 150 lowered gives 0, not -0.5.
    EXPECT_EQ(AmplifyFactor(100, 1), 2.0f);
    EXPECT_EQ(AmplifyFactor(25, 0), 0.75f);
    EXPECT_EQ(AmplifyFactor(150, 0), 0.0f);
    EXPECT_EQ(AmplifyFactor(-25, 1), 0.75f);
    EXPECT_EQ(AmplifyFactor(25, 1), 1.25f);
    EXPECT_EQ(EchoFactor(150), 1.5f);
    EXPECT_EQ(EchoFactor(40), 0.4f);
    // Leading blanks and one sign are taken, then digits up to the first other character; no
    // digits give 0. 70000 wraps to 4464 in a short.
    const struct {
        const char* text;
        short value;
    } cases[] = {
        {"250", 250}, {"  -25x", -25}, {"+7", 7},
        {"abc", 0},   {"", 0},         {"-", 0},
        {"12a3", 12}, {"1000", 1000},  {"70000", static_cast<short>(70000 - 65536)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseDialogNumber(c.text), c.value) << c.text;
    ResetEffectParameters();
    EXPECT_EQ(iEchoLen, 250);
    EXPECT_EQ(iNumEcho, 2);
    EXPECT_EQ(fEchoVol, 0.4f);
    EXPECT_EQ(fVolume, 1.25f);
    EXPECT_EQ(iLevel, 8);
}

TEST_F(EffectsTest, InvertReversesTheBlock)
{
    // An empty block still counts as done: the command returns 1 and marks the document changed.
    const struct {
        Bytes in, out;
    } cases[] = {
        {{1, 2, 3}, {3, 2, 1}},
        {{1, 2, 3, 4}, {4, 3, 2, 1}},
        {{9}, {9}},
        {{}, {}},
    };
    for (const auto& c : cases) {
        InstallSamples(c.in);
        ASSERT_EQ(InvertCommand(), 1);
        EXPECT_EQ(CurrentImage(), ImageBuilder().Data(131, 0, c.out).Marker(300).End().Build());
        EXPECT_EQ(bDataSaved, 0);
    }
    EXPECT_EQ(progress, "");
}

TEST_F(EffectsTest, AmplifyTruncatesAndLimits)
{
    // (s - 128) * volume + 128, cut to an integer and held in 0..255. At 1.25 the sample 250 gives
    // 280.5, so 255; 127 gives 126.75, so 126.
    const struct {
        float volume;
        Bytes in, out;
    } cases[] = {
        {1.25f, {228, 28, 250, 0, 129, 127}, {253, 3, 255, 0, 129, 126}},
        {0.75f, {0, 255, 129, 127}, {32, 223, 128, 127}},  // 127.25 truncates to 127
        {0.0f, {0, 255, 17, 128}, {128, 128, 128, 128}},
    };
    for (const auto& c : cases) {
        InstallSamples(c.in);
        fVolume = c.volume;
        ASSERT_EQ(AmplifyCommand(), 1);
        EXPECT_EQ(SamplesOf(0), c.out) << c.volume;
    }
    EXPECT_EQ(progress, "1+0 1-0 1+0 1-0 1+0 1-0 ");
}

TEST_F(EffectsTest, FilterSilencesQuietStretches)
{
    // A stretch ends at a centre sample and is silenced when its largest distance from 128 is
    // below the level: 130, 125 has 3, below 8. The sample right after that centre sample is
    // passed over, so in the last row the middle 131 stays.
    const struct {
        short level;
        Bytes in, out;
    } cases[] = {
        {8, {128, 130, 125, 128, 140, 128}, {128, 128, 128, 128, 140, 128}},
        {0, {128, 130, 125, 128, 140, 128}, {128, 130, 125, 128, 140, 128}},
        {-3, {129, 129}, {129, 129}},
        {8, {130, 125, 131}, {128, 128, 128}},            // no centre sample: one stretch to the end
        {8, {130, 120, 128, 129}, {130, 120, 128, 129}},  // peak 8 is not below the level
        {8, {131, 128, 131, 128, 131}, {128, 128, 131, 128, 128}},
    };
    for (const auto& c : cases) {
        InstallSamples(c.in);
        iLevel = c.level;
        ASSERT_EQ(FilterCommand(), 1);
        EXPECT_EQ(SamplesOf(0), c.out) << c.level;
    }
}

TEST_F(EffectsTest, FadeInUpToTheInsertionPoint)
{
    InstallSamples(Repeated(228, 1000));
    // A fraction of the block: 0.5 of 1000 samples is sample 500.
    fSelStart = 0.5f;
    ASSERT_EQ(FadeInCommand(), 1);
    Bytes s = SamplesOf(0);
    EXPECT_EQ(s[0], 128);
    EXPECT_EQ(s[1], 128);    // 100 * 0.002 = 0.2
    EXPECT_EQ(s[250], 178);  // 100 * 0.002f * 250 is a hair above 50
    EXPECT_EQ(s[499], 227);  // 99.8 truncated
    EXPECT_EQ(Bytes(s.begin() + 500, s.end()), Repeated(228, 500));
    EXPECT_EQ(progress, "3+0 3-0 ");

    InstallSamples(Repeated(28, 10));
    fSelStart = 0.5f;
    ASSERT_EQ(FadeInCommand(), 1);
    // g = 0.2f is a hair above 0.2, so -20.0000003 + 128 truncates to 107.
    EXPECT_EQ(SamplesOf(0), Bytes({128, 107, 87, 67, 47, 28, 28, 28, 28, 28}));

    const Bytes image = ImageBuilder().Data(131, 0, {1, 2, 3}).Marker(300).End().Build();
    InstallImage(image);
    fSelStart = 0.0f;
    // No sample lies before the point, so the image stays, yet the command counts as done.
    ASSERT_EQ(FadeInCommand(), 1);
    EXPECT_EQ(CurrentImage(), image);
}

TEST_F(EffectsTest, FadeOutFromTheInsertionPoint)
{
    InstallSamples(Repeated(255, 1000));
    fSelStart = 0.5f;
    ASSERT_EQ(FadeOutCommand(), 1);
    Bytes s = SamplesOf(0);
    // Sample 500 has 500 of 500 steps left and keeps its full value; the fall starts at 501.
    EXPECT_EQ(Bytes(s.begin(), s.begin() + 501), Repeated(255, 501));
    EXPECT_EQ(s[501], 254);  // keeps 499/500 of 127
    EXPECT_EQ(s[999], 128);  // keeps 1/500 of 127, truncated
    EXPECT_EQ(progress, "4+0 4-0 ");

    InstallSamples(Offsets({100, 100, 100, 100, 100, -100, -100, -100, -100, -100}));
    fSelStart = 0.5f;
    ASSERT_EQ(FadeOutCommand(), 1);
    // The distance -100 keeps 4/5, 3/5, 2/5 and 1/5 from sample 6 on. 1/5 as a float is a little
    // high, so 48 comes out as 47.
    EXPECT_EQ(SamplesOf(0), Bytes({228, 228, 228, 228, 228, 28, 47, 67, 87, 107}));

    // I(start) = N - 1: no sample changes, but the command ran.
    const Bytes image = ImageBuilder().Data(131, 0, {1, 2, 3, 4}).Marker(300).End().Build();
    InstallImage(image);
    fSelStart = 0.75f;
    ASSERT_EQ(FadeOutCommand(), 1);
    EXPECT_EQ(CurrentImage(), image);
    EXPECT_EQ(bDataSaved, 0);

    // A block without samples: nothing, no text.
    progress.clear();
    const Bytes empty = ImageBuilder().Data(131, 0, {}).Marker(300).End().Build();
    InstallImage(empty);
    fSelStart = 0.0f;
    // Unlike Invert, which returns 1 on an empty block.
    EXPECT_EQ(FadeOutCommand(), 0);
    EXPECT_EQ(CurrentImage(), empty);
    EXPECT_EQ(bDataSaved, 1);
    EXPECT_EQ(progress, "");
}

TEST_F(EffectsTest, EchoOfASingleClick)
{
    lSamplingRate = 1000;
    iEchoLen = 10;  // e = 10 samples
    iNumEcho = 2;
    fEchoVol = 0.5f;
    // Click at 12: the first pass puts 50 at 22, the second adds 50 more there and 25 at 32. Click
    // at 3 lies before the delay, so 13 keeps its single 50.
    struct Case {
        DWORD click;
        DWORD first, second;
        int atFirst, atSecond;
    };
    // Before the delay: x, v x, v^2 x. From the delay on, the second pass adds the first echo again.
    const Case cases[] = {{3, 13, 23, 50, 25}, {12, 22, 32, 100, 25}};
    for (const auto& c : cases) {
        Bytes in = Repeated(128, 30);
        in[c.click] = 228;
        InstallSamples(in);
        const LONG before = lFileLength;
        ASSERT_EQ(EchoCommand(), 1);
        Bytes expected = Repeated(128, 50);
        expected[c.click] = 228;
        expected[c.first] = static_cast<BYTE>(128 + c.atFirst);
        expected[c.second] = static_cast<BYTE>(128 + c.atSecond);
        EXPECT_EQ(CurrentImage(), ImageBuilder().Data(131, 0, expected).Marker(300).End().Build()) << c.click;
        EXPECT_EQ(lFileLength, before + 20);
        EXPECT_EQ(ImageBufferSize(), static_cast<DWORD>(lFileLength));
        EXPECT_EQ(bDataSaved, 0);
    }
    EXPECT_EQ(progress, "0+1 0+2 0-0 0+1 0+2 0-0 ");
}

TEST_F(EffectsTest, EchoWithoutDelayScalesEachPassAndTruncates)
{
    // Without a delay a pass adds the sample's own share to it. In the first row -22.5 + 128 =
    // 105.5 is cut to 105, a distance of -23, while +22.5 gives 22. Zero passes leave the samples
    // but still mark the document changed.
    const struct {
        short len;
        short count;
        float vol;
        Bytes in, out;
    } cases[] = {
        {0, 2, 0.5f, Offsets({10, -10}), Offsets({22, -23})},    // 15 then 22.5; -15 then -22.5
        {-40, 1, 0.5f, Offsets({10, -10}), Offsets({15, -15})},  // a negative delay counts as 0
        {0, 1, 0.4f, {255, 0, 128}, {255, 0, 128}},              // limited to 0..255
        {0, 0, 0.4f, {200, 1}, {200, 1}},                        // no pass: nothing
    };
    for (const auto& c : cases) {
        InstallSamples(c.in);
        iEchoLen = c.len;
        iNumEcho = c.count;
        fEchoVol = c.vol;
        ASSERT_EQ(EchoCommand(), 1);
        EXPECT_EQ(CurrentImage(), ImageBuilder().Data(131, 0, c.out).Marker(300).End().Build()) << c.len;
        EXPECT_EQ(bDataSaved, 0);
    }
}

TEST_F(EffectsTest, EchoAt11111HzGrowsByTwoDelays)
{
    // 11111 * 250 / 1000 = 2777.75, cut to a delay of 2777 samples.
    lSamplingRate = 11111;
    Bytes in(4000);
    for (std::size_t i = 0; i < in.size(); ++i)
        in[i] = static_cast<BYTE>(128 + 10 * (i % 5));
    InstallImage(ImageBuilder().Data(166, 0, in).Continuation({7, 7}).End().Build());
    ASSERT_EQ(EchoCommand(), 1);  // 250 ms, 2 echoes, 40 %
    Bytes s = SamplesOf(0);
    ASSERT_EQ(s.size(), 4000u + 2 * 2777u);
    // The last 2777 samples hold only the second echo of the block's last 2777 samples:
    // offsets 0, 10, 20, 30, 40 give 0, 4, 8, 12, 16 after one pass and 0, 1, 3, 4, 6 after two.
    const int second[5] = {0, 1, 3, 4, 6};
    // p - 2 * 2777 is the source sample two echoes back; a distance of 40 becomes 16, then 6.4, so
    // 6.
    for (DWORD p = 4000 + 2777; p < s.size(); ++p)
        ASSERT_EQ(s[p], 128 + second[(p - 2 * 2777) % 5]) << p;
    EXPECT_EQ(SamplesOf(1), Bytes({7, 7}));
    WORD count = 0;
    Bytes image = CurrentImage();
    // A walk over the whole image proves that the block's length field was raised with its
    // samples.
    ASSERT_TRUE(CountBlocks(image.data(), static_cast<DWORD>(image.size()), static_cast<DWORD>(image.size()), &count));
    EXPECT_EQ(count, 3);
}

TEST_F(EffectsTest, EchoOnEmptyAndContinuationBlocks)
{
    lSamplingRate = 1000;
    iEchoLen = 2;
    iNumEcho = 3;
    InstallImage(ImageBuilder().Data(131, 0, {}).Continuation({228, 128}).End().Build());
    // An empty block grows by 3 * 2 samples, filled with 128, not 0.
    ASSERT_EQ(EchoCommand(), 1);
    wCurrentBlock = 1;
    ASSERT_EQ(EchoCommand(), 1);  // continuation: the length counts samples only
    EXPECT_EQ(CurrentImage(), ImageBuilder()
                                  .Data(131, 0, Repeated(128, 6))
                                  .Continuation({228, 128, 128 + 40, 128, 128 + 16, 128, 128 + 6, 128})
                                  .End()
                                  .Build());
}

TEST_F(EffectsTest, EchoRefusedWithoutMemoryOrPastTheLengthField)
{
    const Bytes image = ImageBuilder().Data(131, 0, {1, 2, 3}).Marker(300).End().Build();
    struct Case {
        const char* name;
        int failing;
        LONG rate;
        short len;
    };
    // The second row asks for 19,998,000 more samples, above the 16,777,215 that a 24-bit length
    // holds; its memory is not made to fail, so the size check alone refuses.
    const Case cases[] = {
        {"no memory", 1, 11111, 250}, {"block past 24 bits", 0, 1000000, 9999},  // 2 * 9,999,000 samples
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClearMessageBoxLog();
        InstallImage(image);
        lSamplingRate = c.rate;
        iEchoLen = c.len;
        SetAllocationFailure(c.failing);
        EXPECT_EQ(EchoCommand(), 0);
        ExpectOneMessage("Not enough memory to perform operation!", "Tavro Error", MB_ICONEXCLAMATION);
        EXPECT_EQ(CurrentImage(), image);
        EXPECT_EQ(ImageBufferSize(), static_cast<DWORD>(lFileLength));
        EXPECT_EQ(bDataSaved, 1);
    }
}

TEST_F(EffectsTest, EffectsIgnoreBlocksWithoutSamples)
{
    const Bytes image = ImageBuilder().Data(131, 0, {1, 2, 3}).Marker(300).Silence(40, 131).End().Build();
    fSelStart = 0.5f;
    int (*const commands[])() = {InvertCommand, EchoCommand,   AmplifyCommand,
                                 FilterCommand, FadeInCommand, FadeOutCommand};
    for (WORD block : {1, 2, 3}) {
        for (auto command : commands) {
            InstallImage(image);
            wCurrentBlock = block;
            EXPECT_EQ(command(), 0) << block;
            EXPECT_EQ(CurrentImage(), image);
            EXPECT_EQ(bDataSaved, 1);
        }
    }
    ResetProgramState();
    for (auto command : commands)
        EXPECT_EQ(command(), 0);
    EXPECT_TRUE(MessageBoxLog().empty());
}

// The effects compute in integers where that is exact; every result must equal the double
// arithmetic (truncated toward zero, then limited) for every sample value and many factors.
TEST_F(EffectsTest, ResultsEqualTheDoubleArithmetic)
{
    // Limits before the cast: a factor of 2.5e7 goes beyond int, where the conversion is
    // undefined.
    auto limitedTrunc = [](double v) { return v >= 255 ? 255 : (v <= 0 ? 0 : static_cast<int>(v)); };
    std::vector<float> factors;
    for (int p = -150; p <= 999; p += 7)
        factors.push_back(AmplifyFactor(static_cast<short>(p), 1));
    for (float f : {0.0f, 1e-7f, -1e-7f, 3e-6f, 0.33333334f, 0.1f, 1.1f, 2.5e7f, -0.4f})
        factors.push_back(f);
    Bytes all(256);
    for (int v = 0; v < 256; ++v)
        all[v] = static_cast<BYTE>(v);
    Bytes shifted(all.rbegin(), all.rend());
    for (float f : factors) {
        SCOPED_TRACE(f);
        InstallSamples(all);
        fVolume = f;
        Amplify();
        Bytes s = SamplesOf(0);
        for (int v = 0; v < 256; ++v)
            ASSERT_EQ(s[v], limitedTrunc((v - 128) * static_cast<double>(f) + 128)) << v;

        // One echo pass with a delay of 256 samples: sample 256 + k mixes sample k into 255 - k.
        Bytes in = all;
        // The second half holds 255 - k, so a delay of 256 pairs each value with its complement.
        // For k = 200 and f = 0.5: 36 - 73 + 128 = 91.
        in.insert(in.end(), shifted.begin(), shifted.end());
        InstallSamples(in);
        lSamplingRate = 1000;
        iEchoLen = 256;
        iNumEcho = 1;
        fEchoVol = f;
        ASSERT_EQ(Echo(), 1);
        s = SamplesOf(0);
        for (int k = 0; k < 256; ++k) {
            double expected = (k - 128) * static_cast<double>(f) + (255 - k - 128) + 128;
            ASSERT_EQ(s[256 + k], limitedTrunc(expected)) << k;
        }
    }
    // The fades over a long block, against the formula.
    Bytes in(50000);
    // Bits 24 to 31 of the product give scattered samples that are the same in each run.
    for (std::size_t i = 0; i < in.size(); ++i)
        in[i] = static_cast<BYTE>((i * 2654435761u) >> 24);
    // Near the ends: 0.0001f is just under 0.0001, so the point is sample 4, not 5; 0.99999f gives
    // 49999, the last sample, and the fade-out changes nothing.
    for (float at : {0.3f, 0.77f, 0.0001f, 0.99999f}) {
        SCOPED_TRACE(at);
        const LONG n = static_cast<LONG>(in.size());
        const LONG i = static_cast<LONG>(n * static_cast<double>(at));
        InstallSamples(in);
        FadeIn(at);
        Bytes s = SamplesOf(0);
        // The step is rounded to float before it is used in double arithmetic; computed in double,
        // samples next to a whole number could differ.
        const float g = 1.0f / static_cast<float>(i);
        for (LONG l = 0; l < n; ++l)
            ASSERT_EQ(s[l], l < i ? static_cast<int>((in[l] - 128) * static_cast<double>(g) * l + 128) : in[l]) << l;
        InstallSamples(in);
        FadeOut(at);
        s = SamplesOf(0);
        const float h = 1.0f / static_cast<float>(n - i);
        for (LONG j = 0; j < n; ++j) {
            LONG l = n - j;
            int expected = j > i ? static_cast<int>((in[j] - 128) * static_cast<double>(h) * l + 128) : in[j];
            ASSERT_EQ(s[j], expected) << j;
        }
    }
}

// The gate against its step-by-step description, on random blocks with many centre samples.
TEST_F(EffectsTest, FilterFollowsTheStretchRule)
{
    auto reference = [](Bytes s, int level) {
        const long n = static_cast<long>(s.size());
        auto offset = [&](long l) { return std::abs(s[l] - 128); };
        long l = 0;
        while (l < n) {
            int b = offset(l), peak = b;
            long start = l;
            // The loop also takes in the centre sample that ends the stretch, then l stands behind
            // it.
            while (b != 0 && l < n) {
                b = offset(l);
                peak = std::max(peak, b);
                ++l;
            }
            if (peak < level)
                for (long k = start; k < l; ++k)
                    s[k] = 128;
            // Moves on from a centre sample; without it a stretch starting on one would never
            // advance. After a stretch it skips the next sample: 131, 128, 131 at level 8 becomes
            // 128, 128, 131.
            if (b == 0)
                ++l;
        }
        return s;
    };
    unsigned seed = 12345;
    for (int round = 0; round < 60; ++round) {
        Bytes in(1 + round * 37);
        for (auto& b : in) {
            seed = seed * 1103515245u + 12345u;
            unsigned r = (seed >> 16) % 100;
            b = static_cast<BYTE>(r < 15 ? 128 : 128 + static_cast<int>((seed >> 8) % 41) - 20);
        }
        // Distances reach 20: level 1 silences nothing, 21 every stretch.
        for (short level : {1, 8, 15, 21}) {
            InstallSamples(in);
            iLevel = level;
            Filter();
            ASSERT_EQ(SamplesOf(0), reference(in, level)) << round << " " << level;
        }
    }
}
