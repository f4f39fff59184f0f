// The file named on the command line, opened right after start-up: each kind by its extension,
// other names as .VOC, a missing and a bad file, a relative name, and the state each leaves.
#include "platform/missing_file_prompt.h"
#include "tests/support/window_fixture.h"

#include <unistd.h>

namespace {
Bytes Samples() { return {10, 20, 30, 128, 250, 0, 77}; }

Bytes Wav8000(const Bytes& samples) { return WithSamples(WaveHeader(8000, DWORD(samples.size())), samples); }

Bytes VocImage() { return ImageBuilder().Data(131, 0, Samples()).Marker(5).End().Build(); }
Bytes OneBlock() { return ImageBuilder().Data(131, 0, Samples()).End().Build(); }
}  // namespace

class OpenArgumentTest : public WindowTest {
protected:
    static bool Loaded()
    {
        return Enabled(CMD_SAVEAS) && !Enabled(CMD_SAVE) && PopupEnabled(MENU_POS_EFFECTS) &&
               PopupEnabled(MENU_POS_COMPRESSION);
    }
    static bool Empty()
    {
        return !Enabled(CMD_SAVEAS) && !Enabled(CMD_SAVE) && !PopupEnabled(MENU_POS_EFFECTS) &&
               !PopupEnabled(MENU_POS_COMPRESSION);
    }
};

TEST_F(OpenArgumentTest, OpensTheFileAsOpenDoesOrShowsWhyNot)
{
    struct Message {
        std::string text;
        const char* caption;
        UINT type;
    };
    const std::string gone = (dir_ / "gone.voc").string();
    struct Case {
        const char* file;  // written in the test directory (nullptr: none) ...
        Bytes bytes;
        const char* named;  // ... and named on the command line
        Bytes image;        // the document afterwards (empty: none)
        std::vector<Message> messages;
    };
    const Case cases[] = {
        {"song.voc", VocImage(), "song.voc", VocImage(), {}},
        {"Tone.WAV", Wav8000(Samples()), "Tone.WAV", OneBlock(), {}},
        {"raw.Snd", Samples(), "raw.Snd", OneBlock(), {}},
        // Any other name is read as a .VOC file.
        {"recording", VocImage(), "recording", VocImage(), {}},
        {"song.voc.bak", VocImage(), "song.voc.bak", VocImage(), {}},
        {"tone.txt",
         Wav8000(Samples()),
         "tone.txt",
         {},
         {{"Bad file header block!", "Tavro Error", MB_OK | MB_ICONEXCLAMATION}}},
        // Missing: the loader's question (answered Cancel), then its error.
        {nullptr,
         {},
         "gone.voc",
         {},
         {{"Cannot find file " + gone + ".\nCheck that it is there, then choose Retry.", "Tavro",
           MB_RETRYCANCEL | MB_ICONEXCLAMATION},
          {"Error opening file gone.voc", "Tavro Error", MB_OK | MB_ICONHAND}}},
        {"broken.wav",
         {'R', 'I', 'F', 'F', 0, 0},
         "broken.wav",
         {},
         {{"Bad .WAV file header block!", "Tavro Error", MB_OK | MB_ICONEXCLAMATION}}},
    };
    // As the program runs: a missing file is asked after first.
    InstallMissingFilePrompt(QUESTION_CAPTION);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named);
        Start();
        ClearMessageBoxLog();
        if (c.file)
            WriteFileBytes((dir_ / c.file).string(), c.bytes);
        else
            QueueMessageBoxAnswer(IDCANCEL);
        OpenFileArgument(hWnd, (dir_ / c.named).string().c_str());
        PumpEvents();

        const std::string directory = dir_.string() + "/";
        EXPECT_EQ(std::string(szFilePath), directory);
        EXPECT_STREQ(szFileName, c.named);
        EXPECT_EQ(std::string(szFileSpec), directory + "*.voc");  // the file dialog lists its directory
        ASSERT_EQ(MessageBoxLog().size(), c.messages.size());
        for (std::size_t i = 0; i < c.messages.size(); ++i) {
            EXPECT_EQ(MessageBoxLog()[i].text, c.messages[i].text);
            EXPECT_EQ(MessageBoxLog()[i].caption, c.messages[i].caption);
            EXPECT_EQ(MessageBoxLog()[i].type & (MB_TYPEMASK | MB_ICONMASK), c.messages[i].type);
        }
        if (c.image.empty()) {
            EXPECT_FALSE(bDataFileLoaded);
            EXPECT_EQ(CurrentImage(), Bytes());
            EXPECT_TRUE(Empty());
        } else {
            ASSERT_TRUE(bDataFileLoaded);
            EXPECT_TRUE(bDataSaved);
            EXPECT_EQ(CurrentImage(), c.image);
            EXPECT_EQ(lSamplingRate, 8000);
            EXPECT_STREQ(szLastFile, c.named);
            EXPECT_TRUE(bVocFile);  // loaded, the image counts as a .VOC file
            EXPECT_TRUE(Loaded());
        }
        DestroyWindow(hWnd);
        PumpEvents();
        UnregisterClass(MAIN_CLASS_NAME, nullptr);
        ResetProgramState();
        ResetWindowGlobals();
    }
    SetMissingFilePrompt(nullptr);
}

TEST_F(OpenArgumentTest, ARelativeNameIsOpenedFromTheWorkingDirectoryAndKeptAbsolute)
{
    WriteFileBytes((dir_ / "song.voc").string(), VocImage());
    char before[FILE_NAME_MAX];
    ASSERT_TRUE(::getcwd(before, sizeof before));
    ASSERT_EQ(::chdir(dir_.c_str()), 0);
    Start();
    OpenFileArgument(hWnd, "./song.voc");
    ASSERT_EQ(::chdir(before), 0);
    EXPECT_TRUE(MessageBoxLog().empty());
    EXPECT_TRUE(bDataFileLoaded);
    EXPECT_EQ(std::string(szFilePath), dir_.string() + "/");
    EXPECT_STREQ(szFileName, "song.voc");
}

TEST_F(OpenArgumentTest, UnsavedChangesAreOfferedForSavingFirst)
{
    // A document in memory, as a second start would never have; the routine is Open's all the same.
    Start();
    WriteFileBytes((dir_ / "next.voc").string(), VocImage());
    Load(OneBlock(), "first.voc", false);
    QueueMessageBoxAnswer(IDCANCEL);
    OpenFileArgument(hWnd, (dir_ / "next.voc").string().c_str());
    ASSERT_EQ(MessageBoxLog().size(), 1u);
    EXPECT_EQ(MessageBoxLog()[0].text, "File first.voc not saved. Save now?");
    EXPECT_EQ(CurrentImage(), OneBlock());
    EXPECT_STREQ(szFileName, "first.voc");
}
