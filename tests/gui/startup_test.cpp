// Start-up of the main window, its state afterwards, and the ways it closes.
#include "platform/help.h"
#include "tests/support/window_fixture.h"

#include <QMimeData>
#include <QTextBrowser>
#include <QWidget>

#include "platform/qt/instance.h"

#include <fstream>

#include <sys/wait.h>
#include <unistd.h>

namespace {
// handle is the address of one of the program's globals, so a row reads the window that start-up
// stored there at the moment it is checked.
struct ControlExpectation {
    HWND* handle;
    const char* text;
    bool visible;
};

// The clipboard takes ownership of data, so nothing here deletes it. The payload is just the four
// bytes "RIFF": these tests depend on the format being offered, not on playable sound. Pumping
// delivers the change before the caller goes on.
void PutWaveOnClipboard()
{
    auto* data = new QMimeData;
    data->setData("audio/wav", QByteArray("RIFF"));
    QApplication::clipboard()->setMimeData(data);
    PumpEvents();
}
}  // namespace

TEST_F(WindowTest, StartsWithTheEmptyFileStateMenusAndControls)
{
    Start();
    char title[64];
    GetWindowText(hWnd, title, sizeof title);
    EXPECT_STREQ(title, "Multimedia Tavro");
    int framesWithIcon = 0;
    for (QWidget* top : QApplication::topLevelWidgets())
        framesWithIcon += top->windowTitle() == "Multimedia Tavro" && !top->windowIcon().isNull();
    // Exactly one top-level widget may carry both the title and an icon; a second frame, or a
    // frame without its icon, changes the count.
    EXPECT_EQ(framesWithIcon, 1);

    for (UINT id : {13u, 14u, 21u, 22u, 23u, 24u, 25u, 26u})
        EXPECT_FALSE(Enabled(id)) << "item " << id;
    for (UINT id : {12u, 15u, 16u, 27u, 28u, 31u, 32u, 51u, 52u})
        EXPECT_TRUE(Enabled(id)) << "item " << id;
    for (UINT pos : {0u, 1u, 2u, 5u})
        EXPECT_TRUE(PopupEnabled(pos)) << "pop-up " << pos;
    // Positions count from 0 along the bar, so 3 and 4 are "Effects..." and "Compression"; these
    // two stay gray while no file is loaded.
    for (UINT pos : {3u, 4u})
        EXPECT_FALSE(PopupEnabled(pos)) << "pop-up " << pos;

    const ControlExpectation controls[] = {
        {&hwndbutton[0], "Play", true},  {&hwndbutton[1], "Stop", true},   {&hwndbutton[2], "Record", true},
        {&hwndbutton[3], "Pause", true}, {&hwndbutton[4], "Start", false}, {&hwndscroll, "", false},
        {&hwndblockscroll, "", false},   {&hwndstatic, "", false},         {&hwndedit, "", false},
        {&hwndbigedit, "", false},
    };
    for (const auto& c : controls) {
        // An assertion, not an expectation, because the checks after it make no sense on a handle
        // that is no window.
        ASSERT_TRUE(IsWindow(*c.handle)) << c.text;
        EXPECT_EQ(ControlTextOf(*c.handle), c.text);
        EXPECT_EQ(bool(IsWindowVisible(*c.handle)), c.visible) << c.text;
        EXPECT_TRUE(IsWindowEnabled(*c.handle)) << c.text;
    }
    EXPECT_EQ(GetDlgCtrlID(hwndscroll), 5);
    EXPECT_EQ(GetDlgCtrlID(hwndblockscroll), 8);
    EXPECT_EQ(GetDlgCtrlID(hwndstatic), 6);
    EXPECT_EQ(GetDlgCtrlID(hwndbutton[4]), 7);
    int min = -1, max = -1;
    // Both ends begin at -1, so a call that stores nothing fails the checks. The range ends at 211
    // although a time constant is a byte: 1000000 / (256 - 211) gives 22222 Hz as the highest rate
    // the bar can set.
    GetScrollRange(hwndscroll, SB_CTL, &min, &max);
    EXPECT_EQ(min, 0);
    EXPECT_EQ(max, 211);

    EXPECT_FALSE(bDataFileLoaded);
    EXPECT_TRUE(bDataSaved);
    EXPECT_FALSE(bClipFull);
    EXPECT_EQ(lSamplingRate, 11025);
    EXPECT_EQ(pcmwaveformat.wf.wFormatTag, 1);
    EXPECT_EQ(pcmwaveformat.wf.nChannels, 1);
    // The values must agree with each other: one channel of 8 bits makes a block of 1 byte, and
    // 11025 blocks a second make 11025 bytes a second.
    EXPECT_EQ(pcmwaveformat.wf.nSamplesPerSec, 11025u);
    EXPECT_EQ(pcmwaveformat.wf.nAvgBytesPerSec, 11025u);
    EXPECT_EQ(pcmwaveformat.wf.nBlockAlign, 1);
    EXPECT_EQ(pcmwaveformat.wBitsPerSample, 8);
    EXPECT_GT(xchar, 0);
    EXPECT_GT(ychar, 0);
    EXPECT_GT(scrlht, 0);
    ASSERT_NE(lpWaveHdr, nullptr);
    for (HBITMAP bitmap : hbBlt)
        EXPECT_NE(bitmap, nullptr);
    EXPECT_NE(hpDGreenPen, nullptr);

    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_EQ(std::string(szFileSpec), std::string(cwd) + "/*.voc");
    // The first copy greets with About.
    EXPECT_EQ(Count(CMD_ABOUT), 1);
    EXPECT_TRUE(MessageBoxLog().empty());
}

