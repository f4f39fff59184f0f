// Wave input from the ALSA file device's input file: buffers in order, renewal, reset, close.
#include "tests/support/file_device.h"

namespace {

// Records from the file device and compares the bytes, the messages and their order with what the
// input file holds. A buffer is prepared and queued by Add, filled once waveInStart has run, and
// handed back with MM_WIM_DATA, which the test sees when it pumps messages. A close succeeds only
// when no buffer is queued, so a test either lets the buffers come back full or resets first.
class WaveInTest : public DeviceTest {
protected:
    // A googletest ASSERT cannot stand in a function that returns a value, so a failed open is
    // only recorded here and the caller has to check for null.
    HWAVEIN Open(DWORD rate)
    {
        PCMWAVEFORMAT f = Format(rate);
        HWAVEIN h = nullptr;
        EXPECT_EQ(Call([&] { return waveInOpen(&h, 0, &f.wf, callback_, 0, CALLBACK_WINDOW); }), MMSYSERR_NOERROR);
        return h;
    }
    // Writes hdr anew, so a header used before must have come back and been unprepared first. Both
    // hdr and buffer have to outlive the queueing, as the device fills them later.
    void Add(HWAVEIN h, WAVEHDR& hdr, Bytes& buffer)
    {
        hdr = Header(buffer);
        hdr.dwLoops = 1;
        EXPECT_EQ(Call([&] { return waveInPrepareHeader(h, &hdr, sizeof hdr); }), MMSYSERR_NOERROR);
        EXPECT_EQ(Call([&] { return waveInAddBuffer(h, &hdr, sizeof hdr); }), MMSYSERR_NOERROR);
    }
};

// The program's recording: one buffer renewed at every MM_WIM_DATA; Stop resets, the last
// MM_WIM_DATA closes.
TEST_F(WaveInTest, OneRenewedBufferReceivesTheInputInOrderWithNothingLost)
{
    HWAVEIN h = Open(8000);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return Count(MM_WIM_OPEN) == 1; }));
    Bytes buffer(1000);
    WAVEHDR hdr{};
    Bytes recorded;
    bool end = false;
    onMessage_ = [&](const Received& r) {
        if (r.message != MM_WIM_DATA)
            return;
        recorded.insert(recorded.end(), r.data.begin(), r.data.end());
        EXPECT_EQ(waveInUnprepareHeader(h, &hdr, sizeof hdr), MMSYSERR_NOERROR);
        if (end) {
            EXPECT_EQ(Call([&] { return waveInClose(h); }), MMSYSERR_NOERROR);
            return;
        }
        // Nothing is queued between the buffer's return and this call, so the comparison at the
        // end also shows that input arriving in the gap is kept.
        Add(h, hdr, buffer);
    };
    Add(h, hdr, buffer);
    ASSERT_EQ(Call([&] { return waveInStart(h); }), MMSYSERR_NOERROR);
    // Eight buffers of 1000 bytes give the 8000 bytes compared below.
    ASSERT_TRUE(PumpUntil([&] { return Count(MM_WIM_DATA) >= 8; }));
    // Set before the reset, so that the MM_WIM_DATA it causes closes the device instead of
    // queueing the buffer again.
    end = true;
    ASSERT_EQ(Call([&] { return waveInReset(h); }), MMSYSERR_NOERROR);
    ASSERT_TRUE(PumpUntil([&] { return Count(MM_WIM_CLOSE) == 1; }));

    std::vector<UINT> messages = Messages();
    EXPECT_EQ(messages.front(), static_cast<UINT>(MM_WIM_OPEN));
    EXPECT_EQ(messages.back(), static_cast<UINT>(MM_WIM_CLOSE));
    for (std::size_t i = 1; i + 1 < messages.size(); ++i)
        EXPECT_EQ(messages[i], static_cast<UINT>(MM_WIM_DATA));
    for (const Received& r : log_) {
        if (r.message == MM_WIM_DATA) {
            // Masking both flags and comparing with one checks that DONE is set and INQUEUE is
            // clear.
            EXPECT_EQ(r.flags & (WHDR_DONE | WHDR_INQUEUE), WHDR_DONE);
        }
    }
    ExpectAllPosted();

    ASSERT_GE(recorded.size(), 8000u);
    // More than eight buffers may have arrived, and the reset can cut the last one short, so only
    // the first 8000 bytes are compared.
    recorded.resize(8000);
    Bytes expected(CaptureSource().begin(), CaptureSource().begin() + 8000);
    EXPECT_EQ(recorded, expected);
}

