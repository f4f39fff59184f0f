// New: the save question's three answers and the empty-file state it leaves.
#include "tests/support/window_fixture.h"

namespace {
// Drives the New command through a started window and checks the globals, menu states and message
// box log it leaves. The tests load a small image under a name with a saved flag, and where a
// question is expected they queue its answer before the command goes out, because SendMessage
// returns only when the handler has finished, question included. The log of commands, read with
// Count, shows what ran on the way, such as the Save behind a Yes. One test comes in through the
// system Close command, and the last shows how focus alone sets the unsaved mark.
Bytes SmallImage() { return ImageBuilder().Data(166, 0, {1, 2, 3, 128}).Marker(7).End().Build(); }
}  // namespace

TEST_F(WindowTest, NewAsksAboutUnsavedChangesNamingTheFileInMemory)
{
    Start();
    Load(SmallImage(), "song.voc", false);
    // A different name here lets the expected text prove that the question names the file in
    // memory and not the last one saved.
    std::strcpy(szLastFile, "older.voc");
    CommandsSeen().clear();
    QueueMessageBoxAnswer(IDNO);
    SendMessage(hWnd, WM_COMMAND, CMD_NEW, 0);
    ASSERT_EQ(MessageBoxLog().size(), 1u);
    const MessageBoxRecord& box = MessageBoxLog()[0];
    // New copies szFileName into szLastFile first.
    EXPECT_EQ(box.text, "File song.voc not saved. Save now?");
    EXPECT_EQ(box.caption, "Tavro");
    EXPECT_EQ(box.type & MB_TYPEMASK, MB_YESNOCANCEL);
    EXPECT_EQ(box.icon(), MB_ICONQUESTION);
    EXPECT_EQ(CommandsSeen().front(), CMD_NEW);
    // The test sent only New, so this Stop was issued by New itself, ahead of any other command.
    EXPECT_EQ(CommandsSeen()[1], CMD_STOP);
}

TEST_F(WindowTest, NewWithoutChangesAsksNothing)
{
    Start();
    Load(SmallImage(), "song.voc", true);
    SendMessage(hWnd, WM_COMMAND, CMD_NEW, 0);
    EXPECT_TRUE(MessageBoxLog().empty());
    EXPECT_FALSE(bDataFileLoaded);
    EXPECT_EQ(hMemoryData, nullptr);
}

TEST_F(WindowTest, NewCancelLeavesImageMenuAndFormatUntouched)
{
    Start();
    Load(SmallImage(), "song.voc", false);
    // Comparing the handle shows that the very same memory is still in use, not a copy with equal
    // bytes.
    HGLOBAL image = hMemoryData;
    lSamplingRate = 8000;
    bPackingFormat = 1;
    // Effects enabled and Insert grayed are the reverse of what a discard leaves, so a reset that
    // ran in spite of Cancel would show.
    EnableMenuItem(hMenu, CMD_SAVE, MF_ENABLED);
    EnableMenuItem(hMenu, CMD_SAVEAS, MF_ENABLED);
    EnableMenuItem(hMenu, MENU_POS_EFFECTS, MF_BYPOSITION | MF_ENABLED);
    EnableMenuItem(hMenu, CMD_INSERTBLOCK, MF_GRAYED);
    QueueMessageBoxAnswer(IDCANCEL);
    SendMessage(hWnd, WM_COMMAND, CMD_NEW, 0);
    EXPECT_TRUE(bCancel);
    EXPECT_EQ(hMemoryData, image);
    EXPECT_TRUE(bDataFileLoaded);
    EXPECT_FALSE(bDataSaved);
    EXPECT_EQ(lSamplingRate, 8000);
    EXPECT_EQ(bPackingFormat, 1);
    EXPECT_TRUE(Enabled(CMD_SAVE));
    EXPECT_TRUE(Enabled(CMD_SAVEAS));
    EXPECT_TRUE(PopupEnabled(MENU_POS_EFFECTS));
    EXPECT_FALSE(Enabled(CMD_INSERTBLOCK));
    EXPECT_EQ(Count(CMD_SAVE), 0);
}

