// Playing the image: one device cycle per block for every block type, repeats, silence timed by
// the clock, an open block from the selection start, Pause, Stop, the repeat guard, no device.
#include "audio/device_choice.h"
#include "audio/wave_seam.h"
#include "platform/timer.h"
#include "shell/sound.h"
#include "tests/support/window_fixture.h"
#include "view/block_views.h"
#include "voice/image.h"

namespace {
// One device notice as the window received it, with the state it met.
struct Notice {
    UINT message;
    WORD block;    // wCurrentBlock
    DWORD length;  // the buffer header's length
    // It is -1 when there is no image or the header has no data pointer.
    long offset;   // where the buffer starts in the image
    DWORD rate;    // the format's rate
    DWORD time;    // clock time
    DWORD played;  // at MM_WOM_DONE: bytes of the buffer the device had played
};
// Log appends to this; a test that plays several times clears it between rounds so that indexes
// and counts start at zero.
std::vector<Notice> notices;
// Log counts this down. Starting from 0, the first decrement wraps to the largest value, so no
// Stop is sent.
std::size_t stopAtOpen = 0;  // the user presses Stop when this many buffers have been opened

void Log(UINT message, WPARAM, LPARAM)
{
    if (message != MM_WOM_OPEN && message != MM_WOM_DONE)
        return;
    const BYTE* image = ImageBytes();
    long offset = image && lpWaveHdr->lpData ? long(reinterpret_cast<BYTE*>(lpWaveHdr->lpData) - image) : -1;
    // Stays at zero for an open notice, as the device is asked only when a buffer is done.
    MMTIME position{TIME_BYTES, {0}};
    if (message == MM_WOM_DONE)
        waveOutGetPosition(hwaveout, &position, sizeof position);
    notices.push_back({message, wCurrentBlock, lpWaveHdr->dwBufferLength, offset, pcmwaveformat.wf.nSamplesPerSec,
                       GetCurrentTime(), position.u.cb});
    // The message is tested first so that only opens count down. The notice is already recorded,
    // so the buffer at which Stop is pressed is included in the count.
    if (message == MM_WOM_OPEN && --stopAtOpen == 0)
        SendMessage(hWnd, WM_COMMAND, CMD_STOP, 0);
}

// n samples counting up, never the silence value.
Bytes Pattern(std::size_t n)
{
    Bytes b(n);
    // Even places hold 0 to 126 and odd ones 129 to 255, so 128 cannot occur: the run starts 0,
    // 130, 2, 132.
    for (std::size_t i = 0; i < n; ++i)
        b[i] = BYTE(i % 127 + (i % 2 ? 129 : 0));
    return b;
}

void ExpectOneMessage(const std::string& text, const std::string& caption, UINT icon)
{
    // A failed ASSERT leaves only this helper, but it keeps the lines below from indexing an empty
    // log.
    ASSERT_EQ(MessageBoxLog().size(), 1u);
    EXPECT_EQ(MessageBoxLog()[0].text, text);
    EXPECT_EQ(MessageBoxLog()[0].caption, caption);
    EXPECT_EQ(MessageBoxLog()[0].icon(), icon);
}

// The buffers opened, as (block, length) pairs.
std::vector<std::pair<WORD, DWORD>> Opened()
{
    std::vector<std::pair<WORD, DWORD>> v;
    for (const Notice& n : notices)
        if (n.message == MM_WOM_OPEN)
            v.push_back({n.block, n.length});
    return v;
}
}  // namespace

class PlaybackTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        Start();
        ClearMessageBoxLog();
        notices.clear();
        stopAtOpen = 0;
        // Attached last, so that messages from starting the window are not recorded.
        ObserveMessages(Log);
    }
    void TearDown() override
    {
        // Detached before the base class takes the window down, so that Log no longer reads
        // program state by then.
        ObserveMessages(nullptr);
        WindowTest::TearDown();
    }
    // Returns with playback just begun. The device notices that carry it on are messages, so
    // nothing more happens until the test pumps them, usually through Ended.
    void Play(const Bytes& image)
    {
        Load(image, "play.voc", true);
        SendMessage(hWnd, WM_COMMAND, CMD_PLAY, 0);
    }
    static bool Ended()
    {
        return PumpUntil([] { return !bPlay; });
    }
};

