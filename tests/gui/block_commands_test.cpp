// Insert New Block (27) and Delete Block (28) through their dialog and question.
#include "platform/controls.h"
#include "tests/support/window_fixture.h"

namespace {
// The type byte is followed by a three-byte length, low byte first: 5 covers the rate byte, the
// packing byte and three samples. The rate byte 131 gives 1000000 / (256 - 131) = 8000 Hz.
const Bytes DATA_BLOCK = {BLOCK_DATA, 5, 0, 0, 131, 0, 10, 20, 30};  // three samples at 8000 Hz

// A document image starts with these 26 bytes, so the first block begins at offset 26.
Bytes Header()
{
    Bytes h(26);
    WriteStandardHeader(h.data());
    return h;
}

Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Call this before sending CMD_INSERTBLOCK, since the driver acts once the dialog opens. The type
// is captured by value because this function has returned by then.
void ChooseType(int type)
{
    QueueDialogDriver([type](HWND dialog) {
        DriveSelect(dialog, ID_INSERT_TYPE, type);
        DrivePress(dialog, ID_INSERT_OK);
    });
}

struct InsertCase {
    const char* name;
    int type;
    Bytes block;  // what goes in front of the current block
};
// GoogleTest picks this up by its name and prints the case's name in place of the struct's raw
// bytes.
void PrintTo(const InsertCase& c, std::ostream* os) { *os << c.name; }
}  // namespace

class BlockCommandTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        Start();
    }
    // A saved document of one data block with the terminator current.
    void LoadDataBlock()
    {
        Load(Join({Header(), DATA_BLOCK, {BLOCK_END}}), "one.voc", true);
        // Blocks count from 0: the data block is 0 and the terminator 1.
        wCurrentBlock = 1;
    }
};

class InsertTypeTest : public BlockCommandTest, public ::testing::WithParamInterface<InsertCase> {};

TEST_P(InsertTypeTest, GoesInFrontOfTheCurrentBlockWithItsFirstContent)
{
    LoadDataBlock();
    ChooseType(GetParam().type);
    SendMessage(hWnd, WM_COMMAND, CMD_INSERTBLOCK, 0);
    // The terminator was current, so the new block lands between the data block and the
    // terminator, and both keep their bytes.
    EXPECT_EQ(CurrentImage(), Join({Header(), DATA_BLOCK, GetParam().block, {BLOCK_END}}));
    EXPECT_EQ(bBlockType, GetParam().type);
    EXPECT_EQ(wBlockCount, 3);
    EXPECT_EQ(wCurrentBlock, 1) << "the new block is the current one";
    EXPECT_FALSE(bDataSaved);
    EXPECT_TRUE(Enabled(CMD_SAVE));
    EXPECT_TRUE(Enabled(CMD_SAVEAS));
    EXPECT_TRUE(MessageBoxLog().empty());
}

// End Data is a bare type byte; the others carry a three-byte length. New Data has length 3 for
// rate 131, packing 0 and one sample of 0x80, while Repeat End has length 0. The marker's bytes 0,
// 1 are stored low byte first and make 256. The last argument builds test names, which must be
// unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    EveryType, InsertTypeTest,
    ::testing::Values(InsertCase{"EndData", 0, {0}}, InsertCase{"NewData", 1, {1, 3, 0, 0, 131, 0, 0x80}},
                      InsertCase{"ContinuationData", 2, {2, 1, 0, 0, 0x80}},
                      InsertCase{"Silence", 3, {3, 3, 0, 0, 0, 0, 131}}, InsertCase{"Marker", 4, {4, 2, 0, 0, 0, 1}},
                      InsertCase{"Message", 5, {5, 1, 0, 0, 0}}, InsertCase{"RepeatStart", 6, {6, 2, 0, 0, 0, 0}},
                      InsertCase{"RepeatEnd", 7, {7, 0, 0, 0}}),
    [](const ::testing::TestParamInfo<InsertCase>& row) { return std::string(row.param.name); });

