// The Edit menu's clipboard commands over the real (offscreen) system clipboard: what Copy and
// Cut put there, what Paste and Merge take from there, the selection and the menu afterwards,
// data from other programs, and the window following the clipboard's changes.
#include "platform/clipboard.h"
#include "edit/clipboard_edit.h"
#include "edit/selection_math.h"
#include "tests/support/view_fixture.h"

#include <QMimeData>

namespace {
// Offset 32 in a file image: the 26-byte file header, the block's type byte and three length
// bytes, then the rate and packing bytes. It holds only when the data block comes first.
constexpr std::size_t FIRST_SAMPLE = 26 + 4 + 2;
constexpr const char* WAVE_TYPES[] = {"audio/wav", "audio/x-wav", "audio/vnd.wave"};

// Values wrap at 256, so index 36 gives 252 and index 37 gives 3. Neighbours always differ, which
// makes a stretch taken one sample off visible.
Bytes Ramp(std::size_t n)
{
    Bytes samples(n);
    for (std::size_t i = 0; i < n; ++i)
        samples[i] = BYTE(i * 7);
    return samples;
}

// Takes from up to but not including to. Nothing is checked, so to must not pass the end of b.
Bytes Slice(const Bytes& b, std::size_t from, std::size_t to) { return Bytes(b.begin() + from, b.begin() + to); }

// Clipboard data of the layout Copy writes, as another program might write it.
Bytes WaveData(const Bytes& samples, DWORD rate = 8000, DWORD claimed = 0xFFFFFFFF)
{
    WAVEHEADER h = WaveFileHeader(DWORD(samples.size()), LONG(rate));
    // The default 0xFFFFFFFF means "keep the size that fits the samples". Any other value replaces
    // only that field, which makes a header that disagrees with its data.
    if (claimed != 0xFFFFFFFF)
        h.wavechunksize = claimed;
    return WithSamples(h, samples);
}

void PutOnClipboard(const Bytes& data, const char* type = "audio/wav")
{
    auto* mime = new QMimeData;
    // Empty data still registers the type, so the clipboard then offers a wave format with no
    // bytes in it.
    mime->setData(type, QByteArray(reinterpret_cast<const char*>(data.data()), qsizetype(data.size())));
    QApplication::clipboard()->setMimeData(mime);
    PumpEvents();
}

// Gives an empty result both for a missing type and for a type without bytes, so callers compare
// with a full expected image, which has at least its 44-byte header.
Bytes ClipboardBytes(const char* type)
{
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    if (!mime || !mime->hasFormat(type))
        return {};
    QByteArray b = mime->data(type);
    return Bytes(b.begin(), b.end());
}

// Reads n samples of the first block without looking at its length field, so the caller must know
// that the image holds that many.
Bytes SamplesOf(const Bytes& image, std::size_t n) { return Slice(image, FIRST_SAMPLE, FIRST_SAMPLE + n); }
}  // namespace

// The tests open a block, set the selection fields directly instead of dragging, and send a
// command. Run pumps events after the command, so that clipboard change notices have been handled
// before anything is checked.
class ClipboardTest : public BlockViewTest {
protected:
    // The block of `samples` at 8000 Hz open in the waveform view, a marker block after it.
    void Open(const Bytes& samples)
    {
        // Tests that loop call Open with a block still in the waveform view. The double-click on
        // the tile row goes through the window as a user's would, before the new image is shown.
        if (bBlockOpen) {
            SendMessage(hWnd, WM_LBUTTONDBLCLK, 0, MAKELONG(5, WORD(TileRow())));
            PumpEvents();
        }
        ShowOpen(ImageBuilder().Data(131, 0, samples).Marker(0x4242).End().Build());
        // Rate byte 131 stands for 1000000 / (256 - 131) = 8000 Hz, the rate WaveData uses by
        // default.
        ASSERT_EQ(lSamplingRate, 8000);
    }
    static void Run(WPARAM id)
    {
        SendMessage(hWnd, WM_COMMAND, id, 0);
        PumpEvents();
    }
    // Positions are fractions of the block's length. Equal ends make an insertion point, for which
    // bSelected is 0.
    static void Select(float start, float end)
    {
        fSelStart = start;
        fSelEnd = end;
        bSelected = start != end;
    }
    static void ExpectMessage(const char* text, UINT icon)
    {
        // Wants exactly one box in the log, so a test that provokes several must clear the log in
        // between.
        ASSERT_EQ(MessageBoxLog().size(), 1u);
        EXPECT_EQ(MessageBoxLog()[0].text, text);
        EXPECT_EQ(MessageBoxLog()[0].caption, "Tavro Error");
        EXPECT_EQ(MessageBoxLog()[0].icon(), icon);
    }
};

