// Hardware (31) and the Sound Device Settings dialog over the test's two devices per side.
#include "audio/device_choice.h"
#include "platform/controls.h"
#include "tests/support/window_fixture.h"

#include <cstdio>

namespace {
// What one half of the dialog shows. The selection starts at -2 because CB_ERR is -1, so a side
// that was not read differs from a list without a selection.
struct Side {
    std::vector<std::string> entries;
    LRESULT selected = -2;
    std::string version;
};

// Works while the dialog is up, so it has to be called from a driver.
Side ReadSide(HWND dialog, int list, int label)
{
    Side s;
    LRESULT count = SendDlgItemMessage(dialog, list, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        // CB_GETLBTEXT takes no buffer size, so an entry must fit in 39 characters and the
        // terminator.
        char text[40] = {};
        SendDlgItemMessage(dialog, list, CB_GETLBTEXT, WPARAM(i), reinterpret_cast<LPARAM>(text));
        s.entries.push_back(text);
    }
    s.selected = SendDlgItemMessage(dialog, list, CB_GETCURSEL, 0, 0);
    char text[16] = {};
    GetDlgItemText(dialog, label, text, sizeof text);
    s.version = text;
    return s;
}

// The version text of an output device as the device layer reports it, for example "19.6".
std::string OutputVersionText(UINT id)
{
    WAVEOUTCAPS caps{};
    EXPECT_EQ(waveOutGetDevCaps(id, &caps, sizeof caps), MMSYSERR_NOERROR);
    // The longest text from two bytes, "255.255", fills these 8 characters with its terminator. A
    // version of 0x1306 reads "19.6".
    char text[8];
    std::snprintf(text, sizeof text, "%u.%u", unsigned(caps.vDriverVersion >> 8), unsigned(caps.vDriverVersion & 0xFF));
    return text;
}

const std::vector<std::string> ENTRIES = {"<none>", "default", "spare"};
}  // namespace

class HardwareTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        Start();
    }
    // The driver is queued first because SendMessage returns after the dialog has closed.
    // Variables it captures by reference are therefore filled when Run returns.
    static void Run(std::function<void(HWND)> driver)
    {
        QueueDialogDriver(std::move(driver));
        SendMessage(hWnd, WM_COMMAND, CMD_HARDWARE, 0);
    }
};

TEST_F(HardwareTest, ListsOpenOnTheChosenDevicesWithTheirVersions)
{
    // A different device per side, so that mixing up the two would show.
    idwavein = 0;
    idwaveout = 1;
    Side in, out;
    Run([&](HWND dialog) {
        in = ReadSide(dialog, ID_DEVICE_INPUTS, ID_DEVICE_IN_VERSION);
        out = ReadSide(dialog, ID_DEVICE_OUTPUTS, ID_DEVICE_OUT_VERSION);
    });
    EXPECT_EQ(DialogLog(), std::vector<std::string>{"SETTINGSBOX"});
    EXPECT_EQ(wNumIn, 2);
    EXPECT_EQ(wNumOut, 2);
    EXPECT_EQ(in.entries, ENTRIES);
    EXPECT_EQ(out.entries, ENTRIES);
    EXPECT_EQ(in.selected, 1);
    EXPECT_EQ(out.selected, 2);
    const std::string version = OutputVersionText(1);
    // A failed query leaves the caps zeroed and would give "0.0", which could match an equally
    // empty dialog.
    EXPECT_NE(version, "0.0");
    EXPECT_EQ(in.version, version) << "both devices are PortAudio's";
    EXPECT_EQ(out.version, version);
}

TEST_F(HardwareTest, NoneBlanksTheVersionAtOnceAndOkStoresTheCount)
{
    std::string blanked, back;
    Run([&](HWND dialog) {
        // The version is read before OK is pressed, so it must follow the selection itself.
        DriveSelect(dialog, ID_DEVICE_INPUTS, 0);
        blanked = ReadSide(dialog, ID_DEVICE_INPUTS, ID_DEVICE_IN_VERSION).version;
        DriveSelect(dialog, ID_DEVICE_OUTPUTS, 1);
        back = ReadSide(dialog, ID_DEVICE_OUTPUTS, ID_DEVICE_OUT_VERSION).version;
        DrivePress(dialog, ID_DEVICE_OK);
    });
    EXPECT_EQ(blanked, "    ");
    EXPECT_EQ(back, OutputVersionText(0));
    // With two devices the ids are 0 and 1, and the count, 2, stands for none.
    EXPECT_EQ(idwavein, wNumIn);
    EXPECT_EQ(idwaveout, 0);
    EXPECT_FALSE(bCancel);
}

TEST_F(HardwareTest, CancelOrEscapeKeepsBothIdsAndSetsCancel)
{
    for (bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "Cancel");
        idwavein = 1;
        idwaveout = 0;
        // Cleared on each pass, or the Escape pass could succeed on the flag left by Cancel.
        bCancel = 0;
        Run([escape](HWND dialog) {
            // Both selections differ from the stored ids, so unchanged ids prove that they were
            // discarded.
            DriveSelect(dialog, ID_DEVICE_INPUTS, 0);
            DriveSelect(dialog, ID_DEVICE_OUTPUTS, 2);
            if (escape)
                DriveKey(dialog, DriveKeyName::Escape);
            else
                DrivePress(dialog, ID_DEVICE_CANCEL);
        });
        EXPECT_EQ(idwavein, 1);
        EXPECT_EQ(idwaveout, 0);
        EXPECT_TRUE(bCancel);
    }
}

TEST_F(HardwareTest, AnIdBeyondTheDevicesShowsAsNoneUntilOk)
{
    idwaveout = 5;
    Side out;
    // The driver just reads and presses nothing; the dialog then ends as cancelled.
    Run([&](HWND dialog) { out = ReadSide(dialog, ID_DEVICE_OUTPUTS, ID_DEVICE_OUT_VERSION); });
    EXPECT_EQ(out.selected, 0);
    EXPECT_EQ(out.version, "    ");
    EXPECT_EQ(idwaveout, 5) << "cancelled: kept";
    // Set by hand so that the check below can tell a cleared flag from one that was not touched.
    bCancel = 1;
    Run([](HWND dialog) { DriveKey(dialog, DriveKeyName::Enter); });  // "OK", the first button
    EXPECT_EQ(idwaveout, wNumOut);
    EXPECT_FALSE(bCancel) << "the command clears it first";
    // One stop for each of the two times the command ran, cancelled or confirmed.
    EXPECT_EQ(Count(CMD_STOP), 2);
}