TEST_F(BlockCommandTest, InsertDialogOffersTheEightTypesInOrderFromEndData)
{
    std::vector<std::string> entries;
    // -2 differs from both CB_ERR (-1) and the expected 0, so a driver that never ran is noticed.
    LRESULT selected = -2;
    QueueDialogDriver([&](HWND dialog) {
        LRESULT count = SendDlgItemMessage(dialog, ID_INSERT_TYPE, CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            // CB_GETLBTEXT takes no buffer size, so the array must hold the longest entry with its
            // ending zero: "Continuation Data" needs 18 bytes.
            char text[40] = {};
            SendDlgItemMessage(dialog, ID_INSERT_TYPE, CB_GETLBTEXT, WPARAM(i), reinterpret_cast<LPARAM>(text));
            entries.push_back(text);
        }
        selected = SendDlgItemMessage(dialog, ID_INSERT_TYPE, CB_GETCURSEL, 0, 0);
        DriveKey(dialog, DriveKeyName::Enter);  // "Ok" is the default button
    });
    SendMessage(hWnd, WM_COMMAND, CMD_INSERTBLOCK, 0);
    EXPECT_EQ(entries, (std::vector<std::string>{"End Data", "New Data", "Continuation Data", "Silence", "Marker",
                                                 "Message", "Repeat Start", "Repeat End"}));
    EXPECT_EQ(selected, 0);
    EXPECT_EQ(DialogLog(), std::vector<std::string>{"INSERTBLOCK"});
    // One zero byte is the inserted block and the other the terminator that a new document gets.
    EXPECT_EQ(CurrentImage(), Join({Header(), {0, 0}})) << "Enter inserted an End Data block";
}

TEST_F(BlockCommandTest, InsertIntoNoDocumentMakesUntitled)
{
    // The image and the count can disagree on purpose. Inserting End Data gives two zero bytes but
    // one block, because counting stops at the first terminator.
    struct Case {
        int type;
        Bytes image;
        WORD blocks;
    };
    for (const Case& c :
         {Case{1, Join({Header(), {1, 3, 0, 0, 131, 0, 0x80, 0}}), 2}, Case{0, Join({Header(), {0, 0}}), 1}}) {
        SCOPED_TRACE(c.type);
        bDataSaved = 1;  // the last round's document goes without a question
        SendMessage(hWnd, WM_COMMAND, CMD_NEW, 0);
        // With another name in place, "Untitled.VOC" below must have been set by the insert
        // itself.
        std::strcpy(szFileName, "old.voc");
        ChooseType(c.type);
        SendMessage(hWnd, WM_COMMAND, CMD_INSERTBLOCK, 0);
        EXPECT_EQ(CurrentImage(), c.image);
        EXPECT_EQ(lFileLength, LONG(c.image.size()));
        EXPECT_EQ(wBlockCount, c.blocks);
        EXPECT_EQ(wCurrentBlock, 0);
        EXPECT_STREQ(szFileName, "Untitled.VOC");
        EXPECT_TRUE(bDataFileLoaded);
        EXPECT_FALSE(bDataSaved);
        // An untitled document gets Save As but not Save, unlike the loaded one in the type test
        // above, which gets both.
        EXPECT_FALSE(Enabled(CMD_SAVE));
        EXPECT_TRUE(Enabled(CMD_SAVEAS));
    }
}

TEST_F(BlockCommandTest, InsertCancelledByButtonOrEscapeChangesNothing)
{
    for (bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "Cancel");
        LoadDataBlock();
        const Bytes before = CurrentImage();
        // Cleared first, so the check after the command shows that cancelling set it.
        bCancel = 0;
        QueueDialogDriver([escape](HWND dialog) {
            // A type other than the preselected one is picked, so the test also covers a choice
            // made and then dropped.
            DriveSelect(dialog, ID_INSERT_TYPE, 4);
            if (escape)
                DriveKey(dialog, DriveKeyName::Escape);
            else
                DrivePress(dialog, ID_INSERT_CANCEL);
        });
        SendMessage(hWnd, WM_COMMAND, CMD_INSERTBLOCK, 0);
        EXPECT_TRUE(bCancel);
        EXPECT_EQ(CurrentImage(), before);
        EXPECT_TRUE(bDataSaved);
        EXPECT_FALSE(Enabled(CMD_SAVE));
        EXPECT_FALSE(Enabled(CMD_SAVEAS));
    }
}

TEST_F(BlockCommandTest, InsertWithoutMemoryTellsSoAndKeepsTheDocument)
{
    for (bool document : {false, true}) {
        SCOPED_TRACE(document ? "growing a document" : "a new document");
        SendMessage(hWnd, WM_COMMAND, CMD_NEW, 0);
        if (document)
            LoadDataBlock();
        // In the first round there is no document, and the same comparison then checks that none
        // has appeared.
        const Bytes before = CurrentImage();
        ClearMessageBoxLog();
        ChooseType(BLOCK_SILENCE);
        // The failure is armed last, after the document has been loaded, so that it hits the
        // insert and not the setup.
        SetAllocationFailure(1);
        SendMessage(hWnd, WM_COMMAND, CMD_INSERTBLOCK, 0);
        ASSERT_EQ(MessageBoxLog().size(), 1u);
        EXPECT_EQ(MessageBoxLog()[0].text, "No memory available!");
        EXPECT_EQ(MessageBoxLog()[0].caption, "Tavro Error");
        EXPECT_EQ(MessageBoxLog()[0].icon(), MB_ICONHAND);
        EXPECT_EQ(bDataFileLoaded, document);
        EXPECT_EQ(CurrentImage(), before);
        EXPECT_TRUE(bDataSaved);
        EXPECT_FALSE(Enabled(CMD_SAVE));
        EXPECT_FALSE(Enabled(CMD_SAVEAS));
    }
}