TEST_F(ClipboardTest, CopyPutsTheStretchUnderEveryWaveTypeAndLeavesScreenAndSelection)
{
    const Bytes samples = Ramp(1000);
    Open(samples);
    Select(0.25f, 0.5f);
    Repaint();
    const QImage before = ClientPixels(hWnd);
    Run(CMD_COPY);
    // 0.25 and 0.5 of 1000 samples are 250 and 500, the end not included.
    const Bytes expected = WaveData(Slice(samples, 250, 500));
    ASSERT_EQ(expected.size(), 44u + 250);
    // 250 + 36 = 286, which does not fit a byte; the field's low byte is 286 - 256 = 30.
    EXPECT_EQ(expected[4], 286 & 0xFF) << "wavechunksize k + 36";
    for (const char* type : WAVE_TYPES)
        EXPECT_EQ(ClipboardBytes(type), expected) << type;
    EXPECT_TRUE(bClipFull);
    for (UINT id : {23, 24, 25, 26})
        EXPECT_TRUE(Enabled(id)) << id;
    EXPECT_FLOAT_EQ(fSelStart, 0.25f);
    EXPECT_FLOAT_EQ(fSelEnd, 0.5f);
    EXPECT_TRUE(bDataSaved);
    EXPECT_TRUE(ClientPixels(hWnd) == before) << "eight inversions leave the screen as it was";
}

TEST_F(ClipboardTest, CopyOfAnInsertionPointIsTheHeaderAloneAndPastingItMovesOnlyTheSelection)
{
    Open(Ramp(100));
    const Bytes image = CurrentImage();
    Select(0.5f, 0.5f);
    Run(CMD_COPY);
    // No samples still means a complete 44-byte header, so the clipboard does hold wave data
    // afterwards.
    EXPECT_EQ(ClipboardBytes("audio/wav"), WaveData({}));
    Select(0.25f, 0.75f);
    Run(CMD_PASTE);
    // Samples 25 to 74 are selected here, yet they stay: a paste inserts at the start of the
    // selection and does not replace it.
    EXPECT_EQ(CurrentImage(), image);
    // The program places the selection by screen pixel, so the expected fraction goes from sample
    // to pixel and back instead of being a plain 0.25.
    const float at = SelectionFraction(SamplePixel(25, 100, xsize), xsize);
    EXPECT_FLOAT_EQ(fSelStart, at);
    EXPECT_FLOAT_EQ(fSelEnd, at);
}

TEST_F(ClipboardTest, CopyAndPasteAStretchMovesTheRestAndSelectsWhatCameIn)
{
    const Bytes samples = Ramp(1000);
    Open(samples);
    Select(0.1f, 0.2f);  // samples 100 to 199
    Run(CMD_COPY);
    Select(0.5f, 0.5f);
    // Both baselines are taken after Copy, so the differences below belong to Paste alone.
    const LONG length = lFileLength;
    const int stops = Count(CMD_STOP);
    Run(CMD_PASTE);
    Bytes expected = Slice(samples, 0, 500);
    const Bytes pasted = Slice(samples, 100, 200);
    expected.insert(expected.end(), pasted.begin(), pasted.end());
    expected.insert(expected.end(), samples.begin() + 500, samples.end());
    // Comparing the whole image also covers the block's length field and the marker behind it,
    // which had to move by 100 bytes.
    EXPECT_EQ(CurrentImage(), ImageBuilder().Data(131, 0, expected).Marker(0x4242).End().Build());
    EXPECT_EQ(lFileLength, length + 100);
    // The fractions refer to the grown block: the pasted samples are 500 to 599 of 1100.
    EXPECT_FLOAT_EQ(fSelStart, SelectionFraction(SamplePixel(500, 1100, xsize), xsize));
    EXPECT_FLOAT_EQ(fSelEnd, SelectionFraction(SamplePixel(600, 1100, xsize), xsize));
    EXPECT_FALSE(bDataSaved);
    EXPECT_TRUE(Enabled(CMD_SAVE));
    EXPECT_TRUE(Enabled(CMD_CUT));
    EXPECT_EQ(Count(CMD_STOP), stops + 1);
}