TEST_F(PlaybackTest, EveryBlockTypeTakesOneDeviceCycleInOrder)
{
    const Bytes first = Pattern(100), second = Pattern(50);
    DriveFocus(hwndbutton[0]);  // the user clicks Play
    // Blocks 0 to 5 are data, marker, message, continuation, a raw block of type 8 and the
    // terminator.
    Play(ImageBuilder().Data(156, 0, first).Marker(7).Message("hi").Continuation(second).Raw(8, {1, 2}).End().Build());
    EXPECT_TRUE(bPlay);
    EXPECT_TRUE(HasFocus(hwndbutton[1])) << "the focus is on Stop";
    ASSERT_TRUE(Ended());
    using P = std::pair<WORD, DWORD>;
    // Blocks without samples go through the device as empty buffers, which gives six open and done
    // pairs, twelve notices.
    EXPECT_EQ(Opened(), (std::vector<P>{{0, 100}, {1, 0}, {2, 0}, {3, 50}, {4, 0}, {5, 0}}));
    ASSERT_EQ(notices.size(), 12u);
    for (std::size_t i = 0; i < notices.size(); ++i)
        EXPECT_EQ(notices[i].message, i % 2 ? MM_WOM_DONE : MM_WOM_OPEN) << i;
    EXPECT_EQ(notices[0].offset, 26 + 6) << "the samples after the time constant and packing bytes";
    // The data block takes 4 header bytes, 2 for rate and packing and 100 samples, 106 in all; the
    // marker takes 6, the message 7 with its closing zero, and the last 4 are the continuation's
    // own header.
    EXPECT_EQ(notices[6].offset, 26 + 106 + 6 + 7 + 4) << "the continuation's samples";
    // Time constant 156 stands for 1000000 / (256 - 156) = 10000 samples a second.
    EXPECT_EQ(notices[0].rate, 10000u);
    EXPECT_EQ(lSamplingRate, 10000);
    EXPECT_TRUE(bEnd);
    EXPECT_FALSE(bPaused);
    EXPECT_EQ(wCurrentBlock, 5) << "the terminator is current";
    EXPECT_TRUE(MessageBoxLog().empty());
}

TEST_F(PlaybackTest, RepeatCountTwoPlaysTheSectionThreeTimes)
{
    // The count gives the repeats after the first pass, so 2 makes three passes.
    Play(ImageBuilder().RepeatStart(2).Data(166, 0, Pattern(10)).RepeatEnd().End().Build());
    ASSERT_TRUE(Ended());
    using P = std::pair<WORD, DWORD>;
    // At a repeat end that jumps back, the repeat start is the current block again.
    EXPECT_EQ(Opened(), (std::vector<P>{{0, 0}, {1, 10}, {0, 0}, {1, 10}, {0, 0}, {1, 10}, {2, 0}, {3, 0}}));
    EXPECT_FALSE(bRepeating);
}

TEST_F(PlaybackTest, RepeatCountFfffLoopsUntilStop)
{
    // A pass opens two buffers, the repeat start and the data, so Stop comes in the fifteenth
    // pass.
    stopAtOpen = 30;
    Play(ImageBuilder().RepeatStart(0xFFFF).Data(166, 0, Pattern(10)).RepeatEnd().End().Build());
    ASSERT_TRUE(Ended());
    EXPECT_EQ(Opened().size(), 30u) << "Stop ends playback at the next device cycle";
    // Stop leaves the repeat unfinished, and the count 0xFFFF has not been counted down.
    EXPECT_TRUE(bRepeating);
    EXPECT_EQ(lRepeatCount, 0xFFFF);
    for (const auto& [block, length] : Opened())
        EXPECT_NE(block, 3) << "the terminator is never reached";
}

TEST_F(PlaybackTest, SilenceHoldsPlaybackForItsTimeByTheClock)
{
    // 300 units at 10000 Hz: 30 ms.
    Play(ImageBuilder().Data(156, 0, Pattern(10)).Silence(300, 156).Marker(1).End().Build());
    ASSERT_TRUE(Ended());
    std::vector<Notice> silence, marker;
    for (const Notice& n : notices) {
        if (n.message == MM_WOM_OPEN && n.block == 1)
            silence.push_back(n);
        if (n.message == MM_WOM_OPEN && n.block == 2)
            marker.push_back(n);
    }
    // More than one open for the same block shows that the program keeps checking the clock
    // between empty buffers.
    ASSERT_GE(silence.size(), 2u) << "the silence is timed over several empty buffers";
    ASSERT_EQ(marker.size(), 1u);
    // Measured from when the program began the silence: the notices themselves may be delivered
    // late on a busy machine.
    EXPECT_GE(marker[0].time - dwSilenceStart, 30u);
    for (const Notice& n : silence)
        EXPECT_EQ(n.length, 0u);
    EXPECT_FALSE(bRest);
}

