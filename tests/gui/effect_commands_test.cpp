// The Effects commands through their dialogs: the parameters each dialog sets, its keys, Cancel,
// the samples afterwards, the menu, and the progress text's place and colours.
#include "shell/effect_commands.h"
#include "edit/effects.h"
#include "tests/support/view_fixture.h"

namespace {
// A 26-byte file header, 4 bytes of block type and length, then the rate and packing bytes: the
// samples start at 32.
constexpr std::size_t FIRST_SAMPLE = 26 + 4 + 2;

Bytes DataImage(const Bytes& samples) { return ImageBuilder().Data(131, 0, samples).End().Build(); }

// Cuts the samples out of an image laid out as DataImage builds it, one data block and a one-byte
// terminator. With no samples the image is 33 bytes and both ends meet at 32, so the result is
// empty; with another block in front the bytes returned would not be the samples.
Bytes SamplesNow()
{
    Bytes image = CurrentImage();
    return Bytes(image.begin() + FIRST_SAMPLE, image.end() - 1);
}

bool IsChecked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) != 0; }
}  // namespace

class EffectCommandTest : public BlockViewTest {
protected:
    void SetUp() override
    {
        BlockViewTest::SetUp();
        Start();
    }
    void LoadSamples(const Bytes& samples) { Load(DataImage(samples), "fx.voc", true); }
    void Run(WPARAM id)
    {
        // The effect has finished when SendMessage returns. The events are then pumped so that a
        // pending repaint is done before the checks.
        SendMessage(hWnd, WM_COMMAND, id, 0);
        PumpEvents();
    }
    // The command ran and changed the document: Save is offered.
    void ExpectChanged()
    {
        EXPECT_FALSE(bDataSaved);
        EXPECT_TRUE(Enabled(CMD_SAVE));
        EXPECT_EQ(Count(CMD_STOP), 1) << "each effect stops the sound first";
    }
    void ExpectUnchanged(const Bytes& samples)
    {
        EXPECT_EQ(SamplesNow(), samples);
        EXPECT_TRUE(bDataSaved);
        EXPECT_FALSE(Enabled(CMD_SAVE));
    }
};

TEST_F(EffectCommandTest, AmplifyOpensAtIncreaseAndTwentyFiveAndLimitsTheResults)
{
    // Distances from the middle value 128 are multiplied by 1.25: 228 becomes 128 + 125 = 253 and
    // 28 becomes 3. 250 would reach about 280 and 0 would reach -32, so these are held at 255 and
    // 0.
    LoadSamples({228, 28, 250, 0});
    QueueDialogDriver([](HWND dialog) {
        EXPECT_TRUE(IsChecked(dialog, ID_AMPLIFY_INCREASE));
        EXPECT_FALSE(IsChecked(dialog, ID_AMPLIFY_DECREASE));
        EXPECT_EQ(ControlTextOf(GetDlgItem(dialog, ID_AMPLIFY_PERCENT)), "25");
        DrivePress(dialog, ID_AMPLIFY_OK);
    });
    Run(CMD_AMPLIFY);
    EXPECT_FLOAT_EQ(fVolume, 1.25f);
    EXPECT_TRUE(bIncrease);
    EXPECT_EQ(SamplesNow(), (Bytes{253, 3, 255, 0}));
    ExpectChanged();
}

struct AmplifyCase {
    const char* name;
    bool decrease;
    const char* typed;
    float volume;
};
void PrintTo(const AmplifyCase& c, std::ostream* os) { *os << c.name; }

class AmplifyValueTest : public EffectCommandTest, public ::testing::WithParamInterface<AmplifyCase> {};

TEST_P(AmplifyValueTest, SetsTheVolumeFromDirectionAndPercentage)
{
    LoadSamples({0, 255});
    const AmplifyCase c = GetParam();
    QueueDialogDriver([c](HWND dialog) {
        if (c.decrease)
            DrivePress(dialog, ID_AMPLIFY_DECREASE);
        DriveSetText(dialog, ID_AMPLIFY_PERCENT, c.typed);
        DrivePress(dialog, ID_AMPLIFY_OK);
    });
    Run(CMD_AMPLIFY);
    EXPECT_FLOAT_EQ(fVolume, c.volume);
    // A negative percentage under Increase lowers the volume but does not turn the direction:
    // "-25" gives 0.75 with bIncrease still set.
    EXPECT_EQ(bIncrease, !c.decrease);
}

