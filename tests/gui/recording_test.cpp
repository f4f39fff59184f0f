// Recording: Record's save question and record mode, Start, the input device's messages, Stop,
// the one-block "Untitled.VOC" built at the close, and every failure on the way.
#include "audio/device_choice.h"
#include "shell/sound.h"
#include "tests/support/window_fixture.h"
#include "voice/image.h"

namespace {
// Device messages in the order they reached the window. The tests compare the whole sequence, so
// Watch must append without dropping repeats.
std::vector<UINT> inputMessages;

void Watch(UINT message, WPARAM, LPARAM)
{
    if (message == MM_WIM_OPEN || message == MM_WIM_DATA || message == MM_WIM_CLOSE)
        inputMessages.push_back(message);
}

// Record mode's controls and menu: only "Start", Settings and Help usable. Out of it, Effects and
// Compression follow the document, so only File and Edit are checked then.
void ExpectRecordMode(bool on)
{
    // BOOL is an int in which every nonzero value means true, so each state is turned into bool
    // before it is compared with `on`.
    EXPECT_EQ(bool(bRecord), on);
    EXPECT_EQ(bool(IsWindowVisible(hwndbutton[4])), on);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(bool(IsWindowEnabled(hwndbutton[i])), !on) << "button " << i + 1;
    for (UINT pos : {MENU_POS_FILE, MENU_POS_EDIT, MENU_POS_EFFECTS, MENU_POS_COMPRESSION})
        if (on || pos <= MENU_POS_EDIT) {
            // MF_ENABLED is zero, so it can only be compared for equality; testing it as a bit
            // would never succeed.
            EXPECT_EQ(GetMenuState(GetMenu(hWnd), pos, MF_BYPOSITION) == MF_ENABLED, !on) << "pop-up " << pos;
        }
}
}  // namespace

class RecordingTest : public WindowTest {
protected:
    void SetUp() override
    {
        // The window is started before the logs are cleared and the observer is installed last, so
        // nothing from start-up counts in a test's message boxes or device messages.
        WindowTest::SetUp();
        Start();
        ClearMessageBoxLog();
        inputMessages.clear();
        ObserveMessages(Watch);
    }
    void TearDown() override
    {
        // The observer goes first, so the messages of the window's own teardown are not recorded.
        ObserveMessages(nullptr);
        WindowTest::TearDown();
    }
    // SendMessage returns only after the window has handled the command, so its direct effects can
    // be checked at once. The device's messages arrive later and need PumpEvents or PumpUntil.
    static void Command(WPARAM id) { SendMessage(hWnd, WM_COMMAND, id, 0); }
    static void ExpectOneMessage(const std::string& text, UINT icon)
    {
        // Guards the index below. A failed ASSERT leaves only this helper, and the calling test
        // goes on.
        ASSERT_EQ(MessageBoxLog().size(), 1u);
        EXPECT_EQ(MessageBoxLog()[0].text, text);
        EXPECT_EQ(MessageBoxLog()[0].caption, "Tavro Error");
        EXPECT_EQ(MessageBoxLog()[0].icon(), icon);
    }
};