TEST_F(WaveInTest, ResetReturnsTheBufferWithTheBytesRecordedSoFar)
{
    HWAVEIN h = Open(8000);
    ASSERT_TRUE(PumpUntil([&] { return Count(MM_WIM_OPEN) == 1; }));
    // Larger than what the device keeps between deliveries, so it cannot be full yet.
    Bytes buffer(4 << 20);
    WAVEHDR hdr{};
    Add(h, hdr, buffer);
    ASSERT_EQ(waveInStart(h), MMSYSERR_NOERROR);
    MMTIME t{};
    auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The comma reads the position afresh on each turn before testing it. The ten second limit
    // turns a stalled capture into a failure instead of a hang.
    while ((waveInGetPosition(h, &t, sizeof t), t.u.cb) < 20000 && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_GE(t.u.cb, 20000u);

    ASSERT_EQ(Call([&] { return waveInReset(h); }), MMSYSERR_NOERROR);
    // The reset has returned, but its message is still waiting to be pumped.
    EXPECT_EQ(Count(MM_WIM_DATA), 0u);
    ASSERT_TRUE(PumpUntil([&] { return Count(MM_WIM_DATA) == 1; }));
    const Received& data = log_.back();
    EXPECT_EQ(data.lParam, reinterpret_cast<LPARAM>(&hdr));
    // Capture goes on between the last position read and the reset, so the count may exceed 20000.
    EXPECT_GE(data.bytesRecorded, 20000u);
    EXPECT_LT(data.bytesRecorded, buffer.size());
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 20000),
              Bytes(CaptureSource().begin(), CaptureSource().begin() + 20000));
    EXPECT_EQ((waveInGetPosition(h, &t, sizeof t), t.u.cb), 0u) << "reset starts the count again";

    // A buffer of length 0 comes back at once when capture runs.
    WAVEHDR empty{};
    Bytes none;
    Add(h, empty, none);
    ASSERT_EQ(waveInStart(h), MMSYSERR_NOERROR);
    ASSERT_TRUE(PumpUntil([&] { return Count(MM_WIM_DATA) == 2; }));
    EXPECT_EQ(log_.back().lParam, reinterpret_cast<LPARAM>(&empty));
    EXPECT_EQ(log_.back().bytesRecorded, 0u);

    EXPECT_EQ(waveInReset(h), MMSYSERR_NOERROR);
    EXPECT_EQ(Call([&] { return waveInClose(h); }), MMSYSERR_NOERROR);
    ASSERT_TRUE(PumpUntil([&] { return Count(MM_WIM_CLOSE) == 1; }));
    EXPECT_EQ(Messages(), (std::vector<UINT>{MM_WIM_OPEN, MM_WIM_DATA, MM_WIM_DATA, MM_WIM_CLOSE}));
    ExpectAllPosted();
    // Once closed, the handle is refused by later calls, so buffers must be unprepared before the
    // close.
    EXPECT_EQ(waveInClose(h), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(waveInUnprepareHeader(h, &hdr, sizeof hdr), MMSYSERR_INVALHANDLE);
}

TEST_F(WaveInTest, CloseWaitsForQueuedBuffers)
{
    HWAVEIN h = Open(11025);
    Bytes buffer(100);
    WAVEHDR hdr{};
    Add(h, hdr, buffer);
    // A queued buffer blocks both calls even though capture never started. The refused close
    // leaves the device open, so the reset can still give the buffer back.
    EXPECT_EQ(waveInClose(h), WAVERR_STILLPLAYING);
    EXPECT_EQ(waveInUnprepareHeader(h, &hdr, sizeof hdr), WAVERR_STILLPLAYING);
    EXPECT_EQ(waveInReset(h), MMSYSERR_NOERROR);
    // Read before any pumping: the header is already filled in when the reset returns.
    EXPECT_EQ(hdr.dwBytesRecorded, 0u) << "never started: nothing recorded";
    EXPECT_EQ(waveInClose(h), MMSYSERR_NOERROR);
    ASSERT_TRUE(PumpUntil([&] { return Count(MM_WIM_CLOSE) == 1; }));
    EXPECT_EQ(Messages(), (std::vector<UINT>{MM_WIM_OPEN, MM_WIM_DATA, MM_WIM_CLOSE}));
}

}  // namespace

namespace {

// When the image cannot grow, the program closes the device from MM_WIM_DATA while it captures.
TEST_F(WaveInTest, ClosingFromDataWhileCapturingEndsWithClose)
{
    HWAVEIN h = Open(8000);
    Bytes buffer(500);
    WAVEHDR hdr{};
    // The buffer is not queued again here, so the close finds nothing outstanding and succeeds
    // while capture is running.
    onMessage_ = [&](const Received& r) {
        if (r.message == MM_WIM_DATA) {
            EXPECT_EQ(waveInUnprepareHeader(h, &hdr, sizeof hdr), MMSYSERR_NOERROR);
            EXPECT_EQ(Call([&] { return waveInClose(h); }), MMSYSERR_NOERROR);
        }
    };
    Add(h, hdr, buffer);
    ASSERT_EQ(waveInStart(h), MMSYSERR_NOERROR);
    ASSERT_TRUE(PumpUntil([&] { return Count(MM_WIM_CLOSE) == 1; }));
    // Keeps pumping after the close, so that a late message would show up in the list.
    PumpFor(50);
    EXPECT_EQ(Messages(), (std::vector<UINT>{MM_WIM_OPEN, MM_WIM_DATA, MM_WIM_CLOSE}));
    EXPECT_EQ(buffer, Bytes(CaptureSource().begin(), CaptureSource().begin() + 500));
    ExpectAllPosted();
}

}  // namespace