TEST_F(ClipboardTest, CutOfTheWholeBlockLeavesAnEmptyDataBlockAndAnInsertionPointAtZero)
{
    const Bytes samples = Ramp(300);
    Open(samples);
    Select(0.0f, 1.0f);
    Run(CMD_CUT);
    EXPECT_EQ(ClipboardBytes("audio/wav"), WaveData(samples));
    // The block itself survives with no samples, so the markers and blocks after it keep their
    // place in the order.
    EXPECT_EQ(CurrentImage(), ImageBuilder().Data(131, 0, {}).Marker(0x4242).End().Build());
    EXPECT_EQ(fSelStart, 0.0f);
    EXPECT_EQ(fSelEnd, 0.0f);
    EXPECT_FALSE(bSelected);
    EXPECT_FALSE(bDataSaved);
    // Cut and Copy need a selected stretch, and none is left. The clipboard items below stay
    // enabled because the clipboard now holds the samples.
    EXPECT_FALSE(Enabled(CMD_CUT));
    EXPECT_FALSE(Enabled(CMD_COPY));
    for (UINT id : {13, 23, 24, 25, 26})
        EXPECT_TRUE(Enabled(id)) << id;
}

TEST_F(ClipboardTest, CutPlacesTheInsertionPointWhereTheStretchWasInALongBlock)
{
    const Bytes samples = Ramp(40000);
    Open(samples);
    Select(0.9f, 0.95f);  // from sample 35999 (0.9f is a little below 0.9), above 32767
    // The bounds come from the program's own conversion, as the float fractions do not hit round
    // sample numbers exactly.
    const DWORD i = DWORD(SampleIndex(40000, 0.9f)), j = DWORD(SampleIndex(40000, 0.95f));
    ASSERT_EQ(i, 35999u);
    Run(CMD_CUT);
    Bytes expected = Slice(samples, 0, i);
    // The sample at j must now follow directly after sample i - 1; one sample past the seam is
    // enough to show that the right stretch went.
    expected.push_back(samples[j]);
    EXPECT_EQ(SamplesOf(CurrentImage(), i + 1), expected);
    EXPECT_EQ(SampleCount(), 40000 - (j - i));
    EXPECT_FLOAT_EQ(fSelStart, SelectionFraction(SamplePixel(i, 40000 - (j - i), xsize), xsize));
    // A check that does not depend on the pixel functions: about 35999 of 38000 samples is 0.947,
    // well above the bound.
    EXPECT_GT(fSelStart, 0.85f);
    EXPECT_EQ(fSelEnd, fSelStart);
}

TEST_F(ClipboardTest, PasteAtTheEndOfALongBlockEndsTheSelectionAt09999)
{
    Open(Ramp(40000));
    PutOnClipboard(WaveData(Ramp(100)));
    // Near sample 39996 of 40000, so the pasted stretch ends within a few samples of the new end.
    Select(0.9999f, 0.9999f);
    Run(CMD_PASTE);
    EXPECT_EQ(SampleCount(), 40100u);
    EXPECT_EQ(fSelEnd, 0.9999f) << "F of the pixel past the end is above 1";
    EXPECT_LE(fSelStart, 0.9999f);
    // 0.9999 of 40100 is about 4 samples short of the end, so the selection's end still names a
    // sample in the block.
    EXPECT_LT(SampleIndex(40100, fSelEnd), 40100);
}

// Clip is mixed into block from the fraction start on, and after is the whole block expected,
// including the samples the clip did not reach.
struct MergeCase {
    const char* name;
    Bytes block, clip;
    float start;
    Bytes after;
};
// Lets the test framework print a case by its name instead of dumping its bytes. It is found
// through the argument's type, so it has to stay in the same namespace as MergeCase.
void PrintTo(const MergeCase& c, std::ostream* os) { *os << c.name; }

class MergeTest : public ClipboardTest, public ::testing::WithParamInterface<MergeCase> {};

TEST_P(MergeTest, MixesFromTheInsertionPointWithinTheBlock)
{
    const MergeCase& c = GetParam();
    Open(c.block);
    PutOnClipboard(WaveData(c.clip));
    Select(c.start, c.start);
    const LONG length = lFileLength;
    Run(CMD_MERGE);
    EXPECT_EQ(SamplesOf(CurrentImage(), c.block.size()), c.after);
    // Merge changes samples in place, so unlike Paste it must not lengthen the file.
    EXPECT_EQ(lFileLength, length);
    EXPECT_FALSE(bDataSaved);
    EXPECT_TRUE(Enabled(CMD_SAVE));
    EXPECT_EQ(fSelStart, c.start);
}