TEST_F(PlaybackTest, ASilenceBeginsWhereTheSoundBeforeItEnds)
{
    // The device reports each data block played while it has 200 ms of it still to take.
    AddSoundLeft(200);
    const Bytes data = Pattern(10);
    struct Case {
        const char* name;
        Bytes image;
        // Index of the silence; the marker that follows it is one higher.
        WORD silenceBlock;
    };
    // In the last case a repeat count of 0 plays the section once, so the silence in block 3 is
    // reached after a single pass.
    const Case cases[] = {
        {"after a data block", ImageBuilder().Data(156, 0, data).Silence(300, 156).Marker(1).End().Build(), 1},
        {"after a marker", ImageBuilder().Data(156, 0, data).Marker(2).Silence(300, 156).Marker(1).End().Build(), 2},
        {"after a repeat end",
         ImageBuilder().RepeatStart(0).Data(156, 0, data).RepeatEnd().Silence(300, 156).Marker(1).End().Build(), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        notices.clear();
        Play(c.image);
        ASSERT_TRUE(Ended());
        const Notice* dataDone = nullptr;
        const Notice* after = nullptr;
        for (const Notice& n : notices) {
            // Only data has a length, so this skips the empty buffers of markers, repeats and the
            // silence itself.
            if (n.message == MM_WOM_DONE && n.length > 0)
                dataDone = &n;
            // Keeps the first open after the silence. The pointers into notices stay valid because
            // no messages are pumped while they are used.
            if (n.message == MM_WOM_OPEN && n.block == c.silenceBlock + 1 && !after)
                after = &n;
        }
        ASSERT_TRUE(dataDone && after);
        // The silence was begun while that notice was handled, or later.
        EXPECT_GE(LONG(dwSilenceStart - dataDone->time), 200) << "begun when the device has taken the data";
        // The cast makes the difference signed: a start later than the notice would come out
        // negative and fail, where an unsigned value would be huge and pass.
        EXPECT_GE(LONG(after->time - dwSilenceStart), 30) << "30 ms from there";
    }
    // The setting lies outside this test, so it is put back for the ones that follow.
    AddSoundLeft(0);
}

TEST_F(PlaybackTest, StopDuringASilenceEndsAtTheNextCycle)
{
    stopAtOpen = 3;
    Play(ImageBuilder().Silence(60000, 156).Marker(1).End().Build());  // 6 s
    ASSERT_TRUE(Ended());
    EXPECT_EQ(Opened().size(), 3u);
    // The silence had not run out, so its flag is still set, unlike after a silence played to its
    // end.
    EXPECT_TRUE(bRest) << "stopped while timing";
    for (const auto& [block, length] : Opened())
        EXPECT_EQ(block, 0);
    EXPECT_FALSE(IsWindowVisible(hwndbutton[4]));
}

TEST_F(PlaybackTest, OpenBlockPlaysFromTheSelectionStartAloneAndRestoresTheBox)
{
    Load(ImageBuilder().Data(166, 0, Pattern(400)).Marker(1).End().Build(), "open.voc", true);
    bBlockOpen = 1;
    // A quarter of 400 samples is skipped: 300 are left to play, starting 100 bytes after the
    // first sample at offset 32.
    fSelStart = 0.25f;
    // The open block has to be drawn before the first picture is taken, or the comparison would
    // show the switch to it and not the play cursor.
    InvalidateRect(hWnd, nullptr, TRUE);
    PumpEvents();
    const QImage before = ClientPixels(hWnd);
    SendMessage(hWnd, WM_COMMAND, CMD_PLAY, 0);
    ASSERT_TRUE(Ended());
    using P = std::pair<WORD, DWORD>;
    // A single buffer: with the block open, the marker and the terminator are not played.
    EXPECT_EQ(Opened(), (std::vector<P>{{0, 300}}));
    EXPECT_EQ(notices[0].offset, 32 + 100);
    const QImage after = ClientPixels(hWnd);
    // Only the rows from the box down are compared.
    const int top = BoxTop();
    EXPECT_EQ(before.copy(0, top, before.width(), before.height() - top),
              after.copy(0, top, after.width(), after.height() - top))
        << "the play cursor leaves no column inverted";
}

TEST_F(PlaybackTest, AStopBeforeTheDeviceReportsOpenIsCarriedOutOnceTheBufferIsWritten)
{
    // The open notice is posted, so commands sent in Play's own turn meet the device open with
    // no buffer written yet.
    const Bytes data = ImageBuilder().Data(166, 0, Pattern(50000)).Marker(1).End().Build();
    const Bytes silence = ImageBuilder().Silence(60000, 156).Marker(1).End().Build();  // 6 s
    struct Case {
        const char* name;
        const Bytes& image;
        bool pauseFirst;
        // Length of the one buffer expected; a silence uses an empty one.
        DWORD length;
    };
    const Case cases[] = {
        {"data, Stop", data, false, 50000},
        {"data, Pause then Stop", data, true, 50000},
        {"silence, Stop", silence, false, 0},
        {"silence, Pause then Stop", silence, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        notices.clear();
        Play(c.image);
        // A pause still in force would hold the buffer, so Stop has to lift it too or playback
        // would not end.
        if (c.pauseFirst)
            SendMessage(hWnd, WM_COMMAND, CMD_PAUSE, 0);
        SendMessage(hWnd, WM_COMMAND, CMD_STOP, 0);
        ASSERT_TRUE(Ended()) << "playback is held";
        using P = std::pair<WORD, DWORD>;
        EXPECT_EQ(Opened(), (std::vector<P>{{0, c.length}}));
        ASSERT_EQ(notices.size(), 2u);
        EXPECT_EQ(notices[1].message, MM_WOM_DONE);
        // Time constant 166 is about 11111 samples a second, so the whole block would last some
        // 4.5 seconds and 5000 bytes are less than half a second of it.
        EXPECT_LT(notices[1].played, 5000u) << "the block was played out, not stopped";
        EXPECT_FALSE(bPaused);
        EXPECT_FALSE(IsWindowVisible(hwndbutton[4]));
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(IsWindowEnabled(hwndbutton[i])) << "button " << i + 1;
    }

    // A stop left over from the cases above would cut this run short; data, marker and terminator
    // make the three opens.
    notices.clear();
    Play(data);
    ASSERT_TRUE(Ended());
    EXPECT_EQ(Opened().size(), 3u) << "the next playback runs to the terminator";
}

TEST_F(PlaybackTest, PauseHoldsTheDeviceAndTheShownTimeLeavesThePauseOut)
{
    Play(ImageBuilder().Data(166, 0, Pattern(2000)).End().Build());
    SendMessage(hWnd, WM_COMMAND, CMD_PAUSE, 0);
    EXPECT_TRUE(bPaused);
    // Read while paused, so the later difference is what resuming added to the start time.
    const DWORD started = dwTime;
    // The open notice is still waiting at this point, so it is handled with the pause already on.
    PumpEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    PumpEvents();
    EXPECT_TRUE(bPlay) << "the paused device holds its buffer";
    for (const Notice& n : notices)
        EXPECT_NE(n.message, MM_WOM_DONE);
    SendMessage(hWnd, WM_COMMAND, CMD_PAUSE, 0);
    EXPECT_FALSE(bPaused);
    EXPECT_GE(dwTime - started, 60u) << "the start moved on by the pause";
    ASSERT_TRUE(Ended());
}

TEST_F(PlaybackTest, ARememberedRepeatThatIsNoLongerABlockIsNotJumpedTo)
{
    // Left by an earlier playback of another image.
    bRepeating = 1;
    lRepeatCount = 5;
    wRepeatBlock = 0;
    // Not the start of a block: the data block begins at 26 and the next one at 26 + 4 + 2 + 10 =
    // 42.
    lpRepeatStart = 29;
    Play(ImageBuilder().Data(166, 0, Pattern(10)).RepeatEnd().End().Build());
    ASSERT_TRUE(Ended());
    using P = std::pair<WORD, DWORD>;
    // With the stale repeat dropped, the repeat end is passed like any other block and the data
    // plays once.
    EXPECT_EQ(Opened(), (std::vector<P>{{0, 10}, {1, 0}, {2, 0}}));
    EXPECT_FALSE(bRepeating);
}

TEST_F(PlaybackTest, OverviewScrollsWhenTheCurrentBlockRunsOffItsRightEdge)
{
    ImageBuilder b;
    const int cells = xsize / TILE_WIDTH;
    for (int i = 0; i < cells + 5; ++i)
        b.Marker(WORD(i));
    Play(b.End().Build());
    ASSERT_TRUE(Ended());
    // The markers and the terminator make cells + 6 blocks. With the last one at the right edge,
    // cells blocks are in view and the first 6 have scrolled off.
    EXPECT_EQ(wFilePos, 6);
}

TEST_F(PlaybackTest, WithoutImageOrDeviceTheErrorIsShownOnceAndPlaybackIsIdle)
{
    SendMessage(hWnd, WM_COMMAND, CMD_PLAY, 0);
    ExpectOneMessage("No voice data in memory!", "Tavro Error", MB_ICONEXCLAMATION);
    EXPECT_FALSE(bPlay);

    ClearMessageBoxLog();
    // Device numbers start at 0, so the count itself is one past the last device.
    idwaveout = wNumOut;  // "<none>"
    Play(ImageBuilder().Data(166, 0, Pattern(10)).End().Build());
    ASSERT_TRUE(Ended());
    ExpectOneMessage("There is no such sound device. Choose a device with Settings, Hardware.", "Tavro Error",
                     MB_ICONEXCLAMATION);
    // The list was not cleared after the first attempt, so this also shows that Play without an
    // image sent no notice.
    EXPECT_EQ(notices.size(), 1u) << "only the end of playback the program sent itself";
    EXPECT_EQ(notices[0].message, MM_WOM_DONE);
}
