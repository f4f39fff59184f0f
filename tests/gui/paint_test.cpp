// The repaint: controls at their fractions of the client size, the divider, the pictures, the
// frame with its two pens, the file name, and what a bottom-strip request leaves alone.
#include "platform/resources.h"
#include "tests/support/window_fixture.h"

// Reads back control rectangles and client pixels after a repaint and compares them with values
// worked out from the client size. InvalidateRect only marks an area, so the tests call PumpEvents
// before they look. The top of the marked area decides whether the buttons, scroll bar and divider
// are redone or just the value controls near the bottom. To tell these apart, tests first displace
// a control or invert a pixel and then see whether it was put back. Equality for RECT is defined
// here because EXPECT_EQ and the direct comparisons need it.
bool operator==(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of RECT;
// without it a failed comparison prints raw bytes.
std::ostream& operator<<(std::ostream& out, const RECT& r)
{
    return out << '(' << r.left << ',' << r.top << ")-(" << r.right << ',' << r.bottom << ')';
}

namespace {
constexpr COLORREF TEAL = RGB(0, 128, 128);
constexpr COLORREF BLACK = RGB(0, 0, 0);
// Differs from the background by 64 in green and blue, so the frame checks compare exact colours.
constexpr COLORREF DARK_GREEN = RGB(0, 192, 192);

struct Place {
    int x, y, w, h;
};

// Turns position and size into edges, with right and bottom exclusive: {1, 1, 10, 10} becomes {1,
// 1, 11, 11}.
RECT Rect(Place p) { return RECT{p.x, p.y, p.x + p.w, p.y + p.h}; }

// RGB32 makes every pixel opaque, so values from pixel() can be compared whatever format the
// resource has.
QImage Picture(const char* name) { return QImage(FindBitmapResource(name)).convertToFormat(QImage::Format_RGB32); }

// Whether the client area shows `picture` with its left-top corner at (x, y).
::testing::AssertionResult ShowsPicture(HWND hwnd, const QImage& picture, int x, int y)
{
    // Taken once for the whole comparison. A null picture has no pixels to differ and would pass,
    // so callers assert that it loaded first.
    QImage client = ClientPixels(hwnd);
    for (int py = 0; py < picture.height(); ++py)
        for (int px = 0; px < picture.width(); ++px)
            if (client.pixel(x + px, y + py) != picture.pixel(px, py))
                return ::testing::AssertionFailure() << "differs at " << px << ',' << py;
    return ::testing::AssertionSuccess();
}

// Whether every pixel of the rectangle has the colour.
bool AllOf(HWND hwnd, int left, int top, int right, int bottom, COLORREF color)
{
    // Right and bottom are exclusive, and an empty rectangle counts as matching.
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            if (ClientPixel(hwnd, x, y) != color)
                return false;
    return true;
}

Bytes ImageWithBlocks(int blocks)
{
    ImageBuilder builder;
    // The terminator is a block too, so 20 blocks are 19 markers and the end.
    for (int i = 0; i < blocks - 1; ++i)
        builder.Marker(WORD(i));
    return builder.End().Build();
}
}  // namespace

class PaintTest : public WindowTest, public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(PaintTest, FullRepaintPlacesControlsAndDrawsTheDecoration)
{
    Start();
    const auto [width, height] = GetParam();
    ResizeClient(hWnd, width, height);
    // Everything below is computed from the size, so a resize that did not arrive stops the test
    // here.
    ASSERT_EQ(xsize, width);
    ASSERT_EQ(ysize, height);
    // Positions are computed as doubles and cut to whole pixels at the end: 0.15 of 707 is 106.05
    // and gives 106.
    const double W = width, H = height;
    const int cw = xchar, sh = scrlht;

    // The static and the edit share one rectangle, ten characters wide and centred by starting
    // five characters left of the middle.
    const std::pair<HWND, Place> places[] = {
        {hwndbutton[0], {int(0.25 * W), int(0.15 * H), int(0.1 * W), int(0.1 * H)}},
        {hwndbutton[1], {int(0.45 * W), int(0.15 * H), int(0.1 * W), int(0.1 * H)}},
        {hwndbutton[2], {int(0.65 * W), int(0.15 * H), int(0.1 * W), int(0.1 * H)}},
        {hwndbutton[3], {int(0.45 * W), int(0.27 * H), int(0.1 * W), int(0.1 * H)}},
        {hwndbutton[4], {int(0.45 * W), int(0.03 * H), int(0.1 * W), int(0.1 * H)}},
        {hwndbigedit, {int(0.25 * W), int(0.85 * H), width / 2, int(0.14 * H)}},
        {hwndscroll, {0, int(0.55 * H), width, sh}},
        {hwndblockscroll, {0, int(0.73 * H), width, sh}},
        {hwndstatic, {int(0.5 * W - 5 * cw), int(0.85 * H), 10 * cw, sh}},
        {hwndedit, {int(0.5 * W - 5 * cw), int(0.85 * H), 10 * cw, sh}},
    };
    for (const auto& [control, place] : places)
        EXPECT_EQ(ControlRect(control), Rect(place)) << "control " << GetDlgCtrlID(control);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(IsWindowVisible(hwndbutton[i]));
    // These were checked for position above although they are hidden: placing does not depend on
    // being shown.
    for (HWND hidden : {hwndbutton[4], hwndscroll, hwndblockscroll, hwndstatic, hwndedit, hwndbigedit})
        EXPECT_FALSE(IsWindowVisible(hidden)) << GetDlgCtrlID(hidden);

    // Divider across the whole width, background around it.
    const int divider = int(0.47 * H);
    // The line is one pixel thick. At height 480, 0.47 gives 225.6, so row 225 is black and rows
    // 224 and 226 are background.
    EXPECT_TRUE(AllOf(hWnd, 0, divider, width, divider + 1, BLACK));
    EXPECT_TRUE(AllOf(hWnd, 0, divider + 1, width, divider + 2, TEAL));
    EXPECT_TRUE(AllOf(hWnd, 0, divider - 1, width, divider, TEAL));

    // Frame: left and top edges black, right and bottom edges dark green, corners by the order
    // the edges are drawn in.
    const int x0 = int(0.25 * W - 2), y0 = int(0.03 * H - 2), x1 = int(0.75 * W + 2), y1 = int(0.37 * H + 2);
    // At 640 by 480 the corners are (158, 12) and (482, 179). The left edge keeps the bottom left
    // pixel black, while the right edge takes both of its corners, which is why the top stops
    // before x1 and the bottom starts at x0 + 1.
    EXPECT_TRUE(AllOf(hWnd, x0, y0, x0 + 1, y1 + 1, BLACK));
    EXPECT_TRUE(AllOf(hWnd, x0, y0, x1, y0 + 1, BLACK));
    EXPECT_TRUE(AllOf(hWnd, x1, y0, x1 + 1, y1 + 1, DARK_GREEN));
    EXPECT_TRUE(AllOf(hWnd, x0 + 1, y1, x1 + 1, y1 + 1, DARK_GREEN));
    EXPECT_EQ(ClientPixel(hWnd, x0 - 1, (y0 + y1) / 2), TEAL);
    EXPECT_EQ(ClientPixel(hWnd, x1 + 1, (y0 + y1) / 2), TEAL);
    EXPECT_EQ(ClientPixel(hWnd, (x0 + x1) / 2, y1 + 1), TEAL);
    // Just inside the corner is background again, so the frame is one pixel wide.
    EXPECT_EQ(ClientPixel(hWnd, x0 + 1, y0 + 1), TEAL);

    // The two pictures at their own size.
    const QImage speaker = Picture("SPEAKER"), micro = Picture("MICRO");
    ASSERT_FALSE(speaker.isNull());
    ASSERT_FALSE(micro.isNull());
    EXPECT_TRUE(ShowsPicture(hWnd, speaker, int(W / 16), int(0.2 * H)));
    // The margin mirrors the left one: at width 640 both pictures stay 40 pixels from their side.
    EXPECT_TRUE(ShowsPicture(hWnd, micro, int((W - micro.width()) - W / 16), int(0.2 * H)));

    // No file: no text in the file name row, background below the divider.
    EXPECT_TRUE(AllOf(hWnd, 0, int(0.4 * H), width, int(0.4 * H) + ychar, TEAL));
    EXPECT_TRUE(AllOf(hWnd, 0, divider + 1, width, height, TEAL));
}

// At 1001 by 707 most fractions do not come out whole, which puts the rounding to the test.
INSTANTIATE_TEST_SUITE_P(TwoSizes, PaintTest, ::testing::Values(std::pair{640, 480}, std::pair{1001, 707}));

TEST_F(WindowTest, BottomStripRepaintMovesNoButtonButPlacesTheValueControls)
{
    Start();
    ResizeClient(hWnd, 640, 480);
    const RECT play = ControlRect(hwndbutton[0]);
    const RECT scroll = ControlRect(hwndscroll);
    MoveWindow(hwndbutton[0], 1, 1, 10, 10, TRUE);
    MoveWindow(hwndscroll, 2, 2, 20, 5, TRUE);
    MoveWindow(hwndstatic, 3, 3, 30, 5, TRUE);
    // Both are shown by hand so that a change is visible: the strip repaint must hide the static
    // and leave the block scroll bar alone.
    ShowWindow(hwndstatic, SW_SHOW);
    ShowWindow(hwndblockscroll, SW_SHOW);
    // A mark over the divider, outside the strip.
    HDC dc = GetDC(hWnd);
    // One pixel of the black divider, at (10, 225). Inverted it reads white until the divider is
    // drawn again.
    RECT mark{10, int(0.47 * 480), 11, int(0.47 * 480) + 1};
    InvertRect(dc, &mark);
    ReleaseDC(hWnd, dc);

    // 0.79 of 480 gives row 379, which is past the limit of 374.4 for the upper part.
    RECT strip{0, int(0.79 * 480), 640, 480};
    InvalidateRect(hWnd, &strip, TRUE);
    PumpEvents();
    EXPECT_EQ(ControlRect(hwndbutton[0]), (RECT{1, 1, 11, 11}));
    EXPECT_EQ(ControlRect(hwndscroll), (RECT{2, 2, 22, 7}));
    EXPECT_TRUE(IsWindowVisible(hwndblockscroll));
    const int left = int(320 - 5.0 * xchar);
    EXPECT_EQ(ControlRect(hwndstatic), (RECT{left, int(0.85 * 480), left + 10 * xchar, int(0.85 * 480) + scrlht}));
    EXPECT_FALSE(IsWindowVisible(hwndstatic));
    EXPECT_EQ(ClientPixel(hWnd, 10, int(0.47 * 480)), RGB(255, 255, 255));

    // A full repaint puts everything back.
    InvalidateRect(hWnd, nullptr, TRUE);
    PumpEvents();
    EXPECT_EQ(ControlRect(hwndbutton[0]), play);
    EXPECT_EQ(ControlRect(hwndscroll), scroll);
    EXPECT_FALSE(IsWindowVisible(hwndblockscroll));
    EXPECT_EQ(ClientPixel(hWnd, 10, int(0.47 * 480)), BLACK);
}

TEST_F(WindowTest, UpperPartTestIsOnTheTopOfTheRequest)
{
    struct Case {
        int top;
        bool movesButtons;
    };
    Start();
    ResizeClient(hWnd, 640, 480);
    const RECT play = ControlRect(hwndbutton[0]);
    // 0.78 of 480 is 374.4.
    for (Case c : {Case{374, true}, Case{375, false}, Case{0, true}, Case{479, false}}) {
        // Displaced again in each round, because a repaint that reaches the upper part has put it
        // back.
        MoveWindow(hwndbutton[0], 1, 1, 10, 10, TRUE);
        RECT request{0, c.top, 640, 480};
        InvalidateRect(hWnd, &request, TRUE);
        PumpEvents();
        EXPECT_EQ(ControlRect(hwndbutton[0]) == play, c.movesButtons) << "top " << request.top;
    }
}

TEST_F(WindowTest, BlockScrollBarShowsOnlyWhenTheTilesDoNotFit)
{
    struct Case {
        int blocks;
        bool shown;
    };
    Start();
    ResizeClient(hWnd, 640, 480);  // 20 tiles fit
    // The small image comes last to show that the bar is also hidden again after it was needed.
    for (Case c : {Case{20, false}, Case{21, true}, Case{2, false}}) {
        Load(ImageWithBlocks(c.blocks), "tiles.voc", true);
        ASSERT_EQ(wBlockCount, c.blocks);
        InvalidateRect(hWnd, nullptr, TRUE);
        PumpEvents();
        EXPECT_EQ(bool(IsWindowVisible(hwndblockscroll)), c.shown) << c.blocks << " blocks";
    }
    // A bottom-strip request leaves its visibility as it was, either way.
    Load(ImageWithBlocks(21), "tiles.voc", true);
    // With 21 tiles a full repaint would show the bar, so its staying hidden proves that the strip
    // request did not decide anew.
    ShowWindow(hwndblockscroll, SW_HIDE);
    RECT strip{0, int(0.79 * 480), 640, 480};
    InvalidateRect(hWnd, &strip, TRUE);
    PumpEvents();
    EXPECT_FALSE(IsWindowVisible(hwndblockscroll));
}

TEST_F(WindowTest, LoadedFileShowsItsNameOpaqueOnTheBackground)
{
    Start();
    ResizeClient(hWnd, 640, 480);
    Load(ImageWithBlocks(2), "tune.voc", true);
    InvalidateRect(hWnd, nullptr, TRUE);
    PumpEvents();
    const int row = int(0.4 * 480);
    auto blackIn = [&](int left, int right) {
        int n = 0;
        for (int y = row; y < row + ychar; ++y)
            for (int x = left; x < right; ++x)
                n += ClientPixel(hWnd, x, y) == BLACK;
        return n;
    };
    // The label starts six characters left of the middle and the name starts at the middle, which
    // is why the counts below split at 320.
    const int label = 320 - 6 * xchar;
    EXPECT_GT(blackIn(label, 320), 0);            // "FILE:"
    EXPECT_GT(blackIn(320, 320 + 8 * xchar), 0);  // "tune.voc"
    EXPECT_EQ(blackIn(0, label), 0);
    // Every pixel of the text row is either text or the background.
    for (int y = row; y < row + ychar; ++y)
        for (int x = 0; x < 640; ++x) {
            COLORREF c = ClientPixel(hWnd, x, y);
            // Smoothed glyph edges would bring in a third colour and fail here.
            ASSERT_TRUE(c == BLACK || c == TEAL) << x << ',' << y;
        }
}