// Samples are centred on 128, so two mix as a + b - 128, held to 0 to 255: 200 + 200 - 128 = 272
// gives 255, 50 + 50 - 128 = -28 gives 0, and 100 + 138 - 128 = 110. In the second case 0.5 of 4
// samples starts at index 2, so only the clip's 1 and 2 find room and the rest is dropped.
INSTANTIATE_TEST_SUITE_P(
    Clipping, MergeTest,
    ::testing::Values(MergeCase{"HighAndLowLimits", {200, 50, 128, 7}, {200, 50, 99}, 0.0f, {255, 0, 99, 7}},
                      MergeCase{"LongerThanTheRest", {128, 128, 128, 128}, {1, 2, 3, 4, 5}, 0.5f, {128, 128, 1, 2}},
                      MergeCase{"ShorterThanTheRest", {100, 100, 100, 100}, {138}, 0.25f, {100, 110, 100, 100}}),
    [](const ::testing::TestParamInfo<MergeCase>& row) { return std::string(row.param.name); });

TEST_F(ClipboardTest, OtherProgramsWaveTypesPasteAndTheirCountComesFromWavechunksize)
{
    for (const char* type : WAVE_TYPES) {
        // Opened anew for each type, since every paste lengthens the block by three samples.
        Open({10, 20});
        // datal says 1, wavechunksize 3: three samples come in.
        Bytes data = WaveData({1, 2, 3});
        // Offset 40 is the low byte of datal, the last field of the 44-byte header. The
        // wavechunksize stays 39, and 39 - 36 gives the count of 3.
        data[40] = 1;
        PutOnClipboard(data, type);
        EXPECT_TRUE(Enabled(CMD_PASTE)) << type;
        Select(0.5f, 0.5f);
        Run(CMD_PASTE);
        EXPECT_EQ(SamplesOf(CurrentImage(), 5), (Bytes{10, 1, 2, 3, 20})) << type;
    }
}

struct HostileCase {
    const char* name;
    Bytes data;
};
void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

class HostileDataTest : public ClipboardTest, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(HostileDataTest, IsRefusedWithTheMemoryMessageAndChangesNothing)
{
    // Open restores the block for each command, so Merge is not tested on what Paste left behind.
    for (WPARAM command : {CMD_PASTE, CMD_MERGE}) {
        Open({10, 20, 30});
        const Bytes image = CurrentImage();
        PutOnClipboard(GetParam().data);
        ClearMessageBoxLog();
        Select(0.0f, 0.0f);
        Run(command);
        ExpectMessage("Not enough memory to perform operation!", MB_ICONEXCLAMATION);
        EXPECT_EQ(CurrentImage(), image) << command;
        EXPECT_TRUE(bDataSaved) << command;
        EXPECT_EQ(fSelStart, 0.0f);
    }
}

// The count is wavechunksize - 36. The first case claims 4 samples and holds 3; in the second 35 -
// 36 falls below zero; the third ends after 8 of the header's 44 bytes; the last offers the type
// with no bytes at all.
INSTANTIATE_TEST_SUITE_P(Foreign, HostileDataTest,
                         ::testing::Values(HostileCase{"ClaimsMoreThanItHolds", WaveData({1, 2, 3}, 8000, 36 + 4)},
                                           HostileCase{"ChunkSizeBelow36", WaveData({1, 2, 3}, 8000, 35)},
                                           HostileCase{"ShorterThanAHeader", Bytes{'R', 'I', 'F', 'F', 40, 0, 0, 0}},
                                           HostileCase{"Empty", Bytes{}}),
                         [](const ::testing::TestParamInfo<HostileCase>& row) { return std::string(row.param.name); });

TEST_F(ClipboardTest, PasteThatWouldPassTheBlockLengthFieldIsRefused)
{
    // The length field also counts the rate and packing bytes, hence the first 2; the second
    // leaves room for exactly two samples. Pasting three would pass the limit by one, pasting two
    // reaches it.
    Show(ImageBuilder().Data(131, 0, Bytes(MAX_BLOCK_LENGTH - 2 - 2, 128)).End().Build());
    const LONG length = lFileLength;
    PutOnClipboard(WaveData({1, 2, 3}));
    Run(CMD_PASTE);
    ExpectMessage("Not enough memory to perform operation!", MB_ICONEXCLAMATION);
    EXPECT_EQ(lFileLength, length);
    ClearMessageBoxLog();
    PutOnClipboard(WaveData({1, 2}));
    Run(CMD_PASTE);
    EXPECT_TRUE(MessageBoxLog().empty()) << "up to the field's 24 bits fits";
    EXPECT_EQ(lFileLength, length + 2);
}

