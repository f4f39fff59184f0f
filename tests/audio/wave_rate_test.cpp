// Rates and mono refused by a device: the stream runs at a device rate, or in stereo, and the
// samples are converted.
#include "audio/resampler.h"
#include "audio/wave_seam.h"
#include "tests/support/file_device.h"
#include "tests/support/tone.h"

#include <algorithm>
#include <cmath>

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

TEST_F(WaveRateTest, PlaybackIsConvertedWithoutImagesAndThePositionStaysInTheCallersBytes)
{
    // Half a second of a 4 kHz tone at 11111 Hz, played on a 48 kHz stream. A converter without a
    // low-pass filter leaves its image at 11111 - 4000 = 7111 Hz.
    PCMWAVEFORMAT f = Format(11111);
    HWAVEOUT h = nullptr;
    ASSERT_EQ(waveOutOpen(&h, 0, &f.wf, callback_, 0, CALLBACK_WINDOW), MMSYSERR_NOERROR);
    ASSERT_TRUE(PumpUntil([&] { return Count(MM_WOM_OPEN) == 1; }));
    Bytes data;
    for (float x : Tone(4000, 11111, 5555, 0.4))
        data.push_back(static_cast<BYTE>(std::lround(128 + 127 * x)));
    WAVEHDR hdr = Header(data);
    ASSERT_NO_FATAL_FAILURE(Play(h, hdr));
    MMTIME t{};
    EXPECT_TRUE(PumpUntil([&] { return waveOutGetPosition(h, &t, sizeof t), t.u.cb == data.size(); }));
    t.wType = TIME_MS;
    ASSERT_EQ(waveOutGetPosition(h, &t, sizeof t), MMSYSERR_NOERROR);
    EXPECT_EQ(t.u.ms, 5555u * 1000 / 11111);
    ASSERT_EQ(waveOutClose(h), MMSYSERR_NOERROR);
    CloseIdleWaveStreams();

    std::vector<std::int16_t> played = PlayedSamples();
    auto loud = [](std::int16_t v) { return std::abs(v) > 2000; };
    auto first = std::find_if(played.begin(), played.end(), loud);
    auto last = std::find_if(played.rbegin(), played.rend(), loud).base();
    ASSERT_LT(first, last);
    std::vector<std::int16_t> sound(first, last);
    EXPECT_NEAR(static_cast<double>(sound.size()), 5555.0 * 48000 / 11111, 100) << "played at the right speed";
    EXPECT_NEAR(Amplitude(sound, 4000, 48000, 32768), 0.4, 0.03) << "the tone at its pitch";
    EXPECT_LT(Amplitude(sound, 7111, 48000, 32768), 0.004) << "the image 40 dB below the tone";
}

TEST_F(WaveRateTest, CaptureIsConvertedToTheCallersRateWithoutAliases)
{
    // A 1 kHz and a 6 kHz tone from a 48 kHz device, recorded at 8000 Hz: the 6 kHz tone is above
    // the new Nyquist and, without a low-pass filter, would fold to 2 kHz.
    std::vector<std::int16_t> input;
    std::vector<float> low = Tone(1000, 48000, 48000, 0.3), high = Tone(6000, 48000, 48000, 0.3);
    for (std::size_t i = 0; i < low.size(); ++i)
        input.push_back(SampleFromFloat(low[i] + high[i]));
    SetCaptureSamples(input);
    PCMWAVEFORMAT f = Format(8000);
    HWAVEIN h = nullptr;
    ASSERT_EQ(waveInOpen(&h, 0, &f.wf, callback_, 0, CALLBACK_WINDOW), MMSYSERR_NOERROR);
    Bytes buffer(6000);
    WAVEHDR hdr = Header(buffer);
    ASSERT_NO_FATAL_FAILURE(Record(h, hdr));
    EXPECT_EQ(hdr.dwBytesRecorded, buffer.size());
    ASSERT_EQ(waveInReset(h), MMSYSERR_NOERROR);
    ASSERT_EQ(waveInClose(h), MMSYSERR_NOERROR);
    SetCaptureSamples({});

    std::vector<int> samples;
    for (BYTE b : buffer)
        samples.push_back(b - 128);
    EXPECT_NEAR(Amplitude(samples, 1000, 8000, 128), 0.3, 0.03) << "the tone below Nyquist passes";
    EXPECT_LT(Amplitude(samples, 2000, 8000, 128), 0.004) << "no alias of the 6 kHz tone";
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