// The volume is 1 plus or minus the percentage over 100. Decreasing by 150 would give -0.5 and is
// held at 0; "1000" is cut to "100" by the field's limit and gives 2.
INSTANTIATE_TEST_SUITE_P(Dialog, AmplifyValueTest,
                         ::testing::Values(AmplifyCase{"IncreaseHundred", false, "100", 2.0f},
                                           AmplifyCase{"DecreaseQuarter", true, "25", 0.75f},
                                           AmplifyCase{"DecreasePastZero", true, "150", 0.0f},
                                           AmplifyCase{"MinusTurnsIncrease", false, "-25", 0.75f},
                                           AmplifyCase{"HeldToThreeCharacters", false, "1000", 2.0f}),
                         [](const ::testing::TestParamInfo<AmplifyCase>& row) { return std::string(row.param.name); });

TEST_F(EffectCommandTest, AmplifyEnterChecksIncreaseEscapeChecksDecreaseAndNeitherEnds)
{
    LoadSamples({228});
    QueueDialogDriver([](HWND dialog) {
        // Escape comes first because Increase is already checked on opening: Enter could not show
        // any effect until the choice has moved to Decrease. bIncrease follows each key at once,
        // without waiting for OK.
        DriveKey(dialog, DriveKeyName::Escape);
        PumpEvents();
        EXPECT_TRUE(IsWindowVisible(dialog));
        EXPECT_TRUE(IsChecked(dialog, ID_AMPLIFY_DECREASE));
        EXPECT_FALSE(bIncrease);
        DriveKey(dialog, DriveKeyName::Enter);
        PumpEvents();
        EXPECT_TRUE(IsWindowVisible(dialog));
        EXPECT_TRUE(IsChecked(dialog, ID_AMPLIFY_INCREASE));
        EXPECT_FALSE(IsChecked(dialog, ID_AMPLIFY_DECREASE));
        EXPECT_TRUE(bIncrease);
        DrivePress(dialog, ID_AMPLIFY_CANCEL);
    });
    Run(CMD_AMPLIFY);
    ExpectUnchanged({228});
}

TEST_F(EffectCommandTest, AmplifyCancelKeepsTheVolumeAndTheSamples)
{
    LoadSamples({228, 28});
    // 3 is neither the opening 1.25 nor the 2 that the typed 100 would give, so a write of either
    // to the volume shows.
    fVolume = 3.0f;
    QueueDialogDriver([](HWND dialog) {
        DriveSetText(dialog, ID_AMPLIFY_PERCENT, "100");
        DrivePress(dialog, ID_AMPLIFY_CANCEL);
    });
    Run(CMD_AMPLIFY);
    EXPECT_FLOAT_EQ(fVolume, 3.0f);
    ExpectUnchanged({228, 28});
}