TEST_F(RecordingTest, RecordStartAndStopBuildTheOneBlockUntitledDocument)
{
    Command(CMD_RECORD);
    ExpectRecordMode(true);
    EXPECT_TRUE(PopupEnabled(MENU_POS_SETTINGS));
    EXPECT_TRUE(PopupEnabled(MENU_POS_HELP));
    // The bytes in front of the first sample: a 26-byte file header, the block's type and 3-byte
    // length at 26 to 29, then the rate and packing bytes at 30 and 31.
    ASSERT_EQ(lFileLength, 32);
    EXPECT_EQ(std::memcmp(ImageBytes(), "Creative Voice File\x1A", 20), 0);
    EXPECT_FALSE(bDataFileLoaded);

    Command(CMD_START);
    EXPECT_TRUE(IsWindowEnabled(hwndbutton[1])) << "Stop";
    EXPECT_FALSE(IsWindowEnabled(hwndbutton[4])) << "Start";
    EXPECT_FALSE(PopupEnabled(MENU_POS_SETTINGS));
    // Waiting for more than two buffers' worth makes the recording go through several returned
    // buffers before Stop.
    ASSERT_TRUE(PumpUntil([] { return dwDataLength > 2 * RECORD_BUFFER_LENGTH; }));
    Command(CMD_STOP);
    ASSERT_TRUE(PumpUntil([] { return !bRecord; }));

    // Needed before front() and back(), and it keeps the unsigned size() - 2 below from wrapping
    // round.
    ASSERT_GE(inputMessages.size(), 4u);
    EXPECT_EQ(inputMessages.front(), MM_WIM_OPEN);
    EXPECT_EQ(inputMessages.back(), MM_WIM_CLOSE);
    for (std::size_t i = 1; i + 1 < inputMessages.size(); ++i)
        EXPECT_EQ(inputMessages[i], MM_WIM_DATA) << i;
    // All but the open and close messages are returned buffers. With 5 messages there are 3
    // buffers, so the length must be above 2 and at most 3 buffer lengths; only the last may be
    // cut short by Stop.
    const std::size_t buffers = inputMessages.size() - 2;
    EXPECT_GT(dwDataLength, RECORD_BUFFER_LENGTH * (buffers - 1)) << "every buffer but the last comes back full";
    EXPECT_LE(dwDataLength, RECORD_BUFFER_LENGTH * buffers);

    // 32 bytes before the samples, the samples, and one terminator byte.
    ASSERT_EQ(lFileLength, LONG(33 + dwDataLength));
    const BYTE* image = ImageBytes();
    EXPECT_EQ(image[26], BLOCK_DATA);
    // A data block's length counts its rate and packing bytes as well as the samples, hence the 2.
    EXPECT_EQ(BlockLength(image + 26), dwDataLength + 2);
    // The rate is stored as a time constant, 256 - 1000000 / rate: 1000000 / 11025 truncates to
    // 90, which gives 166.
    EXPECT_EQ(image[30], 166) << "11025 Hz";
    EXPECT_EQ(image[31], 0);
    EXPECT_EQ(image[32 + dwDataLength], BLOCK_END);
    // The terminator counts as a block too.
    EXPECT_EQ(wBlockCount, 2);
    EXPECT_EQ(wCurrentBlock, 0);
    EXPECT_STREQ(szFileName, "Untitled.VOC");
    EXPECT_TRUE(bDataFileLoaded);
    EXPECT_TRUE(bVocFile);
    EXPECT_FALSE(bWavFile);
    EXPECT_FALSE(bDataSaved);
    ExpectRecordMode(false);
    for (UINT pos = MENU_POS_FILE; pos <= MENU_POS_COMPRESSION; ++pos)
        EXPECT_TRUE(PopupEnabled(pos)) << pos;
    EXPECT_TRUE(Enabled(CMD_SAVEAS));
    EXPECT_FALSE(Enabled(CMD_SAVE));
    EXPECT_EQ(hRecordBuffer, nullptr);
    EXPECT_TRUE(MessageBoxLog().empty());
}

TEST_F(RecordingTest, CancelAtTheSaveQuestionKeepsTheDocument)
{
    const Bytes image = ImageBuilder().Data(166, 0, Bytes(20, 7)).End().Build();
    // Loaded as not saved, which is what makes Record ask.
    Load(image, "song.voc", false);
    // Queued beforehand because the box comes up inside the Command call.
    QueueMessageBoxAnswer(IDCANCEL);
    Command(CMD_RECORD);
    ASSERT_EQ(MessageBoxLog().size(), 1u);
    EXPECT_EQ(MessageBoxLog()[0].text, "File song.voc not saved. Save now?");
    EXPECT_EQ(CurrentImage(), image);
    ExpectRecordMode(false);
}

TEST_F(RecordingTest, StartFailingReturnsToIdleWithoutAnImage)
{
    Command(CMD_RECORD);
    // Device numbers start at 0, so the count itself is one past the last real device.
    idwavein = wNumIn;  // "<none>"
    const int beeps = MessageBeepCount();
    Command(CMD_START);
    ExpectOneMessage("There is no such sound device. Choose a device with Settings, Hardware.", MB_ICONEXCLAMATION);
    EXPECT_EQ(MessageBeepCount(), beeps + 1);
    ExpectRecordMode(false);
    EXPECT_TRUE(PopupEnabled(MENU_POS_EFFECTS));
    EXPECT_TRUE(PopupEnabled(MENU_POS_COMPRESSION));
    EXPECT_FALSE(bDataFileLoaded);
    EXPECT_EQ(hRecordBuffer, nullptr);
    // Gives a device message that was wrongly posted the chance to arrive before the list is
    // checked for being empty.
    PumpEvents();
    EXPECT_TRUE(inputMessages.empty());
}

TEST_F(RecordingTest, NoMemoryForTheImageOrTheBuffer)
{
    // The number picks which of the coming allocations fails, here the very next. It fails once
    // only, so the second Record below gets its image.
    SetAllocationFailure(1);
    Command(CMD_RECORD);
    ExpectOneMessage("No memory available!", MB_ICONSTOP);
    ExpectRecordMode(false);

    ClearMessageBoxLog();
    Command(CMD_RECORD);
    ASSERT_TRUE(bRecord);
    SetAllocationFailure(1);
    Command(CMD_START);
    ExpectOneMessage("No memory available!", MB_ICONSTOP);
    // Unlike a missing device, a missing buffer leaves record mode on.
    ExpectRecordMode(true);
    PumpEvents();
    EXPECT_TRUE(inputMessages.empty()) << "Start can be tried again";
}

