// Edits of loaded .VOC files at the edges of the format: no terminator, bytes after the terminator.
#include "tests/support/test_support.h"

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

class LoadedVocEditTest : public RoutineTest {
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
        return LoadVoiceFile();
    }
};
}  // namespace

// A .VOC file of its 26-byte header alone loads as one block, the terminator the loader adds.
// Deleting it resets the document (run in a child: a wrong move count would crash).
TEST_F(LoadedVocEditTest, DeletingTheOnlyBlockOfAHeaderOnlyFileResets)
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

// The same after an edit: a .VOC file without a terminator, its data block deleted, keeps the
// terminator inside the (now exact) buffer, and deleting that resets the document.
TEST_F(LoadedVocEditTest, DeletingEveryBlockOfAFileWithoutTerminatorResets)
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

// A .VOC file without a terminator: every routine that resizes the image to exactly lFileLength
// (Pack4 here) keeps the terminator inside it, so later commands never read past the buffer.
TEST_F(LoadedVocEditTest, ResizingAFileWithoutTerminatorKeepsTheTerminator)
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

// A loaded .VOC file may carry bytes after its terminator, zeros among them. Its terminator is
// the last block and stays: the count keeps matching the walk.
TEST_F(LoadedVocEditTest, TheLastTerminatorStaysWhenZeroBytesFollowIt)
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