TEST_F(WindowTest, WaveHeaderTemplateIsTheEmptyElevenKilohertzFile)
{
    Start();
    // Numbers are little-endian: 0x11, 0x2B reads as 0x2B11 = 11025. It appears twice, as samples
    // per second and as bytes per second, which are equal for 8-bit mono. The last four bytes are
    // the data length, 0.
    const BYTE expected[44] = {'R', 'I', 'F', 'F', 30, 0, 0,   0,   'W', 'A',  'V',  'E', 'f', 'm',  't',
                               ' ', 16,  0,   0,   0,  1, 0,   1,   0,   0x11, 0x2B, 0,   0,   0x11, 0x2B,
                               0,   0,   1,   0,   8,  0, 'd', 'a', 't', 'a',  0,    0,   0,   0};
    // Comparing raw memory also checks the structure's layout: padding between its fields would
    // shift the bytes and fail here.
    EXPECT_EQ(0, std::memcmp(&waveheader, expected, sizeof expected));
}

TEST_F(WindowTest, MenuBarHasItsPopupsWithHelpAtTheRightEnd)
{
    Start();
    EXPECT_EQ(MenuPopupTitles(hWnd),
              (std::vector<std::string>{"&File", "&Edit", "&Settings", "Effe&cts...", "C&ompression", "&Help"}));
    EXPECT_EQ(MenuRightEndTitles(hWnd), std::vector<std::string>{"&Help"});
    EXPECT_EQ(MenuItemTexts(hWnd, MENU_POS_FILE),
              (std::vector<std::string>{"&Open", "&Save", "Save &As", "", "&New", "", "&Exit"}));
}

TEST_F(WindowTest, WaveDataOnTheClipboardAtStartEnablesPlayAndClearButNotPaste)
{
    // The clipboard must be filled before Start, because the test is about what start-up finds
    // there, not about a later change notice.
    PutWaveOnClipboard();
    Start();
    EXPECT_TRUE(bClipFull);
    EXPECT_TRUE(Enabled(CMD_PLAYCLIP));
    EXPECT_TRUE(Enabled(CMD_CLEARCLIP));
    EXPECT_FALSE(Enabled(CMD_PASTE));
    EXPECT_FALSE(Enabled(CMD_MERGE));
}

TEST_F(WindowTest, SecondCopyUsesTheRegisteredClassAndDoesNotGreet)
{
    Start();
    // The first start leaves a window, queued messages and a recorded About command behind. All
    // three are cleared, so that the counts below belong to the second start alone.
    ASSERT_TRUE(DestroyWindow(hWnd));
    PumpEvents();
    ClearPostedMessages();
    CommandsSeen().clear();
    // The class is still registered: registering it again would fail and end the start.
    Start(SimulatedPreviousInstance());
    EXPECT_TRUE(IsWindow(hWnd));
    EXPECT_EQ(Count(CMD_ABOUT), 0);
    EXPECT_FALSE(Enabled(CMD_SAVE));
    // No greeting has used the wave buffer header: it is as start-up allocated it.
    ASSERT_NE(lpWaveHdr, nullptr);
    const BYTE* header = reinterpret_cast<const BYTE*>(lpWaveHdr);
    for (std::size_t i = 0; i < sizeof(WAVEHDR); ++i)
        ASSERT_EQ(header[i], 0) << "byte " << i;
}