TEST_F(RecordingTest, AnImageThatCannotGrowEndsTheRecordingWithWhatCameBefore)
{
    Command(CMD_RECORD);
    Command(CMD_START);
    // Set after Start, so its own allocations are not counted: growth 1 takes the first buffer,
    // growth 2 fails. No Stop is sent; the failure itself ends the recording.
    SetAllocationFailure(2);  // the second buffer's growth
    ASSERT_TRUE(PumpUntil([] { return !bRecord; }));
    ExpectOneMessage("Memory error!", MB_ICONEXCLAMATION);
    EXPECT_EQ(dwDataLength, RECORD_BUFFER_LENGTH);
    EXPECT_EQ(lFileLength, LONG(33 + RECORD_BUFFER_LENGTH));
    EXPECT_EQ(BlockLength(ImageBytes() + 26), RECORD_BUFFER_LENGTH + 2);
    // The second buffer did come back, but its samples were not kept, so there are two data
    // messages and one buffer's length.
    EXPECT_EQ(inputMessages, (std::vector<UINT>{MM_WIM_OPEN, MM_WIM_DATA, MM_WIM_DATA, MM_WIM_CLOSE}));
}

TEST_F(RecordingTest, AStopBeforeTheDeviceReportsOpenEndsTheRecordingAtTheOpen)
{
    Command(CMD_RECORD);
    Command(CMD_START);
    Command(CMD_STOP);  // in Start's own turn: the open notice is still on its way
    ASSERT_TRUE(PumpUntil([] { return !bRecord; })) << "the recording goes on";
    // The single buffer is still queued and returned once. How much it holds depends on timing, so
    // the checks below use dwDataLength instead of a fixed size.
    EXPECT_EQ(inputMessages, (std::vector<UINT>{MM_WIM_OPEN, MM_WIM_DATA, MM_WIM_CLOSE}));
    EXPECT_EQ(lFileLength, LONG(33 + dwDataLength));
    EXPECT_EQ(BlockLength(ImageBytes() + 26), dwDataLength + 2);
    EXPECT_TRUE(bDataFileLoaded);
    ExpectRecordMode(false);
    EXPECT_EQ(hRecordBuffer, nullptr);
    EXPECT_TRUE(MessageBoxLog().empty());
}

TEST_F(RecordingTest, ARecordingThatKeptNoSamplesHasItsTerminatorInsideTheImage)
{
    Command(CMD_RECORD);
    Command(CMD_START);
    SetAllocationFailure(1);  // the first buffer's growth
    ASSERT_TRUE(PumpUntil([] { return !bRecord; }));
    ExpectOneMessage("Memory error!", MB_ICONEXCLAMATION);
    ASSERT_EQ(dwDataLength, 0u);
    ASSERT_EQ(lFileLength, 33);
    // Record mode's image has 32 bytes and the growth failed, yet the terminator sits at offset
    // 32, so the memory must hold at least 33.
    EXPECT_GE(GlobalSize(hMemoryData), DWORD(lFileLength)) << "the terminator was written past the image";
    // Only the rate and packing bytes, with no samples.
    EXPECT_EQ(BlockLength(ImageBytes() + 26), 2u);
    EXPECT_EQ(ImageBytes()[32], BLOCK_END);
}

TEST_F(RecordingTest, ClosingTheWindowWhileRecordingClosesTheInputDeviceAndFreesItsMemory)
{
    // The three stages differ in what the close has to release: the image alone, an opening device
    // as well, or a device that is filling a buffer.
    struct Case {
        const char* name;
        bool start;    // the device opened
        bool capture;  // its open notice delivered: the buffer queued and filling
    };
    for (const Case& c :
         {Case{"record mode", false, false}, Case{"opening", true, false}, Case{"capturing", true, true}}) {
        SCOPED_TRACE(c.name);
        if (!IsWindow(hWnd)) {  // closed by the case before
            // A class name cannot be registered twice, so the old class is removed before Start
            // makes a new window.
            UnregisterClass(MAIN_CLASS_NAME, nullptr);
            Start();
        }
        Command(CMD_RECORD);
        ASSERT_TRUE(bRecord);
        if (c.start)
            Command(CMD_START);
        if (c.capture) {
            ASSERT_TRUE(PumpUntil([] { return dwDataLength > 0; }));
        }
        // Taken before the close, so the check does not depend on what the close leaves in
        // hwavein.
        const HWAVEIN device = hwavein;
        SendMessage(hWnd, WM_CLOSE, 0, 0);
        EXPECT_FALSE(IsWindow(hWnd));
        if (c.start) {
            // Closing the handle again must be refused as invalid; any other result means the
            // window left it open.
            EXPECT_EQ(waveInClose(device), MMSYSERR_INVALHANDLE) << "the input device is still open";
        }
        EXPECT_EQ(hRecordBuffer, nullptr);
        EXPECT_EQ(hMemoryData, nullptr) << "record mode's image";
        // The first pump delivers what is already queued, and the pause lets late notices arrive
        // for the second. No expectation follows: handling them without a window simply must not
        // crash.
        PumpEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        PumpEvents();  // what the device still had on its way goes nowhere
    }
}
