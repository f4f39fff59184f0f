// The File commands end to end through the real file dialog: Open of each kind, Save As under
// each kind with the overwrite question, Save, the save question of New, Exit and Close, failing
// writes and files the loader refuses, and the menu states they leave.
#include "platform/controls.h"
#include "tests/support/window_fixture.h"

#include <functional>

namespace fs = std::filesystem;

namespace {

Bytes Samples() { return {10, 20, 30, 128, 250, 0, 77}; }

Bytes WavFile(DWORD rate, const Bytes& samples, WORD channels = 1, WORD bits = 8)
{
    return WithSamples(WaveHeader(rate, DWORD(samples.size()), channels, bits), samples);
}

// A document of 8000 Hz samples with a marker after them.
Bytes VocImage() { return ImageBuilder().Data(131, 0, Samples()).Marker(5).End().Build(); }

// What the user does in the file dialog: a type button (0: none), the name, OK.
std::function<void(HWND)> Choose(int button, const std::string& name)
{
    return [button, name](HWND dialog) {
        if (button)
            DrivePress(dialog, button);
        DriveSetText(dialog, ID_FILE_ENTRY, name.c_str());
        DrivePress(dialog, ID_FILE_OK);
    };
}

void Cancel(HWND dialog) { DrivePress(dialog, ID_FILE_CANCEL); }
}  // namespace

class FileCommandsTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        StartInTestDirectory();
    }
    // Starts the window with the file dialog listing the test directory.
    void StartInTestDirectory()
    {
        Start();
        std::strcpy(szFileSpec, (dir_.string() + "/*.voc").c_str());
    }
    std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }
    // Opens `name` of the kind `button` through the menu and the dialog.
    void OpenFile(int button, const std::string& name)
    {
        QueueDialogDriver(Choose(button, name));
        Menu(CMD_OPEN);
    }
    // Chooses a menu item and lets the command run.
    static void Menu(UINT id)
    {
        ASSERT_TRUE(ChooseMenuItem(hWnd, id));
        PumpEvents();
    }
    // A document loaded from `name` and then changed.
    void OpenChanged(const std::string& name)
    {
        WriteFileBytes(PathOf(name), VocImage());
        OpenFile(ID_FILE_VOC, name);
        ASSERT_TRUE(bDataFileLoaded);
        SendMessage(hWnd, WM_COMMAND, ID_EDIT, MAKELONG(0, EN_SETFOCUS));
        ASSERT_FALSE(bDataSaved);
    }
    static void ExpectOneMessage(const char* text, const char* caption, UINT type)
    {
        ASSERT_EQ(MessageBoxLog().size(), 1u);
        EXPECT_EQ(MessageBoxLog()[0].text, text);
        EXPECT_EQ(MessageBoxLog()[0].caption, caption);
        EXPECT_EQ(MessageBoxLog()[0].type & (MB_TYPEMASK | MB_ICONMASK), type);
    }
    static void ExpectLoadedMenu()
    {
        EXPECT_TRUE(Enabled(CMD_SAVEAS));
        EXPECT_FALSE(Enabled(CMD_SAVE));
        EXPECT_TRUE(PopupEnabled(MENU_POS_EFFECTS));
        EXPECT_TRUE(PopupEnabled(MENU_POS_COMPRESSION));
    }
    static void ExpectEmptyMenu()
    {
        EXPECT_FALSE(Enabled(CMD_SAVEAS));
        EXPECT_FALSE(Enabled(CMD_SAVE));
        EXPECT_FALSE(PopupEnabled(MENU_POS_EFFECTS));
        EXPECT_FALSE(PopupEnabled(MENU_POS_COMPRESSION));
    }
};

