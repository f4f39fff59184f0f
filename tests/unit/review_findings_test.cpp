// Faults found in review: each test shows one of them and fails until it is mended.
#include "test_support.h"

#include "codec/pack4.h"
#include "platform/message.h"
#include "voice/blocks.h"
#include "voice/load.h"

#include <cstdlib>

namespace {
int newCommands = 0;

// The main window's part in deletion: New (16) resets the document.
LRESULT NewResetsWindow(HWND, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_COMMAND && wParam == 16) {
        ++newCommands;
        ResetDocumentState();
    }
    return 0;
}

class ReviewFindings : public RoutineTest {
protected:
    void SetUp() override
    {
        RoutineTest::SetUp();
        newCommands = 0;
        hWnd = CreateWindowObject(NewResetsWindow, nullptr, 0);
    }
    void TearDown() override
    {
        DestroyWindowObject(hWnd);
        RoutineTest::TearDown();
    }
    // Writes `file` and loads it as a .VOC file the way the Open command does.
    int LoadVoc(const Bytes& file)
    {
        WriteFileBytes(PathOf("sound.voc"), file);
        std::snprintf(szFileName, FILE_NAME_MAX, "%s", "sound.voc");
        bVocFile = 1;
        bWavFile = 0;
        if (!ReadVoiceData())
            return 0;
        SetDataPointer(0);
        if (!SetPointers())
            return 0;
        bDataFileLoaded = 1;
        bDataSaved = 1;
        return 1;
    }
};
}  // namespace

// A .VOC file of its 26-byte header alone loads as one block: the zero byte after the file acts
// as the terminator, outside lFileLength. Deleting that block must reset the document; Delete
// instead moves lFileLength - 27 bytes, which wraps to about 4 GiB, and the program crashes.
TEST_F(ReviewFindings, DeletingTheTerminatorOfAHeaderOnlyVocWrapsTheMoveCount)
{
    ASSERT_EQ(LoadVoc(ImageBuilder().Build()), 1);
    ASSERT_EQ(wBlockCount, 1);
    EXPECT_EXIT(
        {
            wCurrentBlock = 0;
            DeleteBlockCommand();
            std::exit(bDataFileLoaded == 0 && newCommands == 1 ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "");
}

// The same after an edit: a .VOC file without a terminator, its data block deleted, leaves the
// header alone with the terminator one byte past the (now exact) buffer; the next Delete reads
// that byte (a stale type byte of the deleted block, or a zero that wraps its move count).
TEST_F(ReviewFindings, DeletingInAVocWithoutTerminatorLeavesTheTerminatorOutsideTheBuffer)
{
    ASSERT_EQ(LoadVoc(ImageBuilder().Data(131, 0, {5, 6, 7}).Build()), 1);
    ASSERT_EQ(wBlockCount, 2);
    wCurrentBlock = 0;
    ASSERT_EQ(DeleteBlockCommand(), 1);
    ASSERT_EQ(wBlockCount, 1);
    SetDataPointer(0);
    EXPECT_LT(spDataBlockHeader, ImageBufferSize()) << "the terminator lies outside the image buffer";
    EXPECT_EXIT(
        {
            wCurrentBlock = 0;
            DeleteBlockCommand();
            std::exit(bDataFileLoaded == 0 && newCommands == 1 ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "");
}

// A .VOC file without a terminator keeps the zero byte after its bytes as the terminator only
// while the read buffer is as loaded. Every routine that resizes the buffer to exactly
// lFileLength (Pack4 here; Insert, Delete, Echo, UnPack4 and silence packing likewise) drops it:
// the walk then ends one byte past the buffer, and the commands read the type byte there.
TEST_F(ReviewFindings, ResizingAVocWithoutTerminatorLeavesTheLastBlockOutsideTheBuffer)
{
    ASSERT_EQ(LoadVoc(ImageBuilder().Data(131, 0, {5, 6, 7, 8, 9}).Build()), 1);
    ASSERT_EQ(wBlockCount, 2);
    wCurrentBlock = 0;
    ASSERT_EQ(CompressCommand4Bit(), 1);

    SetDataPointer(wBlockCount - 1);
    EXPECT_LT(spDataBlockHeader, ImageBufferSize()) << "the terminator lies outside the image buffer";

    // Packing the terminator must be refused; here it reads past the buffer first.
    EXPECT_EXIT(
        {
            wCurrentBlock = static_cast<WORD>(wBlockCount - 1);
            ClearMessageBoxLog();
            int packed = CompressCommand4Bit();
            std::exit(packed == 0 && MessageBoxLog().size() == 1 ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "");
}

// The loader takes DataOffset from the file without a lower bound, so a first block may overlap
// the 26-byte header (here at 19, where the header-length byte is 0, a terminator). Inserting a
// block there writes the block over the header's DataOffset, version and check value: the walk
// is lost and the saved file no longer loads. Refusing the file is the safe answer.
TEST_F(ReviewFindings, ADataOffsetInsideTheHeaderLetsInsertOverwriteTheHeader)
{
    Bytes file = ImageBuilder().Build();
    file[19] = 0;
    file[20] = 19;  // DataOffset 19
    if (!LoadVoc(file)) {
        ExpectOneMessage("Bad file header block!", "Tavro Error", MB_ICONEXCLAMATION);
        return;
    }
    ASSERT_EQ(wBlockCount, 1);
    wCurrentBlock = 0;
    bBlockType = BLOCK_MARKER;
    ASSERT_EQ(InsertBlockCommand(), 1);
    ASSERT_EQ(wBlockCount, 2);

    const auto* header = reinterpret_cast<const VFHEADER*>(ImageBytes());
    EXPECT_EQ(header->DataOffset, 19) << "the header was overwritten by the new block";
    EXPECT_EQ(header->FileID, VocCheckValue(header->FileVersion));
    SetDataPointer(0);
    EXPECT_EQ(ImageBytes()[spDataBlockHeader], BLOCK_MARKER);
}

// A loaded .VOC file may carry bytes after its terminator. When one of them is a zero, Delete
// lets the terminator go (another terminator follows) and lowers wBlockCount by one, but the
// walk now ends on that trailing zero one block later: the count no longer matches the image
// and its terminator can no longer be made current.
TEST_F(ReviewFindings, DeletingATerminatorFollowedByATrailingZeroMiscountsTheBlocks)
{
    Bytes file = ImageBuilder().Marker(7).End().Append({0}).Build();
    ASSERT_EQ(LoadVoc(file), 1);
    ASSERT_EQ(wBlockCount, 2);
    wCurrentBlock = 1;
    DeleteBlockCommand();

    WORD walked = 0;
    ASSERT_TRUE(CountBlocks(ImageBytes(), static_cast<DWORD>(lFileLength), ImageBufferSize(), &walked));
    EXPECT_EQ(wBlockCount, walked);
    SetDataPointer(static_cast<WORD>(wBlockCount - 1));
    EXPECT_EQ(ImageBytes()[spDataBlockHeader], BLOCK_END) << "the last block is not the terminator";
}
