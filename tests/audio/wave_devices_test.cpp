// Device numbering, capability records, "<none>" and the error texts.
#include "audio/wave_seam.h"
#include "tests/support/file_device.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// Checks how the wave layer counts, describes and refuses devices, using an ALSA configuration
// that belongs to the test. Several tests change the device list by rewriting that file or
// pointing ALSA_CONFIG_PATH at another, then sleep past the recount delay, because a count made
// sooner may still give the old list. Valid ids run from 0 to the count less one, and the id equal
// to the count stands for no device. A failed open has to give an error code that turns into
// readable text, and it must not post a message.
class WaveDevicesTest : public DeviceTest {};

TEST_F(WaveDevicesTest, DefaultDeviceComesFirstThenTheOthers)
{
    // The test's ALSA configuration has two devices: "default" (the file device) and "nulldev".
    ASSERT_EQ(waveOutGetNumDevs(), 2u);
    ASSERT_EQ(waveInGetNumDevs(), 2u);
    WAVEOUTCAPS out{};
    WAVEINCAPS in{};
    ASSERT_EQ(waveOutGetDevCaps(0, &out, sizeof out), MMSYSERR_NOERROR);
    EXPECT_STREQ(out.szPname, "default");
    // The major version is in the high byte and the minor in the low one: 0x13 is 19 and 0x06 is
    // 6.
    EXPECT_EQ(out.vDriverVersion, 0x1306) << "PortAudio 19.6 shows as 19.6";
    EXPECT_EQ(out.wChannels, 1);
    EXPECT_TRUE(out.dwFormats & WAVE_FORMAT_1M08);
    ASSERT_EQ(waveOutGetDevCaps(1, &out, sizeof out), MMSYSERR_NOERROR);
    EXPECT_STREQ(out.szPname, "nulldev");
    ASSERT_EQ(waveInGetDevCaps(0, &in, sizeof in), MMSYSERR_NOERROR);
    EXPECT_STREQ(in.szPname, "default");
    ASSERT_EQ(waveInGetDevCaps(1, &in, sizeof in), MMSYSERR_NOERROR);
    EXPECT_STREQ(in.szPname, "nulldev");

    // A short record takes the part that fits.
    WAVEOUTCAPS part;
    // The fill marks bytes the call leaves alone. Six bytes reach to the end of the version, so
    // the name must still begin with 0x55.
    std::memset(&part, 0x55, sizeof part);
    ASSERT_EQ(waveOutGetDevCaps(0, &part, 6), MMSYSERR_NOERROR);
    EXPECT_EQ(part.vDriverVersion, 0x1306);
    EXPECT_EQ(static_cast<BYTE>(part.szPname[0]), 0x55);

    // With two devices the ids are 0 and 1, so 2 is the first one out of range.
    EXPECT_EQ(waveOutGetDevCaps(2, &out, sizeof out), MMSYSERR_BADDEVICEID);
    EXPECT_EQ(waveInGetDevCaps(2, &in, sizeof in), MMSYSERR_BADDEVICEID);
}

TEST_F(WaveDevicesTest, OpeningNoneFailsWithAReadableText)
{
    const std::string expected = "There is no such sound device. Choose a device with Settings, Hardware.";
    PCMWAVEFORMAT f = Format(11025);
    UINT none = waveOutGetNumDevs();
    // Starts as a non-null value, so that the null found afterwards shows that the failed open
    // cleared the handle itself.
    HWAVEOUT out = reinterpret_cast<HWAVEOUT>(1);
    MMRESULT r = waveOutOpen(&out, none, &f.wf, callback_, 0, CALLBACK_WINDOW | WAVE_ALLOWSYNC);
    EXPECT_EQ(r, MMSYSERR_BADDEVICEID);
    EXPECT_EQ(out, nullptr);
    char text[MAXERRORLENGTH];
    EXPECT_EQ(waveOutGetErrorText(r, text, sizeof text), MMSYSERR_NOERROR);
    EXPECT_EQ(text, expected);

    HWAVEIN in = reinterpret_cast<HWAVEIN>(1);
    r = waveInOpen(&in, waveInGetNumDevs(), &f.wf, callback_, 0, CALLBACK_WINDOW);
    EXPECT_EQ(r, MMSYSERR_BADDEVICEID);
    EXPECT_EQ(in, nullptr);
    // The program shows input errors through the output side's texts too.
    EXPECT_EQ(waveOutGetErrorText(r, text, sizeof text), MMSYSERR_NOERROR);
    EXPECT_EQ(text, expected);
    EXPECT_EQ(waveInGetErrorText(r, text, sizeof text), MMSYSERR_NOERROR);
    EXPECT_EQ(text, expected);

    // Messages arrive only through pumping, so the log is checked after giving a stray one time to
    // turn up.
    PumpFor(20);
    EXPECT_TRUE(log_.empty()) << "a failed open posts nothing";
}