TEST_F(FileCommandsTest, OpenReadsEachKindThroughTheDialog)
{
    struct Case {
        int button;
        const char* file;
        const char* typed;
        Bytes bytes;
        Bytes image;
        LONG rate;
    };
    const Case cases[] = {
        {ID_FILE_WAV, "tone.wav", "tone.wav", WavFile(8000, Samples()),
         ImageBuilder().Data(131, 0, Samples()).End().Build(), 8000},
        {ID_FILE_WAV, "Eleven.WAV", "eleven.wav", WavFile(11025, Samples()),
         ImageBuilder().Data(166, 0, Samples()).End().Build(), 11111},  // the rate as the time constant gives it back
        {ID_FILE_VOC, "song.voc", "song", VocImage(), VocImage(), 8000},
        {ID_FILE_SND, "raw.snd", "raw.snd", Samples(), ImageBuilder().Data(131, 0, Samples()).End().Build(), 8000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        WriteFileBytes(PathOf(c.file), c.bytes);
        OpenFile(c.button, c.typed);
        EXPECT_TRUE(MessageBoxLog().empty());
        ASSERT_TRUE(bDataFileLoaded);
        EXPECT_TRUE(bDataSaved);
        EXPECT_EQ(CurrentImage(), c.image);
        EXPECT_EQ(lSamplingRate, c.rate);
        EXPECT_STREQ(szFileName, c.file);
        EXPECT_STREQ(szLastFile, c.file);
        EXPECT_EQ(std::string(szFilePath), dir_.string() + "/");
        // Loaded, the image counts as a .VOC file.
        EXPECT_TRUE(bVocFile);
        EXPECT_FALSE(bWavFile);
        ExpectLoadedMenu();
    }
    EXPECT_EQ(DialogLog(), std::vector<std::string>(4, "OPENFILE"));
}

TEST_F(FileCommandsTest, OpenCancelledInTheDialogChangesNothing)
{
    WriteFileBytes(PathOf("song.voc"), VocImage());
    OpenFile(ID_FILE_VOC, "song.voc");
    HGLOBAL image = hMemoryData;
    QueueDialogDriver(Cancel);
    Menu(CMD_OPEN);
    EXPECT_EQ(hMemoryData, image);
    EXPECT_STREQ(szFileName, "song.voc");
    EXPECT_FALSE(bCancel);
    ExpectLoadedMenu();
}

TEST_F(FileCommandsTest, SaveAsWritesEachKind)
{
    struct Case {
        int button;
        const char* name;
        Bytes bytes;
    };
    const Case cases[] = {
        {ID_FILE_VOC, "copy.voc", VocImage()},
        {ID_FILE_WAV, "copy.wav", WavFile(8000, Samples())},
        {ID_FILE_SND, "copy.snd", Samples()},
        {ID_FILE_WAV, "no extension", WavFile(8000, Samples())},
    };
    WriteFileBytes(PathOf("song.voc"), VocImage());
    OpenFile(ID_FILE_VOC, "song.voc");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearMessageBoxLog();
        QueueDialogDriver(Choose(c.button, c.name));
        Menu(CMD_SAVEAS);
        EXPECT_TRUE(MessageBoxLog().empty());  // a new file: no question
        EXPECT_EQ(ReadFileBytes(PathOf(c.name)), c.bytes);
        EXPECT_STREQ(szFileName, c.name);
        EXPECT_STREQ(szLastFile, c.name);
        EXPECT_FALSE(bCancel);
        EXPECT_FALSE(Enabled(CMD_SAVE));
        EXPECT_TRUE(bDataSaved);
        // The image itself is untouched.
        EXPECT_EQ(CurrentImage(), VocImage());
    }
    EXPECT_EQ(ReadFileBytes(PathOf("song.voc")), VocImage());
}