TEST_F(ClipboardTest, MemoryFailuresLeaveBlockAndClipboardAlone)
{
    Open({10, 20, 30, 40});
    PutOnClipboard(WaveData({1}));
    Select(0.0f, 0.5f);
    // The argument picks which coming allocation fails, here the first. Cut must have its
    // clipboard copy before it removes anything, or a failure would lose the samples.
    SetAllocationFailure(1);
    Run(CMD_CUT);
    ExpectMessage("No memory available!", MB_ICONHAND);
    EXPECT_EQ(SamplesOf(CurrentImage(), 4), (Bytes{10, 20, 30, 40})) << "Cut removes nothing";
    EXPECT_EQ(ClipboardBytes("audio/wav"), WaveData({1}));

    ClearMessageBoxLog();
    SetAllocationFailure(2);  // the clipboard's copy comes first, then the image grows
    Run(CMD_PASTE);
    // Switches the failures off again, so that the copies made by the checks below are not hit.
    SetAllocationFailure(0);
    ExpectMessage("Not enough memory to perform operation!", MB_ICONEXCLAMATION);
    EXPECT_EQ(SamplesOf(CurrentImage(), 4), (Bytes{10, 20, 30, 40}));
    EXPECT_EQ(fSelEnd, 0.5f);
}

TEST_F(ClipboardTest, ClearClipboardEmptiesItAndGraysItsItems)
{
    Open({1, 2, 3});
    Select(0.0f, 1.0f);
    Run(CMD_COPY);
    Run(CMD_CLEARCLIP);
    EXPECT_FALSE(bClipFull);
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_WAVE));
    for (UINT id : {23, 24, 25, 26})
        EXPECT_FALSE(Enabled(id)) << id;
}

TEST_F(ClipboardTest, TheMenuFollowsWhatOtherProgramsPutOnTheClipboard)
{
    Open({1, 2, 3});
    PutOnClipboard(WaveData({5}));
    EXPECT_TRUE(bClipFull);
    for (UINT id : {23, 24, 25, 26})
        EXPECT_TRUE(Enabled(id)) << id;
    // Set by hand to look like playback, with no sound behind it; the flag is therefore also
    // cleared by hand below.
    bClipPlay = 1;
    const int stopsBefore = Count(CMD_STOP);
    QApplication::clipboard()->setText("not a sound");
    PumpEvents();
    EXPECT_EQ(Count(CMD_STOP), stopsBefore + 1) << "a change of the clipboard stops playing it";
    bClipPlay = 0;
    EXPECT_FALSE(bClipFull);
    for (UINT id : {23, 24, 25, 26})
        EXPECT_FALSE(Enabled(id)) << id;
    const int stops = Count(CMD_STOP);
    // SendMessage reaches the command handler although the menu items are gray, so the handler
    // itself has to turn the commands away.
    Run(CMD_PASTE);
    Run(CMD_MERGE);
    EXPECT_EQ(Count(CMD_STOP), stops) << "Paste and Merge without wave data are ignored";
}

TEST_F(ClipboardTest, WithNoBlockOpenWaveDataEnablesOnlyPlayAndClear)
{
    // Show displays the block list without opening the block in the waveform view, so there is
    // nowhere to paste or merge.
    Show(ImageBuilder().Data(131, 0, {1, 2}).End().Build());
    PutOnClipboard(WaveData({5}));
    EXPECT_TRUE(Enabled(CMD_PLAYCLIP));
    EXPECT_TRUE(Enabled(CMD_CLEARCLIP));
    EXPECT_FALSE(Enabled(CMD_PASTE));
    EXPECT_FALSE(Enabled(CMD_MERGE));
}

TEST_F(ClipboardTest, TheViewerAfterThisOneLeavingIsSkipped)
{
    Start();
    // Two invisible child windows serve as viewer handles; neither is a real clipboard viewer.
    HWND next = CreateWindow("static", nullptr, WS_CHILD, 0, 0, 1, 1, hWnd, 99, nullptr);
    HWND after = CreateWindow("static", nullptr, WS_CHILD, 0, 0, 1, 1, hWnd, 98, nullptr);
    hwndNextViewer = next;
    // WM_CHANGECBCHAIN names the leaving viewer in wParam and the one after it in lParam. Only
    // when the leaving one is our direct successor does the link change.
    SendMessage(hWnd, WM_CHANGECBCHAIN, reinterpret_cast<WPARAM>(after), reinterpret_cast<LPARAM>(nullptr));
    EXPECT_EQ(hwndNextViewer, next) << "another viewer leaving is passed on";
    SendMessage(hWnd, WM_CHANGECBCHAIN, reinterpret_cast<WPARAM>(next), reinterpret_cast<LPARAM>(after));
    EXPECT_EQ(hwndNextViewer, after);
    // Cleared so that later clipboard messages are not passed on to these child windows.
    hwndNextViewer = nullptr;
}
