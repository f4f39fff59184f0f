// Selecting samples of the open block with the mouse: press, drag and release, releases outside
// the window and past the samples, the insertion point, the Edit menu and the pointer capture.
#include "edit/selection_math.h"
#include "tests/support/view_fixture.h"
#include "view/block_views.h"

namespace {
// A row of the box that the trace of a block of 128s does not cross.
int MarkRow() { return BoxTop() + 3; }
// Background, or the box's right edge in the light pen, inverted.
bool IsInverted(int x)
{
    const COLORREF c = ClientPixel(hWnd, x, MarkRow());
    return c == Inverted(TEAL) || c == Inverted(RGB(0, 192, 192));
}
// The inverted columns of the mark row.
std::pair<int, int> InvertedSpan()
{
    int first = -1, last = -1;
    for (int x = 0; x < xsize; ++x)
        if (IsInverted(x)) {
            if (first < 0)
                first = x;
            last = x;
        }
    return {first, last + 1};
}
// The columns the highlight of fStart..fEnd covers: P(fStart) to P(fEnd) + 1, in float fractions,
// so a fraction just under a column's own ends one column short.
std::pair<int, int> Span(float fStart, float fEnd)
{
    const double W = xsize;
    return {int(W * fStart * 0.9375 + W * 0.0625 - 5), int(W * fEnd * 0.9375 + W * 0.0625 - 5 + 1)};
}
}  // namespace

class SelectionTest : public BlockViewTest {
protected:
    // 640 wide: the box starts at 35 and its nominal width is 600.
    void Open(std::size_t samples) { ShowOpen(ImageBuilder().Data(166, 0, Bytes(samples, 128)).End().Build()); }
    void Drag(int from, const std::vector<int>& moves, int to)
    {
        Mouse(QEvent::MouseButtonPress, from, MarkRow());
        for (int x : moves)
            Mouse(QEvent::MouseMove, x, MarkRow());
        Mouse(QEvent::MouseButtonRelease, to, MarkRow());
    }
};

TEST_F(SelectionTest, OpeningShowsTheInsertionPointAtTheStart)
{
    Open(2000);
    ASSERT_EQ(BoxLeft(), 35);
    EXPECT_EQ(InvertedSpan(), (std::pair{35, 36}));
}

TEST_F(SelectionTest, DragLeftOutOfTheWindowSelectsFromTheBoxEdgeToThePress)
{
    Open(2000);
    bClipFull = 1;
    Mouse(QEvent::MouseButtonPress, 335, MarkRow());
    EXPECT_TRUE(bSelecting);
    EXPECT_EQ(GetCapture(), hWnd);
    EXPECT_EQ(fSelStart, 0.5f);
    // During the drag no highlight stays on the screen, the old insertion point included.
    const QImage pressed = ClientPixels(hWnd);
    EXPECT_EQ(InvertedSpan().first, -1);
    Mouse(QEvent::MouseMove, 200, MarkRow());
    Mouse(QEvent::MouseMove, -50, MarkRow());
    EXPECT_EQ(ClientPixels(hWnd), pressed);
    Mouse(QEvent::MouseButtonRelease, -50, MarkRow());

    EXPECT_FALSE(bSelecting);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_TRUE(bSelected);
    EXPECT_EQ(fSelStart, SelectionFraction(36, 640));  // one pixel right of the box's left edge
    EXPECT_EQ(fSelEnd, 0.5f);
    EXPECT_TRUE(Enabled(CMD_COPY));
    EXPECT_TRUE(Enabled(CMD_CUT));
    EXPECT_TRUE(Enabled(CMD_PASTE));
    EXPECT_TRUE(Enabled(CMD_MERGE));
    EXPECT_EQ(InvertedSpan(), (std::pair{36, 336}));
    EXPECT_EQ(InvertedSpan(), Span(fSelStart, fSelEnd));
}

TEST_F(SelectionTest, ReleasesAreClampedToTheShownSamples)
{
    struct Case {
        const char* name;
        std::size_t samples;
        int press, release;
        int endColumn;  // where the release is taken to be
        LONG endIndex;
    };
    const Case cases[] = {
        // A block of 100 samples ends at column 35 + 99: fraction 99/600, sample 16.
        {"past the samples of a short block", 100, 40, 600, 134, 16},
        {"right of the window with a long block", 5000, 100, 900, 634, 4991},
        {"inside", 5000, 100, 400, 400, 3041},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(c.samples);
        Drag(c.press, {c.release}, c.release);
        EXPECT_EQ(fSelStart, SelectionFraction(c.press, 640));
        EXPECT_EQ(fSelEnd, SelectionFraction(c.endColumn, 640));
        EXPECT_EQ(SampleIndex(DWORD(c.samples), fSelEnd), c.endIndex);
        EXPECT_LE(fSelStart, fSelEnd);
        EXPECT_EQ(InvertedSpan(), Span(fSelStart, fSelEnd));
        EXPECT_EQ(InvertedSpan().first, c.press);
        SendMessage(hWnd, WM_LBUTTONDBLCLK, 0, MAKELONG(5, WORD(ysize - 20)));  // close again
    }
}

TEST_F(SelectionTest, PressAndReleaseAtOneColumnIsAnInsertionPoint)
{
    for (BOOL clip : {FALSE, TRUE}) {
        Open(2000);
        bClipFull = clip;
        EnableMenuItem(hMenu, CMD_COPY, MF_ENABLED);
        Drag(135, {}, 135);
        EXPECT_FALSE(bSelected);
        EXPECT_EQ(fSelStart, fSelEnd);
        EXPECT_EQ(fSelStart, SelectionFraction(135, 640));
        EXPECT_FALSE(Enabled(CMD_COPY));
        EXPECT_FALSE(Enabled(CMD_CUT));
        EXPECT_EQ(Enabled(CMD_PASTE), bool(clip));
        EXPECT_EQ(Enabled(CMD_MERGE), bool(clip));
        EXPECT_EQ(InvertedSpan(), (std::pair{135, 136}));
        SendMessage(hWnd, WM_LBUTTONDBLCLK, 0, MAKELONG(5, WORD(ysize - 20)));
    }
}

TEST_F(SelectionTest, PressOutsideTheShownSamplesChangesNothing)
{
    Open(100);
    Drag(200, {}, 200);  // start, then a selection to replace
    for (int x : {34, 135, 637}) {
        const float start = fSelStart, end = fSelEnd;
        Mouse(QEvent::MouseButtonPress, x, MarkRow());
        EXPECT_FALSE(bSelecting) << x;
        EXPECT_EQ(fSelStart, start);
        EXPECT_EQ(fSelEnd, end);
        Mouse(QEvent::MouseButtonRelease, x, MarkRow());
    }
    // A press on the first column starts at 0; a release there ends one pixel to its right.
    Drag(35, {}, 35);
    EXPECT_EQ(fSelStart, 0.0f);
    EXPECT_EQ(fSelEnd, SelectionFraction(36, 640));
    EXPECT_EQ(InvertedSpan(), (std::pair{35, 37}));
}

TEST_F(SelectionTest, NewSelectionReplacesTheOldOne)
{
    Open(2000);
    Drag(100, {300}, 300);
    Drag(500, {400}, 400);
    EXPECT_EQ(fSelStart, SelectionFraction(400, 640));
    EXPECT_EQ(fSelEnd, SelectionFraction(500, 640));
    EXPECT_EQ(InvertedSpan(), Span(fSelStart, fSelEnd));
    EXPECT_EQ(InvertedSpan().first, 400);
    EXPECT_FALSE(IsInverted(200));
}
