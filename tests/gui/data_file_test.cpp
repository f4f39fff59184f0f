// Data File (32): the File Data dialog's figures, the rate and packing it writes, and the marks
// it leaves on the document.
#include "platform/controls.h"
#include "tests/support/window_fixture.h"

namespace {
// What the dialog showed when it opened.
struct Shown {
    std::string rate, length, block, blocks, packing;
    std::vector<std::string> labels;
};

// Copies the figures out while the dialog is open, because its controls are gone once the command
// returns. The text fields and the list entries pass through one 64-byte buffer, so each is copied
// into a string before the next read.
Shown Read(HWND dialog)
{
    Shown s;
    char text[64];
    auto item = [&](int id) {
        GetDlgItemText(dialog, id, text, sizeof text);
        return std::string(text);
    };
    s.rate = item(ID_DATA_RATE);
    s.length = item(ID_DATA_LENGTH);
    s.block = item(ID_DATA_BLOCK);
    s.blocks = item(ID_DATA_BLOCKS);
    LRESULT count = SendDlgItemMessage(dialog, ID_DATA_PACKING, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        SendDlgItemMessage(dialog, ID_DATA_PACKING, CB_GETLBTEXT, WPARAM(i), reinterpret_cast<LPARAM>(text));
        s.labels.push_back(text);
    }
    LRESULT selected = SendDlgItemMessage(dialog, ID_DATA_PACKING, CB_GETCURSEL, 0, 0);
    // CB_GETCURSEL gives CB_ERR, which is -1, when nothing is chosen; that case becomes an empty
    // string rather than an index into labels.
    s.packing = selected < 0 ? "" : s.labels[std::size_t(selected)];
    return s;
}

// Five blocks: data (4 bits packed, 10000 Hz), silence, data, marker, terminator.
Bytes FiveBlocks()
{
    return ImageBuilder().Data(156, 1, {1, 2}).Silence(100, 156).Data(156, 0, {7, 8, 9}).Marker(5).End().Build();
}
// The file header takes 26 bytes. The first block takes 8 (a type byte, three length bytes, rate,
// packing and two samples), so the silence block starts at 34. That block takes 7 (four of head,
// two of duration, one of rate), so the second data block starts at 41. Changing the first two
// blocks of FiveBlocks means changing these too.
constexpr DWORD SILENCE_HEAD = 26 + 8, DATA_HEAD = SILENCE_HEAD + 7;
}  // namespace

class DataFileTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        Start();
    }
    // Blocks count from 0 here: 1 is the silence, 2 the second data block, 3 the marker. The index
    // is set after Load so that the test's choice is the one that holds.
    void LoadFive(WORD current)
    {
        Load(FiveBlocks(), "five.voc", true);
        wCurrentBlock = current;
    }
    // Runs the command with `driver` acting on the dialog.
    static void Run(std::function<void(HWND)> driver)
    {
        // The driver has to be queued first, since SendMessage does not return until the dialog
        // has closed.
        QueueDialogDriver(std::move(driver));
        SendMessage(hWnd, WM_COMMAND, CMD_DATAFILE, 0);
    }
};

TEST_F(DataFileTest, ShowsTheRateFormatLengthAndCurrentBlock)
{
    LoadFive(2);
    lSamplingRate = 10000;
    bPackingFormat = 1;
    Shown shown;
    Run([&](HWND dialog) { shown = Read(dialog); });
    EXPECT_EQ(shown.rate, "10000");
    EXPECT_EQ(shown.block, "3");
    EXPECT_EQ(shown.blocks, "5");
    EXPECT_EQ(shown.length, std::to_string(FiveBlocks().size()));
    EXPECT_EQ(shown.packing, "4 bits packed");
    EXPECT_EQ(shown.labels,
              (std::vector<std::string>{"8 bits unpacked", "4 bits packed", "2.5 bits packed", "2 bits packed",
                                        "1 channel multi-DAC", "2 channel multi-DAC", "3 channel multi-DAC",
                                        "4 channel multi-DAC", "5 channel multi-DAC", "6 channel multi-DAC",
                                        "7 channel multi-DAC"}));
    EXPECT_EQ(DialogLog(), std::vector<std::string>{"DATASETTINGS"});
    EXPECT_FALSE(bDataSettingsChanged) << "filling the dialog is no change";
}