TEST_F(BlockCommandTest, DeleteAsksWithNoAsTheDefaultAndNoKeepsTheBlock)
{
    LoadDataBlock();
    wCurrentBlock = 0;
    const Bytes before = CurrentImage();
    SendMessage(hWnd, WM_COMMAND, CMD_DELETEBLOCK, 0);  // unattended: the default answer
    ASSERT_EQ(MessageBoxLog().size(), 1u);
    EXPECT_EQ(MessageBoxLog()[0].text, "Are you sure you want to delete this block?");
    EXPECT_EQ(MessageBoxLog()[0].caption, "Tavro");
    EXPECT_EQ(MessageBoxLog()[0].type, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
    // MB_DEFBUTTON2 on a Yes/No box makes No the default, so pressing Enter by reflex deletes
    // nothing.
    EXPECT_EQ(MessageBoxDefaultAnswer(MessageBoxLog()[0].type), IDNO);
    EXPECT_EQ(CurrentImage(), before);
    EXPECT_TRUE(bDataSaved);
    EXPECT_FALSE(Enabled(CMD_SAVE));
}

TEST_F(BlockCommandTest, DeleteAnsweredYesRemovesTheBlockAndItsSamples)
{
    LoadDataBlock();
    wCurrentBlock = 0;
    QueueMessageBoxAnswer(IDYES);
    SendMessage(hWnd, WM_COMMAND, CMD_DELETEBLOCK, 0);
    EXPECT_EQ(CurrentImage(), Join({Header(), {BLOCK_END}}));
    // The image was 26 header bytes, a 9-byte data block and the terminator, 36 in all. Removing
    // three samples and the six bytes in front of them leaves 27.
    EXPECT_EQ(lFileLength, 36 - (3 + 6));
    EXPECT_EQ(wBlockCount, 1);
    EXPECT_EQ(wCurrentBlock, 0) << "the terminator is now current";
    EXPECT_FALSE(bDataSaved);
    EXPECT_TRUE(Enabled(CMD_SAVE));
    EXPECT_TRUE(Enabled(CMD_SAVEAS));
    // A terminator is still left, so the document stays and the reset through CMD_NEW is not used.
    EXPECT_EQ(Count(CMD_NEW), 0);
}

TEST_F(BlockCommandTest, DeletingTheLastBlockResetsWithoutASaveQuestion)
{
    // The terminator is the whole document here, so deleting it leaves no block and leads to the
    // reset checked below.
    Load(Join({Header(), {BLOCK_END}}), "end.voc", false);
    QueueMessageBoxAnswer(IDYES);
    SendMessage(hWnd, WM_COMMAND, CMD_DELETEBLOCK, 0);
    // The document was changed by the delete, yet the reset must not ask about saving. Such a
    // question would be a second entry in the log.
    EXPECT_EQ(MessageBoxLog().size(), 1u) << "only the delete question";
    EXPECT_EQ(Count(CMD_NEW), 1);
    EXPECT_FALSE(bDataFileLoaded);
    EXPECT_TRUE(bDataSaved);
    EXPECT_EQ(hMemoryData, nullptr);
    EXPECT_EQ(lFileLength, 0);
    EXPECT_FALSE(Enabled(CMD_SAVE));
    EXPECT_FALSE(Enabled(CMD_SAVEAS));
}

TEST_F(BlockCommandTest, DeleteWithoutADocumentAsksNothing)
{
    SendMessage(hWnd, WM_COMMAND, CMD_DELETEBLOCK, 0);
    EXPECT_TRUE(MessageBoxLog().empty());
    // The stop command is sent even when there is nothing to delete.
    EXPECT_EQ(Count(CMD_STOP), 1);
}

TEST_F(BlockCommandTest, TheFinalTerminatorStaysWhileBlocksPrecedeIt)
{
    LoadDataBlock();
    const Bytes before = CurrentImage();
    const int beeps = MessageBeepCount();
    // With Yes queued, the block cannot have stayed merely because the default answer is No.
    QueueMessageBoxAnswer(IDYES);
    SendMessage(hWnd, WM_COMMAND, CMD_DELETEBLOCK, 0);
    EXPECT_EQ(CurrentImage(), before);
    EXPECT_EQ(wBlockCount, 2);
    EXPECT_TRUE(bDataSaved);
    EXPECT_FALSE(Enabled(CMD_SAVE));
    // The refusal shows as one beep, with the document still counted as saved.
    EXPECT_EQ(MessageBeepCount(), beeps + 1);
}
