// A .VOC opened and played by the window goes to the ALSA file device sample for sample, repeats
// expanded and in order; a recording from the device's input file holds its samples.
#include "audio/wave_seam.h"
#include "shell/sound.h"
#include "tests/support/window_fixture.h"
#include "voice/image.h"

#include <fstream>
#include <iterator>

namespace {
std::string deviceDir;

// "default" is a file device: what is played goes to played.raw, capture reads captured.raw,
// both 16-bit little-endian.
Bytes MakeFileDevice()
{
    char pattern[] = "/tmp/tavro-sound-XXXXXX";
    deviceDir = mkdtemp(pattern);
    std::ofstream(deviceDir + "/asound.conf") << "pcm.!default {\n"
                                                 "  type file\n"
                                                 "  slave.pcm \"nulldev\"\n"
                                                 "  file \"" << deviceDir << "/played.raw\"\n"
                                                 "  infile \"" << deviceDir << "/captured.raw\"\n"
                                                 "  format \"raw\"\n"
                                                 "}\n"
                                                 "pcm.nulldev { type null }\n";
    setenv("ALSA_CONFIG_PATH", (deviceDir + "/asound.conf").c_str(), 1);
    Bytes source(40000);
    std::ofstream in(deviceDir + "/captured.raw", std::ios::binary);
    for (std::size_t i = 0; i < source.size(); ++i) {
        source[i] = BYTE((i * 37 + i / 256) & 0xFF);
        const auto s = std::int16_t((source[i] - 128) * 256);
        const char le[2] = {char(s & 0xFF), char((s >> 8) & 0xFF)};
        in.write(le, 2);
    }
    return source;
}
Bytes captureSource;

// The played samples as unsigned bytes, silence (128) left out.
Bytes Audible()
{
    std::ifstream f(deviceDir + "/played.raw", std::ios::binary);
    std::vector<char> raw((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    Bytes out;
    for (std::size_t i = 0; i + 1 < raw.size(); i += 2) {
        const BYTE b = BYTE(BYTE(raw[i + 1]) ^ 0x80);
        if (b != SILENCE_LEVEL)
            out.push_back(b);
    }
    return out;
}

Bytes Pattern(std::size_t n, unsigned seed)
{
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) {
        const BYTE v = BYTE((i * 13 + seed * 71 + i / 7) & 0xFF);
        b[i] = v == SILENCE_LEVEL ? 129 : v;
    }
    return b;
}
}  // namespace

class SoundTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        Start();
        // The greeting's sound is not part of what a test plays.
        CloseIdleWaveStreams();
        std::filesystem::remove(deviceDir + "/played.raw");
    }
    void TearDown() override
    {
        CloseIdleWaveStreams();
        WindowTest::TearDown();
    }
};

TEST_F(SoundTest, AnOpenedVocPlaysToTheDeviceWithItsRepeatsExpanded)
{
    const Bytes a = Pattern(3000, 1), b = Pattern(1500, 2), c = Pattern(2000, 3), d = Pattern(500, 4);
    const std::string path = (dir_ / "song.voc").string();
    WriteFileBytes(path, ImageBuilder()
                             .Data(156, 0, a)
                             .RepeatStart(1)
                             .Data(156, 0, b)
                             .Continuation(d)
                             .RepeatEnd()
                             .Silence(500, 156)
                             .Marker(3)
                             .Data(156, 0, c)
                             .End()
                             .Build());
    OpenFileArgument(hWnd, path.c_str());
    ASSERT_TRUE(bDataFileLoaded);
    SendMessage(hWnd, WM_COMMAND, CMD_PLAY, 0);
    ASSERT_TRUE(PumpUntil([] { return !bPlay; }));
    CloseIdleWaveStreams();  // what the stream still holds goes out first

    Bytes expected;
    for (const Bytes* part : {&a, &b, &d, &b, &d, &c})
        expected.insert(expected.end(), part->begin(), part->end());
    EXPECT_EQ(Audible(), expected);
}

TEST_F(SoundTest, ARecordingHoldsTheSamplesTheDeviceDelivered)
{
    SendMessage(hWnd, WM_COMMAND, CMD_RECORD, 0);
    SendMessage(hWnd, WM_COMMAND, CMD_START, 0);
    ASSERT_TRUE(PumpUntil([] { return dwDataLength >= 2 * RECORD_BUFFER_LENGTH; }));
    SendMessage(hWnd, WM_COMMAND, CMD_STOP, 0);
    ASSERT_TRUE(PumpUntil([] { return !bRecord; }));
    const DWORD n = std::min<DWORD>(dwDataLength, DWORD(captureSource.size()));
    const BYTE* samples = ImageBytes() + 32;
    EXPECT_EQ(Bytes(samples, samples + n), Bytes(captureSource.begin(), captureSource.begin() + n))
        << "in order, none lost between the buffers";
}

int main(int argc, char** argv)
{
    captureSource = MakeFileDevice();
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    std::error_code ignored;
    std::filesystem::remove_all(deviceDir, ignored);
    return result;
}
