// The image model: rate conversions, the standard header, the block cursor and the block count.
#include "tests/support/test_support.h"

// Checks the image model that the edit commands build on: rates and their one-byte codes, the
// header, the position on a block, growth and the block count. Images are built block by block,
// and the expected offsets are counted by hand from the 26-byte header. InstallImage puts the
// position on the first block; SetDataPointer and PositionOnBlock move it, while CountBlocks works
// on a bare buffer.
TEST(RateConversion, TimeConstantsAndRates)
{
    struct Case {
        LONG rate;
        BYTE tc;
        LONG back;
    };
    // The code is 256 - 1000000 / rate in integers, and back is 1000000 / (256 - code). 11025
    // gives 90, so 166, and returns as 11111: a rate is moved to the grid of the codes.
    const Case cases[] = {
        {11025, 166, 11111}, {8000, 131, 8000},   {22222, 211, 22222},     {3906, 0, 3906},
        {22050, 211, 22222}, {44100, 234, 45454}, {1000000, 255, 1000000},  // the top of the grid
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TimeConstantFromRate(c.rate), c.tc) << c.rate;
        EXPECT_EQ(RateFromTimeConstant(c.tc), c.back) << c.rate;
    }
    EXPECT_EQ(TimeConstantFromRate(3891), 255);   // (256 - 257) modulo 256: the rate wraps
    EXPECT_EQ(TimeConstantFromRate(2000000), 0);  // (256 - 0) modulo 256
}

TEST(StandardHeader, BytesAndCheckValue)
{
    // A filler no header byte has, so a byte left unwritten shows.
    Bytes image(26, 0xEE);
    WriteStandardHeader(image.data());
    // 19 characters of text and 0x1A, then three words, low byte first: offset 26, version 0x010A,
    // check value 0x1129. The check value is the complement of the version plus 0x1234: FEF5 +
    // 1234 = 1129 in 16 bits.
    const Bytes expected = {'C', 'r', 'e', 'a', 't', 'i', 'v',  'e', ' ', 'V',  'o',  'i',  'c',
                            'e', ' ', 'F', 'i', 'l', 'e', 0x1A, 26,  0,   0x0A, 0x01, 0x29, 0x11};
    EXPECT_EQ(image, expected);
    EXPECT_EQ(VocCheckValue(0x0114), 0x111F);
}

class CursorTest : public RoutineTest {};

TEST_F(CursorTest, PositionsOnEachBlock)
{
    InstallImage(ImageBuilder()
                     .Data(131, 0, {1, 2, 3})
                     .Continuation({4})
                     .Silence(10, 131)
                     .Marker(7)
                     .Message("hi")
                     .RepeatStart(1)
                     .RepeatEnd()
                     .Raw(BLOCK_UNKNOWN, {9, 9})
                     .End()
                     .Build());
    ASSERT_EQ(wBlockCount, 9);
    // head offsets: 26, +9, +5, +7, +6, +7, +6, +4, +6
    const DWORD heads[] = {26, 35, 40, 47, 53, 60, 66, 70, 76};
    for (WORD n = 0; n < 9; ++n) {
        SetDataPointer(n);
        EXPECT_EQ(spDataBlockHeader, heads[n]) << n;
        // Samples of a data block start behind rate and packing. The last head is a one-byte
        // terminator at the image's end, so bpDataBytes then points beyond the image and must not
        // be read.
        EXPECT_EQ(bpDataBytes, heads[n] + (n == 0 ? 6 : 4)) << n;
    }
    SetDataPointer(200);  // beyond the terminator: stays on it
    EXPECT_EQ(spDataBlockHeader, 76u);
}

TEST_F(CursorTest, HonoursLargerDataOffsetAndEmptyDataBlock)
{
    Bytes image = ImageBuilder().Build();
    // The four bytes added next become part of the header, so the first block starts at 30.
    reinterpret_cast<VFHEADER*>(image.data())->DataOffset = 30;
    image.insert(image.end(), {0xAA, 0xBB, 0xCC, 0xDD});  // extra header bytes stay
    Bytes blocks = ImageBuilder().Data(131, 0, {}).End().Build();
    image.insert(image.end(), blocks.begin() + 26, blocks.end());
    InstallImage(image);
    EXPECT_EQ(wBlockCount, 2);
    EXPECT_EQ(spDataBlockHeader, 30u);
    SetDataPointer(1);
    EXPECT_EQ(spDataBlockHeader, 36u);  // a data block of length 2: samples would start here
}

