// The About command: its sound plays while the box shows, the box closes only by OK or Enter,
// a second About waits for the sound, and without a device the box shows silent after the error.
#include "audio/device_choice.h"
#include "platform/resources.h"
#include "shell/sound.h"
#include "tests/support/window_fixture.h"

#include <cstring>

namespace {
bool holdSound = false;  // pause the device as soon as it reports open
// Watch adds just the open and done messages, in arrival order. The tests compare the whole list,
// so a missing, repeated or swapped message fails them.
std::vector<UINT> deviceMessages;
// These hold the values of the latest MM_WOM_OPEN. SetUp does not reset them, so read them after a
// sound has opened in the same test.
DWORD openedLength = 0, openedRate = 0;
bool openedQuarn = false;
DWORD playedAtDone = 0;  // bytes of the sound the device had played when it gave it back

void Watch(UINT message, WPARAM, LPARAM)
{
    if (message != MM_WOM_OPEN && message != MM_WOM_DONE)
        return;
    deviceMessages.push_back(message);
    if (message == MM_WOM_OPEN) {
        openedLength = lpWaveHdr->dwBufferLength;
        openedRate = pcmwaveformat.wf.nSamplesPerSec;
        // The comparison reads QUARN_LENGTH bytes from both sides whatever dwBufferLength says,
        // starting 44 bytes into the resource. The buffer length is therefore kept in openedLength
        // and checked on its own.
        RawResource quarn = FindRawResource("QUARN", "WAVEDATA");
        openedQuarn = std::memcmp(lpWaveHdr->lpData, quarn.bytes + 44, QUARN_LENGTH) == 0;
        if (holdSound)
            waveOutPause(hwaveout);
    } else {
        // The position has to be read here, while the device handle is still usable. With
        // TIME_BYTES the answer is in u.cb.
        MMTIME position{TIME_BYTES, {0}};
        waveOutGetPosition(hwaveout, &position, sizeof position);
        playedAtDone = position.u.cb;
    }
}
}  // namespace

// Watch sees device messages through the fixture's observer, and the tests then read what it left
// in the variables above.
class AboutTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        holdSound = false;
        deviceMessages.clear();
        ObserveMessages(Watch);
    }
    void TearDown() override
    {
        // The observer goes first, so messages sent while the window is torn down do not reach
        // Watch.
        ObserveMessages(nullptr);
        WindowTest::TearDown();
    }
};

TEST_F(AboutTest, FirstStartGreetsWithTheBoxWhileTheSoundPlays)
{
    ASSERT_TRUE(StartMainWindow(CurrentInstance(), nullptr));
    // bAbout stays set until the sound has finished, so waiting for it to clear brings both device
    // messages in before the checks.
    ASSERT_TRUE(PumpUntil([] { return !bAbout; }));
    EXPECT_EQ(DialogLog(), std::vector<std::string>{"ABOUTBOX"});
    EXPECT_EQ(deviceMessages, (std::vector<UINT>{MM_WOM_OPEN, MM_WOM_DONE}));
    EXPECT_EQ(openedLength, QUARN_LENGTH);
    EXPECT_EQ(openedRate, 11025u);
    EXPECT_TRUE(openedQuarn) << "the built-in sound's samples";
    EXPECT_TRUE(MessageBoxLog().empty());
    EXPECT_EQ(hQuarnData, nullptr) << "the copy is freed at the end of the sound";
}