TEST_F(DataFileTest, TerminatorOfAOneBlockDocumentIsBlockTwoOfTwo)
{
    Load(ImageBuilder().Data(131, 0, {1}).End().Build(), "one.voc", true);
    wCurrentBlock = 1;
    Shown shown;
    Run([&](HWND dialog) { shown = Read(dialog); });
    EXPECT_EQ(shown.block, "2");
    EXPECT_EQ(shown.blocks, "2");
}

TEST_F(DataFileTest, TypedRatesAreKeptInRangeAndWrittenAsTimeConstants)
{
    struct Case {
        const char* typed;
        LONG rate;
        BYTE tc;
    };
    // The time constant is 256 - 1000000 / rate in whole numbers: 11025 gives 256 - 90 = 166, and
    // 3906 gives 256 - 256 = 0, the lowest value a byte can hold. Text that is not a number
    // throughout, such as "12y", ends at the lower limit and not at its leading digits.
    const Case cases[] = {
        {"8000", 8000, 131},   {"11025", 11025, 166}, {"22222", 22222, 211}, {"22223", 22222, 211},
        {"99999", 22222, 211}, {"3906", 3906, 0},     {"3905", 3906, 0},     {"-8000", 3906, 0},
        {"abc", 3906, 0},      {" 9000", 9000, 145},  {"80x0", 3906, 0},     {"12y", 3906, 0},
    };
    for (WORD block : {WORD(1), WORD(2)}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(block == 1 ? "silence block, " : "data block, ") + "typed \"" + c.typed + "\"");
            LoadFive(block);
            lSamplingRate = 10000;
            Run([&](HWND dialog) {
                DriveSetText(dialog, ID_DATA_RATE, c.typed);
                DrivePress(dialog, ID_DATA_OK);
            });
            EXPECT_EQ(lSamplingRate, c.rate);
            Bytes image = CurrentImage();
            // The whole image is compared, so the rate byte of the current block must be the one
            // byte that differs. In a silence block it is the last of 7 bytes, in a data block the
            // fifth.
            Bytes expected = FiveBlocks();
            if (block == 1)
                expected[SILENCE_HEAD + 6] = c.tc;
            else
                expected[DATA_HEAD + 4] = c.tc;
            EXPECT_EQ(image, expected);
            EXPECT_FALSE(bDataSaved);
            EXPECT_TRUE(Enabled(CMD_SAVE));
        }
    }
}

TEST_F(DataFileTest, PackingIsOnlyRelabelledOnADataBlockAndLeftOffASilenceBlock)
{
    for (WORD block : {WORD(2), WORD(1)}) {
        SCOPED_TRACE(block);
        LoadFive(block);
        // 10000 Hz gives the time constant 156 that both blocks already hold, so OK leaves the
        // rate byte as it was and packing is all that can differ.
        lSamplingRate = 10000;
        bPackingFormat = 0;
        Run([](HWND dialog) {
            DriveSelect(dialog, ID_DATA_PACKING, 1);
            DrivePress(dialog, ID_DATA_OK);
        });
        EXPECT_EQ(bPackingFormat, 1);
        EXPECT_TRUE(bDataSettingsChanged);
        Bytes expected = FiveBlocks();
        if (block == 2)
            expected[DATA_HEAD + 5] = 1;  // the samples stay as they were
        EXPECT_EQ(CurrentImage(), expected);
        EXPECT_TRUE(Enabled(CMD_SAVE));
    }
}

TEST_F(DataFileTest, OkOnADataBlockMarksTheDocumentEvenUnchanged)
{
    LoadFive(2);
    lSamplingRate = 10000;
    Run([](HWND dialog) { DrivePress(dialog, ID_DATA_OK); });
    EXPECT_EQ(CurrentImage(), FiveBlocks());
    // OK clears the saved flag even when the bytes come out the same, while Save stays gray
    // because no setting was changed. The two marks are separate and are checked separately.
    EXPECT_FALSE(bDataSaved);
    EXPECT_FALSE(bDataSettingsChanged);
    EXPECT_FALSE(Enabled(CMD_SAVE));
}