TEST_F(WaveDevicesTest, ErrorTextsAreCutToTheBuffer)
{
    // Ten bytes hold nine characters and the terminator, which is exactly "The sound".
    char text[10];
    std::memset(text, 'x', sizeof text);
    EXPECT_EQ(waveOutGetErrorText(WAVERR_BADFORMAT, text, sizeof text), MMSYSERR_NOERROR);
    EXPECT_STREQ(text, "The sound");
    EXPECT_EQ(waveOutGetErrorText(MMSYSERR_ALLOCATED, text, sizeof text), MMSYSERR_NOERROR);
    EXPECT_STREQ(text, "The sound");
    char full[MAXERRORLENGTH];
    EXPECT_EQ(waveOutGetErrorText(MMSYSERR_ALLOCATED, full, sizeof full), MMSYSERR_NOERROR);
    EXPECT_STREQ(full, "The sound device is busy: another program is using it.");
    // An unknown number gives an error result, yet the buffer still receives a text that can be
    // shown.
    EXPECT_EQ(waveOutGetErrorText(999, full, sizeof full), MMSYSERR_BADERRNUM);
    EXPECT_STREQ(full, "This sound device error number is unknown.");
}

}  // namespace

namespace {

// Puts extra at the end of the configuration. Whatever follows an earlier "#extra" mark is dropped
// first, so a second call replaces the first one's addition, and an empty extra takes it away.
void WriteConfig(const std::string& extra)
{
    std::ifstream in(DeviceDir() + "/asound.conf");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t mark = text.find("#extra");
    if (mark != std::string::npos)
        text.erase(mark);
    // Opening the file for writing empties it, so the old text has to be read completely before
    // this.
    std::ofstream(DeviceDir() + "/asound.conf") << text << "#extra\n" << extra;
}

TEST_F(WaveDevicesTest, ADeviceThatComesIsCountedAtTheNextCount)
{
    ASSERT_EQ(waveOutGetNumDevs(), 2u);
    WriteConfig("pcm.another { type null }\n");
    // A little longer than the recount delay, so the next count looks at the new file.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    EXPECT_EQ(waveOutGetNumDevs(), 3u);
    EXPECT_EQ(waveInGetNumDevs(), 3u);
    WAVEOUTCAPS caps{};
    ASSERT_EQ(waveOutGetDevCaps(0, &caps, sizeof caps), MMSYSERR_NOERROR);
    EXPECT_STREQ(caps.szPname, "default");

    // Not while a device is open: the ids in use keep their meaning.
    PCMWAVEFORMAT f = Format(8000);
    HWAVEOUT h = nullptr;
    ASSERT_EQ(waveOutOpen(&h, 0, &f.wf, callback_, 0, CALLBACK_WINDOW), MMSYSERR_NOERROR);
    WriteConfig("");
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    // The delay has passed and the extra device is gone from the file, but the open handle holds
    // the count at 3. Once it is closed, the next count drops to 2 without another wait.
    EXPECT_EQ(waveOutGetNumDevs(), 3u);
    ASSERT_EQ(waveOutClose(h), MMSYSERR_NOERROR);
    EXPECT_EQ(waveOutGetNumDevs(), 2u);
}

}  // namespace