TEST_F(FileCommandsTest, SaveAsOntoAnExistingFileAsksFirst)
{
    const Bytes old = {'o', 'l', 'd'};
    const Bytes wav = WavFile(8000, Samples());
    struct Case {
        int answer;
        Bytes taken;        // taken.wav afterwards
        const char* fresh;  // what the second dialog names after No
        const char* name;   // szFileName afterwards
        bool cancelled;
    };
    const Case cases[] = {
        {IDYES, wav, nullptr, "taken.wav", false},
        {IDNO, old, "fresh.wav", "fresh.wav", false},
        {IDCANCEL, old, nullptr, "song.voc", true},
    };
    WriteFileBytes(PathOf("song.voc"), VocImage());
    OpenFile(ID_FILE_VOC, "song.voc");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        WriteFileBytes(PathOf("taken.wav"), old);
        fs::remove(dir_ / "fresh.wav");
        std::strcpy(szFileName, "song.voc");
        std::strcpy(szLastFile, "song.voc");
        ClearMessageBoxLog();
        CommandsSeen().clear();
        QueueMessageBoxAnswer(c.answer);
        QueueDialogDriver(Choose(ID_FILE_WAV, "TAKEN.WAV"));
        if (c.fresh)
            QueueDialogDriver(Choose(ID_FILE_WAV, c.fresh));
        Menu(CMD_SAVEAS);
        ExpectOneMessage("File exists. Overwrite?", "Tavro", MB_YESNOCANCEL | MB_ICONQUESTION);
        EXPECT_EQ(ReadFileBytes(PathOf("taken.wav")), c.taken);
        EXPECT_EQ(fs::exists(dir_ / "fresh.wav"), c.fresh != nullptr);
        if (c.fresh) {
            EXPECT_EQ(ReadFileBytes(PathOf(c.fresh)), wav);
            // No asks again for a name.
            EXPECT_EQ(Count(CMD_SAVEAS), 2);
        }
        EXPECT_STREQ(szFileName, c.name);
        EXPECT_STREQ(szLastFile, c.cancelled ? "song.voc" : c.name);
        EXPECT_EQ(bCancel, BOOL(c.cancelled));
        EXPECT_TRUE(bDataFileLoaded);
    }
}

// Cancel at the overwrite question, or No and then Cancel in the dialog that follows, puts back
// the directory and the kind with the name: Save then writes the document where and as it was.
TEST_F(FileCommandsTest, CancellingAroundTheOverwriteQuestionLeavesSaveWritingTheFileInMemory)
{
    fs::create_directory(dir_ / "elsewhere");
    for (int answer : {IDCANCEL, IDNO}) {
        SCOPED_TRACE(answer);
        OpenChanged("song.voc");
        WriteFileBytes(PathOf("elsewhere/taken.wav"), {'o'});
        QueueMessageBoxAnswer(answer);
        QueueDialogDriver([](HWND dialog) {
            DrivePress(dialog, ID_FILE_WAV);
            DriveSetText(dialog, ID_FILE_ENTRY, "elsewhere/taken.wav");
            DrivePress(dialog, ID_FILE_OK);
        });
        if (answer == IDNO)
            QueueDialogDriver(Cancel);
        Menu(CMD_SAVEAS);
        ASSERT_TRUE(bCancel);
        EXPECT_STREQ(szFileName, "song.voc");
        EXPECT_EQ(std::string(szFilePath), dir_.string() + "/");
        WriteFileBytes(PathOf("song.voc"), {'x'});
        SendMessage(hWnd, WM_COMMAND, CMD_SAVE, 0);
        EXPECT_EQ(ReadFileBytes(PathOf("song.voc")), VocImage());
        EXPECT_EQ(ReadFileBytes(PathOf("elsewhere/taken.wav")), Bytes{'o'});
        EXPECT_FALSE(fs::exists(dir_ / "elsewhere" / "song.voc"));
        std::strcpy(szFileSpec, (dir_.string() + "/*.voc").c_str());
    }
}

TEST_F(FileCommandsTest, SaveAfterOpenWritesTheOpenedFileWithoutADialog)
{
    OpenChanged("song.voc");
    WriteFileBytes(PathOf("song.voc"), {'x'});
    ClearDialogLog();
    SendMessage(hWnd, WM_COMMAND, CMD_SAVE, 0);
    EXPECT_TRUE(DialogLog().empty());
    EXPECT_EQ(ReadFileBytes(PathOf("song.voc")), VocImage());
    EXPECT_TRUE(bDataSaved);
    EXPECT_FALSE(Enabled(CMD_SAVE));
    // Nothing changed since: Save does nothing.
    WriteFileBytes(PathOf("song.voc"), {'y'});
    SendMessage(hWnd, WM_COMMAND, CMD_SAVE, 0);
    EXPECT_EQ(ReadFileBytes(PathOf("song.voc")), Bytes{'y'});
    EXPECT_TRUE(MessageBoxLog().empty());
}

