// A .VOC opened and played by the window goes to the ALSA file device sample for sample, repeats
// expanded and in order; a recording from the device's input file holds its samples.
#include "shell/sound.h"
#include "audio/wave_seam.h"
#include "tests/support/alsa_file_device.h"
#include "tests/support/window_fixture.h"
#include "voice/image.h"

#include <fstream>
#include <iterator>

namespace {
// The played samples as unsigned bytes, silence (128) left out.
Bytes Audible()
{
    Bytes played;
    for (std::int16_t sample : PlayedSamples())
        played.push_back(BYTE(BYTE(std::uint16_t(sample) >> 8) ^ 0x80));
    return ::Audible(played);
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
        std::filesystem::remove(PlayedFile());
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
    const DWORD n = std::min<DWORD>(dwDataLength, DWORD(CaptureSource().size()));
    const BYTE* samples = ImageBytes() + 32;
    EXPECT_EQ(Bytes(samples, samples + n), Bytes(CaptureSource().begin(), CaptureSource().begin() + n))
        << "in order, none lost between the buffers";
}

int main(int argc, char** argv)
{
    MakeFileDevice();
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    RemoveFileDevice();
    return result;
}