TEST_F(WindowTest, NewNoDiscardsAndResetsMenuAndFormat)
{
    Start();
    Load(SmallImage(), "song.voc", false);
    lSamplingRate = 8000;
    bBlockOpen = 1;
    bSelected = 1;
    pcmwaveformat.wf.nSamplesPerSec = 8000;
    for (UINT id : {21u, 22u, 23u, 24u, 13u, 14u})
        EnableMenuItem(hMenu, id, MF_ENABLED);
    EnableMenuItem(hMenu, CMD_DELETEBLOCK, MF_GRAYED);
    EnableMenuItem(hMenu, MENU_POS_EFFECTS, MF_BYPOSITION | MF_ENABLED);
    EnableMenuItem(hMenu, MENU_POS_COMPRESSION, MF_BYPOSITION | MF_ENABLED);
    ShowWindow(hwndscroll, SW_SHOW);
    QueueMessageBoxAnswer(IDNO);
    SendMessage(hWnd, WM_COMMAND, CMD_NEW, 0);
    EXPECT_FALSE(bCancel);
    EXPECT_EQ(hMemoryData, nullptr);
    EXPECT_FALSE(bDataFileLoaded);
    EXPECT_TRUE(bDataSaved);
    EXPECT_EQ(lSamplingRate, 11025);
    EXPECT_EQ(lFileLength, 0);
    EXPECT_FALSE(bBlockOpen);
    EXPECT_FALSE(bSelected);
    EXPECT_EQ(pcmwaveformat.wf.nSamplesPerSec, 11025u);
    // 25 and 26 were not enabled above, but they have to end up grayed as well.
    for (UINT id : {21u, 22u, 23u, 24u, 13u, 14u, 25u, 26u})
        EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_TRUE(Enabled(CMD_INSERTBLOCK));
    EXPECT_TRUE(Enabled(CMD_DELETEBLOCK));
    EXPECT_FALSE(PopupEnabled(MENU_POS_EFFECTS));
    EXPECT_FALSE(PopupEnabled(MENU_POS_COMPRESSION));
    EXPECT_FALSE(IsWindowVisible(hwndscroll));
    EXPECT_EQ(Count(CMD_SAVE), 0);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "song.voc"));
}

TEST_F(WindowTest, NewYesSavesUnderTheSameNameThenDiscards)
{
    Start();
    // Kept for the comparison with the file, since New drops the image in memory after saving it.
    const Bytes image = SmallImage();
    Load(image, "song.voc", false);
    QueueMessageBoxAnswer(IDYES);
    SendMessage(hWnd, WM_COMMAND, CMD_NEW, 0);
    EXPECT_EQ(Count(CMD_SAVE), 1);
    EXPECT_FALSE(bCancel);
    EXPECT_EQ(ReadFileBytes((dir_ / "song.voc").string()), image);
    EXPECT_FALSE(bDataFileLoaded);
    EXPECT_EQ(hMemoryData, nullptr);
    EXPECT_FALSE(Enabled(CMD_SAVE));
}

TEST_F(WindowTest, NewYesStopsWhenSaveIsCancelledOrFails)
{
    struct Case {
        const char* name;
        bool otherName;  // the name in memory differs from the last one saved: Save goes through Save As
        bool failWrite;
    };
    for (const Case& c : {Case{"save as cancelled", true, false}, Case{"write failed", false, true}}) {
        SCOPED_TRACE(c.name);
        // The close is expected to be refused, so the second case normally runs in the window of
        // the first.
        if (!IsWindow(hWnd))
            Start();
        Load(SmallImage(), "song.voc", false);
        // This sends Save through Save As, whose dialog gets no driver here and so ends without a
        // name.
        if (c.otherName)
            std::strcpy(szLastFile, "earlier.voc");
        SetWriteFailure(c.failWrite ? 1 : 0);
        HGLOBAL image = hMemoryData;
        CommandsSeen().clear();
        QueueMessageBoxAnswer(IDYES);
        // The system Close command does not copy the name first.
        SendMessage(hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        EXPECT_TRUE(IsWindow(hWnd));
        EXPECT_TRUE(bCancel);
        EXPECT_EQ(hMemoryData, image);
        EXPECT_TRUE(bDataFileLoaded);
        EXPECT_EQ(Count(CMD_SAVE), 1);
        EXPECT_EQ(Count(CMD_SAVEAS), c.otherName ? 1 : 0);
        EXPECT_FALSE(std::filesystem::exists(dir_ / "song.voc"));
        ClearMessageBoxLog();
        SetWriteFailure(0);
    }
}

TEST_F(WindowTest, FocusingAValueEditMarksTheFileChangedWithoutEnablingSave)
{
    Start();
    Load(SmallImage(), "song.voc", true);
    for (HWND edit : {hwndedit, hwndbigedit}) {
        // Reset for each edit, or the second would pass on the flags set by the first.
        bDataSaved = 1;
        bBlockDataChanged = 0;
        ShowWindow(edit, SW_SHOW);
        DriveFocus(edit);
        EXPECT_TRUE(HasFocus(edit));
        EXPECT_TRUE(bBlockDataChanged);
        EXPECT_FALSE(bDataSaved);
        EXPECT_FALSE(Enabled(CMD_SAVE));
        SetFocus(hWnd);
        PumpEvents();
    }
}