namespace {

// Waits out the recount delay, so that the next count starts PortAudio again.
void AfterRecountDelay() { std::this_thread::sleep_for(std::chrono::milliseconds(1100)); }

// Expects a machine without sound: both counts are 0, and even id 0, otherwise the default device,
// is refused by the output record query and by both opens. The callback is passed in because this
// function is not a member of the fixture.
void ExpectNoDevices(DWORD_PTR callback)
{
    EXPECT_EQ(waveOutGetNumDevs(), 0u);
    EXPECT_EQ(waveInGetNumDevs(), 0u);
    WAVEOUTCAPS caps{};
    EXPECT_EQ(waveOutGetDevCaps(0, &caps, sizeof caps), MMSYSERR_BADDEVICEID);
    PCMWAVEFORMAT f = Format(11025);
    HWAVEOUT out = nullptr;
    EXPECT_EQ(waveOutOpen(&out, 0, &f.wf, callback, 0, CALLBACK_WINDOW | WAVE_ALLOWSYNC), MMSYSERR_BADDEVICEID);
    HWAVEIN in = nullptr;
    EXPECT_EQ(waveInOpen(&in, 0, &f.wf, callback, 0, CALLBACK_WINDOW), MMSYSERR_BADDEVICEID);
}

TEST_F(WaveDevicesTest, AnyAlsaConfigurationWithoutADefaultDeviceLeavesNoDevicesAndNoAbort)
{
    const std::string fileDevice = DeviceDir() + "/asound.conf", other = DeviceDir() + "/other.conf";
    struct Case {
        const char* what;
        const char* text;  // nullptr: no file at all
    };
    // The last case does define a device, but the count must still be 0, since none of them is the
    // default.
    const Case cases[] = {
        {"empty", ""},
        {"missing", nullptr},
        {"only a control", "ctl.!default { type hw card 31 }\n"},
        {"broken", "pcm.!default { type null \n"},
        {"one device, not the default", "pcm.lonely { type null }\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The previous case's file goes first; otherwise "missing" would find the empty one left
        // by "empty".
        std::remove(other.c_str());
        if (c.text)
            std::ofstream(other) << c.text;
        setenv("ALSA_CONFIG_PATH", other.c_str(), 1);
        AfterRecountDelay();
        ExpectNoDevices(callback_);
    }
    // The variable belongs to the whole process, so it is set back for the tests that follow.
    setenv("ALSA_CONFIG_PATH", fileDevice.c_str(), 1);
    AfterRecountDelay();
    EXPECT_EQ(waveOutGetNumDevs(), 2u) << "the file device is back at the next count";
}

TEST_F(WaveDevicesTest, ASoundSystemThatDoesNotStartLeavesNoDevices)
{
    FailSoundSystemStart(true);
    AfterRecountDelay();
    ExpectNoDevices(callback_);
    FailSoundSystemStart(false);
    // A failed start is not final: after another delay the next count tries again and finds both
    // devices.
    AfterRecountDelay();
    EXPECT_EQ(waveOutGetNumDevs(), 2u);
}

TEST_F(WaveDevicesTest, ADeviceGoneBetweenTheCountAndTheOpenFailsWithItsText)
{
    ASSERT_EQ(waveOutGetNumDevs(), 2u);
    // "nulldev", counted as device 1, is no longer there: a new file, which ALSA reads at the open.
    const std::string config = DeviceDir() + "/asound.conf", renewed = config + ".new";
    std::filesystem::copy_file(config, renewed);
    // The "!" makes this definition replace the earlier nulldev instead of adding to it.
    std::ofstream(renewed, std::ios::app) << "pcm.!nulldev { type hw card 31 }\n";
    // The rename swaps the whole file in one step, so no reader meets a half-written one.
    std::filesystem::rename(renewed, config);
    PCMWAVEFORMAT f = Format(11025);
    HWAVEOUT out = nullptr;
    // There is no count in between, so id 1 is still in range and the failure has to come from
    // opening the device.
    MMRESULT r = waveOutOpen(&out, 1, &f.wf, callback_, 0, CALLBACK_WINDOW | WAVE_ALLOWSYNC);
    HWAVEIN in = nullptr;
    MMRESULT ri = waveInOpen(&in, 1, &f.wf, callback_, 0, CALLBACK_WINDOW);
    std::ofstream(renewed) << "pcm.!nulldev { type null }\n";
    std::filesystem::rename(renewed, config);
    char text[MAXERRORLENGTH];
    for (MMRESULT code : {r, ri}) {
        EXPECT_NE(code, MMSYSERR_NOERROR);
        EXPECT_NE(code, WAVERR_BADFORMAT) << "the device is gone, not refusing the format";
        EXPECT_EQ(waveOutGetErrorText(code, text, sizeof text), MMSYSERR_NOERROR);
    }
    EXPECT_STREQ(text, "There is no such sound device. Choose a device with Settings, Hardware.");
    PumpFor(20);
    EXPECT_TRUE(log_.empty()) << "a failed open posts nothing";
}

}  // namespace
