// The stream callbacks take no lock and allocate nothing, at the caller's rate and converted,
// through writing, pausing, restarting, resetting and recording.
#include "audio/wave_seam.h"
#include "tests/support/allocation_probe.h"
#include "tests/support/file_device.h"

namespace {

// Takes one output and one input through their whole life while a probe watches the stream
// callbacks, then expects no allocation and no mutex lock among the marked calls. The parameter is
// the rate forced on the device, so the same steps run with and without sample conversion. The
// probe goes in after the base fixture is up and comes out before that fixture is torn down.
class CallbackTest : public DeviceTest, public ::testing::WithParamInterface<double> {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        ForceDeviceShape(GetParam(), 1);
        // The counts are cleared before the probe goes in, so they cover this run alone.
        ResetProbe();
        SetCallbackProbe(MarkThread);
    }
    void TearDown() override
    {
        SetCallbackProbe(nullptr);
        ForceDeviceShape(0, 0);
        CloseIdleWaveStreams();
        DeviceTest::TearDown();
    }
};

TEST_P(CallbackTest, StreamCallbacksTakeNoLockAndAllocateNothing)
{
    PCMWAVEFORMAT f = Format(11025);
    HWAVEOUT out = nullptr;
    ASSERT_EQ(waveOutOpen(&out, 0, &f.wf, callback_, 0, CALLBACK_WINDOW), MMSYSERR_NOERROR);
    ASSERT_TRUE(PumpUntil([&] { return Count(MM_WOM_OPEN) == 1; }));
    Bytes first = Pattern(4000, 1), second = Pattern(6000, 2), third = Pattern(20000, 3);
    WAVEHDR h1 = Header(first), h2 = Header(second), h3 = Header(third);
    for (WAVEHDR* h : {&h1, &h2, &h3})
        ASSERT_EQ(waveOutPrepareHeader(out, h, sizeof *h), MMSYSERR_NOERROR);
    ASSERT_EQ(waveOutWrite(out, &h1, sizeof h1), MMSYSERR_NOERROR);
    ASSERT_TRUE(PumpUntil([&] { return Count(MM_WOM_DONE) == 1; }));
    ASSERT_EQ(waveOutPause(out), MMSYSERR_NOERROR);
    ASSERT_EQ(waveOutWrite(out, &h2, sizeof h2), MMSYSERR_NOERROR);
    ASSERT_EQ(waveOutWrite(out, &h3, sizeof h3), MMSYSERR_NOERROR);
    // Stays paused for a while with two buffers queued, so that the paused state is covered too.
    PumpFor(30);
    ASSERT_EQ(waveOutRestart(out), MMSYSERR_NOERROR);
    // At least 2, not exactly 2: the third buffer may finish before the count is looked at. The
    // reset then hands back whatever is still queued, which makes it 3 either way.
    ASSERT_TRUE(PumpUntil([&] { return Count(MM_WOM_DONE) >= 2; }));
    ASSERT_EQ(waveOutReset(out), MMSYSERR_NOERROR);
    ASSERT_TRUE(PumpUntil([&] { return Count(MM_WOM_DONE) == 3; }));
    ASSERT_EQ(waveOutClose(out), MMSYSERR_NOERROR);

    HWAVEIN in = nullptr;
    ASSERT_EQ(waveInOpen(&in, 0, &f.wf, callback_, 0, CALLBACK_WINDOW), MMSYSERR_NOERROR);
    Bytes buffer(3000);
    WAVEHDR hdr = Header(buffer);
    ASSERT_EQ(waveInPrepareHeader(in, &hdr, sizeof hdr), MMSYSERR_NOERROR);
    ASSERT_EQ(waveInAddBuffer(in, &hdr, sizeof hdr), MMSYSERR_NOERROR);
    ASSERT_EQ(waveInStart(in), MMSYSERR_NOERROR);
    ASSERT_TRUE(PumpUntil([&] { return Count(MM_WIM_DATA) == 1; }));
    ASSERT_EQ(waveInReset(in), MMSYSERR_NOERROR);
    ASSERT_EQ(waveInClose(in), MMSYSERR_NOERROR);
    CloseIdleWaveStreams();

    // Two zero counts would also come from a probe that never ran, so more than 10 marked calls
    // are required as well.
    ProbeCounts counted = ProbeCounted();
    EXPECT_GT(counted.markedCalls, 10u) << "the callbacks ran under the probe";
    EXPECT_EQ(counted.allocations, 0u) << "allocations or frees in a callback";
    EXPECT_EQ(counted.locks, 0u) << "mutex locks in a callback";
}

// 0: the device takes the caller's rate; 48000: the samples are converted.
INSTANTIATE_TEST_SUITE_P(Rates, CallbackTest, ::testing::Values(0.0, 48000.0),
                         [](const auto& rate) { return rate.param == 0 ? "CallersRate" : "Converted"; });

}  // namespace
