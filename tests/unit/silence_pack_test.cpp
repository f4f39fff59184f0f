// Silence packing of sound blocks and its Compression command.
#include "tests/support/test_support.h"

#include "codec/silence_pack.h"

namespace {
// Checks that CompressCommandSilence turns runs of more than 32 equal samples in the current sound
// block into silence blocks and leaves other blocks as they were. Each test installs an image as
// the document, runs the command and then reads the program's globals and the resulting image,
// mostly against one put together by ImageBuilder. The fixture fixes the document rate because new
// blocks take their time constant from it, not from the block they split. ExpectConsistentImage
// adds a check that the globals still agree with the bytes.
class SilencePackTest : public RoutineTest {
protected:
    void SetUp() override
    {
        // The base set-up runs first, so nothing it does can overwrite the rate set here.
        RoutineTest::SetUp();
        lSamplingRate = 8000;  // time constant 131
    }
    // The document's block count matches a walk of its image.
    static void ExpectConsistentImage()
    {
        Bytes image = CurrentImage();
        WORD count = 0;
        // A failed walk leaves just this helper; the calling test carries on.
        ASSERT_TRUE(
            CountBlocks(image.data(), static_cast<DWORD>(image.size()), static_cast<DWORD>(image.size()), &count));
        EXPECT_EQ(count, wBlockCount);
        EXPECT_EQ(ImageBufferSize(), static_cast<DWORD>(lFileLength));
    }
};

// Samples without two equal neighbours.
Bytes Varied(std::size_t n, BYTE seed = 0)
{
    Bytes b(n);
    // Neighbours differ by 37 modulo 200, so they can't be equal, and values stay within 1 to 200:
    // seed 0 gives 1, 38, 75.
    for (std::size_t i = 0; i < n; ++i)
        b[i] = static_cast<BYTE>(1 + (seed + i * 37) % 200);
    return b;
}

Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}
}  // namespace