TEST_F(EffectCommandTest, EchoOpensWithItsValuesEveryTimeAndSetsWhatIsTyped)
{
    // 8000 Hz: 125 ms is 1000 samples; three echoes add 3000.
    LoadSamples(Bytes(10, 228));
    lSamplingRate = 8000;
    // A value the dialog does not show: it must open at its own 250 and not at what the variable
    // holds.
    iEchoLen = 7;
    QueueDialogDriver([](HWND dialog) {
        EXPECT_EQ(ControlTextOf(GetDlgItem(dialog, ID_ECHO_LENGTH)), "250");
        EXPECT_EQ(ControlTextOf(GetDlgItem(dialog, ID_ECHO_COUNT)), "2");
        EXPECT_EQ(ControlTextOf(GetDlgItem(dialog, ID_ECHO_VOLUME)), "40");
        DriveSetText(dialog, ID_ECHO_LENGTH, "125");
        DriveSetText(dialog, ID_ECHO_COUNT, "3");
        DriveSetText(dialog, ID_ECHO_VOLUME, "150");
        DriveKey(dialog, DriveKeyName::Enter);
        DriveKey(dialog, DriveKeyName::Escape);
        PumpEvents();
        EXPECT_TRUE(IsWindowVisible(dialog)) << "Enter and Escape do not end the Echo dialog";
        DrivePress(dialog, ID_ECHO_OK);
    });
    Run(CMD_ECHO);
    EXPECT_EQ(iEchoLen, 125);
    EXPECT_EQ(iNumEcho, 3);
    EXPECT_FLOAT_EQ(fEchoVol, 1.5f);
    EXPECT_EQ(SamplesNow().size(), 3010u);
    ExpectChanged();

    // The second opening shows 250 and 2 again, not the 125 and 3 just used. After Cancel the
    // block keeps the 3010 samples of the first echo.
    QueueDialogDriver([](HWND dialog) {
        EXPECT_EQ(ControlTextOf(GetDlgItem(dialog, ID_ECHO_LENGTH)), "250");
        EXPECT_EQ(ControlTextOf(GetDlgItem(dialog, ID_ECHO_COUNT)), "2");
        DrivePress(dialog, ID_ECHO_CANCEL);
    });
    Run(CMD_ECHO);
    EXPECT_EQ(iEchoLen, 125) << "Cancel keeps the parameters";
    EXPECT_EQ(SamplesNow().size(), 3010u);
}

TEST_F(EffectCommandTest, EchoThatCannotGrowTheImageShowsTheMemoryMessageAndChangesNothing)
{
    LoadSamples({228, 28});
    QueueDialogDriver([](HWND dialog) {
        // The failure is set up inside the open dialog, just before OK, so that loading the
        // document and building the dialog are not hit by it. It is switched off again as soon as
        // the command returns.
        SetAllocationFailure(1);
        DrivePress(dialog, ID_ECHO_OK);
    });
    Run(CMD_ECHO);
    SetAllocationFailure(0);
    ASSERT_EQ(MessageBoxLog().size(), 1u);
    EXPECT_EQ(MessageBoxLog()[0].text, "Not enough memory to perform operation!");
    EXPECT_EQ(MessageBoxLog()[0].caption, "Tavro Error");
    EXPECT_EQ(MessageBoxLog()[0].icon(), UINT(MB_ICONEXCLAMATION));
    ExpectUnchanged({228, 28});
}

TEST_F(EffectCommandTest, FilterArrowsStepFromTheLevelBetweenOneAndNinetyNine)
{
    LoadSamples({128});
    QueueDialogDriver([](HWND dialog) {
        EXPECT_EQ(ControlTextOf(GetDlgItem(dialog, ID_FILTER_LEVEL)), "8");
        int min = 0, max = 0;
        GetScrollRange(GetDlgItem(dialog, ID_FILTER_ARROWS), SB_CTL, &min, &max);
        EXPECT_EQ(min, 1);
        EXPECT_EQ(max, 99);
        EXPECT_EQ(GetScrollPos(GetDlgItem(dialog, ID_FILTER_ARROWS), SB_CTL), 8);
        DriveSetText(dialog, ID_FILTER_LEVEL, "50");
        // The step goes from the stored level 8 to 9; reading the typed 50 would have given 51.
        DriveScrollArrow(dialog, ID_FILTER_ARROWS, true);
        EXPECT_EQ(ControlTextOf(GetDlgItem(dialog, ID_FILTER_LEVEL)), "9") << "the arrows do not read the typed number";
        // A hundred steps are more than the range holds in either direction, so both ends are
        // reached: 99 going up, then 1 coming down.
        for (int i = 0; i < 100; ++i)
            DriveScrollArrow(dialog, ID_FILTER_ARROWS, true);
        EXPECT_EQ(ControlTextOf(GetDlgItem(dialog, ID_FILTER_LEVEL)), "99");
        for (int i = 0; i < 100; ++i)
            DriveScrollArrow(dialog, ID_FILTER_ARROWS, false);
        EXPECT_EQ(ControlTextOf(GetDlgItem(dialog, ID_FILTER_LEVEL)), "1");
        EXPECT_EQ(GetScrollPos(GetDlgItem(dialog, ID_FILTER_ARROWS), SB_CTL), 8) << "the thumb stays";
        DrivePress(dialog, ID_FILTER_CANCEL);
    });
    Run(CMD_FILTER);
    EXPECT_EQ(iLevel, 1) << "Cancel leaves what the arrows set";
    ExpectUnchanged({128});
}

