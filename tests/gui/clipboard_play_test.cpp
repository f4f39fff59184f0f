// Play Clipboard: the clipboard's wave data as one buffer at its header's rate, the clipboard
// held until the end, "CT-VOICE" when the device does not open, nothing for an empty clipboard.
#include "audio/device_choice.h"
#include "edit/clipboard_edit.h"
#include "platform/clipboard.h"
#include "shell/sound.h"
#include "tests/support/window_fixture.h"

#include <QMimeData>

#include <cstring>

namespace {
// Watch fills one record per open notice from the global wave header and format. The samples are
// copied out, so a test can compare them after playback has ended without relying on the program's
// buffer.
struct Opened {
    DWORD rate = 0, bytesPerSecond = 0;
    WORD channels = 0, bits = 0;
    Bytes data;
};
std::vector<Opened> opened;
std::vector<UINT> deviceMessages;
DWORD playedAtDone = 0;  // bytes of the buffer the device had played when it gave it back

// Runs as the message observer from SetUp to TearDown. Everything but the two output notices is
// dropped, so a test can compare deviceMessages as a whole sequence.
void Watch(UINT message, WPARAM, LPARAM)
{
    if (message != MM_WOM_OPEN && message != MM_WOM_DONE)
        return;
    deviceMessages.push_back(message);
    if (message == MM_WOM_OPEN) {
        const BYTE* p = reinterpret_cast<const BYTE*>(lpWaveHdr->lpData);
        opened.push_back({pcmwaveformat.wf.nSamplesPerSec, pcmwaveformat.wf.nAvgBytesPerSec, pcmwaveformat.wf.nChannels,
                          pcmwaveformat.wBitsPerSample, Bytes(p, p + lpWaveHdr->dwBufferLength)});
    } else {
        // The position is asked for in bytes, which for mono 8-bit sound equals samples, so it can
        // be held against the length of the buffer.
        MMTIME position{TIME_BYTES, {0}};
        waveOutGetPosition(hwaveout, &position, sizeof position);
        playedAtDone = position.u.cb;
    }
}

// Wave clipboard data as another program might put it there: a 44-byte header naming
// `channels` and `bits`, then the samples.
void PutWave(DWORD rate, WORD channels, WORD bits, const Bytes& samples, DWORD datal)
{
    WAVEHEADER h = WaveHeader(rate, DWORD(samples.size()), channels, bits);
    // Set apart from the size given to WaveHeader, so a caller could make the two disagree. The
    // tests here pass the same count for both.
    h.datal = datal;
    QByteArray bytes(reinterpret_cast<const char*>(&h), sizeof h);
    bytes.append(reinterpret_cast<const char*>(samples.data()), qsizetype(samples.size()));
    auto* data = new QMimeData;
    data->setData("audio/wav", bytes);
    // The clipboard takes ownership of the QMimeData, so it is not deleted here.
    QApplication::clipboard()->setMimeData(data);
    // Change notices are handled before the flag is set below, so whatever they do to it cannot
    // undo that value.
    PumpEvents();
    bClipFull = 1;  // what the clipboard viewer sets at the change
}

// The values wrap at 256: index 36 gives 253 and index 37 gives 260 - 256 = 4. As 7 is odd, the
// pattern repeats only after 256 bytes, so data shifted by a few bytes compares unequal.
Bytes Samples(std::size_t n)
{
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i)
        b[i] = BYTE(i * 7 + 1);
    return b;
}

// Whether the clipboard was left closed (it opens now).
bool ClipboardClosed()
{
    if (!OpenClipboard(hWnd))
        return false;
    // The probe must give the clipboard back, or it would itself be the one holding it open.
    CloseClipboard();
    return true;
}
}  // namespace

class ClipboardPlayTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        Start();
        ClearMessageBoxLog();
        // The records are globals that outlive a test, so they are emptied before the observer
        // starts adding to them.
        opened.clear();
        deviceMessages.clear();
        ObserveMessages(Watch);
    }
    void TearDown() override
    {
        // Removed before the base class tears down, so messages sent during the teardown are not
        // recorded.
        ObserveMessages(nullptr);
        WindowTest::TearDown();
    }
};

TEST_F(ClipboardPlayTest, PlaysTheSamplesAtTheHeadersRateAsMono8Bit)
{
    const Bytes samples = Samples(3000);
    // The header claims stereo 16-bit on purpose: 8000 * 2 * 2 = 32000 bytes a second. That figure
    // reaches the device unchanged, while channels and bits are replaced by 1 and 8.
    PutWave(8000, 2, 16, samples, DWORD(samples.size()));
    SendMessage(hWnd, WM_COMMAND, CMD_PLAYCLIP, 0);
    EXPECT_TRUE(bClipPlay);
    // Has to be checked before events are pumped, since the end of playback is what releases the
    // clipboard.
    EXPECT_FALSE(ClipboardClosed()) << "held open while playing";
    ASSERT_TRUE(PumpUntil([] { return !bClipPlay; }));
    EXPECT_EQ(deviceMessages, (std::vector<UINT>{MM_WOM_OPEN, MM_WOM_DONE}));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].rate, 8000u);
    EXPECT_EQ(opened[0].bytesPerSecond, 32000u) << "the header's two rate fields";
    EXPECT_EQ(opened[0].channels, 1) << "the device is opened for mono 8-bit samples whatever the header says";
    EXPECT_EQ(opened[0].bits, 8);
    EXPECT_EQ(opened[0].data, samples);
    EXPECT_TRUE(ClipboardClosed());
    EXPECT_FALSE(bPlay);
    EXPECT_EQ(hSelMem, nullptr);
    EXPECT_TRUE(MessageBoxLog().empty());
}