TEST_F(DataFileTest, OtherBlocksAreLeftAlone)
{
    LoadFive(3);
    Run([](HWND dialog) {
        DriveSetText(dialog, ID_DATA_RATE, "8000");
        DriveSelect(dialog, ID_DATA_PACKING, 3);
        DrivePress(dialog, ID_DATA_OK);
    });
    // Block 3 is the marker, which has neither a rate nor a packing byte, so the choices reach the
    // two settings and no byte of the image.
    EXPECT_EQ(CurrentImage(), FiveBlocks());
    EXPECT_EQ(lSamplingRate, 8000);
    EXPECT_EQ(bPackingFormat, 3);
}

TEST_F(DataFileTest, CancelAfterTypingWritesNothingButMarksTheDocument)
{
    LoadFive(2);
    const LONG rate = lSamplingRate;
    Run([](HWND dialog) {
        DriveSetText(dialog, ID_DATA_RATE, "8000");
        DrivePress(dialog, ID_DATA_CANCEL);
    });
    EXPECT_EQ(CurrentImage(), FiveBlocks());
    EXPECT_EQ(lSamplingRate, rate);
    // The typing itself raises this flag, before any button is pressed, and Cancel does not lower
    // it; that is why Save is offered though no byte changed.
    EXPECT_TRUE(bDataSettingsChanged);
    EXPECT_FALSE(bDataSaved);
    EXPECT_TRUE(Enabled(CMD_SAVE));
}

TEST_F(DataFileTest, EscapeAndTheCloseButtonCancel)
{
    for (bool escape : {true, false}) {
        SCOPED_TRACE(escape ? "Escape" : "close button");
        LoadFive(2);
        lSamplingRate = 10000;
        Run([escape](HWND dialog) {
            // CB_SETCURSEL moves the selection without a CBN_SELCHANGE notification, unlike
            // DriveSelect. The procedure therefore sees no change, and cancelling leaves the
            // document unmarked.
            SendDlgItemMessage(dialog, ID_DATA_PACKING, CB_SETCURSEL, 5, 0);
            if (escape)
                DriveKey(dialog, DriveKeyName::Escape);
            else
                RequestClose(dialog);
        });
        EXPECT_EQ(CurrentImage(), FiveBlocks());
        EXPECT_EQ(lSamplingRate, 10000);
        EXPECT_EQ(bPackingFormat, 0);
        EXPECT_TRUE(bDataSaved);
        EXPECT_FALSE(Enabled(CMD_SAVE));
    }
}

TEST_F(DataFileTest, AnEmptyRateGraysOkAndEnterDoesNothing)
{
    LoadFive(2);
    BOOL grayed = TRUE, again = FALSE, stillOpen = FALSE;
    Run([&](HWND dialog) {
        DriveSetText(dialog, ID_DATA_RATE, "");
        grayed = !IsWindowEnabled(GetDlgItem(dialog, ID_DATA_OK));
        DriveKey(dialog, DriveKeyName::Enter);
        stillOpen = IsWindow(dialog) && IsWindowVisible(dialog);
        // One character is enough to enable OK again, even for a rate far below the range; the
        // range is applied when OK is pressed.
        DriveSetText(dialog, ID_DATA_RATE, "5");
        again = IsWindowEnabled(GetDlgItem(dialog, ID_DATA_OK));
        DrivePress(dialog, ID_DATA_CANCEL);
    });
    EXPECT_TRUE(grayed);
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(again);
    EXPECT_EQ(CurrentImage(), FiveBlocks());
}

TEST_F(DataFileTest, WithoutADocumentOnlyTheSettingsChange)
{
    Run([](HWND dialog) {
        DriveSetText(dialog, ID_DATA_RATE, "8000");
        DriveSelect(dialog, ID_DATA_PACKING, 1);
        DrivePress(dialog, ID_DATA_OK);
    });
    EXPECT_EQ(lSamplingRate, 8000);
    EXPECT_EQ(bPackingFormat, 1);
    EXPECT_FALSE(bDataFileLoaded);
    // With no document loaded OK has nothing to mark, so the saved flag stays set and Save stays
    // gray.
    EXPECT_TRUE(bDataSaved);
    EXPECT_FALSE(Enabled(CMD_SAVE));
}