TEST_F(AboutTest, OnlyOkOrEnterClosesTheBoxAndTheSoundOutlivesIt)
{
    Start();
    for (bool enter : {false, true}) {
        SCOPED_TRACE(enter ? "Enter" : "OK");
        // With the device paused, MM_WOM_DONE cannot arrive until waveOutRestart, which gives the
        // test time to act after the box has closed.
        holdSound = true;
        deviceMessages.clear();
        ClearDialogLog();
        bool openAfterEscape = false, aboutWhileShown = false;
        // The driver is queued before the command and runs while the box is up. Its references
        // stay valid because the wait below is in the same loop round.
        QueueDialogDriver([&](HWND dialog) {
            aboutWhileShown = bAbout;
            DriveKey(dialog, DriveKeyName::Escape);
            openAfterEscape = IsWindow(dialog);
            if (enter)
                DriveKey(dialog, DriveKeyName::Enter);
            else
                DrivePress(dialog, ID_ABOUT_OK);
        });
        SendMessage(hWnd, WM_COMMAND, CMD_ABOUT, 0);
        EXPECT_TRUE(DialogLog().empty()) << "the box waits for the device to report open";
        ASSERT_TRUE(PumpUntil([] { return !DialogLog().empty(); }));
        EXPECT_TRUE(aboutWhileShown);
        EXPECT_TRUE(openAfterEscape);
        EXPECT_EQ(DialogLog(), std::vector<std::string>{"ABOUTBOX"});

        // The box is closed, the sound still plays (held): About, Play and Stop leave it alone.
        ASSERT_TRUE(bAbout);
        // A second box would add an entry to DialogLog, so a size of 1 shows that this About was
        // ignored.
        SendMessage(hWnd, WM_COMMAND, CMD_ABOUT, 0);
        SendMessage(hWnd, WM_COMMAND, CMD_STOP, 0);
        PumpEvents();
        EXPECT_EQ(DialogLog().size(), 1u);
        EXPECT_TRUE(bAbout);
        EXPECT_EQ(deviceMessages, std::vector<UINT>{MM_WOM_OPEN});

        waveOutRestart(hwaveout);
        ASSERT_TRUE(PumpUntil([] { return !bAbout; }));
        EXPECT_EQ(deviceMessages, (std::vector<UINT>{MM_WOM_OPEN, MM_WOM_DONE}));
        EXPECT_EQ(hQuarnData, nullptr);
    }
}

TEST_F(AboutTest, WithoutADeviceTheErrorThenTheSilentBox)
{
    Start();
    ClearMessageBoxLog();
    deviceMessages.clear();
    idwaveout = wNumOut;  // "<none>"
    const int beeps = MessageBeepCount();
    // 99 can be mistaken for neither 0 nor 1 message boxes, so a driver that never ran shows up.
    std::size_t boxesBefore = 99;
    QueueDialogDriver([&](HWND dialog) {
        boxesBefore = MessageBoxLog().size();
        DrivePress(dialog, ID_ABOUT_OK);
    });
    // Without a device there is no open message to wait for: the error and the box both come and
    // go inside this call.
    SendMessage(hWnd, WM_COMMAND, CMD_ABOUT, 0);
    EXPECT_EQ(boxesBefore, 1u) << "the error comes before the box";
    ASSERT_EQ(MessageBoxLog().size(), 1u);
    EXPECT_EQ(MessageBoxLog()[0].text, "There is no such sound device. Choose a device with Settings, Hardware.");
    EXPECT_EQ(MessageBoxLog()[0].caption, "Tavro Error");
    EXPECT_EQ(MessageBoxLog()[0].icon(), MB_ICONEXCLAMATION);
    EXPECT_EQ(MessageBeepCount(), beeps + 1);
    EXPECT_EQ(DialogLog(), std::vector<std::string>{"ABOUTBOX"});
    EXPECT_FALSE(bAbout);
    EXPECT_EQ(hQuarnData, nullptr);
    // A late device message gets its chance to arrive before the list is checked.
    PumpEvents();
    EXPECT_TRUE(deviceMessages.empty());
}

TEST_F(AboutTest, StopAndPauseBeforeTheDeviceReportsOpenLeaveTheSoundAlone)
{
    Start();
    for (bool pauseFirst : {false, true}) {
        SCOPED_TRACE(pauseFirst ? "Pause then Stop" : "Stop");
        deviceMessages.clear();
        ClearDialogLog();
        QueueDialogDriver([](HWND dialog) { DrivePress(dialog, ID_ABOUT_OK); });
        // No events are pumped between this and the commands below, so they come before the open
        // message is handled.
        SendMessage(hWnd, WM_COMMAND, CMD_ABOUT, 0);
        if (pauseFirst)
            SendMessage(hWnd, WM_COMMAND, CMD_PAUSE, 0);
        SendMessage(hWnd, WM_COMMAND, CMD_STOP, 0);
        EXPECT_FALSE(bPaused);
        ASSERT_TRUE(PumpUntil([] { return !bAbout; }));
        EXPECT_EQ(DialogLog(), std::vector<std::string>{"ABOUTBOX"});
        EXPECT_EQ(deviceMessages, (std::vector<UINT>{MM_WOM_OPEN, MM_WOM_DONE}));
        // A sound cut short also ends with MM_WOM_DONE, so the message list alone would not show
        // it. The played byte count does.
        EXPECT_GT(playedAtDone, QUARN_LENGTH / 2) << "the sound plays out";
        EXPECT_EQ(hQuarnData, nullptr);
    }
}