TEST_F(SilencePackTest, SplitsBlocksAtLongRuns)
{
    // The runs below use values that differ from the samples beside them, or a run would grow by a
    // sample: a ends in 134 and b begins with 6.
    const Bytes a = Varied(10), b = Varied(50, 5);
    struct Case {
        const char* name;
        Bytes samples;
        Bytes expected;
        int blocksAdded;
    };
    // The first segment keeps the block's own 166, while later data blocks get 131 from the 8000
    // Hz rate. A run in the middle adds two blocks, the silence and the data after it; a run at
    // the end adds one, as no samples are left. 70,000 equal samples add three: silence of 65,535,
    // an empty data block and silence of the other 4,465.
    const Case cases[] = {
        {"run in the middle", Join({a, Repeated(0x80, 40), b}),
         ImageBuilder().Data(166, 0, a).Silence(40, 131).Data(131, 0, b).Marker(7).End().Build(), 2},
        {"32 equal samples stay data", Join({a, Repeated(0x80, 32), b}),
         ImageBuilder().Data(166, 0, Join({a, Repeated(0x80, 32), b})).Marker(7).End().Build(), 0},
        {"33 equal samples of any value", Join({a, Repeated(0x20, 33), b}),
         ImageBuilder().Data(166, 0, a).Silence(33, 131).Data(131, 0, b).Marker(7).End().Build(), 2},
        {"run at the start", Join({Repeated(0x80, 40), b}),
         ImageBuilder().Data(166, 0, {}).Silence(40, 131).Data(131, 0, b).Marker(7).End().Build(), 2},
        {"run at the end", Join({a, Repeated(0x80, 40)}),
         ImageBuilder().Data(166, 0, a).Silence(40, 131).Marker(7).End().Build(), 1},
        {"two runs", Join({a, Repeated(9, 50), b, Repeated(10, 100), a}),
         ImageBuilder()
             .Data(166, 0, a)
             .Silence(50, 131)
             .Data(131, 0, b)
             .Silence(100, 131)
             .Data(131, 0, a)
             .Marker(7)
             .End()
             .Build(),
         4},
        {"70000 equal samples are cut after 65535", Repeated(0x80, 70000),
         ImageBuilder()
             .Data(166, 0, {})
             .Silence(65535, 131)
             .Data(131, 0, {})
             .Silence(70000 - 65535, 131)
             .Marker(7)
             .End()
             .Build(),
         3},
        {"a short rest after the cut stays data", Join({Repeated(0x33, 65535 + 20), a}),
         ImageBuilder()
             .Data(166, 0, {})
             .Silence(65535, 131)
             .Data(131, 0, Join({Repeated(0x33, 20), a}))
             .Marker(7)
             .End()
             .Build(),
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The marker behind the sound shows that following blocks move with the change in size and
        // survive it.
        const Bytes image = ImageBuilder().Data(166, 0, c.samples).Marker(7).End().Build();
        InstallImage(image);
        // Read after InstallImage, since the count must be that of the new image.
        const WORD blocks = wBlockCount;
        ASSERT_EQ(CompressCommandSilence(), 1);
        EXPECT_TRUE(CurrentImage() == c.expected);
        EXPECT_EQ(lFileLength, static_cast<LONG>(c.expected.size()));
        EXPECT_EQ(wBlockCount, blocks + c.blocksAdded);
        // The cursor stays on the first segment, and the document now counts as unsaved.
        EXPECT_EQ(wCurrentBlock, 0);
        EXPECT_EQ(bDataSaved, 0);
        ExpectConsistentImage();
    }
}

TEST_F(SilencePackTest, TheExampleShrinksTheImageBy27)
{
    InstallImage(ImageBuilder().Data(131, 0, Join({Varied(10), Repeated(0x80, 40), Varied(50, 3)})).End().Build());
    const LONG before = lFileLength;
    ASSERT_EQ(CompressCommandSilence(), 1);
    // The single block took 4 + 2 + 100 = 106 bytes; its three successors take 16, 7 and 56,
    // together 79.
    EXPECT_EQ(lFileLength, before - 27);
    EXPECT_EQ(wBlockCount, 4);
}

TEST_F(SilencePackTest, NewBlocksTakeTheDocumentRateAndPackingByte)
{
    lSamplingRate = 11025;
    bPackingFormat = 0;
    const Bytes a = Varied(5);
    // 250 lies outside the range of Varied, so the run is exactly 40 samples long.
    InstallImage(ImageBuilder().Data(131, 0, Join({a, Repeated(250, 40), a})).End().Build());
    ASSERT_EQ(CompressCommandSilence(), 1);
    // 1000000 / 11025 is cut to 90, and 256 − 90 gives the 166 of the new blocks.
    EXPECT_EQ(CurrentImage(), ImageBuilder().Data(131, 0, a).Silence(40, 166).Data(166, 0, a).End().Build());
}

TEST_F(SilencePackTest, ContinuationBlockKeepsItsFirstSegment)
{
    const Bytes a = Varied(7), b = Varied(3, 9);
    InstallImage(ImageBuilder().Data(131, 0, a).Continuation(Join({a, Repeated(0x80, 60), b})).End().Build());
    wCurrentBlock = 1;
    ASSERT_EQ(CompressCommandSilence(), 1);
    // A continuation block has no rate or packing byte of its own. The part before the run can
    // stay one, but the samples after the silence need a data block that carries both bytes.
    EXPECT_EQ(CurrentImage(),
              ImageBuilder().Data(131, 0, a).Continuation(a).Silence(60, 131).Data(131, 0, b).End().Build());
    ExpectConsistentImage();

    // With the run at the very start, the continuation block stays in place with no samples.
    InstallImage(ImageBuilder().Continuation(Join({Repeated(0x80, 60), b})).End().Build());
    ASSERT_EQ(CompressCommandSilence(), 1);
    EXPECT_EQ(CurrentImage(), ImageBuilder().Continuation({}).Silence(60, 131).Data(131, 0, b).End().Build());
}

TEST_F(SilencePackTest, OtherBlocksAreLeftAlone)
{
    const Bytes image = ImageBuilder()
                            .Data(131, 0, Repeated(1, 50))
                            .Silence(5, 131)
                            .Marker(1)
                            .Message("x")
                            .RepeatStart(1)
                            .RepeatEnd()
                            .Raw(BLOCK_UNKNOWN, Repeated(1, 50))
                            .End()
                            .Build();
    // Block 0 is left out because its 50 equal samples would be packed. The unknown block holds 50
    // equal bytes too, so the block type has to decide, not the content.
    for (WORD block = 1; block <= 7; ++block) {
        InstallImage(image);
        wCurrentBlock = block;
        EXPECT_EQ(CompressCommandSilence(), 0) << block;
        EXPECT_EQ(CurrentImage(), image);
        EXPECT_EQ(bDataSaved, 1);
    }
    ResetProgramState();
    EXPECT_EQ(CompressCommandSilence(), 0);  // no document
    EXPECT_TRUE(MessageBoxLog().empty());
}

TEST_F(SilencePackTest, RefusesAPackedBlock)
{
    // Packing byte 1 says the bytes are packed codes, so equal bytes here are not a run of equal
    // samples.
    const Bytes image = ImageBuilder().Data(131, 1, Repeated(1, 50)).End().Build();
    InstallImage(image);
    const int beeps = MessageBeepCount();
    EXPECT_EQ(CompressCommandSilence(), 0);
    ExpectOneMessage("Can't silence-pack data!", "Tavro Error", MB_ICONHAND);
    EXPECT_EQ(MessageBeepCount(), beeps + 1);
    EXPECT_EQ(CurrentImage(), image);
    EXPECT_EQ(bDataSaved, 1);
}

TEST_F(SilencePackTest, StopsMakingSilenceBlocksAtTheBlockCountLimit)
{
    // 40,000 runs would need 80,000 new blocks; the block count is 16 bits.
    Bytes samples;
    // Values alternate between 1 and 2 so that adjacent runs don't merge, and 33 is the shortest
    // length that becomes silence.
    for (int r = 0; r < 40000; ++r)
        samples.insert(samples.end(), 33, static_cast<BYTE>(1 + r % 2));
    InstallImage(ImageBuilder().Data(131, 0, samples).End().Build());
    ASSERT_EQ(CompressCommandSilence(), 1);
    EXPECT_EQ(wBlockCount, 65534);  // 2 + 2 per silence run; one more run would pass 65,535
    ExpectConsistentImage();
    // 32,766 runs became silence; the rest stayed samples of the last data block.
    SetDataPointer(wBlockCount - 2);
    // The 7,234 runs left hold 238,722 samples; the rate and packing bytes bring the length to
    // 238,724.
    EXPECT_EQ(BlockLength(ImageBytes() + spDataBlockHeader), (40000u - 32766u) * 33u + 2u);
}
