// Requests to end the program while a question or a dialog runs: the window's close (as a window
// manager or a session's end sends it), File, Exit chosen from the menu and a button pressed (as a
// screen reader does) and posted commands are refused; a question that ends without an answer
// answers Cancel. The files keep their bytes, and once the question is over the program closes as
// it always does.
#include "platform/controls.h"
#include "tests/support/window_fixture.h"

#include <functional>

namespace fs = std::filesystem;

namespace {
Bytes VocImage() { return ImageBuilder().Data(131, 0, {10, 20, 30, 128, 250, 0, 77}).Marker(5).End().Build(); }

std::function<void(HWND)> Choose(int button, const std::string& name)
{
    return [button, name](HWND dialog) {
        DrivePress(dialog, button);
        DriveSetText(dialog, ID_FILE_ENTRY, name.c_str());
        DrivePress(dialog, IDOK);
    };
}
}  // namespace

class ModalTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        StartInTestDirectory();
    }
    void StartInTestDirectory()
    {
        Start();
        std::strcpy(szFileSpec, (dir_.string() + "/*.voc").c_str());
    }
    std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }
    // song.voc opened; with `changed`, then changed in memory.
    void OpenSong(bool changed)
    {
        WriteFileBytes(PathOf("song.voc"), VocImage());
        QueueDialogDriver(Choose(ID_FILE_VOC, "song.voc"));
        ASSERT_TRUE(ChooseMenuItem(hWnd, CMD_OPEN));
        PumpEvents();
        ASSERT_TRUE(bDataFileLoaded);
        if (changed)
            SendMessage(hWnd, WM_COMMAND, ID_EDIT, MAKELONG(0, EN_SETFOCUS));
    }
};

TEST_F(ModalTest, RequestsToEndDuringAQuestionOrADialogAreRefused)
{
    enum class Kind { Overwrite, SaveQuestion, ErrorBox, FileDialog };
    const Bytes old = {'o', 'l', 'd'};
    for (Kind kind : {Kind::Overwrite, Kind::SaveQuestion, Kind::ErrorBox, Kind::FileDialog})
        for (bool requests : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "kind " << int(kind) << (requests ? ", with requests" : ""));
            if (!IsWindow(hWnd)) {
                // A new run of the program.
                UnregisterClass(MAIN_CLASS_NAME, nullptr);
                ResetProgramState();
                ResetWindowGlobals();
                StartInTestDirectory();
            }
            OpenSong(kind != Kind::Overwrite);
            WriteFileBytes(PathOf("song.voc"), old);
            WriteFileBytes(PathOf("taken.wav"), old);
            ClearMessageBoxLog();
            CommandsSeen().clear();
            bool alive = false;
            // What reaches the window while the question or dialog runs; then nobody answers.
            auto during = [&] {
                if (requests) {
                    RequestClose(hWnd);
                    EXPECT_TRUE(ChooseMenuItem(hWnd, CMD_EXIT));
                    PostMessage(hWnd, WM_COMMAND, CMD_OPEN, 0);
                    PostMessage(hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
                    PostMessage(hWnd, WM_CLOSE, 0, 0);
                    // The Record button pressed over the accessibility bus: it would ask to save.
                    DrivePress(hWnd, ID_RECORD);
                    PumpEvents();
                }
                alive = IsWindow(hWnd);
            };
            switch (kind) {
            case Kind::Overwrite:
                QueueDialogDriver(Choose(ID_FILE_WAV, "taken.wav"));
                QueueMessageBoxDriver(during);
                ASSERT_TRUE(ChooseMenuItem(hWnd, CMD_SAVEAS));
                break;
            case Kind::SaveQuestion:
                QueueMessageBoxDriver(during);
                ASSERT_TRUE(ChooseMenuItem(hWnd, CMD_NEW));
                break;
            case Kind::ErrorBox:
                SetWriteFailure(1);
                QueueMessageBoxDriver(during);
                SendMessage(hWnd, WM_COMMAND, CMD_SAVE, 0);
                SetWriteFailure(0);
                break;
            case Kind::FileDialog:
                QueueDialogDriver([&](HWND) { during(); });
                ASSERT_TRUE(ChooseMenuItem(hWnd, CMD_SAVEAS));
                break;
            }
            PumpEvents();
            EXPECT_TRUE(alive);
            ASSERT_TRUE(IsWindow(hWnd));
            EXPECT_EQ(Count(CMD_EXIT) + Count(CMD_OPEN) + Count(CMD_RECORD), 0);
            EXPECT_EQ(MessageBoxLog().size(), kind == Kind::FileDialog ? 0u : 1u);
            EXPECT_EQ(ReadFileBytes(PathOf("song.voc")), old);
            EXPECT_EQ(ReadFileBytes(PathOf("taken.wav")), old);
            EXPECT_TRUE(bCancel);
            EXPECT_STREQ(szFileName, "song.voc");
            EXPECT_TRUE(bDataFileLoaded);
            EXPECT_EQ(CurrentImage(), VocImage());
            EXPECT_EQ(bool(bDataSaved), kind == Kind::Overwrite);
            // With the question over, a close ends the program (after its own question, if any).
            if (!bDataSaved)
                QueueMessageBoxAnswer(IDNO);
            RequestClose(hWnd);
            EXPECT_FALSE(IsWindow(hWnd));
            EXPECT_EQ(ReadFileBytes(PathOf("song.voc")), old);
        }
}

// The window's own edits take no text while a question runs, whether typed or set over the
// accessibility bus: what they hold is written back into the block later. Once it is over they do.
TEST_F(ModalTest, TheWindowsEditsTakeNoTextWhileAQuestionRuns)
{
    OpenSong(false);
    for (int id : {ID_EDIT, ID_BIGEDIT}) {
        SCOPED_TRACE(::testing::Message() << "edit " << id);
        HWND edit = GetDlgItem(hWnd, id);
        ASSERT_TRUE(edit);
        SetWindowText(edit, "held");
        char during[64] = {};
        QueueMessageBoxDriver([&] {
            DriveSetText(hWnd, id, "typed");
            GetWindowText(edit, during, sizeof during);
        });
        EXPECT_EQ(MessageBox(hWnd, "Question?", "Tavro", MB_OKCANCEL), IDCANCEL);
        EXPECT_STREQ(during, "held");
        char after[64] = {};
        GetWindowText(edit, after, sizeof after);
        EXPECT_STREQ(after, "held");
        DriveSetText(hWnd, id, "typed");
        GetWindowText(edit, after, sizeof after);
        EXPECT_STREQ(after, "typed");
    }
}
