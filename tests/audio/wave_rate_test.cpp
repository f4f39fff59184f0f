// Rates and mono refused by a device: the stream runs at a device rate, or in stereo, and the
// samples are converted.
#include "audio/resampler.h"
#include "audio/wave_seam.h"
#include "tests/support/file_device.h"

#include <algorithm>

namespace {

class WaveRateTest : public DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        ForceDeviceShape(48000, 1);
    }
    void TearDown() override
    {
        ForceDeviceShape(0, 0);
        CloseIdleWaveStreams();
        DeviceTest::TearDown();
    }

    // Plays one buffer until it comes back.
    void Play(HWAVEOUT h, WAVEHDR& hdr)
    {
        ASSERT_EQ(waveOutPrepareHeader(h, &hdr, sizeof hdr), MMSYSERR_NOERROR);
        ASSERT_EQ(waveOutWrite(h, &hdr, sizeof hdr), MMSYSERR_NOERROR);
        ASSERT_TRUE(PumpUntil([&] { return Count(MM_WOM_DONE) == 1; }));
    }
    // Records into one buffer until it comes back.
    void Record(HWAVEIN h, WAVEHDR& hdr)
    {
        ASSERT_EQ(waveInPrepareHeader(h, &hdr, sizeof hdr), MMSYSERR_NOERROR);
        ASSERT_EQ(waveInAddBuffer(h, &hdr, sizeof hdr), MMSYSERR_NOERROR);
        ASSERT_EQ(waveInStart(h), MMSYSERR_NOERROR);
        ASSERT_TRUE(PumpUntil([&] { return Count(MM_WIM_DATA) == 1; }));
    }
};

TEST_F(WaveRateTest, PlaybackIsConvertedAndThePositionStaysInTheCallersBytes)
{
    PCMWAVEFORMAT f = Format(11111);
    HWAVEOUT h = nullptr;
    ASSERT_EQ(waveOutOpen(&h, 0, &f.wf, callback_, 0, CALLBACK_WINDOW), MMSYSERR_NOERROR);
    ASSERT_TRUE(PumpUntil([&] { return Count(MM_WOM_OPEN) == 1; }));
    Bytes data = Pattern(3000, 8);
    WAVEHDR hdr = Header(data);
    ASSERT_NO_FATAL_FAILURE(Play(h, hdr));
    MMTIME t{};
    EXPECT_TRUE(PumpUntil([&] { return waveOutGetPosition(h, &t, sizeof t), t.u.cb == data.size(); }));
    t.wType = TIME_MS;
    ASSERT_EQ(waveOutGetPosition(h, &t, sizeof t), MMSYSERR_NOERROR);
    EXPECT_EQ(t.u.ms, 3000u * 1000 / 11111);
    ASSERT_EQ(waveOutClose(h), MMSYSERR_NOERROR);
    CloseIdleWaveStreams();

    LinearResampler r;
    r.SetRates(11111, 48000);
    std::vector<std::int16_t> expected;
    for (BYTE b : data)
        r.Push(SampleFromByte(b), [&](std::int16_t y) { expected.push_back(y); });
    ASSERT_GT(expected.size(), 12900u);
    std::vector<std::int16_t> played = PlayedSamples();
    EXPECT_NE(std::search(played.begin(), played.end(), expected.begin(), expected.end()), played.end())
        << "the device gets the converted samples, unbroken";
}

TEST_F(WaveRateTest, CaptureIsConvertedToTheCallersRate)
{
    PCMWAVEFORMAT f = Format(8000);
    HWAVEIN h = nullptr;
    ASSERT_EQ(waveInOpen(&h, 0, &f.wf, callback_, 0, CALLBACK_WINDOW), MMSYSERR_NOERROR);
    Bytes buffer(6000);
    WAVEHDR hdr = Header(buffer);
    ASSERT_NO_FATAL_FAILURE(Record(h, hdr));
    EXPECT_EQ(hdr.dwBytesRecorded, buffer.size());
    ASSERT_EQ(waveInReset(h), MMSYSERR_NOERROR);
    ASSERT_EQ(waveInClose(h), MMSYSERR_NOERROR);
    // 48000 Hz to 8000 Hz: every sixth sample of what the device delivered.
    Bytes expected;
    for (std::size_t i = 0; i < buffer.size(); ++i)
        expected.push_back(CaptureSource()[i * 6]);
    EXPECT_EQ(buffer, expected);
}

TEST_F(WaveRateTest, StereoDevicesGetBothChannelsAndGiveTheirMean)
{
    ForceDeviceShape(0, 2);
    PCMWAVEFORMAT f = Format(8000);
    HWAVEOUT out = nullptr;
    ASSERT_EQ(waveOutOpen(&out, 0, &f.wf, callback_, 0, CALLBACK_WINDOW), MMSYSERR_NOERROR);
    Bytes data = Pattern(1000, 10);
    WAVEHDR played = Header(data);
    ASSERT_NO_FATAL_FAILURE(Play(out, played));
    ASSERT_EQ(waveOutClose(out), MMSYSERR_NOERROR);
    CloseIdleWaveStreams();
    Bytes twice;
    for (BYTE b : data) {
        twice.push_back(b);
        twice.push_back(b);
    }
    EXPECT_NE(Find(PlayedBytes(), twice), std::string::npos);

    HWAVEIN in = nullptr;
    ASSERT_EQ(waveInOpen(&in, 0, &f.wf, callback_, 0, CALLBACK_WINDOW), MMSYSERR_NOERROR);
    Bytes buffer(4000);
    WAVEHDR recorded = Header(buffer);
    ASSERT_NO_FATAL_FAILURE(Record(in, recorded));
    ASSERT_EQ(waveInClose(in), MMSYSERR_NOERROR);
    // The input file read as stereo frames: each byte is the mean of a pair.
    Bytes expected;
    for (std::size_t i = 0; i < buffer.size(); ++i) {
        int left = SampleFromByte(CaptureSource()[2 * i]), right = SampleFromByte(CaptureSource()[2 * i + 1]);
        expected.push_back(ByteFromSample(static_cast<std::int16_t>((left + right) / 2)));
    }
    EXPECT_EQ(buffer, expected);
}

}  // namespace
