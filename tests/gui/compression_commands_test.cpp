// The Compression commands from the window: packing and unpacking a block, silence packing, and
// their refusals with a beep and a message.
#include "tests/support/window_fixture.h"

namespace {
// Size of the file header, so the first block's type byte is at this offset, its length in the
// three bytes after it and its packing byte 5 further on.
constexpr std::size_t HEAD = 26;

// Runs from 108 to 147 and starts over every 40 samples: index 0 gives 108, 39 gives 147, 40 gives
// 108 again. The first 10 values stay below 128, which the silence test relies on.
Bytes Ramp(std::size_t n)
{
    Bytes samples(n);
    for (std::size_t i = 0; i < n; ++i)
        samples[i] = BYTE(128 + int(i % 40) - 20);
    return samples;
}
}  // namespace

class CompressionCommandTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        Start();
    }
    void Run(WPARAM id)
    {
        // Taken before the command, so that Beeps counts only what the latest Run caused.
        beepsBefore_ = MessageBeepCount();
        SendMessage(hWnd, WM_COMMAND, id, 0);
        PumpEvents();
    }
    int Beeps() const { return MessageBeepCount() - beepsBefore_; }
    static BYTE PackingByte() { return CurrentImage()[HEAD + 5]; }
    static DWORD FirstBlockLength()
    {
        Bytes image = CurrentImage();
        // The length field is 24 bits, low byte first. The image must hold at least the file
        // header and these four block bytes.
        return image[HEAD + 1] | image[HEAD + 2] << 8 | image[HEAD + 3] << 16;
    }
    int beepsBefore_ = 0;
};

TEST_F(CompressionCommandTest, PackingHalvesTheBlockAndUnpackingRestoresItsLength)
{
    Load(ImageBuilder().Data(131, 0, Ramp(201)).Marker(3).End().Build(), "pack.voc", true);
    Run(CMD_PACK4);
    EXPECT_EQ(PackingByte(), PACKING_4BIT);
    EXPECT_EQ(bPackingFormat, PACKING_4BIT);
    // 201 samples are one kept whole plus 200 codes at two a byte, 100 bytes. With the rate and
    // packing bytes that makes 103.
    EXPECT_EQ(FirstBlockLength(), 2u + 1 + 100) << "a reference sample and two codes a byte";
    // 26 + 4 + 103 for the packed block, 6 for the marker with its two-byte value and 1 for the
    // end block, 140 in all.
    EXPECT_EQ(lFileLength, LONG(HEAD + 4 + 103 + 6 + 1));
    EXPECT_FALSE(bDataSaved);
    EXPECT_EQ(Count(CMD_STOP), 1);
    EXPECT_EQ(Beeps(), 0);

    // Packing has cleared the flag; it is set again to show that unpacking clears it too.
    bDataSaved = 1;
    Run(CMD_UNPACK);
    EXPECT_EQ(PackingByte(), PACKING_8BIT);
    EXPECT_EQ(bPackingFormat, PACKING_8BIT);
    // Only the length is compared, because 4-bit codes do not bring back the exact sample values.
    EXPECT_EQ(FirstBlockLength(), 2u + 201);
    EXPECT_EQ(CurrentImage().back(), BLOCK_END);
    EXPECT_EQ(wBlockCount, 3);
    EXPECT_FALSE(bDataSaved);
    EXPECT_EQ(Count(CMD_STOP), 2);
    EXPECT_TRUE(MessageBoxLog().empty());
}

// One command on one image, with the text of the refusal it must give. An empty image stands for
// no document loaded.
struct RefusalCase {
    const char* name;
    WPARAM id;
    Bytes image;  // empty: no document
    const char* text;
};
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class CompressionRefusalTest : public CompressionCommandTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(CompressionRefusalTest, BeepsShowsTheStopMessageAndChangesNothing)
{
    const RefusalCase& c = GetParam();
    if (!c.image.empty())
        Load(c.image, "refuse.voc", true);
    Run(c.id);
    EXPECT_EQ(Beeps(), 1);
    ASSERT_EQ(MessageBoxLog().size(), 1u);
    EXPECT_EQ(MessageBoxLog()[0].text, c.text);
    EXPECT_EQ(MessageBoxLog()[0].caption, "Tavro Error");
    EXPECT_EQ(MessageBoxLog()[0].icon(), UINT(MB_ICONHAND));
    EXPECT_EQ(CurrentImage(), c.image);
    // With no document there is no saved state to keep, so the flag counts only when an image was
    // loaded.
    EXPECT_TRUE(c.image.empty() || bDataSaved);
}