// A click's positioning takes the rate of a data or silence block, the packing of a data block, and
// nothing from a head the image cuts short.
TEST_F(CursorTest, PositionOnBlockTakesTheBlocksRate)
{
    struct Case {
        const char* what;
        Bytes image;
        WORD block;
        LONG rate;
        BYTE packing;
    };
    const Bytes tail = ImageBuilder().Raw(BLOCK_DATA, {}).Build();  // a data head of length 0
    Bytes cut = ImageBuilder().Marker(1).Build();
    cut.insert(cut.end(), tail.begin() + 26, tail.end());
    // In each row block 1 starts at 32, as the block before it takes 6 bytes.
    const Case cases[] = {
        {"data", ImageBuilder().Marker(1).Data(131, PACKING_4BIT, {1}).End().Build(), 1, 8000, PACKING_4BIT},
        {"silence", ImageBuilder().Marker(1).Silence(10, 211).End().Build(), 1, 22222, 7},
        {"marker", ImageBuilder().Data(166, 0, {}).Marker(1).End().Build(), 1, 1234, 7},
        {"data head at the image's end", cut, 1, 1234, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        InstallImage(c.image);
        // Where 1234 or 7 remains, nothing was taken from the block. Silence has a rate but no
        // packing.
        lSamplingRate = 1234;
        bPackingFormat = 7;
        PositionOnBlock(c.block);
        EXPECT_EQ(wCurrentBlock, c.block);
        EXPECT_EQ(spDataBlockHeader, 32u);
        EXPECT_EQ(lSamplingRate, c.rate);
        EXPECT_EQ(bPackingFormat, c.packing);
    }
}

// Growing adds zeroed room after the image, or shows the caller's message and leaves the image as it was.
class GrowImageTest : public RoutineTest {};

TEST_F(GrowImageTest, GrowsOrRefusesWithTheCallersMessage)
{
    struct Case {
        const char* what;
        unsigned long long bytes;
        bool allowed;
        int failAt;
        int result;
        DWORD added;
    };
    // A limit of the caller refuses even 0 bytes. 0x80000000 more would not fit the signed 32-bit
    // length.
    const Case cases[] = {
        {"room", 3, true, 0, 1, 3},
        {"nothing to add", 0, true, 0, 1, 0},
        {"caller's limit", 0, false, 0, 0, 0},
        {"past 2 GiB", 0x80000000ULL, true, 0, 0, 0},
        {"no memory", 3, true, 1, 0, 0},
    };
    const Bytes image = ImageBuilder().Data(131, 0, {1, 2, 3}).End().Build();
    const DWORD size = DWORD(image.size());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        InstallImage(image);
        ClearMessageBoxLog();
        SetAllocationFailure(c.failAt);
        EXPECT_EQ(GrowImage(c.bytes, "Told by the caller", MB_ICONASTERISK, c.allowed), c.result);
        SetAllocationFailure(0);
        if (c.result)
            EXPECT_TRUE(MessageBoxLog().empty());
        else
            ExpectOneMessage("Told by the caller", "Tavro Error", MB_ICONASTERISK);
        // Fatal, since the comparison below reads that many bytes.
        ASSERT_EQ(ImageBufferSize(), size + c.added);
        Bytes expected = image;
        expected.resize(size + c.added, 0);
        EXPECT_EQ(Bytes(ImageBytes(), ImageBytes() + size + c.added), expected);
        // Only the buffer grows; raising the file length is left to the caller.
        EXPECT_EQ(lFileLength, LONG(size));
    }
}

TEST(BlockCount, RefusesWhatLiesOutsideTheModel)
{
    auto count = [](const Bytes& image, DWORD end) {
        WORD n = 0;
        return CountBlocks(image.data(), end, static_cast<DWORD>(image.size()), &n) ? static_cast<int>(n) : -1;
    };
    Bytes good = ImageBuilder().Data(131, 0, {1, 2}).Marker(1).End().Build();
    EXPECT_EQ(count(good, static_cast<DWORD>(good.size())), 3);
    Bytes type9 = ImageBuilder().Data(131, 0, {1}).Raw(9, {}).End().Build();
    EXPECT_EQ(count(type9, static_cast<DWORD>(type9.size())), -1);
    // One body byte is too short for rate and packing.
    Bytes shortData = ImageBuilder().Raw(BLOCK_DATA, {131}).End().Build();
    EXPECT_EQ(count(shortData, static_cast<DWORD>(shortData.size())), -1);
    Bytes overrun = ImageBuilder().Data(131, 0, {1, 2, 3}).End().Build();
    // Byte 27 is the low length byte of the first block: 5 becomes 200 in an image of 36 bytes.
    overrun[27] = 200;  // length runs past the end
    EXPECT_EQ(count(overrun, static_cast<DWORD>(overrun.size())), -1);
    Bytes noEnd = ImageBuilder().Data(131, 0, {1}).Build();
    noEnd.push_back(0);  // the loader's zero byte after the file
    // The end given leaves the added zero out, but the buffer size includes it, and it counts as
    // the terminator.
    EXPECT_EQ(count(noEnd, static_cast<DWORD>(noEnd.size() - 1)), 2);
}
