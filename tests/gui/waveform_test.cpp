// The waveform view: the trace of short and long blocks, the rows of 0 and 255, the rate texts,
// the repaint that leaves the box alone, and the time-constant scroll bar.
#include "tests/support/view_fixture.h"
#include "view/block_views.h"

namespace {
int Row(int v)
{
    const int ph = ysize - BoxTop() - 5;
    return int((ysize - 6) - double(v * ph) / 255.0);
}

// Columns x0 + from .. x0 + to (exclusive) of row y that are not `color`.
int NotOf(int y, int from, int to, COLORREF color)
{
    int n = 0;
    for (int x = BoxLeft() + from; x < BoxLeft() + to; ++x)
        n += ClientPixel(hWnd, x, y) != color;
    return n;
}

bool HasTextAt(int x, int y, int chars)
{
    for (int py = y; py < y + ychar; ++py)
        for (int px = x; px < x + chars * xchar; ++px)
            if (ClientPixel(hWnd, px, py) == BLACK)
                return true;
    return false;
}
}  // namespace

struct TraceCase {
    int width, height;
    BYTE value;
};

class TraceTest : public BlockViewTest, public ::testing::WithParamInterface<TraceCase> {};

// One sample per column: a constant block is a flat line over its first N columns.
TEST_P(TraceTest, ShortBlockIsDrawnOneSamplePerColumn)
{
    const TraceCase c = GetParam();
    ShowOpen(ImageBuilder().Data(166, 0, Bytes(300, c.value)).End().Build(), c.width, c.height);
    if (xsize != c.width || ysize != c.height)
        GTEST_SKIP() << "the screen does not take " << c.width << 'x' << c.height;
    const int y = Row(c.value);
    if (c.value == 255) {
        // On the box's top edge: the row below it stays clear.
        EXPECT_EQ(y, BoxTop() - 1);
        EXPECT_EQ(NotOf(BoxTop(), 1, 299, TEAL), 0);
    } else {
        EXPECT_EQ(NotOf(y, 1, 299, BLACK), 0);
        EXPECT_EQ(NotOf(y - 1, 1, 299, TEAL), 0);
        if (c.value != 0) {
            EXPECT_EQ(NotOf(y + 1, 1, 299, TEAL), 0);
        }
        EXPECT_EQ(NotOf(y, 301, xsize - BoxLeft() - 6, TEAL), 0);
    }
    if (c.value == 0) {
        EXPECT_EQ(y, ysize - 6);  // one pixel above the bottom edge
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, TraceTest,
                         ::testing::Values(TraceCase{640, 480, 200}, TraceCase{640, 480, 0}, TraceCase{640, 480, 255},
                                           TraceCase{1001, 707, 60}, TraceCase{700, 900, 0}, TraceCase{700, 900, 255}),
                         [](const ::testing::TestParamInfo<TraceCase>& param) {
                             const TraceCase& c = param.param;
                             return std::to_string(c.width) + "x" + std::to_string(c.height) + "_value" +
                                    std::to_string(int(c.value));
                         });

TEST_F(BlockViewTest, LongBlockTakesWholeGroupsPerColumnAndLeavesTheRestUndrawn)
{
    Start();
    ResizeClient(hWnd, 640, 480);
    const int pw = xsize - BoxLeft() - 5;
    // a = (3·PW + 100) / PW = 3: sample 300 falls in column 100; the last 100 samples are not shown.
    Bytes samples(std::size_t(3 * pw + 100), 100);
    samples[300] = 230;
    std::fill(samples.end() - 100, samples.end(), 250);
    ShowOpen(ImageBuilder().Data(166, 0, samples).End().Build());
    EXPECT_EQ(ClientPixel(hWnd, BoxLeft() + 100, Row(230) + 1), BLACK);
    EXPECT_EQ(ClientPixel(hWnd, BoxLeft() + 75, Row(230) + 1), TEAL);
    // The last column lies on the box's right edge.
    EXPECT_EQ(NotOf(Row(250), 1, pw - 1, TEAL), 0);
    EXPECT_EQ(NotOf(Row(100), 1, 99, BLACK), 0);
    EXPECT_EQ(NotOf(Row(100), 102, pw - 1, BLACK), 0);
}

TEST_F(BlockViewTest, ColumnsOfManySamplesFindTheirExtremesAnywhere)
{
    Start();
    ResizeClient(hWnd, 640, 480);
    const int pw = xsize - BoxLeft() - 5;
    // a = 40: a peak early in column 100's samples, a dip among the last of column 200's.
    Bytes samples(std::size_t(40 * pw), 128);
    samples[40 * 100 + 5] = 230;
    samples[40 * 200 + 38] = 20;
    ShowOpen(ImageBuilder().Data(166, 0, samples).End().Build());
    EXPECT_EQ(ClientPixel(hWnd, BoxLeft() + 100, Row(230) + 1), BLACK);
    EXPECT_EQ(ClientPixel(hWnd, BoxLeft() + 200, Row(20) - 1), BLACK);
    EXPECT_EQ(NotOf(Row(230) + 1, 1, 99, TEAL), 0);
    EXPECT_EQ(NotOf(Row(20) - 1, 1, 199, TEAL), 0);
}

TEST_F(BlockViewTest, RateTextsAndScrollBarOfADataBlock)
{
    ShowOpen(ImageBuilder().Data(255, 0, Bytes(50, 128)).End().Build());
    EXPECT_EQ(lSamplingRate, 1000000);
    EXPECT_TRUE(IsWindowVisible(hwndscroll));
    EXPECT_EQ(GetScrollPos(hwndscroll, SB_CTL), RATE_SCROLL_MAX);  // the bar holds its range
    const int row = int(0.48 * ysize);
    EXPECT_TRUE(HasTextAt(xsize / 2 - 15 * xchar, row, 14));
    EXPECT_TRUE(HasTextAt(xsize / 2, row, 5));
    // Only "10000" of 1000000: digits are a little wider than the mean letter.
    EXPECT_FALSE(HasTextAt(xsize / 2 + 7 * xchar, row, 2));
    // The light line under the scroll bar's row.
    EXPECT_EQ(ClientPixel(hWnd, 3, int(0.55 * ysize + scrlht)), RGB(0, 192, 192));
}

TEST_F(BlockViewTest, ContinuationBlockHasNoRateText)
{
    ShowOpen(ImageBuilder().Continuation(Bytes(50, 128)).End().Build());
    EXPECT_FALSE(IsWindowVisible(hwndscroll));
    EXPECT_FALSE(HasTextAt(0, int(0.48 * ysize), xsize / xchar));
    EXPECT_EQ(ClientPixel(hWnd, BoxLeft(), BoxTop() + 2), Inverted(TEAL));
}

TEST_F(BlockViewTest, EmptyBlockShowsTheBoxWithoutTraceOrMark)
{
    ShowOpen(ImageBuilder().Data(166, 0, {}).End().Build());
    EXPECT_EQ(ClientPixel(hWnd, BoxLeft() - 1, BoxTop() + 2), BLACK);
    EXPECT_EQ(ClientPixel(hWnd, BoxLeft(), BoxTop() + 2), TEAL);
    // A press finds no samples.
    SendMessage(hWnd, WM_LBUTTONDOWN, 0, MAKELONG(WORD(BoxLeft()), WORD(BoxTop() + 5)));
    EXPECT_FALSE(bSelecting);
}

TEST_F(BlockViewTest, TimeConstantScrollCodes)
{
    struct Case {
        BYTE start;
        WPARAM code;
        WORD thumb;
        BYTE result;
    };
    const Case cases[] = {
        {210, SB_PAGEDOWN, 0, 211},  {5, SB_PAGEUP, 0, 0},
        {230, SB_LINEUP, 0, 229},    {230, SB_LINEDOWN, 0, 211},
        {230, SB_PAGEDOWN, 0, 211},  {230, SB_PAGEUP, 0, 214},
        {100, SB_PAGEUP, 0, 84},     {100, SB_PAGEDOWN, 0, 116},
        {0, SB_LINEUP, 0, 0},        {211, SB_LINEDOWN, 0, 211},
        {9, SB_TOP, 0, 0},           {9, SB_BOTTOM, 0, 211},
        {9, SB_THUMBTRACK, 300, 44}, {9, SB_THUMBPOSITION, 156, 156},
        {120, SB_ENDSCROLL, 7, 120},
    };
    Start();
    ResizeClient(hWnd, 640, 480);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.start) << " code " << c.code);
        ShowOpen(ImageBuilder().Data(c.start, 0, Bytes(20, 128)).End().Build());
        EnableMenuItem(hMenu, CMD_SAVE, MF_GRAYED);
        bDataSaved = 1;
        SendMessage(hWnd, WM_HSCROLL, c.code, MAKELONG(c.thumb, ID_RATESCROLL));
        EXPECT_EQ(CurrentImage()[26 + 4], c.result);
        EXPECT_EQ(lSamplingRate, 1000000 / (256 - c.result));
        EXPECT_EQ(GetScrollPos(hwndscroll, SB_CTL), std::min<int>(c.result, RATE_SCROLL_MAX));
        EXPECT_FALSE(bDataSaved);
        EXPECT_TRUE(Enabled(CMD_SAVE));
        SendMessage(hWnd, WM_LBUTTONDBLCLK, 0, MAKELONG(5, WORD(ysize - 20)));
        ASSERT_FALSE(bBlockOpen);
    }
}

TEST_F(BlockViewTest, TimeConstantScrollDrawsTheRateWithTwoBlanks)
{
    ShowOpen(ImageBuilder().Data(0, 0, Bytes(20, 128)).End().Build());  // 3906 Hz
    const int row = int(0.48 * ysize);
    auto rateCell = [row] { return ClientPixels(hWnd).copy(xsize / 2, row, 10 * xchar, ychar); };
    const QImage fresh = rateCell();
    // A wider number first: the blanks after "3906" erase its last digit.
    SendMessage(hWnd, WM_HSCROLL, SB_BOTTOM, 0);  // 22222
    EXPECT_NE(rateCell(), fresh);
    SendMessage(hWnd, WM_HSCROLL, SB_TOP, 0);
    EXPECT_EQ(rateCell(), fresh);
}