TEST_F(EffectCommandTest, FilterOkReadsTheTypedLevelAndGatesQuietStretches)
{
    LoadSamples({128, 130, 125, 128, 140, 128, 160, 200, 128});
    QueueDialogDriver([](HWND dialog) {
        DriveSetText(dialog, ID_FILTER_LEVEL, "50");
        DrivePress(dialog, ID_FILTER_OK);
    });
    Run(CMD_FILTER);
    EXPECT_EQ(iLevel, 50);
    // 130 and 125 lie only 2 and 3 from the middle value 128 and are flattened to it, while 140,
    // which is 12 away, and the louder 160 and 200 come through as they were.
    EXPECT_EQ(SamplesNow(), (Bytes{128, 128, 128, 128, 140, 128, 160, 200, 128}));
    ExpectChanged();
}

TEST_F(EffectCommandTest, FilterEnterCancelsAndEscapeDoesNothing)
{
    LoadSamples({128, 130, 125, 128});
    QueueDialogDriver([](HWND dialog) {
        DriveKey(dialog, DriveKeyName::Escape);
        PumpEvents();
        EXPECT_TRUE(IsWindowVisible(dialog));
        // OK with level 50 would turn 130 and 125 into 128, as the test above shows, so unchanged
        // samples prove that Enter took Cancel.
        DriveSetText(dialog, ID_FILTER_LEVEL, "50");
        DriveKey(dialog, DriveKeyName::Enter);
        PumpEvents();
        EXPECT_FALSE(IsWindowVisible(dialog)) << "Enter chooses Cancel, the default button";
    });
    Run(CMD_FILTER);
    ExpectUnchanged({128, 130, 125, 128});
}

// An effect that runs without a dialog. selStart is the selection's start as a fraction of the
// wave, so 0.5 falls at the third of four samples.
struct PlainCase {
    const char* name;
    WPARAM id;
    float selStart;
    Bytes before, after;
};
void PrintTo(const PlainCase& c, std::ostream* os) { *os << c.name; }

class PlainEffectTest : public EffectCommandTest, public ::testing::WithParamInterface<PlainCase> {};

TEST_P(PlainEffectTest, RunsWithoutDialogAndMarksTheDocumentChanged)
{
    LoadSamples(GetParam().before);
    fSelStart = GetParam().selStart;
    Run(GetParam().id);
    EXPECT_EQ(SamplesNow(), GetParam().after);
    EXPECT_TRUE(DialogLog().empty());
    ExpectChanged();
}

// Invert turns the order of the samples round and not their sign. 228 is 100 above the middle
// value, so the fade in multiplies the first two distances by 0 and 1/2, giving 128 and 178, and
// the fade out the last two by 1 and 1/2, giving 228 and 178.
INSTANTIATE_TEST_SUITE_P(
    Effects, PlainEffectTest,
    ::testing::Values(PlainCase{"Invert", CMD_INVERT, 0.0f, {1, 2, 3}, {3, 2, 1}},
                      PlainCase{"FadeInToTheMiddle", CMD_FADEIN, 0.5f, {228, 228, 228, 228}, {128, 178, 228, 228}},
                      PlainCase{"FadeOutFromTheMiddle", CMD_FADEOUT, 0.5f, {228, 228, 228, 228}, {228, 228, 228, 178}}),
    [](const ::testing::TestParamInfo<PlainCase>& row) { return std::string(row.param.name); });

TEST_F(EffectCommandTest, FadeOutOnABlockWithoutSamplesChangesNothing)
{
    // The block is there but holds no samples, so the fade has no length to work over and the
    // document must stay unmarked.
    LoadSamples({});
    Run(CMD_FADEOUT);
    ExpectUnchanged({});
}