TEST_F(ClipboardPlayTest, AnOpenFailureShowsItsTextCaptionedCtVoice)
{
    struct Case {
        const char* name;
        DWORD rate;
        bool noDevice;
        const char* text;
    };
    const Case cases[] = {
        {"no device", 11025, true, "There is no such sound device. Choose a device with Settings, Hardware."},
        {"rate 0", 0, false, "The sound device cannot play or record this sound format."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearMessageBoxLog();
        // Output devices are numbered from 0, so the device count itself is an id that no device
        // has. The rate 0 case uses device 0, so that the format is what gets refused.
        idwaveout = c.noDevice ? wNumOut : 0;
        PutWave(c.rate, 1, 8, Samples(100), 100);
        SendMessage(hWnd, WM_COMMAND, CMD_PLAYCLIP, 0);
        // Nothing has been pumped yet, so the refusal must be complete by the time the command
        // returns.
        ASSERT_EQ(MessageBoxLog().size(), 1u);
        EXPECT_EQ(MessageBoxLog()[0].text, c.text);
        EXPECT_EQ(MessageBoxLog()[0].caption, "CT-VOICE");
        EXPECT_EQ(MessageBoxLog()[0].icon(), MB_ICONEXCLAMATION);
        EXPECT_FALSE(bClipPlay);
        EXPECT_TRUE(ClipboardClosed());
        // A notice posted by the failed open would arrive only here; without the pump the next
        // check could miss it.
        PumpEvents();
        EXPECT_TRUE(deviceMessages.empty());
    }
}

TEST_F(ClipboardPlayTest, StopEndsItAndAnEmptyClipboardPlaysNothing)
{
    // 200000 samples at 11025 a second last about 18 seconds, long enough that playback does not
    // end by itself before Stop is sent.
    PutWave(11025, 1, 8, Samples(200000), 200000);
    SendMessage(hWnd, WM_COMMAND, CMD_PLAYCLIP, 0);
    ASSERT_TRUE(bClipPlay);
    // Waits for the open notice, so that Pause and Stop meet a device already reported open. The
    // last test covers the commands that come earlier.
    ASSERT_TRUE(PumpUntil([] { return !deviceMessages.empty(); }));
    SendMessage(hWnd, WM_COMMAND, CMD_PAUSE, 0);  // hold it, so that Stop meets it playing
    SendMessage(hWnd, WM_COMMAND, CMD_STOP, 0);
    ASSERT_TRUE(PumpUntil([] { return !bClipPlay; }));
    EXPECT_FALSE(bPaused);
    EXPECT_TRUE(ClipboardClosed());

    // Drops the first playback's notices, so that an empty list at the end speaks for the second
    // command alone.
    deviceMessages.clear();
    QApplication::clipboard()->clear();
    bClipFull = 0;
    SendMessage(hWnd, WM_COMMAND, CMD_PLAYCLIP, 0);
    PumpEvents();
    EXPECT_FALSE(bClipPlay);
    EXPECT_TRUE(deviceMessages.empty());
    EXPECT_TRUE(MessageBoxLog().empty());
}

TEST_F(ClipboardPlayTest, AStopBeforeTheDeviceReportsOpenIsCarriedOutOnceTheBufferIsWritten)
{
    // The open notice is posted: commands sent in the same turn meet no buffer written yet.
    for (bool pauseFirst : {false, true}) {
        SCOPED_TRACE(pauseFirst ? "Pause then Stop" : "Stop");
        // Both rounds share one SetUp, so the first round's notices have to be dropped here.
        deviceMessages.clear();
        PutWave(11025, 1, 8, Samples(50000), 50000);
        SendMessage(hWnd, WM_COMMAND, CMD_PLAYCLIP, 0);
        ASSERT_TRUE(bClipPlay);
        if (pauseFirst)
            SendMessage(hWnd, WM_COMMAND, CMD_PAUSE, 0);
        SendMessage(hWnd, WM_COMMAND, CMD_STOP, 0);
        ASSERT_TRUE(PumpUntil([] { return !bClipPlay; })) << "the clipboard's playback is held";
        EXPECT_EQ(deviceMessages, (std::vector<UINT>{MM_WOM_OPEN, MM_WOM_DONE}));
        // MM_WOM_DONE comes after a stop as well as after a full play, so only the position tells
        // them apart: 5000 bytes are a tenth of the buffer, under half a second. The value is this
        // round's because the check above has seen its DONE.
        EXPECT_LT(playedAtDone, 5000u) << "the data was played out, not stopped";
        EXPECT_FALSE(bPaused);
        EXPECT_TRUE(ClipboardClosed());
    }
}
