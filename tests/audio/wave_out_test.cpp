// Wave output through PortAudio into the ALSA file device: bytes, order of messages, reset, pause.
#include "audio/wave_seam.h"
#include "tests/support/file_device.h"

#include <chrono>
#include <poll.h>

namespace {

// Plays patterns through the waveOut calls into a file device and checks two results: the messages
// that reach the caller's window, kept in log_, and the bytes that reach the file. The usual path
// is open, pump until MM_WOM_OPEN, write, pump until MM_WOM_DONE, then close. Messages are
// delivered only while a test pumps, so a count can be compared before and after a call. A stream
// outlives the handle that used it, so tests close the idle streams before they read the file.
class WaveOutTest : public DeviceTest {
protected:
    // Streams kept for reuse are closed before the base fixture is torn down, or one would outlast
    // its test and be counted by the next.
    void TearDown() override
    {
        CloseIdleWaveStreams();
        DeviceTest::TearDown();
    }

    // Returns before MM_WOM_OPEN is delivered, so callers pump for it. A failed open is recorded
    // without ending the test, because gtest's ASSERT macros cannot be used in a function that
    // returns a value; the handle then stays null.
    HWAVEOUT Open(DWORD rate)
    {
        PCMWAVEFORMAT f = Format(rate);
        HWAVEOUT h = nullptr;
        EXPECT_EQ(Call([&] { return waveOutOpen(&h, 0, &f.wf, callback_, 0, CALLBACK_WINDOW | WAVE_ALLOWSYNC); }),
                  MMSYSERR_NOERROR);
        return h;
    }
    // Rebuilds the header from scratch, so the same one can serve again, but only after it has
    // come back. Both header and data are references to the caller's objects and must live until
    // MM_WOM_DONE.
    void Write(HWAVEOUT h, WAVEHDR& hdr, Bytes& data)
    {
        hdr = Header(data);
        hdr.dwLoops = 1;
        EXPECT_EQ(Call([&] { return waveOutPrepareHeader(h, &hdr, sizeof hdr); }), MMSYSERR_NOERROR);
        EXPECT_EQ(Call([&] { return waveOutWrite(h, &hdr, sizeof hdr); }), MMSYSERR_NOERROR);
    }
    // The result is in bytes, which at 8 bits mono equals samples, counted since the open.
    DWORD Position(HWAVEOUT h)
    {
        MMTIME t{};
        EXPECT_EQ(waveOutGetPosition(h, &t, sizeof t), MMSYSERR_NOERROR);
        return t.u.cb;
    }
};

// The program's cycle per block: open, MM_WOM_OPEN, write, MM_WOM_DONE, unprepare, close.
TEST_F(WaveOutTest, ConsecutiveBlocksPlayInOrderThroughOneStream)
{
    Bytes blocks[2] = {Pattern(3000, 1), Pattern(2000, 2)};
    WAVEHDR hdr{};
    for (int i = 0; i < 2; ++i) {
        std::size_t before = log_.size();
        HWAVEOUT h = Open(8000);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(log_.size(), before) << "MM_WOM_OPEN must be posted, not sent";
        // Counts run over the whole test, so the second pass waits for a count of 2, not 1.
        ASSERT_TRUE(PumpUntil([&] { return Count(MM_WOM_OPEN) == static_cast<std::size_t>(i + 1); }));
        Write(h, hdr, blocks[i]);
        ASSERT_TRUE(PumpUntil([&] { return Count(MM_WOM_DONE) == static_cast<std::size_t>(i + 1); }));
        EXPECT_EQ(log_.back().lParam, reinterpret_cast<LPARAM>(&hdr));
        EXPECT_EQ(log_.back().wParam, reinterpret_cast<WPARAM>(h));
        EXPECT_EQ(log_.back().flags & (WHDR_DONE | WHDR_INQUEUE), WHDR_DONE);
        // The position is pumped for because MM_WOM_DONE can come a little before the end of the
        // sound. It starts again at each open: the second pass waits for 2000, not 5000.
        EXPECT_TRUE(PumpUntil([&] { return Position(h) == blocks[i].size(); }))
            << "position " << Position(h) << " of " << blocks[i].size();
        EXPECT_EQ(waveOutUnprepareHeader(h, &hdr, sizeof hdr), MMSYSERR_NOERROR);
        EXPECT_EQ(Call([&] { return waveOutClose(h); }), MMSYSERR_NOERROR);
        EXPECT_EQ(OpenOutputStreams(), 1u) << "the stream stays for the next block";
    }
    // MM_WOM_CLOSE is not awaited inside the loop, so the list below also shows that the first
    // close is delivered ahead of the second open.
    ASSERT_TRUE(PumpUntil([&] { return Count(MM_WOM_CLOSE) == 2; }));
    EXPECT_EQ(Messages(),
              (std::vector<UINT>{MM_WOM_OPEN, MM_WOM_DONE, MM_WOM_CLOSE, MM_WOM_OPEN, MM_WOM_DONE, MM_WOM_CLOSE}));
    ExpectAllPosted();

    CloseIdleWaveStreams();
    EXPECT_EQ(OpenOutputStreams(), 0u);
    Bytes played = PlayedBytes();
    std::size_t a = Find(played, blocks[0]);
    std::size_t b = Find(played, blocks[1]);
    ASSERT_NE(a, std::string::npos) << "the first block is played whole and unbroken";
    ASSERT_NE(b, std::string::npos) << "the second block is played whole and unbroken";
    EXPECT_LT(a, b);
    // Find alone would still succeed if a block were played twice. Comparing all audible bytes
    // with the 5000 expected rules that out.
    Bytes both = blocks[0];
    both.insert(both.end(), blocks[1].begin(), blocks[1].end());
    EXPECT_EQ(Audible(played), both) << "nothing else is played";
}

TEST_F(WaveOutTest, QueuedBuffersFollowEachOtherWithoutAGap)
{
    HWAVEOUT h = Open(8000);
    ASSERT_TRUE(PumpUntil([&] { return Count(MM_WOM_OPEN) == 1; }));
    // Paused first, so that both buffers are queued before either plays. Otherwise the first could
    // run out before the second arrives, and a gap would prove nothing.
    ASSERT_EQ(waveOutPause(h), MMSYSERR_NOERROR);
    Bytes first = Pattern(1500, 3), second = Pattern(2500, 4);
    WAVEHDR h1{}, h2{};
    Write(h, h1, first);
    Write(h, h2, second);
    ASSERT_EQ(waveOutRestart(h), MMSYSERR_NOERROR);
    ASSERT_TRUE(PumpUntil([&] { return Count(MM_WOM_DONE) == 2; }));
    // One open and two returns. The exact size makes the indexes 1 and 2 below valid.
    ASSERT_EQ(log_.size(), 3u);
    EXPECT_EQ(log_[1].lParam, reinterpret_cast<LPARAM>(&h1));
    EXPECT_EQ(log_[2].lParam, reinterpret_cast<LPARAM>(&h2));
    EXPECT_TRUE(PumpUntil([&] { return Position(h) == first.size() + second.size(); }))
        << "the position counts the bytes of both buffers since the open";
    EXPECT_EQ(waveOutClose(h), MMSYSERR_NOERROR);
    ExpectAllPosted();

    CloseIdleWaveStreams();
    // The two buffers are searched for as one run of 4000 bytes, so even one byte between them
    // makes the search fail.
    Bytes both = first;
    both.insert(both.end(), second.begin(), second.end());
    EXPECT_NE(Find(PlayedBytes(), both), std::string::npos);
}

TEST_F(WaveOutTest, EmptyBufferResetAndCloseEachComeBackAsMessages)
{
    HWAVEOUT h = Open(11025);
    ASSERT_TRUE(PumpUntil([&] { return Count(MM_WOM_OPEN) == 1; }));

    // A buffer of length 0 comes back like any other.
    Bytes none;
    WAVEHDR empty{};
    Write(h, empty, none);
    ASSERT_TRUE(PumpUntil([&] { return Count(MM_WOM_DONE) == 1; }));
    EXPECT_EQ(log_.back().lParam, reinterpret_cast<LPARAM>(&empty));

    // A paused device holds its buffer; reset returns it, though not inside the call.
    ASSERT_EQ(waveOutPause(h), MMSYSERR_NOERROR);
    Bytes data = Pattern(50000, 5);
    WAVEHDR held{};
    Write(h, held, data);
    // The absence of a message cannot be waited for, so the test pumps for a fixed time to give a
    // wrong one the chance to arrive.
    PumpFor(100);
    EXPECT_EQ(Count(MM_WOM_DONE), 1u) << "paused: nothing is played";
    // The empty buffer added no bytes, and the 50000 queued ones do not count until they are
    // played.
    EXPECT_EQ(Position(h), 0u);
    // The refused close must leave the handle usable, as the reset below works on it.
    EXPECT_EQ(waveOutClose(h), WAVERR_STILLPLAYING) << "a queued buffer keeps the device open";
    std::size_t before = log_.size();
    EXPECT_EQ(Call([&] { return waveOutReset(h); }), MMSYSERR_NOERROR);
    EXPECT_EQ(log_.size(), before);
    EXPECT_EQ(held.dwFlags & (WHDR_DONE | WHDR_INQUEUE), WHDR_DONE) << "the header is returned at once";
    ASSERT_TRUE(PumpUntil([&] { return Count(MM_WOM_DONE) == 2; }));
    EXPECT_EQ(log_.back().lParam, reinterpret_cast<LPARAM>(&held));
    // Bytes dropped by the reset are not counted as played.
    EXPECT_EQ(Position(h), 0u);

    EXPECT_EQ(waveOutUnprepareHeader(h, &held, sizeof held), MMSYSERR_NOERROR);
    EXPECT_EQ(held.dwFlags & WHDR_PREPARED, 0u);
    EXPECT_EQ(Call([&] { return waveOutClose(h); }), MMSYSERR_NOERROR);
    ASSERT_TRUE(PumpUntil([&] { return Count(MM_WOM_CLOSE) == 1; }));
    EXPECT_EQ(Messages(), (std::vector<UINT>{MM_WOM_OPEN, MM_WOM_DONE, MM_WOM_DONE, MM_WOM_CLOSE}));
    ExpectAllPosted();

    // What the program does after a failed open: harmless on the closed handle.
    held.dwFlags = WHDR_PREPARED;
    EXPECT_EQ(waveOutUnprepareHeader(h, &held, sizeof held), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(waveOutClose(h), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(waveOutReset(h), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(held.dwFlags, WHDR_PREPARED);
    PumpFor(20);
    EXPECT_EQ(log_.size(), 4u);
}

TEST_F(WaveOutTest, PauseHoldsAndRestartGoesOnFromTheSamePlace)
{
    HWAVEOUT h = Open(8000);
    ASSERT_TRUE(PumpUntil([&] { return Count(MM_WOM_OPEN) == 1; }));
    ASSERT_EQ(waveOutPause(h), MMSYSERR_NOERROR);
    Bytes data = Pattern(4000, 6);
    WAVEHDR hdr{};
    Write(h, hdr, data);
    PumpFor(50);
    EXPECT_EQ(Count(MM_WOM_DONE), 0u);
    ASSERT_EQ(waveOutRestart(h), MMSYSERR_NOERROR);
    ASSERT_TRUE(PumpUntil([&] { return Count(MM_WOM_DONE) == 1; }));
    EXPECT_TRUE(PumpUntil([&] { return Position(h) == data.size(); }));
    EXPECT_EQ(waveOutClose(h), MMSYSERR_NOERROR);
    CloseIdleWaveStreams();
    EXPECT_NE(Find(PlayedBytes(), data), std::string::npos);
}

TEST_F(WaveOutTest, TheSoundLeftIsWhatTheDeviceHasYetToTake)
{
    for (double deviceRate : {0.0, 48000.0}) {  // as the device takes the rate, and converted
        SCOPED_TRACE(deviceRate);
        // A rate of 0 with 0 channels forces nothing; 48000 with 1 channel makes the stream run at
        // six times the caller's rate.
        ForceDeviceShape(deviceRate, deviceRate > 0 ? 1 : 0);
        HWAVEOUT h = Open(8000);
        ASSERT_TRUE(PumpUntil([&] { return Count(MM_WOM_OPEN) == 1; }));
        // The argument is a device number, not a handle, so the sum covers what is queued on that
        // device.
        EXPECT_EQ(waveOutGetSoundLeft(0), 0u);
        ASSERT_EQ(waveOutPause(h), MMSYSERR_NOERROR);
        Bytes first = Pattern(4000, 7), second = Pattern(2000, 8);
        WAVEHDR h1{}, h2{};
        Write(h, h1, first);
        EXPECT_EQ(waveOutGetSoundLeft(0), 500u) << "4000 bytes at 8000 Hz, none taken while paused";
        Write(h, h2, second);
        // 4000 + 2000 bytes at 8000 bytes a second are 750 ms, also when the stream itself runs at
        // 48000 Hz.
        EXPECT_EQ(waveOutGetSoundLeft(0), 750u);
        EXPECT_EQ(waveOutGetSoundLeft(1), 0u) << "the other device holds nothing";
        EXPECT_EQ(waveOutGetSoundLeft(2), 0u) << "no device";
        ASSERT_EQ(waveOutRestart(h), MMSYSERR_NOERROR);
        ASSERT_TRUE(PumpUntil([&] { return Count(MM_WOM_DONE) == 2; }));
        EXPECT_TRUE(PumpUntil([] { return waveOutGetSoundLeft(0) == 0; })) << "all taken";

        // What a reset drops is not left to play.
        ASSERT_EQ(waveOutPause(h), MMSYSERR_NOERROR);
        Write(h, h1, first);
        EXPECT_EQ(waveOutGetSoundLeft(0), 500u);
        ASSERT_EQ(waveOutReset(h), MMSYSERR_NOERROR);
        // Two buffers played and one dropped by the reset make three.
        ASSERT_TRUE(PumpUntil([&] { return Count(MM_WOM_DONE) == 3; }));
        EXPECT_TRUE(PumpUntil([] { return waveOutGetSoundLeft(0) == 0; }));
        EXPECT_EQ(waveOutClose(h), MMSYSERR_NOERROR);
        // The close message is awaited before the log is cleared, or it would turn up in the next
        // round's counts.
        ASSERT_TRUE(PumpUntil([&] { return Count(MM_WOM_CLOSE) == 1; }));
        // A stream kept from this round could be reused by the next and would still have the old
        // shape.
        CloseIdleWaveStreams();
        log_.clear();
    }
    ForceDeviceShape(0, 0);
}

TEST_F(WaveOutTest, PausesInTheMiddleOfABufferLoseAndRepeatNothing)
{
    HWAVEOUT h = Open(8000);
    ASSERT_TRUE(PumpUntil([&] { return Count(MM_WOM_OPEN) == 1; }));
    // 6.25 seconds of sound at 8000 Hz, to leave room for three pauses before the end.
    Bytes data = Pattern(50000, 9);
    WAVEHDR hdr{};
    Write(h, hdr, data);
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(waveOutPause(h), MMSYSERR_NOERROR);
        PumpFor(20);
        ASSERT_EQ(waveOutRestart(h), MMSYSERR_NOERROR);
    }
    ASSERT_TRUE(PumpUntil([&] { return Count(MM_WOM_DONE) == 1; }));
    EXPECT_EQ(waveOutClose(h), MMSYSERR_NOERROR);
    CloseIdleWaveStreams();
    EXPECT_EQ(Audible(PlayedBytes()), data) << "every sample once, in order";
}

TEST_F(WaveOutTest, RefusesWhatItCannotDo)
{
    // Each row departs from 8-bit mono PCM in one property, with the alignment adjusted to match
    // (1 channel of 16 bits gives 2), so the refusal is due to that property and not to an
    // inconsistent format.
    struct Case {
        const char* what;
        WORD tag, channels, bits, align;
        DWORD rate;
    };
    const Case cases[] = {
        {"16 bits", WAVE_FORMAT_PCM, 1, 16, 2, 8000},
        {"stereo", WAVE_FORMAT_PCM, 2, 8, 2, 8000},
        {"not PCM", 2, 1, 8, 1, 8000},
        {"rate 0", WAVE_FORMAT_PCM, 1, 8, 1, 0},
    };
    for (const Case& c : cases) {
        PCMWAVEFORMAT f = Format(c.rate);
        f.wf.wFormatTag = c.tag;
        f.wf.nChannels = c.channels;
        f.wf.nBlockAlign = c.align;
        f.wBitsPerSample = c.bits;
        // Starts non-null, so the check below proves that a refused open clears the handle.
        HWAVEOUT h = reinterpret_cast<HWAVEOUT>(1);
        EXPECT_EQ(waveOutOpen(&h, 0, &f.wf, callback_, 0, CALLBACK_WINDOW), WAVERR_BADFORMAT) << c.what;
        EXPECT_EQ(h, nullptr) << c.what;
    }
    PCMWAVEFORMAT f = Format(8000);
    // A query opens nothing and therefore needs neither a place for a handle nor a window.
    EXPECT_EQ(waveOutOpen(nullptr, 0, &f.wf, 0, 0, WAVE_FORMAT_QUERY), MMSYSERR_NOERROR);
    HWAVEOUT none = nullptr;
    EXPECT_EQ(waveOutOpen(&none, 0, &f.wf, 0, 0, CALLBACK_WINDOW), MMSYSERR_INVALPARAM) << "no window to notify";
    EXPECT_EQ(waveOutOpen(&none, 0, &f.wf, callback_, 0, 0x00030000), MMSYSERR_INVALFLAG) << "callback kinds we lack";
    EXPECT_EQ(OpenOutputStreams(), 0u) << "a refused open leaves no stream";

    HWAVEOUT h = Open(8000);
    Bytes data = Pattern(10, 7);
    WAVEHDR hdr{};
    hdr.lpData = reinterpret_cast<char*>(data.data());
    hdr.dwBufferLength = 10;
    EXPECT_EQ(waveOutWrite(h, &hdr, sizeof hdr), WAVERR_UNPREPARED);
    // The close succeeds because the refused buffer was never queued; a queued one would give
    // WAVERR_STILLPLAYING.
    EXPECT_EQ(waveOutClose(h), MMSYSERR_NOERROR);
    PumpFor(20);
    EXPECT_EQ(Count(MM_WOM_DONE), 0u);
}

}  // namespace

namespace {

// The About box runs a modal loop from MM_WOM_OPEN while its sound plays; the end of the sound
// must reach the window inside that loop.
TEST_F(WaveOutTest, DoneArrivesInAModalLoopRunFromOpen)
{
    Bytes data = Pattern(2000, 9);
    WAVEHDR hdr{};
    HWAVEOUT h = nullptr;
    bool doneInsideLoop = false;
    // Runs while MM_WOM_OPEN is being delivered by the outer pump. The handle is already set by
    // then, because the message is posted and Open has returned.
    onMessage_ = [&](const Received& r) {
        if (r.message != MM_WOM_OPEN)
            return;
        Write(h, hdr, data);
        // A nested pump. It gives false if MM_WOM_DONE could be delivered only after this handler
        // returns.
        doneInsideLoop = PumpUntil([&] { return Count(MM_WOM_DONE) == 1; });
    };
    h = Open(11025);
    ASSERT_TRUE(PumpUntil([&] { return Count(MM_WOM_OPEN) == 1; }));
    EXPECT_TRUE(doneInsideLoop);
    EXPECT_EQ(waveOutUnprepareHeader(h, &hdr, sizeof hdr), MMSYSERR_NOERROR);
    EXPECT_EQ(waveOutClose(h), MMSYSERR_NOERROR);
    ExpectAllPosted();
}

// A silence block is timed by opening the device again and again with empty buffers.
TEST_F(WaveOutTest, ManyShortCyclesShareOneStream)
{
    constexpr int CYCLES = 40;
    WAVEHDR hdr{};
    Bytes none;
    HWAVEOUT h = nullptr;
    int cycles = 0;
    // The handler drives the whole test: open leads to an empty write, its return to a close and
    // the next open. After the 40th close no open follows, so the outer pump can finish.
    onMessage_ = [&](const Received& r) {
        if (r.message == MM_WOM_OPEN) {
            Write(h, hdr, none);
        } else if (r.message == MM_WOM_DONE) {
            EXPECT_EQ(waveOutUnprepareHeader(h, &hdr, sizeof hdr), MMSYSERR_NOERROR);
            EXPECT_EQ(waveOutClose(h), MMSYSERR_NOERROR);
            EXPECT_EQ(OpenOutputStreams(), 1u);
            if (++cycles < CYCLES)
                h = Open(11025);
        }
    };
    h = Open(11025);
    ASSERT_TRUE(PumpUntil([&] { return Count(MM_WOM_CLOSE) == CYCLES; }));
    EXPECT_EQ(Count(MM_WOM_OPEN), static_cast<std::size_t>(CYCLES));
    EXPECT_EQ(Count(MM_WOM_DONE), static_cast<std::size_t>(CYCLES));
    // 40 cycles give 120 messages, and index modulo 3 picks the one expected. Each close must come
    // before the open requested right after it.
    for (std::size_t i = 0; i < log_.size(); ++i)
        EXPECT_EQ(log_[i].message, (std::vector<UINT>{MM_WOM_OPEN, MM_WOM_DONE, MM_WOM_CLOSE})[i % 3]) << i;
    ExpectAllPosted();
}

}  // namespace

namespace {

// Where a report can be on its way: handed back by the stream and not yet taken (the wake-up
// raised), or taken and posted and not yet delivered.
enum class OnItsWay { HandedBack, Posted };

class ReportOnItsWay : public WaveOutTest, public ::testing::WithParamInterface<OnItsWay> {
protected:
    // Waits until the stream has reported (the wake-up is raised), then takes the report as far
    // as the parameter says.
    void AwaitReport()
    {
        // The descriptor is polled directly, since pumping would deliver the report and lose the
        // moment under test.
        pollfd p{WakeDescriptor(), POLLIN, 0};
        ASSERT_EQ(poll(&p, 1, 10000), 1) << "the stream reports";
        if (GetParam() == OnItsWay::Posted) {
            // Takes the report from the stream and posts it, but delivers nothing to the window.
            RunWakeHandlers();
            ASSERT_TRUE(HasPostedMessages()) << "the report is posted";
        }
        EXPECT_EQ(Count(MM_WOM_DONE), 0u);
    }
};

// A buffer is reported a little before its end; a pause in that moment must still hold the
// report, or the caller would go on to the next block while paused.
TEST_P(ReportOnItsWay, PauseHoldsIt)
{
    HWAVEOUT h = Open(8000);
    ASSERT_TRUE(PumpUntil([&] { return Count(MM_WOM_OPEN) == 1; }));
    Bytes data = Pattern(200, 11);  // shorter than the lead: reported at once
    WAVEHDR hdr{};
    Write(h, hdr, data);
    // A failed ASSERT in the helper only leaves the helper; this wrapper ends the test as well.
    ASSERT_NO_FATAL_FAILURE(AwaitReport());
    ASSERT_EQ(waveOutPause(h), MMSYSERR_NOERROR);
    PumpFor(100);
    EXPECT_EQ(Count(MM_WOM_DONE), 0u);
    // A buffer whose report is held still counts as queued.
    EXPECT_EQ(waveOutClose(h), WAVERR_STILLPLAYING);
    EXPECT_EQ(Call([&] { return waveOutRestart(h); }), MMSYSERR_NOERROR);
    ASSERT_TRUE(PumpUntil([&] { return Count(MM_WOM_DONE) == 1; }));
    EXPECT_EQ(log_.back().flags & (WHDR_DONE | WHDR_INQUEUE), WHDR_DONE);

    // Held reports come back with a reset as well.
    PumpFor(50);
    Write(h, hdr, data);
    // AwaitReport cannot serve here: it expects no MM_WOM_DONE so far, and one has been delivered
    // already.
    pollfd p{WakeDescriptor(), POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 10000), 1);
    if (GetParam() == OnItsWay::Posted)
        RunWakeHandlers();
    ASSERT_EQ(waveOutPause(h), MMSYSERR_NOERROR);
    PumpFor(50);
    EXPECT_EQ(Count(MM_WOM_DONE), 1u);
    EXPECT_EQ(waveOutReset(h), MMSYSERR_NOERROR);
    ASSERT_TRUE(PumpUntil([&] { return Count(MM_WOM_DONE) == 2; }));
    EXPECT_EQ(waveOutClose(h), MMSYSERR_NOERROR);
    ExpectAllPosted();
}

// A Stop while the report of the last buffer is on its way: reset, then close, before it arrives.
// The caller's one header must come back free for the next open.
TEST_P(ReportOnItsWay, ResetAndCloseLeaveNoHeaderQueued)
{
    HWAVEOUT h = Open(8000);
    ASSERT_TRUE(PumpUntil([&] { return Count(MM_WOM_OPEN) == 1; }));
    Bytes data = Pattern(200, 12);  // shorter than the lead: reported at once
    WAVEHDR hdr{};
    Write(h, hdr, data);
    ASSERT_NO_FATAL_FAILURE(AwaitReport());
    EXPECT_EQ(waveOutReset(h), MMSYSERR_NOERROR);
    EXPECT_EQ(waveOutClose(h), MMSYSERR_NOERROR);
    ASSERT_TRUE(PumpUntil([&] { return Count(MM_WOM_DONE) == 1 && Count(MM_WOM_CLOSE) == 1; }));
    // Exactly one MM_WOM_DONE: the reset must neither lose the report on its way nor add a second
    // for the same header.
    EXPECT_EQ(Messages(), (std::vector<UINT>{MM_WOM_OPEN, MM_WOM_DONE, MM_WOM_CLOSE}));
    EXPECT_EQ(log_[1].flags & (WHDR_DONE | WHDR_INQUEUE), WHDR_DONE);
    EXPECT_EQ(hdr.dwFlags & WHDR_INQUEUE, 0u);

    HWAVEOUT next = Open(8000);
    ASSERT_TRUE(PumpUntil([&] { return Count(MM_WOM_OPEN) == 2; }));
    // The header was prepared on the closed handle and is unprepared on the new one, which must
    // accept it.
    EXPECT_EQ(waveOutUnprepareHeader(next, &hdr, sizeof hdr), MMSYSERR_NOERROR);
    Write(next, hdr, data);
    ASSERT_TRUE(PumpUntil([&] { return Count(MM_WOM_DONE) == 2; }));
    EXPECT_EQ(waveOutClose(next), MMSYSERR_NOERROR);
}

// The lambda names the two runs Posted and HandedBack in the test output, where gtest would
// otherwise show 0 and 1.
INSTANTIATE_TEST_SUITE_P(Places, ReportOnItsWay, ::testing::Values(OnItsWay::HandedBack, OnItsWay::Posted),
                         [](const auto& place) { return place.param == OnItsWay::Posted ? "Posted" : "HandedBack"; });

}  // namespace