TEST_F(EffectCommandTest, ABlockThatHoldsNoSamplesIsLeftAlone)
{
    // The marker comes first and is the current block after loading; the data block behind it must
    // not be picked instead. SamplesNow is not used because it expects the data block in front.
    Load(ImageBuilder().Marker(7).Data(131, 0, {1, 2, 3}).End().Build(), "fx.voc", true);
    Run(CMD_INVERT);
    EXPECT_TRUE(bDataSaved);
    EXPECT_FALSE(Enabled(CMD_SAVE));
}

// The progress text: black on opaque white at a twentieth of the height, left of the middle by a
// number of character widths; its blank covers the longest text.
struct ProgressCase {
    const char* name;
    EffectText text;
    int textChars, textShift, blankChars, blankShift;
};
void PrintTo(const ProgressCase& c, std::ostream* os) { *os << c.name; }

class ProgressTextTest : public EffectCommandTest, public ::testing::WithParamInterface<ProgressCase> {
protected:
    // Columns near the middle, in the text's rows, that hold a black pixel, and a white one.
    static void Columns(const QImage& image, int* firstBlack, int* lastBlack, int* firstWhite, int* lastWhite)
    {
        *firstBlack = *firstWhite = image.width();
        *lastBlack = *lastWhite = -1;
        const int y = int(0.05 * ysize);
        const int middle = xsize / 2;
        // The columns must stay inside the picture: in a client 640 wide with characters of 10
        // pixels they run from 200 to 619. The left limit of 12 widths takes in the largest shift,
        // 10.
        for (int x = middle - 12 * xchar; x < middle + 30 * xchar; ++x)
            for (int row = y; row < y + ychar; ++row) {
                // Alpha is masked off, and only pure black and pure white count; the window's own
                // colour and the gray edges of letters are passed over. If no pixel matches, first
                // stays at the image width and last at -1.
                QRgb p = image.pixel(x, row) & 0xFFFFFF;
                if (p == 0) {
                    *firstBlack = std::min(*firstBlack, x);
                    *lastBlack = std::max(*lastBlack, x);
                } else if (p == 0xFFFFFF) {
                    *firstWhite = std::min(*firstWhite, x);
                    *lastWhite = std::max(*lastWhite, x);
                }
            }
    }
};

TEST_P(ProgressTextTest, DrawsBlackOnWhiteAtItsPlaceAndBlanksWithSpaces)
{
    ResizeClient(hWnd, 640, 480);
    Repaint();
    const ProgressCase c = GetParam();
    const int middle = xsize / 2;
    int firstBlack, lastBlack, firstWhite, lastWhite;

    DrawEffectProgress(c.text, 7, false);
    PumpEvents();
    Columns(ClientPixels(hWnd), &firstBlack, &lastBlack, &firstWhite, &lastWhite);
    EXPECT_EQ(firstWhite, middle - c.textShift * xchar) << "the text's opaque background starts there";
    EXPECT_GT(firstBlack, firstWhite);
    EXPECT_LT(lastBlack, lastWhite);
    // Letters may be narrower than xchar, so half the width is asked for, less three characters:
    // for the 21 of Echo at 8 pixels that is 18 * 8 / 2 = 72.
    EXPECT_GT(lastBlack - firstBlack, (c.textChars - 3) * xchar / 2) << "all of the text is drawn";

    Repaint();
    DrawEffectProgress(c.text, 7, true);
    PumpEvents();
    Columns(ClientPixels(hWnd), &firstBlack, &lastBlack, &firstWhite, &lastWhite);
    EXPECT_EQ(lastBlack, -1) << "nothing but spaces";
    EXPECT_EQ(firstWhite, middle - c.blankShift * xchar);
    EXPECT_GE(lastWhite - firstWhite + 1, c.blankChars * 3) << "a space is at least three pixels wide";
}

// In every row the blank starts level with the text or left of it; for Filter it starts 7 widths
// left of the middle against the text's 6.
INSTANTIATE_TEST_SUITE_P(Effects, ProgressTextTest,
                         ::testing::Values(ProgressCase{"Echo", EffectText::Echo, 21, 10, 36, 10},
                                           ProgressCase{"Amplify", EffectText::Calculating, 14, 7, 20, 7},
                                           ProgressCase{"Filter", EffectText::Filtering, 12, 6, 20, 7},
                                           ProgressCase{"FadeIn", EffectText::FadingIn, 12, 6, 20, 6},
                                           ProgressCase{"FadeOut", EffectText::FadingOut, 13, 6, 20, 6}),
                         [](const ::testing::TestParamInfo<ProgressCase>& row) { return std::string(row.param.name); });