TEST_F(FileCommandsTest, SaveQuestionOfNewExitAndClose)
{
    enum class Way { New, Exit, Close };
    for (Way way : {Way::New, Way::Exit, Way::Close})
        for (int answer : {IDYES, IDNO, IDCANCEL}) {
            SCOPED_TRACE(::testing::Message() << int(way) << " " << answer);
            if (!IsWindow(hWnd)) {
                // A new run of the program, from its start state.
                UnregisterClass(MAIN_CLASS_NAME, nullptr);
                ResetProgramState();
                ResetWindowGlobals();
                StartInTestDirectory();
            }
            ClearMessageBoxLog();
            OpenChanged("song.voc");
            WriteFileBytes(PathOf("song.voc"), {'x'});
            HGLOBAL image = hMemoryData;
            ClearDialogLog();
            QueueMessageBoxAnswer(answer);
            if (way == Way::New)
                Menu(CMD_NEW);
            else if (way == Way::Exit)
                Menu(CMD_EXIT);
            else
                SendMessage(hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
            PumpEvents();
            ExpectOneMessage("File song.voc not saved. Save now?", "Tavro", MB_YESNOCANCEL | MB_ICONQUESTION);
            // Yes writes the opened file again without a dialog.
            EXPECT_TRUE(DialogLog().empty());
            EXPECT_EQ(ReadFileBytes(PathOf("song.voc")), answer == IDYES ? VocImage() : Bytes{'x'});
            if (answer == IDCANCEL) {
                EXPECT_TRUE(IsWindow(hWnd));
                EXPECT_TRUE(bCancel);
                EXPECT_EQ(hMemoryData, image);
                EXPECT_TRUE(bDataFileLoaded);
                EXPECT_FALSE(bDataSaved);
                ExpectLoadedMenu();
                SendMessage(hWnd, WM_CLOSE, 0, 0);
            } else if (way == Way::New) {
                EXPECT_TRUE(IsWindow(hWnd));
                EXPECT_FALSE(bDataFileLoaded);
                EXPECT_EQ(hMemoryData, nullptr);
                ExpectEmptyMenu();
                SendMessage(hWnd, WM_CLOSE, 0, 0);
            } else {
                EXPECT_FALSE(IsWindow(hWnd));
                EXPECT_FALSE(bDataFileLoaded);
            }
            PumpEvents();
            ASSERT_FALSE(IsWindow(hWnd));
        }
}

// Open with unsaved changes asks about the file in memory; answering Yes saves that one under its
// own name and kind, then opens the file chosen; Cancel keeps the document with its name.
TEST_F(FileCommandsTest, OpenOverUnsavedChangesSavesTheDocumentThenOpensTheChosenFile)
{
    WriteFileBytes(PathOf("next.wav"), WavFile(11025, Samples()));
    for (int answer : {IDCANCEL, IDYES}) {
        SCOPED_TRACE(answer);
        OpenChanged("first.voc");
        WriteFileBytes(PathOf("first.voc"), {'x'});
        HGLOBAL image = hMemoryData;
        ClearMessageBoxLog();
        QueueMessageBoxAnswer(answer);
        OpenFile(ID_FILE_WAV, "next.wav");
        ExpectOneMessage("File first.voc not saved. Save now?", "Tavro", MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer == IDCANCEL) {
            EXPECT_TRUE(bCancel);
            EXPECT_EQ(hMemoryData, image);
            EXPECT_STREQ(szFileName, "first.voc");
            EXPECT_TRUE(bVocFile);
            EXPECT_FALSE(bWavFile);
            EXPECT_EQ(ReadFileBytes(PathOf("first.voc")), Bytes{'x'});
        } else {
            EXPECT_EQ(ReadFileBytes(PathOf("first.voc")), VocImage());
            EXPECT_EQ(ReadFileBytes(PathOf("next.wav")), WavFile(11025, Samples()));
            EXPECT_STREQ(szFileName, "next.wav");
            EXPECT_EQ(CurrentImage(), ImageBuilder().Data(166, 0, Samples()).End().Build());
            ExpectLoadedMenu();
        }
    }
}

// A write that fails leaves the previous file as it was and the image in memory, and stops the
// command that asked to save.
TEST_F(FileCommandsTest, AFailingWriteKeepsTheImageAndThePreviousFile)
{
    enum class Way { SaveAsOverwrite, Save, NewQuestion };
    for (Way way : {Way::SaveAsOverwrite, Way::Save, Way::NewQuestion}) {
        SCOPED_TRACE(int(way));
        OpenChanged("song.voc");
        const Bytes previous = {'p', 'r', 'e', 'v'};
        WriteFileBytes(PathOf("song.voc"), previous);
        WriteFileBytes(PathOf("other.wav"), previous);
        HGLOBAL image = hMemoryData;
        ClearMessageBoxLog();
        SetWriteFailure(1);
        if (way == Way::SaveAsOverwrite) {
            QueueMessageBoxAnswer(IDYES);
            QueueDialogDriver(Choose(ID_FILE_WAV, "other.wav"));
            Menu(CMD_SAVEAS);
        } else if (way == Way::Save) {
            SendMessage(hWnd, WM_COMMAND, CMD_SAVE, 0);
        } else {
            QueueMessageBoxAnswer(IDYES);
            Menu(CMD_NEW);
        }
        // After the question, if there was one, the writer's message.
        ASSERT_EQ(MessageBoxLog().size(), way == Way::Save ? 1u : 2u);
        const MessageBoxRecord& box = MessageBoxLog().back();
        EXPECT_EQ(box.text, "Error saving file!");
        EXPECT_EQ(box.caption, "Tavro Error");
        EXPECT_EQ(box.type & (MB_TYPEMASK | MB_ICONMASK), MB_OK | MB_ICONHAND);
        EXPECT_STREQ(szLastFile, "song.voc");
        EXPECT_EQ(ReadFileBytes(PathOf("song.voc")), previous);
        EXPECT_EQ(ReadFileBytes(PathOf("other.wav")), previous);
        EXPECT_TRUE(bCancel);
        EXPECT_EQ(hMemoryData, image);
        EXPECT_TRUE(bDataFileLoaded);
        EXPECT_FALSE(bDataSaved);
        EXPECT_EQ(CurrentImage(), VocImage());
        SetWriteFailure(0);
        // Nothing is left beside the files.
        int entries = 0;
        for (const auto& entry : fs::directory_iterator(dir_))
            entries += entry.is_regular_file();
        EXPECT_EQ(entries, 2);
    }
}

// A file the loader refuses ends the command with its message and no image.
TEST_F(FileCommandsTest, OpenOfAFileTheLoaderRefusesShowsItsMessageAndEndsWithNoImage)
{
    struct Case {
        int button;
        const char* name;
        Bytes bytes;
        const char* message;
        UINT icon;
        int failAllocation;
    };
    const Bytes badBlocks = ImageBuilder().Raw(BLOCK_DATA, Bytes(2, 0)).Build();
    Bytes runsPast = badBlocks;
    runsPast[27] = 200;  // the block claims more bytes than the file holds
    const Case cases[] = {
        {ID_FILE_WAV, "short.wav", Bytes(10, 1), "Bad .WAV file header block!", MB_ICONEXCLAMATION, 0},
        {ID_FILE_WAV, "song.voc", VocImage(), "Bad .WAV file header block!", MB_ICONEXCLAMATION, 0},
        {ID_FILE_WAV, "stereo.wav", WavFile(8000, Samples(), 2), "Cannot play stereo or high resolution files!",
         MB_ICONEXCLAMATION, 0},
        {ID_FILE_WAV, "deep.wav", WavFile(8000, Bytes(8, 0), 1, 16), "Cannot play stereo or high resolution files!",
         MB_ICONEXCLAMATION, 0},
        {ID_FILE_VOC, "tone.wav", WavFile(8000, Samples()), "Bad file header block!", MB_ICONEXCLAMATION, 0},
        {ID_FILE_VOC, "past.voc", runsPast, "Bad file blocks in .VOC file!", MB_ICONEXCLAMATION, 0},
        {ID_FILE_SND, "big.snd", Samples(), "No memory available!", MB_ICONHAND, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFileBytes(PathOf("loaded.voc"), VocImage());
        OpenFile(ID_FILE_VOC, "loaded.voc");
        ASSERT_TRUE(bDataFileLoaded);
        WriteFileBytes(PathOf(c.name), c.bytes);
        ClearMessageBoxLog();
        SetAllocationFailure(c.failAllocation);
        OpenFile(c.button, c.name);
        SetAllocationFailure(0);
        ExpectOneMessage(c.message, "Tavro Error", MB_OK | c.icon);
        EXPECT_FALSE(bDataFileLoaded);
        EXPECT_EQ(hMemoryData, nullptr);
        EXPECT_EQ(lFileLength, 0);
        ExpectEmptyMenu();
    }
}
