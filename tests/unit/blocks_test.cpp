// Block insertion and deletion and their command bodies.
#include "tests/support/test_support.h"

#include "platform/message.h"
#include "voice/blocks.h"

namespace {
// Runs InsertBlockCommand and DeleteBlockCommand on small VOC images and compares the outcome as a
// whole: image bytes, buffer size, block count, current index and the saved flag. The commands
// take their input from globals, so a test sets the document, wCurrentBlock and bBlockType before
// the call. Deleting the only block goes through the window in hWnd, so the fixture gives it one
// whose procedure counts the command and resets the document.
int newCommands = 0;

// The main window's part in deletion: New (16) resets the document.
LRESULT RecordingWindow(HWND, UINT message, WPARAM wParam, LPARAM)
{
    // The counter is checked as soon as DeleteBlockCommand returns and no message loop runs here,
    // so the command has to arrive within that call.
    if (message == WM_COMMAND && wParam == 16) {
        ++newCommands;
        ResetDocumentState();
    }
    return 0;
}

class BlocksTest : public RoutineTest {
protected:
    void SetUp() override
    {
        RoutineTest::SetUp();
        newCommands = 0;
        hWnd = CreateWindowObject(RecordingWindow, nullptr, 0);
    }
    void TearDown() override
    {
        DestroyWindowObject(hWnd);
        RoutineTest::TearDown();
    }
};

// 26 header bytes, 9 for the data block (4 head, rate, packing, 3 samples), 6 for the marker and 1
// terminator: 42 bytes and three blocks, the terminator counted.
const Bytes IMAGE = ImageBuilder().Data(131, 0, {1, 2, 3}).Marker(9).End().Build();
}  // namespace