// Packing wants unpacked samples in a plain data block, so a marker, packed data, an empty block
// and a continuation are all refused. Unpacking wants packed data.
INSTANTIATE_TEST_SUITE_P(
    Commands, CompressionRefusalTest,
    ::testing::Values(
        RefusalCase{"PackWithoutDocument", CMD_PACK4, {}, "Can't pack data!"},
        RefusalCase{"PackMarker", CMD_PACK4, ImageBuilder().Marker(1).End().Build(), "Can't pack data!"},
        RefusalCase{"PackPacked", CMD_PACK4, ImageBuilder().Data(131, 1, {128, 0x11}).End().Build(),
                    "Can't pack data!"},
        RefusalCase{"PackEmptyBlock", CMD_PACK4, ImageBuilder().Data(131, 0, {}).End().Build(), "Can't pack data!"},
        RefusalCase{"PackContinuation", CMD_PACK4, ImageBuilder().Continuation({1, 2}).End().Build(),
                    "Can't pack data!"},
        RefusalCase{"UnpackWithoutDocument", CMD_UNPACK, {}, "Can't unpack data!"},
        RefusalCase{"UnpackUnpacked", CMD_UNPACK, ImageBuilder().Data(131, 0, {1, 2}).End().Build(),
                    "Can't unpack data!"},
        RefusalCase{"UnpackSilence", CMD_UNPACK, ImageBuilder().Silence(100, 131).End().Build(), "Can't unpack data!"},
        RefusalCase{"SilencePackPacked", CMD_SILENCEPACK, ImageBuilder().Data(131, 1, {128, 0x11}).End().Build(),
                    "Can't silence-pack data!"}),
    [](const ::testing::TestParamInfo<RefusalCase>& row) { return std::string(row.param.name); });

TEST_F(CompressionCommandTest, UnpackingWithoutMemoryShowsTheMemoryMessageWithoutBeep)
{
    Load(ImageBuilder().Data(131, 0, Ramp(51)).End().Build(), "pack.voc", true);
    Run(CMD_PACK4);
    const Bytes packed = CurrentImage();
    // Set only after packing has succeeded, so the failure strikes the unpacking and the packed
    // image must remain.
    SetAllocationFailure(1);
    Run(CMD_UNPACK);
    SetAllocationFailure(0);
    EXPECT_EQ(Beeps(), 0);
    ASSERT_EQ(MessageBoxLog().size(), 1u);
    EXPECT_EQ(MessageBoxLog()[0].text, "Not enough memory!");
    EXPECT_EQ(MessageBoxLog()[0].caption, "Tavro Error");
    EXPECT_EQ(MessageBoxLog()[0].icon(), UINT(MB_ICONHAND));
    EXPECT_EQ(CurrentImage(), packed);
}

TEST_F(CompressionCommandTest, SilencePackingSplitsTheBlockAroundALongRun)
{
    Bytes samples = Ramp(10);
    // 40 samples at the midpoint 128 between ramps that never reach it, so the run's bounds are
    // exact.
    samples.insert(samples.end(), 40, 128);
    Bytes tail = Ramp(10);
    samples.insert(samples.end(), tail.begin(), tail.end());
    Load(ImageBuilder().Data(131, 0, samples).End().Build(), "silence.voc", true);
    lSamplingRate = 8000;  // as opening the block sets it
    Run(CMD_SILENCEPACK);
    Bytes head = Ramp(10);
    // The run becomes a silence block holding 40 as two bytes, low byte first, and the rate byte
    // 131. With the two data blocks and the end block that makes the count of 4 below.
    EXPECT_EQ(CurrentImage(),
              ImageBuilder().Data(131, 0, head).Raw(BLOCK_SILENCE, {40, 0, 131}).Data(131, 0, tail).End().Build());
    EXPECT_EQ(wBlockCount, 4);
    EXPECT_EQ(wCurrentBlock, 0);
    EXPECT_FALSE(bDataSaved);
    EXPECT_EQ(Count(CMD_STOP), 1);
    EXPECT_EQ(Beeps(), 0);
}

TEST_F(CompressionCommandTest, SilencePackingIgnoresABlockWithoutSamples)
{
    const Bytes image = ImageBuilder().Marker(2).End().Build();
    Load(image, "marker.voc", true);
    // A marker is passed over quietly, whereas a data block that is already packed gets the beep
    // and the message in the refusal cases.
    Run(CMD_SILENCEPACK);
    EXPECT_EQ(CurrentImage(), image);
    EXPECT_TRUE(bDataSaved);
    EXPECT_EQ(Beeps(), 0);
    EXPECT_TRUE(MessageBoxLog().empty());
}