TEST_F(EffectCommandTest, AnEffectLeavesItsBlankUntilTheRepaintDrawsTheLongerWaveform)
{
    ResizeClient(hWnd, 640, 480);
    ShowOpen(DataImage(Bytes(100, 228)));
    QueueDialogDriver([](HWND dialog) { DrivePress(dialog, ID_AMPLIFY_OK); });
    // Sent directly and not through Run, which would pump the events and let the repaint erase the
    // blank before it is looked at.
    SendMessage(hWnd, WM_COMMAND, CMD_AMPLIFY, 0);
    const int y = int(0.05 * ysize);
    EXPECT_EQ(ClientPixel(hWnd, xsize / 2 - 7 * xchar + 1, y + 1), RGB(255, 255, 255))
        << "the blank, before the repaint";
    PumpEvents();
    EXPECT_EQ(ClientPixel(hWnd, xsize / 2 - 7 * xchar + 1, y + 1), TEAL) << "the repaint erased it";
}

// The progress text is on the screen while the effect works, though the effect does not return to
// the event loop: what the screen shows of the text's row, read as the work starts, has changed
// and is what the window drew there.
struct ShownCase {
    const char* name;
    WPARAM command;
    int ok;  // the dialog's OK button, 0 for an effect without a dialog
};
void PrintTo(const ShownCase& c, std::ostream* os) { *os << c.name; }

namespace {
QImage shownAtWork, drawnAtWork;
int works = 0;

QRect ProgressRow() { return QRect(0, int(0.05 * ysize), xsize, ychar); }

void ReadScreenAtWork()
{
    // Only the first call takes the pictures, so they show the row as the work starts; every call
    // is counted.
    if (works++ == 0) {
        shownAtWork = ShownClientPixels(hWnd).copy(ProgressRow());
        drawnAtWork = ClientPixels(hWnd).copy(ProgressRow());
    }
}
}  // namespace

class ShownProgressTest : public EffectCommandTest, public ::testing::WithParamInterface<ShownCase> {};

TEST_P(ShownProgressTest, TheTextIsOnTheScreenWhileTheEffectWorks)
{
    const ShownCase c = GetParam();
    ShowOpen(DataImage(Bytes(1000, 200)));
    const QImage before = ShownClientPixels(hWnd).copy(ProgressRow());
    ASSERT_FALSE(before.isNull());
    ASSERT_EQ(before, ClientPixels(hWnd).copy(ProgressRow())) << "the screen shows the window to begin with";
    // Left over from the row before, a count above 0 would keep the hook from taking new pictures,
    // and the old ones would be compared.
    works = 0;
    SetEffectWorkHook(ReadScreenAtWork);
    if (c.ok)
        QueueDialogDriver([c](HWND dialog) { DrivePress(dialog, c.ok); });
    SendMessage(hWnd, WM_COMMAND, c.command, 0);
    SetEffectWorkHook(nullptr);
    ASSERT_GE(works, 1) << "the effect worked";
    EXPECT_NE(shownAtWork, before) << "the text reached the screen";
    EXPECT_EQ(shownAtWork, drawnAtWork) << "the screen shows the text the window drew";
    PumpEvents();
}

INSTANTIATE_TEST_SUITE_P(Effects, ShownProgressTest,
                         ::testing::Values(ShownCase{"Echo", CMD_ECHO, 4}, ShownCase{"Amplify", CMD_AMPLIFY, 4},
                                           ShownCase{"Filter", CMD_FILTER, 3}, ShownCase{"FadeIn", CMD_FADEIN, 0},
                                           ShownCase{"FadeOut", CMD_FADEOUT, 0}),
                         [](const ::testing::TestParamInfo<ShownCase>& row) { return std::string(row.param.name); });