TEST_F(BlocksTest, InsertIntoNoDocumentCreatesUntitled)
{
    // The blocks column holds the raw bytes of the new block: type, three length bytes with the
    // low one first, body. Type 0 leaves two zero bytes after the header yet a count of 1.
    const struct {
        BYTE type;
        Bytes blocks;
        WORD count;
    } cases[] = {
        {0, {0}, 1},
        {1, {1, 3, 0, 0, 131, 0, 0x80}, 2},
        {2, {2, 1, 0, 0, 0x80}, 2},
        {3, {3, 3, 0, 0, 0, 0, 131}, 2},
        {4, {4, 2, 0, 0, 0x00, 0x01}, 2},
        {5, {5, 1, 0, 0, 0}, 2},
        {6, {6, 2, 0, 0, 0, 0}, 2},
        {7, {7, 0, 0, 0}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        ResetDocumentState();
        bBlockType = c.type;
        ASSERT_EQ(InsertBlockCommand(), 1);
        Bytes expected = ImageBuilder().Append(c.blocks).End().Build();
        EXPECT_EQ(CurrentImage(), expected);
        EXPECT_EQ(lFileLength, static_cast<LONG>(expected.size()));
        EXPECT_EQ(ImageBufferSize(), expected.size());
        EXPECT_EQ(wBlockCount, c.count);
        EXPECT_EQ(wCurrentBlock, 0);
        EXPECT_STREQ(szFileName, "Untitled.VOC");
        EXPECT_EQ(bDataFileLoaded, 1);
        EXPECT_EQ(bDataSaved, 0);
    }
    EXPECT_EQ(lFileLength, 26 + 4 + 1);
}

TEST_F(BlocksTest, NewDataIntoNoDocumentIs34Bytes)
{
    bBlockType = 1;
    ASSERT_EQ(InsertBlockCommand(), 1);
    // 26 header + 4 head + 2 for rate and packing + 1 sample + 1 terminator.
    EXPECT_EQ(lFileLength, 34);
    bBlockType = 0;
    // Without the reset the second insert would go into the document just made.
    ResetDocumentState();
    ASSERT_EQ(InsertBlockCommand(), 1);
    EXPECT_EQ(lFileLength, 28);
    EXPECT_EQ(wBlockCount, 1);
}

TEST_F(BlocksTest, InsertGoesInFrontOfTheCurrentBlock)
{
    // Index 2 is the terminator, so inserting there appends. The last row puts a terminator in the
    // middle, and the count of 4 includes what follows it.
    const struct {
        WORD at;
        BYTE type;
        Bytes expected;
    } cases[] = {
        {2, 3, ImageBuilder().Data(131, 0, {1, 2, 3}).Marker(9).Silence(0, 131).End().Build()},
        {1, 2, ImageBuilder().Data(131, 0, {1, 2, 3}).Continuation({0x80}).Marker(9).End().Build()},
        {0, 5, ImageBuilder().Message("").Data(131, 0, {1, 2, 3}).Marker(9).End().Build()},
        {1, 0, ImageBuilder().Data(131, 0, {1, 2, 3}).End().Marker(9).End().Build()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.at);
        InstallImage(IMAGE);
        wCurrentBlock = c.at;
        bBlockType = c.type;
        ASSERT_EQ(InsertBlockCommand(), 1);
        EXPECT_EQ(CurrentImage(), c.expected);
        EXPECT_EQ(ImageBufferSize(), c.expected.size());
        EXPECT_EQ(wBlockCount, 4);
        EXPECT_EQ(wCurrentBlock, c.at);
        EXPECT_EQ(ImageBytes()[spDataBlockHeader], c.type);  // the new block is current
        EXPECT_EQ(bDataSaved, 0);
    }
}

TEST_F(BlocksTest, InsertWithoutMemoryChangesNothing)
{
    bBlockType = 1;
    SetAllocationFailure(1);
    EXPECT_EQ(InsertBlockCommand(), 0);
    ExpectOneMessage("No memory available!", "Tavro Error", MB_ICONHAND);
    EXPECT_EQ(hMemoryData, nullptr);
    EXPECT_EQ(bDataFileLoaded, 0);
    EXPECT_EQ(lFileLength, 0);
    EXPECT_EQ(wBlockCount, 0);

    ClearMessageBoxLog();
    InstallImage(IMAGE);
    wCurrentBlock = 1;
    // Set after the install, so that the command's allocation is the one to fail.
    SetAllocationFailure(1);
    EXPECT_EQ(InsertBlockCommand(), 0);
    ExpectOneMessage("No memory available!", "Tavro Error", MB_ICONHAND);
    EXPECT_EQ(CurrentImage(), IMAGE);
    EXPECT_EQ(ImageBufferSize(), IMAGE.size());
    EXPECT_EQ(wBlockCount, 3);
    EXPECT_EQ(bDataSaved, 1);
}

TEST_F(BlocksTest, InsertRefusedAtTheBlockCountLimit)
{
    ImageBuilder builder;
    // 65534 repeat ends and the terminator make 65535, the highest count a WORD holds; one more
    // would wrap to 0.
    for (int i = 0; i < 65534; ++i)
        builder.RepeatEnd();
    const Bytes image = builder.End().Build();
    InstallImage(image);
    ASSERT_EQ(wBlockCount, 65535);
    bBlockType = 7;
    EXPECT_EQ(InsertBlockCommand(), 0);
    ExpectOneMessage("No memory available!", "Tavro Error", MB_ICONHAND);
    EXPECT_TRUE(CurrentImage() == image);
    EXPECT_EQ(wBlockCount, 65535);
}

TEST_F(BlocksTest, DeleteRemovesTheCurrentBlock)
{
    const Bytes image = ImageBuilder().Marker(1).Data(131, 0, Repeated(5, 10)).Message("hi").End().Build();
    const struct {
        WORD at;
        Bytes expected;
    } cases[] = {
        {0, ImageBuilder().Data(131, 0, Repeated(5, 10)).Message("hi").End().Build()},
        {1, ImageBuilder().Marker(1).Message("hi").End().Build()},  // 10 samples: 16 bytes
        {2, ImageBuilder().Marker(1).Data(131, 0, Repeated(5, 10)).End().Build()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.at);
        InstallImage(image);
        wCurrentBlock = c.at;
        ASSERT_EQ(DeleteBlockCommand(), 1);
        EXPECT_EQ(CurrentImage(), c.expected);
        EXPECT_EQ(ImageBufferSize(), c.expected.size());
        EXPECT_EQ(wBlockCount, 3);
        // The index stays and the following block moves into its place.
        EXPECT_EQ(wCurrentBlock, c.at);
        EXPECT_EQ(bDataSaved, 0);
    }
    // The last block before the terminator: the terminator becomes current.
    EXPECT_EQ(ImageBytes()[spDataBlockHeader], BLOCK_END);
    EXPECT_EQ(newCommands, 0);
}

TEST_F(BlocksTest, DeletingTheOnlyBlockResetsTheDocument)
{
    InstallImage(ImageBuilder().End().Build());
    ASSERT_EQ(wBlockCount, 1);
    bDataSaved = 0;
    // The result is 0 although the document has gone, so it does not mean that nothing happened.
    EXPECT_EQ(DeleteBlockCommand(), 0);
    EXPECT_EQ(newCommands, 1);
    EXPECT_EQ(bDataFileLoaded, 0);
    EXPECT_EQ(hMemoryData, nullptr);
    EXPECT_EQ(bDataSaved, 1);
    EXPECT_TRUE(MessageBoxLog().empty());

    EXPECT_EQ(DeleteBlockCommand(), 0);  // no document: nothing
    EXPECT_EQ(newCommands, 1);
}

TEST_F(BlocksTest, TheLastTerminatorStays)
{
    InstallImage(IMAGE);
    wCurrentBlock = 2;
    EXPECT_EQ(DeleteBlockCommand(), 0);
    EXPECT_EQ(CurrentImage(), IMAGE);
    EXPECT_EQ(wBlockCount, 3);
    EXPECT_EQ(bDataSaved, 1);

    // A terminator inserted in the middle may go again: another one follows it.
    wCurrentBlock = 1;
    bBlockType = 0;
    // The insert leaves index 1 on the new terminator, so the delete takes out that one and
    // restores IMAGE byte for byte.
    ASSERT_EQ(InsertBlockCommand(), 1);
    ASSERT_EQ(DeleteBlockCommand(), 1);
    EXPECT_EQ(CurrentImage(), IMAGE);
    EXPECT_EQ(wBlockCount, 3);
}