// The instance lock of this test alone: its own runtime directory.
class InstanceTest : public WindowTest {
protected:
    // The runtime directory is set before the earlier instance is forgotten, so that the next
    // PreviousInstance call looks for its lock in this test's directory.
    void SetUp() override
    {
        WindowTest::SetUp();
        ::setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
        ForgetPreviousInstance();
    }
    void TearDown() override
    {
        ForgetPreviousInstance();
        WindowTest::TearDown();
    }
    // Gives an empty list when the lock file cannot be opened. A line break at the end of the file
    // adds no extra entry, so the size is the number of lines written.
    static std::vector<std::string> LockLines()
    {
        std::vector<std::string> lines;
        std::ifstream in(InstanceLockPath());
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
};

TEST_F(InstanceTest, TheLockFileHoldsOnlyWhatIdentifiesTheFirstCopy)
{
    // Asking also claims: a null result means that this process is now the first copy and holds
    // the lock. The child in the next test becomes the first copy by the same call.
    ASSERT_EQ(PreviousInstance(), nullptr);
    Start();
    std::vector<std::string> lines = LockLines();
    ASSERT_EQ(lines.size(), 2u) << (lines.empty() ? "" : lines.back());
    // rfind with start position 0 can match only at the beginning, so a result of 0 means "starts
    // with".
    EXPECT_EQ(lines[0].rfind("module /", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1], "pid " + std::to_string(::getpid()));
}

TEST_F(InstanceTest, ASecondCopyFindsItsWindowClassByNameInItsOwnProcess)
{
    // A first copy of this program (a child of the test, forked before anything registered a
    // class) holds the lock and has registered nothing here.
    int ready[2], done[2];
    // Two pipes keep the processes in step: over ready the child reports whether it got the lock,
    // and the closing of done by the parent tells the child to end. Each side closes the ends it
    // does not use, otherwise the other's read would not see the end of the pipe.
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(done), 0);
    pid_t first = ::fork();
    ASSERT_GE(first, 0);
    if (first == 0) {
        ::close(ready[0]);
        ::close(done[1]);
        // The child answers 'y' when it found no earlier copy. It then blocks reading done, which
        // keeps it alive, and the lock held, while the parent starts.
        char byte = PreviousInstance() ? 'n' : 'y';
        if (::write(ready[1], &byte, 1) == 1)
            while (::read(done[0], &byte, 1) > 0) {}
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(done[0]);
    char byte = 0;
    // Waits for the child's claim, so the parent cannot win the lock first. A child that ends
    // without writing gives 0 bytes and fails here.
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    EXPECT_EQ(byte, 'y') << "the child did not become the first copy";
    HINSTANCE previous = PreviousInstance();
    EXPECT_NE(previous, nullptr);
    // Without an earlier instance the start is skipped, but the test still goes on to release and
    // collect the child.
    if (previous)
        Start(previous);
    ::close(done[1]);
    // Closing done[1] has just ended the child's read; without that, waitpid would wait for a
    // child that waits for us.
    int status = 0;
    ::waitpid(first, &status, 0);
    ASSERT_TRUE(IsWindow(hWnd));
    EXPECT_EQ(MenuPopupTitles(hWnd).size(), 6u);  // the class's menu
    EXPECT_EQ(Count(CMD_ABOUT), 0);
    // Nothing but the first copy's identity was read: the lock still holds only that.
    EXPECT_EQ(LockLines().size(), 2u);
}

TEST_F(WindowTest, StartEndsWhenTheClassCannotBeRegistered)
{
    WNDCLASS taken;
    // Takes the program's class name first, so that the registration inside WINMAIN fails. WINMAIN
    // then returns 0 without having made a window.
    taken.lpfnWndProc = DefWindowProc;
    taken.lpszClassName = MAIN_CLASS_NAME;
    ASSERT_NE(RegisterClass(&taken), 0);
    EXPECT_EQ(WINMAIN(CurrentInstance(), nullptr, "", SW_SHOWNORMAL), 0);
    EXPECT_FALSE(IsWindow(hWnd));
}

TEST_F(WindowTest, MinimumTrackingSizeRefusesSmallerWindows)
{
    Start();
    // A client area of 100 by 100 is below the minimum, so the frame must come out at 500 by 300
    // or more. The second request lies above it and is met exactly.
    ResizeClient(hWnd, 100, 100);
    int w = 0, h = 0;
    FrameSize(hWnd, &w, &h);
    EXPECT_GE(w, 500);
    EXPECT_GE(h, 300);
    ResizeClient(hWnd, 700, 400);
    RECT client;
    GetClientRect(hWnd, &client);
    EXPECT_EQ(client.right, 700);
    EXPECT_EQ(client.bottom, 400);
}

TEST_F(WindowTest, CloseButtonAsksToSaveAndCancelKeepsTheWindow)
{
    Start();
    Load(ImageBuilder().Marker(1).End().Build(), "keep.voc", false);
    std::strcpy(szLastFile, "keep.voc");
    // The answer is queued before the request, since the box opens and is answered inside
    // RequestClose.
    QueueMessageBoxAnswer(IDCANCEL);
    RequestClose(hWnd);
    ASSERT_TRUE(IsWindow(hWnd));
    ASSERT_EQ(MessageBoxLog().size(), 1u);
    EXPECT_EQ(MessageBoxLog()[0].text, "File keep.voc not saved. Save now?");
    EXPECT_TRUE(bDataFileLoaded);
    EXPECT_TRUE(bCancel);
    // Stop came first.
    ASSERT_FALSE(CommandsSeen().empty());
    EXPECT_EQ(CommandsSeen().back(), CMD_STOP);
}

TEST_F(WindowTest, SystemCloseWithNoDiscardsAndEndsTheProgram)
{
    Start();
    Load(ImageBuilder().Marker(1).End().Build(), "gone.voc", false);
    QueueMessageBoxAnswer(IDNO);
    // Help is opened so that the test can see it close together with the program.
    WinHelp(hWnd, HELP_FILE, HELP_INDEX, 0);
    ASSERT_TRUE(HelpWindowOpen());
    QString page;
    // Takes the text of the visible help browser. With none visible page stays empty, and the
    // check for "Tavro" fails.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* browser = qobject_cast<QTextBrowser*>(top); browser && browser->isVisible())
            page = browser->toPlainText();
    EXPECT_TRUE(page.contains("Tavro")) << page.toStdString();
    EXPECT_FALSE(page.contains("not installed"));
    PostMessage(hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    int code = -1;
    // The posted close runs only here. False means that the program has ended, and code, set to -1
    // before, must have received the exit code 0.
    EXPECT_FALSE(DispatchPostedMessages(&code));
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(IsWindow(hWnd));
    EXPECT_FALSE(HelpWindowOpen());
    EXPECT_EQ(MessageBoxLog().size(), 1u);
    EXPECT_EQ(hMemoryData, nullptr);
    EXPECT_EQ(hWaveHdr, nullptr);
    EXPECT_TRUE(bEnd);
    for (HBITMAP bitmap : hbBlt)
        EXPECT_EQ(bitmap, nullptr);
    EXPECT_EQ(GlobalBlocksAlive(), 0u);
}

TEST_F(WindowTest, CloseMessageFromElsewhereEndsWithoutAsking)
{
    Start();
    Load(ImageBuilder().Marker(1).End().Build(), "unsaved.voc", false);
    // Sent straight to the window procedure, WM_CLOSE ends the program without the question that
    // SC_CLOSE brings, although the image is unsaved.
    SendMessage(hWnd, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(hWnd));
    EXPECT_TRUE(MessageBoxLog().empty());
    EXPECT_EQ(GlobalBlocksAlive(), 0u);
}

TEST_F(WindowTest, ExitCancelledKeepsRunningWithTheImage)
{
    Start();
    Load(ImageBuilder().Marker(1).End().Build(), "work.voc", false);
    // A name different from the loaded one shows which of the two the question uses.
    std::strcpy(szLastFile, "other.voc");
    QueueMessageBoxAnswer(IDCANCEL);
    ChooseMenuItem(hWnd, CMD_EXIT);
    PumpEvents();
    ASSERT_EQ(MessageBoxLog().size(), 1u);
    // Exit names the file in memory.
    EXPECT_EQ(MessageBoxLog()[0].text, "File work.voc not saved. Save now?");
    EXPECT_TRUE(IsWindow(hWnd));
    EXPECT_TRUE(bDataFileLoaded);
}

TEST_F(WindowTest, ExitWithoutChangesCloses)
{
    Start();
    SendMessage(hWnd, WM_COMMAND, CMD_EXIT, 0);
    EXPECT_FALSE(IsWindow(hWnd));
    EXPECT_TRUE(MessageBoxLog().empty());
}
