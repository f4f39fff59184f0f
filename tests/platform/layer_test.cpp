// The window layer's services on a window of a test class: painting and the update region,
// lines, inversion, opaque text, bitmaps, posted messages, timers, controls and their
// notifications, menus, message boxes, the clipboard query and the viewer chain.
#include "platform/clipboard.h"
#include "platform/controls.h"
#include "platform/qt/native.h"
#include "platform/timer.h"
#include "tests/support/window_fixture.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

#include <cstring>
#include <thread>

namespace {
// One message as the window procedure received it. The thread is kept so that a test can check
// where a message posted from another thread is delivered.
struct Seen {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    std::thread::id thread;
};
// Globals, because a window procedure is a plain function with no place for test data. SetUp
// empties them and puts the switches below back to their defaults before each test.
std::vector<Seen> seen;
std::vector<RECT> paints;
bool drawAcrossOnPaint = false;
// Off, the procedure ignores scroll reports, so a bar that moves has moved by itself; on, it
// advances the bar by one for each line-down.
bool followScroll = false;
// Who handles WM_PAINT: the test procedure alone, the test procedure followed by the default one,
// or the default one alone.
enum class PaintBy { Itself, ItselfThenDefault, Default } paintBy = PaintBy::Itself;
void (*onNotice)(HWND) = nullptr;  // what the window draws when a device's notice comes

// Records every message before acting on it, so even those answered by an early return are
// counted. What it does not handle completely goes on to DefWindowProc.
LRESULT TestProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    seen.push_back({message, wParam, lParam, std::this_thread::get_id()});
    if (message == MM_WOM_DONE && onNotice)
        onNotice(hwnd);
    if (message == WM_PAINT && paintBy == PaintBy::Default) {
        // There is no update box to note on this path, so an empty rectangle stands for "one paint
        // happened" and keeps the count right.
        paints.push_back({});
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
    if (message == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        paints.push_back(ps.rcPaint);
        // A line across the window at y = 50. The gathering test paints a box ending at y = 40, so
        // there the whole line must be clipped away.
        if (drawAcrossOnPaint) {
            MoveTo(dc, 0, 50);
            LineTo(dc, 400, 50);
        }
        EndPaint(hwnd, &ps);
        // EndPaint has already validated the window, so the default procedure must find nothing
        // left to paint.
        return paintBy == PaintBy::ItselfThenDefault ? DefWindowProc(hwnd, message, wParam, lParam) : 0;
    }
    if (message == WM_HSCROLL && followScroll && LOWORD(wParam) == SB_LINEDOWN) {
        // lParam carries the control's id in its high word, which is how the bar is found again
        // from its parent.
        HWND bar = GetDlgItem(hwnd, HIWORD(lParam));
        SetScrollPos(bar, SB_CTL, GetScrollPos(bar, SB_CTL) + 1, TRUE);
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

int CountOf(UINT message)
{
    int n = 0;
    for (const Seen& s : seen)
        n += s.message == message;
    return n;
}

// Pumps until `done` holds or a second has passed.
template <typename F>
bool PumpUntil(F done)
{
    // The condition is tested once more after the loop, so one that comes true in the last round
    // still counts. With a condition that is always false this simply pumps for a second, which
    // the timer test uses.
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 1000) {
        PumpEvents();
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    }
    return done();
}

// The notification codes that control id sent, in order of arrival: the id comes in wParam and the
// code in the high word of lParam. A menu command arrives as WM_COMMAND too, with code 0.
const std::vector<WORD> Notifications(int id)
{
    std::vector<WORD> codes;
    for (const Seen& s : seen)
        if (s.message == WM_COMMAND && s.wParam == WPARAM(id))
            codes.push_back(HIWORD(s.lParam));
    return codes;
}
}  // namespace

class LayerTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        seen.clear();
        paints.clear();
        drawAcrossOnPaint = false;
        followScroll = false;
        paintBy = PaintBy::Itself;
        onNotice = nullptr;
        WNDCLASS wc;
        // CS_DBLCLKS is left out, and the pointer test relies on it: a second click has to come as
        // another button-down.
        wc.style = CS_HREDRAW | CS_VREDRAW;
        wc.lpfnWndProc = TestProc;
        // An unusual colour, so that a pixel of RGB(1, 2, 3) can only come from erasing with the
        // class brush.
        wc.hbrBackground = CreateSolidBrush(RGB(1, 2, 3));
        wc.lpszMenuName = "KELD31";
        wc.lpszClassName = "LAYERTEST";
        ASSERT_NE(RegisterClass(&wc), 0);
        window = CreateWindow("LAYERTEST", "Layer", WS_OVERLAPPEDWINDOW, 0, 0, 600, 400, nullptr, 0, nullptr);
        ASSERT_NE(window, nullptr);
        ShowWindow(window, SW_SHOWNORMAL);
        UpdateWindow(window);
        PumpEvents();
        // Creating, showing and painting the window have filled both lists; they are emptied so
        // that each test sees only its own messages.
        seen.clear();
        paints.clear();
    }
    void TearDown() override
    {
        // The window goes before its class, since a class still in use cannot be unregistered.
        // Tests that destroy the window themselves therefore make a new one.
        DestroyWindow(window);
        UnregisterClass("LAYERTEST", nullptr);
        WindowTest::TearDown();
    }
    // Writes straight into the client image, past the update region and the screen, so no paint
    // request follows from it.
    void Fill(COLORREF color)
    {
        QImage* image = ClientImage(window);
        image->fill(ToQColor(color));
    }
    HWND window = nullptr;
};

TEST_F(LayerTest, CreationSendsMinMaxInfoThenCreate)
{
    seen.clear();
    HWND other = CreateWindow("LAYERTEST", "Other", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, 0, nullptr);
    // Must hold before the first two entries are read. The size information comes first because
    // the window needs its limits before it is created.
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[0].message, WM_GETMINMAXINFO);
    EXPECT_EQ(seen[1].message, WM_CREATE);
    DestroyWindow(other);
    EXPECT_EQ(seen.back().message, WM_DESTROY);
    EXPECT_EQ(CreateWindow("NOSUCHCLASS", "", 0, 0, 0, 10, 10, nullptr, 0, nullptr), nullptr);
}

TEST_F(LayerTest, PaintRequestsGatherIntoOneErasedPaintOfTheirBoundingBox)
{
    Fill(RGB(255, 255, 255));
    // The bounding box of the two is left min(10, 100) = 10, top min(20, 5) = 5, right max(30,
    // 120) = 120 and bottom max(40, 25) = 40. Only b asks for erasing, but that erases the whole
    // box, including (60, 30), which lies in neither rectangle.
    RECT a{10, 20, 30, 40}, b{100, 5, 120, 25};
    InvalidateRect(window, &a, FALSE);
    InvalidateRect(window, &b, TRUE);
    drawAcrossOnPaint = true;
    PumpEvents();
    ASSERT_EQ(paints.size(), 1u);
    EXPECT_EQ(paints[0].left, 10);
    EXPECT_EQ(paints[0].top, 5);
    EXPECT_EQ(paints[0].right, 120);
    EXPECT_EQ(paints[0].bottom, 40);
    // Erased with the class brush inside the box only; drawing is clipped to it.
    EXPECT_EQ(ClientPixel(window, 60, 30), RGB(1, 2, 3));
    // One pixel left of the box; the next check is a point the line at y = 50 would have blackened
    // without clipping.
    EXPECT_EQ(ClientPixel(window, 9, 30), RGB(255, 255, 255));
    EXPECT_EQ(ClientPixel(window, 200, 50), RGB(255, 255, 255));
    // A request without erasing keeps what is there.
    paints.clear();
    Fill(RGB(255, 255, 255));
    // The same rectangle without the erase flag: the window is painted, but the white put there by
    // Fill survives.
    InvalidateRect(window, &a, FALSE);
    drawAcrossOnPaint = false;
    PumpEvents();
    ASSERT_EQ(paints.size(), 1u);
    EXPECT_EQ(ClientPixel(window, 15, 25), RGB(255, 255, 255));
}

// What the screen shows of a paint: the box it erased and what it drew, not the rest of the
// client area, also when the default procedure follows (it has nothing left to paint); a window
// that leaves WM_PAINT to the default procedure is erased and validated there, once.
TEST_F(LayerTest, APaintShowsOnlyWhatItErasedAndDrew)
{
    for (PaintBy by : {PaintBy::Itself, PaintBy::ItselfThenDefault, PaintBy::Default}) {
        SCOPED_TRACE(int(by));
        paintBy = by;
        const QImage before = ShownClientPixels(window);
        // Each round starts with screen and image equal, otherwise a difference found later would
        // prove nothing.
        ASSERT_EQ(before, ClientPixels(window));
        Fill(RGB(255, 255, 255));  // into the image only: shown by nothing
        RECT a{10, 20, 30, 40};
        InvalidateRect(window, &a, TRUE);
        paints.clear();
        PumpEvents();
        EXPECT_EQ(paints.size(), 1u) << "one paint, and nothing left to paint again";
        const QImage shown = ShownClientPixels(window);
        EXPECT_EQ(FromQColor(QColor(shown.pixel(15, 25))), RGB(1, 2, 3)) << "the erased box is shown";
        // The image is white here since Fill, but the screen must still show the old pixel: a
        // paint that copied the whole client area would bring the white along.
        EXPECT_EQ(shown.pixel(200, 200), before.pixel(200, 200)) << "the rest is not shown again";
        EXPECT_EQ(ClientPixel(window, 15, 25), RGB(1, 2, 3));
        // Repaints everything, so that the next round again starts with the image and the screen
        // equal.
        InvalidateRect(window, nullptr, TRUE);
        PumpEvents();
    }
}

TEST_F(LayerTest, LinesLeaveOutTheirEndPointAndUseTheSelectedPen)
{
    Fill(RGB(255, 255, 255));
    HDC dc = GetDC(window);
    // The first line covers x = 10 to 19 and leaves the position at (20, 10). The red one starts
    // there and covers y = 10 to 29, so (20, 10) is red and (20, 30) stays white.
    MoveTo(dc, 10, 10);
    LineTo(dc, 20, 10);
    HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    HGDIOBJ old = SelectObject(dc, red);
    EXPECT_EQ(old, GetStockObject(BLACK_PEN));
    LineTo(dc, 20, 30);
    // The red pen is taken out of the DC before it is deleted; an object still selected must not
    // be deleted.
    EXPECT_EQ(SelectObject(dc, GetStockObject(BLACK_PEN)), red);
    ReleaseDC(window, dc);
    DeleteObject(red);
    for (int x = 10; x < 20; ++x)
        EXPECT_EQ(ClientPixel(window, x, 10), RGB(0, 0, 0)) << x;
    EXPECT_EQ(ClientPixel(window, 20, 10), RGB(255, 0, 0));  // the red line's start
    EXPECT_EQ(ClientPixel(window, 20, 29), RGB(255, 0, 0));
    EXPECT_EQ(ClientPixel(window, 20, 30), RGB(255, 255, 255));
    EXPECT_EQ(ClientPixel(window, 9, 10), RGB(255, 255, 255));
}

TEST_F(LayerTest, InvertRectIsItsOwnUndo)
{
    Fill(RGB(0, 128, 128));
    HDC dc = GetDC(window);
    RECT r{5, 5, 8, 7};
    InvertRect(dc, &r);
    // Each channel becomes 255 minus itself: 0, 128, 128 turns into 255, 127, 127. Inverting again
    // gives the old values back, so no copy of the area is needed to undo it.
    EXPECT_EQ(ClientPixel(window, 5, 5), RGB(255, 127, 127));
    EXPECT_EQ(ClientPixel(window, 7, 6), RGB(255, 127, 127));
    EXPECT_EQ(ClientPixel(window, 8, 6), RGB(0, 128, 128));  // right edge exclusive
    EXPECT_EQ(ClientPixel(window, 7, 7), RGB(0, 128, 128));  // bottom edge exclusive
    InvertRect(dc, &r);
    ReleaseDC(window, dc);
    EXPECT_EQ(ClientPixel(window, 5, 5), RGB(0, 128, 128));
}

TEST_F(LayerTest, TextIsOpaqueOnTheTextBackground)
{
    Fill(RGB(255, 255, 255));
    HDC dc = GetDC(window);
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    SetBkColor(dc, RGB(0, 128, 128));
    SetTextColor(dc, RGB(255, 0, 0));
    TextOut(dc, 10, 10, "MMMM", 4);
    ReleaseDC(window, dc);
    int red = 0, other = 0;
    for (int y = 10; y < 10 + tm.tmHeight; ++y)
        for (int x = 10; x < 10 + 4 * tm.tmAveCharWidth; ++x) {
            COLORREF c = ClientPixel(window, x, y);
            red += c == RGB(255, 0, 0);
            // Counts pixels that are neither text nor background colour. It must stay 0: there are
            // no smoothed edges, and the white below does not show through.
            other += c != RGB(255, 0, 0) && c != RGB(0, 128, 128);
        }
    EXPECT_GT(red, 0);
    EXPECT_EQ(other, 0);
    // The first row below the text cell; the opaque background ends with the character height.
    EXPECT_EQ(ClientPixel(window, 10, 10 + tm.tmHeight), RGB(255, 255, 255));
    EXPECT_EQ(ClientPixel(window, 9, 10), RGB(255, 255, 255));
}

namespace {
// The red pixels of `image` in the box of four average characters at (x, y).
int RedIn(const QImage& image, int x, int y)
{
    // Uses the same font measures as the drawing, without needing a DC of the window. Only pure
    // red counts.
    TEXTMETRIC tm;
    GetTextMetrics(nullptr, &tm);
    int red = 0;
    for (int row = y; row < y + tm.tmHeight; ++row)
        for (int column = x; column < x + 4 * tm.tmAveCharWidth; ++column)
            red += FromQColor(QColor(image.pixel(column, row))) == RGB(255, 0, 0);
    return red;
}

// Red text on `bk` at (x, y) through a DC of its own, as the program draws outside painting; then
// the inversion of `invert`, if given, through the same DC.
void DrawRed(HWND hwnd, COLORREF bk, int x, int y, const char* text, const RECT* invert = nullptr)
{
    // The text goes out first and the inversion second, through one DC. The result is right only
    // if text that is still waiting is drawn before anything else touches the image.
    HDC dc = GetDC(hwnd);
    SetBkColor(dc, bk);
    SetTextColor(dc, RGB(255, 0, 0));
    TextOut(dc, x, y, text, int(std::strlen(text)));
    if (invert)
        InvertRect(dc, invert);
    ReleaseDC(hwnd, dc);
}
}  // namespace

TEST_F(LayerTest, TextDrawnForADeviceNoticeIsShownWithoutMoreMessagesAndReadInItsOrder)
{
    // Text drawn while a device's notice is answered may wait for the next frame: it reaches the
    // screen with nothing else to come, and what reads or draws on the image finds it there.
    InvalidateRect(window, nullptr, TRUE);  // erased and shown whole
    PumpEvents();
    // The handler must be a lambda without captures, since onNotice is a plain function pointer;
    // the window reaches it as an argument.
    onNotice = [](HWND hwnd) { DrawRed(hwnd, RGB(255, 255, 0), 10, 60, "WWWW"); };
    SendMessage(window, MM_WOM_DONE, 0, 0);
    EXPECT_TRUE(PumpUntil([this] { return RedIn(ShownClientPixels(window), 10, 60) > 0; }))
        << "the text never reached the screen";
    EXPECT_EQ(ShownClientPixels(window), ClientPixels(window));

    onNotice = [](HWND hwnd) {
        const RECT corner{10, 10, 12, 12};  // on the text's opaque box: teal, inverted
        DrawRed(hwnd, RGB(0, 128, 128), 10, 10, "MMMM", &corner);
    };
    // The image is read directly after this, with no pumping between, so reading must itself bring
    // in waiting text. If the inversion ran first, the opaque background would cover it and the
    // corner would be plain teal instead of 255, 127, 127.
    SendMessage(window, MM_WOM_DONE, 0, 0);
    EXPECT_EQ(ClientPixel(window, 10, 10), RGB(255, 127, 127)) << "the inversion came before the text";
    EXPECT_GT(RedIn(ClientPixels(window), 10, 10), 0);
}

TEST_F(LayerTest, DrawnTextReadsBytesAsWindowTextsDo)
{
    // A Latin-1 name draws as the same characters as its UTF-8 spelling, as the title shows it.
    auto draw = [&](const char* text) {
        Fill(RGB(255, 255, 255));
        HDC dc = GetDC(window);
        TextOut(dc, 10, 10, text, int(std::strlen(text)));
        ReleaseDC(window, dc);
        return ClientImage(window)->copy(0, 0, 200, 40);
    };
    // E9 followed by a full stop is not valid UTF-8, so it is read as Latin-1; C3 A9 is the same
    // letter in UTF-8. The plain name is the counter-check: three blank pictures would also be
    // equal.
    const QImage latin1 = draw("Caf\xE9.voc"), utf8 = draw("Caf\xC3\xA9.voc"), plain = draw("Cafe.voc");
    EXPECT_EQ(latin1, utf8);
    EXPECT_NE(latin1, plain);
    SetWindowText(window, "Caf\xE9.voc");
    EXPECT_EQ(Native(window)->widget->windowTitle(), QString::fromUtf8("Caf\xC3\xA9.voc"));
}

TEST_F(LayerTest, BitmapsLoadByNameAndCopyAtTheirOwnSize)
{
    HBITMAP tile = LoadBitmap(nullptr, "BLT0");
    ASSERT_NE(tile, nullptr);
    BITMAP bm;
    ASSERT_EQ(GetObject(tile, sizeof bm, &bm), int(sizeof bm));
    EXPECT_EQ(bm.bmWidth, 32);
    EXPECT_EQ(bm.bmHeight, 40);
    EXPECT_EQ(LoadBitmap(nullptr, "NOSUCH"), nullptr);
    Fill(RGB(255, 255, 255));
    HDC dc = GetDC(window);
    HDC memory = CreateCompatibleDC(dc);
    // A memory DC serves as the source, so the tile has to be selected into it before BitBlt can
    // copy from it.
    SelectObject(memory, tile);
    BitBlt(dc, 50, 60, bm.bmWidth, bm.bmHeight, memory, 0, 0, SRCCOPY);
    DeleteDC(memory);
    ReleaseDC(window, dc);
    const QImage expected = tile->image;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 32; ++x)
            ASSERT_EQ(ClientPixel(window, 50 + x, 60 + y), FromQColor(QColor(expected.pixel(x, y)))) << x << ',' << y;
    // The first column to the right of the tile, 50 + 32 = 82: the copy must not be stretched or
    // run over.
    EXPECT_EQ(ClientPixel(window, 82, 60), RGB(255, 255, 255));
    DeleteObject(tile);
}

TEST_F(LayerTest, MessagesPostedFromAnotherThreadArriveInOrderOnThisOne)
{
    constexpr int count = 300;
    std::thread poster([this] {
        for (int i = 0; i < count; ++i)
            PostMessage(window, MM_WOM_DONE, WPARAM(i), 0);
    });
    // All 300 messages are posted before this thread pumps any, so the queue has to hold them and
    // keep their order.
    poster.join();
    ASSERT_TRUE(PumpUntil([] { return CountOf(MM_WOM_DONE) == count; }));
    int next = 0;
    for (const Seen& s : seen) {
        if (s.message == MM_WOM_DONE) {
            // wParam carries the number given by the poster, so a lost, doubled or swapped message
            // shows at the place where it happens.
            EXPECT_EQ(s.wParam, WPARAM(next++));
            EXPECT_EQ(s.thread, std::this_thread::get_id());
        }
    }
}

TEST_F(LayerTest, TimerSendsWmTimerUntilKilled)
{
    EXPECT_EQ(SetTimer(window, 1, 10, nullptr), 1u);
    ASSERT_TRUE(PumpUntil([] { return CountOf(WM_TIMER) >= 3; }));
    for (const Seen& s : seen) {
        if (s.message == WM_TIMER) {
            EXPECT_EQ(s.wParam, 1u);
        }
    }
    EXPECT_TRUE(KillTimer(window, 1));
    // Killing it a second time reports that no such timer exists any more.
    EXPECT_FALSE(KillTimer(window, 1));
    int before = CountOf(WM_TIMER);
    // Pumps for a whole second, in which a 10 ms timer still alive would have sent many more
    // messages.
    PumpUntil([] { return false; });
    EXPECT_EQ(CountOf(WM_TIMER), before);
}

TEST_F(LayerTest, ATimerInTheLastQuarterOfItsIntervalFiresWithAPostedMessage)
{
    // Early in its interval a post leaves the timer alone; near its end the post takes it along
    // (one wake-up instead of two), and its next interval counts from there.
    ASSERT_EQ(SetTimer(window, 7, 1000, nullptr), 7u);
    // The timer object itself is read, because the test has to post at a chosen point of its
    // interval.
    QTimer* timer = Native(window)->timers.at(7);
    PostMessage(window, MM_WOM_DONE, 1, 0);  // as a device's notice would be
    PumpEvents();
    EXPECT_EQ(CountOf(MM_WOM_DONE), 1);
    EXPECT_EQ(CountOf(WM_TIMER), 0);
    QElapsedTimer clock;
    clock.start();
    // Waits until 200 ms or less remain, which is inside the last quarter of 1000 ms, the final
    // 250. The clock limits the wait if the timer does not run down.
    while (timer->remainingTime() > 200 && clock.elapsed() < 3000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    ASSERT_EQ(CountOf(WM_TIMER), 0) << "the timer fired on its own before the post";
    seen.clear();
    PostMessage(window, MM_WOM_DONE, 2, 0);
    PumpEvents();
    // Exactly two messages: the posted one first, then the timer it took along.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].message, MM_WOM_DONE);
    EXPECT_EQ(seen[1].message, UINT(WM_TIMER));
    EXPECT_EQ(seen[1].wParam, 7u);
    // The interval was started afresh: nearly 1000 ms are left again, where an unchanged timer
    // would have 200 or less.
    EXPECT_GT(timer->remainingTime(), 700);
    EXPECT_TRUE(KillTimer(window, 7));
}

TEST_F(LayerTest, CurrentTimeCountsMilliseconds)
{
    DWORD start = GetCurrentTime();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 30) {}
    // The subtraction is unsigned, so the result stays right even if the millisecond count wraps
    // around between the two calls.
    DWORD passed = GetCurrentTime() - start;
    EXPECT_GE(passed, 25u);
    EXPECT_LT(passed, 1000u);
}

TEST_F(LayerTest, ScrollBarReportsEachCodeAndMovesOnlyWhenTold)
{
    HWND bar =
        CreateWindow("scrollbar", nullptr, WS_CHILD | WS_VISIBLE | SBS_HORZ, 0, 100, 300, 16, window, 5, nullptr);
    SetScrollRange(bar, SB_CTL, 0, 211, FALSE);
    SetScrollPos(bar, SB_CTL, 100, TRUE);
    auto* widget = static_cast<QScrollBar*>(Native(bar)->widget);
    // Each action of the slider must arrive as its own scroll code, with the control's id 5 in the
    // high word of lParam.
    const std::pair<QAbstractSlider::SliderAction, WPARAM> actions[] = {
        {QAbstractSlider::SliderSingleStepAdd, SB_LINEDOWN}, {QAbstractSlider::SliderSingleStepSub, SB_LINEUP},
        {QAbstractSlider::SliderPageStepAdd, SB_PAGEDOWN},   {QAbstractSlider::SliderPageStepSub, SB_PAGEUP},
        {QAbstractSlider::SliderToMinimum, SB_TOP},          {QAbstractSlider::SliderToMaximum, SB_BOTTOM},
    };
    for (const auto& [action, code] : actions) {
        seen.clear();
        widget->triggerAction(action);
        ASSERT_EQ(CountOf(WM_HSCROLL), 1) << code;
        EXPECT_EQ(seen.back().wParam, code);
        EXPECT_EQ(HIWORD(seen.back().lParam), 5);
        // followScroll is off here, so nobody moves the bar: the position kept by the layer and
        // the value of the widget must both still be 100 after the action.
        EXPECT_EQ(GetScrollPos(bar, SB_CTL), 100) << code;
        EXPECT_EQ(widget->value(), 100) << code;
    }
    followScroll = true;
    widget->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 101);
    EXPECT_EQ(widget->value(), 101);
    // The call returns the position before the change, 101, and holds the requested 500 to the end
    // of the range, 211.
    EXPECT_EQ(SetScrollPos(bar, SB_CTL, 500, TRUE), 101);
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 211);
}

TEST_F(LayerTest, DraggingTheThumbTracksAndEndsWhereTheProcedurePutsIt)
{
    HWND bar =
        CreateWindow("scrollbar", nullptr, WS_CHILD | WS_VISIBLE | SBS_HORZ, 0, 100, 300, 16, window, 8, nullptr);
    SetScrollRange(bar, SB_CTL, 0, 211, FALSE);
    SetScrollPos(bar, SB_CTL, 100, TRUE);
    auto* widget = static_cast<QScrollBar*>(Native(bar)->widget);
    // Pressing, moving and releasing the thumb in code gives one tracking report and one final
    // report, both with position 50. The procedure does not follow them, so the bar goes back to
    // 100.
    widget->setSliderDown(true);
    widget->setSliderPosition(50);
    widget->setSliderDown(false);
    std::vector<std::pair<WPARAM, WORD>> reports;
    for (const Seen& s : seen)
        if (s.message == WM_HSCROLL)
            reports.push_back({s.wParam, LOWORD(s.lParam)});
    EXPECT_EQ(reports, (std::vector<std::pair<WPARAM, WORD>>{{SB_THUMBTRACK, 50}, {SB_THUMBPOSITION, 50}}));
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 100);
    EXPECT_EQ(widget->value(), 100);
}

TEST_F(LayerTest, EditsNotifyFocusAndChangesAndKeepTheirLimit)
{
    HWND edit = CreateWindow("edit", nullptr, WS_CHILD | WS_VISIBLE | ES_CENTER, 0, 0, 100, 20, window, 9, nullptr);
    HWND big = CreateWindow("edit", nullptr, WS_CHILD | WS_VISIBLE | ES_MULTILINE | WS_VSCROLL, 0, 30, 200, 80, window,
                            10, nullptr);
    SendMessage(edit, EM_LIMITTEXT, 9, 0);
    // The limit holds back typing only: the program's own text stays whole.
    SetWindowText(edit, "1234567890AB");
    char text[32];
    EXPECT_EQ(GetWindowText(edit, text, sizeof text), 12);
    EXPECT_STREQ(text, "1234567890AB");
    EXPECT_EQ(GetWindowTextLength(edit), 12);
    // A buffer of 4 takes three characters and the terminating zero, and the returned length
    // leaves the zero out.
    EXPECT_EQ(GetWindowText(edit, text, 4), 3);
    EXPECT_STREQ(text, "123");
    EXPECT_EQ(Notifications(9), std::vector<WORD>{EN_CHANGE});
    // This goes in as the user's input, so the limit applies: twelve letters are cut to nine, and
    // the change is reported once.
    DriveSetText(window, 9, "abcdefghijkl");
    GetWindowText(edit, text, sizeof text);
    EXPECT_STREQ(text, "abcdefghi");
    EXPECT_EQ(Notifications(9), (std::vector<WORD>{EN_CHANGE, EN_CHANGE}));
    DriveFocus(big);
    EXPECT_EQ(Notifications(10), std::vector<WORD>{EN_SETFOCUS});
    SetWindowText(big, "line one\nline two");
    GetWindowText(big, text, sizeof text);
    EXPECT_STREQ(text, "line one\nline two");
    DriveFocus(edit);
    EXPECT_EQ(Notifications(9), (std::vector<WORD>{EN_CHANGE, EN_CHANGE, EN_SETFOCUS}));
    // Only the last code is compared, since setting the text of this edit has put a change notice
    // before it.
    EXPECT_EQ(Notifications(10).back(), EN_KILLFOCUS);
}

// Over text the program made longer than the limit, the user may delete but not add, and
// replacing a selection brings it down to the limit; pasting keeps only what fits.
TEST_F(LayerTest, TypingIsHeldToTheLimitAboveTheProgramsLongerText)
{
    HWND edit = CreateWindow("edit", nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 100, 20, window, 9, nullptr);
    HWND big = CreateWindow("edit", nullptr, WS_CHILD | WS_VISIBLE | ES_MULTILINE, 0, 30, 200, 80, window, 10, nullptr);
    SendMessage(edit, EM_LIMITTEXT, 5, 0);
    SendMessage(big, EM_LIMITTEXT, 10, 0);
    QApplication::clipboard()->setText("abcdefgh");
    // Keys typed at the end of the text; '\b' is Backspace, '^' is Select All, '~' pastes.
    struct Case {
        HWND control;
        const char* set;
        const char* keys;
        const char* result;
    };
    // With a limit of 5, "200000" is already one too long, so 9 is refused. One Backspace gives 5,
    // which is still full; two give 4, so 9 fits and 8 does not, leaving "20009". In the
    // multi-line edit with limit 10, the first paste replaces the text with 8 letters and the
    // second adds only "ab".
    const Case cases[] = {
        {edit, "200000", "9", "200000"},
        {edit, "200000", "\b9", "20000"},
        {edit, "200000", "\b\b98", "20009"},
        {edit, "200000", "^7", "7"},
        {edit, "200000", "^~", "abcde"},
        {edit, "12", "~", "12abc"},
        {edit, "", "1234567", "12345"},
        {big, "line one\r\nline two", "Z", "line one\r\nline two"},
        {big, "line one\r\nline two", "^~~", "abcdefghab"},
        {big, "", "0123456789AB", "0123456789"},
    };
    for (const Case& c : cases) {
        SetWindowText(c.control, c.set);
        QWidget* widget = Native(c.control)->widget;
        // The cursor is put at the end, since the keys are meant as typed after the existing text.
        // The two kinds of edit are different Qt classes and need different calls.
        if (auto* line = qobject_cast<QLineEdit*>(widget))
            line->end(false);
        else
            static_cast<QPlainTextEdit*>(widget)->moveCursor(QTextCursor::End);
        for (const char* k = c.keys; *k; ++k) {
            auto key = *k == '\b' ? Qt::Key_Backspace : *k == '^' ? Qt::Key_A : *k == '~' ? Qt::Key_V : Qt::Key(*k);
            auto modifiers = *k == '^' || *k == '~' ? Qt::ControlModifier : Qt::NoModifier;
            // Backspace and the Control combinations carry no text, as otherwise the character
            // used as their sign in the table could be typed into the edit.
            QKeyEvent press(QEvent::KeyPress, key, modifiers, *k == '\b' || modifiers ? QString() : QString(QChar(*k)));
            QApplication::sendEvent(widget, &press);
        }
        char text[32];
        GetWindowText(c.control, text, sizeof text);
        EXPECT_STREQ(text, c.result) << c.set << " + " << c.keys;
    }
}

// Opening and closing a menu leaves the keyboard focus where it was: an edit that keeps the
// focus across a menu has not newly taken it (the program counts taking the focus in a value
// edit as a change to the file).
TEST_F(LayerTest, BrowsingAMenuIsNoFocusChangeForAnEdit)
{
    HWND edit = CreateWindow("edit", nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 100, 20, window, 9, nullptr);
    HWND big = CreateWindow("edit", nullptr, WS_CHILD | WS_VISIBLE | ES_MULTILINE, 0, 30, 200, 80, window, 10, nullptr);
    QMenu* file = GetMenu(window)->popups[0]->menu();
    for (HWND control : {edit, big}) {
        DriveFocus(control);
        ASSERT_TRUE(HasFocus(control));
        // Cleared after the edit has taken the focus, so that its own EN_SETFOCUS is not mistaken
        // for one caused by the menu.
        seen.clear();
        file->popup(QPoint(0, 0));
        PumpEvents();
        // Must hold, since a menu that did not open would let the focus checks pass without
        // testing anything.
        ASSERT_TRUE(file->isVisible());
        file->hide();
        PumpEvents();
        EXPECT_TRUE(HasFocus(control));
        EXPECT_EQ(Notifications(GetDlgCtrlID(control)), std::vector<WORD>{});
    }
}

// What the program put into a window comes back byte for byte while the user has not changed it
// (CR LF line ends of DOS-era files, 8-bit characters, bytes that are no UTF-8): the program
// writes a message edit's text back into its block when the edit merely had the focus. After
// the user's change, line breaks come as CR LF and the text keeps the encoding it came in.
TEST_F(LayerTest, WindowTextComesBackAsGivenUntilTheUserChangesIt)
{
    HWND big = CreateWindow("edit", nullptr, WS_CHILD | WS_VISIBLE | ES_MULTILINE, 0, 30, 200, 80, window, 10, nullptr);
    HWND label = CreateWindow("static", nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 100, 20, window, 12, nullptr);
    struct Case {
        HWND control;
        const char* given;
        const char* typed;  // nullptr: left alone
        const char* back;
    };
    // Rows without typed text must return the given bytes. In the others the user's text arrives
    // as UTF-8: a line break comes back as CR LF, and after a Latin-1 original the typed letter is
    // stored again as the single byte E9. The euro sign has no place in Latin-1, so that text
    // comes back as UTF-8.
    const Case cases[] = {
        {big, "line one\r\nline two", nullptr, "line one\r\nline two"},
        {big, "caf\xE9 au lait", nullptr, "caf\xE9 au lait"},
        {big, "caf\xC3\xA9 au lait", nullptr, "caf\xC3\xA9 au lait"},
        {big, "\xFF\xFE\x80", nullptr, "\xFF\xFE\x80"},
        {big, "one\ntwo\r", nullptr, "one\ntwo\r"},
        {label, "&Sampling Rate", nullptr, "&Sampling Rate"},
        {window, "Tavro - \xE9t\xE9.voc", nullptr, "Tavro - \xE9t\xE9.voc"},
        {big, "line one\r\nline two", "one\ntwo", "one\r\ntwo"},
        {big, "caf\xE9", "caf\xC3\xA9!", "caf\xE9!"},
        {big, "caf\xE9", "5 \xE2\x82\xAC", "5 \xE2\x82\xAC"},
        {big, "caf\xC3\xA9", "\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
    };
    for (const Case& c : cases) {
        SetWindowText(c.control, c.given);
        if (c.typed)
            DriveSetText(window, GetDlgCtrlID(c.control), c.typed);
        char back[64] = {};
        // Lengths are counted in bytes of the returned text, not in characters: a letter that
        // takes two bytes in UTF-8 counts as two.
        EXPECT_EQ(GetWindowText(c.control, back, sizeof back), int(std::strlen(c.back))) << c.given;
        EXPECT_EQ(std::string(back), std::string(c.back)) << c.given;
        EXPECT_EQ(GetWindowTextLength(c.control), int(std::strlen(c.back))) << c.given;
    }
    // A short buffer gets whole characters only.
    char back[8];
    SetWindowText(big, "caf\xC3\xA9");
    // A buffer of 5 leaves room for 4 bytes. In UTF-8 the fourth would be the first half of the
    // last letter, so it is dropped and 3 come back; in Latin-1, below, each letter is one byte
    // and 4 fit.
    EXPECT_EQ(GetWindowText(big, back, 5), 3);
    EXPECT_STREQ(back, "caf");
    SetWindowText(big, "caf\xE9\xE9");
    EXPECT_EQ(GetWindowText(big, back, 5), 4);
    EXPECT_STREQ(back, "caf\xE9");
    // List entries too: file names need not be UTF-8.
    HWND list = CreateWindow("listbox", nullptr, WS_CHILD | WS_VISIBLE, 0, 120, 200, 80, window, 11, nullptr);
    SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("\xE9t\xE9.voc"));
    // Three bytes for the name and four for ".voc" make 7; with its terminating zero the entry
    // exactly fills the 8 bytes of back.
    EXPECT_EQ(SendMessage(list, LB_GETTEXTLEN, 0, 0), 7);
    SendMessage(list, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(back));
    EXPECT_STREQ(back, "\xE9t\xE9.voc");
}

TEST_F(LayerTest, ButtonsAndVisibilityAndPlacement)
{
    HWND button = CreateWindow("button", "&Go", WS_CHILD | BS_PUSHBUTTON, 1, 2, 30, 40, window, 77, nullptr);
    EXPECT_FALSE(IsWindowVisible(button));
    // ShowWindow returns whether the window was visible before the call, not whether it succeeded:
    // false on this first showing, true when it is hidden next.
    EXPECT_FALSE(ShowWindow(button, SW_SHOW));
    EXPECT_TRUE(IsWindowVisible(button));
    EXPECT_TRUE(ShowWindow(button, SW_HIDE));
    // The arguments are position and size, while the rectangle holds edges: right is 5 + 70 = 75
    // and bottom 6 + 80 = 86.
    MoveWindow(button, 5, 6, 70, 80, TRUE);
    RECT r = ControlRect(button);
    EXPECT_EQ(r.left, 5);
    EXPECT_EQ(r.top, 6);
    EXPECT_EQ(r.right, 75);
    EXPECT_EQ(r.bottom, 86);
    // EnableWindow returns whether the window was disabled before the call, so disabling an
    // enabled button gives false and enabling it again gives true.
    EXPECT_FALSE(EnableWindow(button, FALSE));
    EXPECT_FALSE(IsWindowEnabled(button));
    EXPECT_TRUE(EnableWindow(button, TRUE));
    ShowWindow(button, SW_SHOW);
    static_cast<QAbstractButton*>(Native(button)->widget)->click();
    EXPECT_EQ(Notifications(77), std::vector<WORD>{BN_CLICKED});
}

TEST_F(LayerTest, AutomaticRadioButtonsUncheckTheirGroupAndSurviveAMissingEntry)
{
    const DWORD radio = WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON;
    HWND a = CreateWindow("button", "A", radio | WS_GROUP, 0, 0, 50, 20, window, 1, nullptr);
    HWND b = CreateWindow("button", "B", radio, 0, 20, 50, 20, window, 2, nullptr);
    // A group starts at WS_GROUP and runs on in order of creation, not of place on the screen.
    // Creating "D" before "C" gives the groups A, B and D, C.
    HWND other = CreateWindow("button", "D", radio | WS_GROUP, 0, 60, 50, 20, window, 4, nullptr);
    HWND c = CreateWindow("button", "C", radio, 0, 40, 50, 20, window, 3, nullptr);
    auto click = [](HWND button) { static_cast<QAbstractButton*>(Native(button)->widget)->click(); };
    auto checked = [](HWND button) { return SendMessage(button, BM_GETCHECK, 0, 0) != 0; };
    click(c);
    click(a);
    click(b);
    EXPECT_FALSE(checked(a));
    EXPECT_TRUE(checked(b));
    EXPECT_TRUE(checked(c));  // the group of "D"
    EXPECT_FALSE(checked(other));
    click(other);
    EXPECT_FALSE(checked(c));
    // A button its parent's list no longer holds has no group to walk: it checks itself alone.
    auto& kids = Native(window)->children;
    ASSERT_EQ(kids.back(), c);
    // The button is taken out of its parent's list while its window lives on. Clicking it must
    // leave the "D" button checked, since there is no list position from which to find the group.
    kids.pop_back();
    click(c);
    EXPECT_TRUE(checked(c));
    EXPECT_TRUE(checked(other));
    EXPECT_TRUE(checked(b));
    kids.push_back(c);
    // An entry whose window is gone is stepped over.
    HWND gone = CreateWindow("button", "X", radio, 0, 80, 50, 20, window, 5, nullptr);
    DestroyWindow(gone);
    // Placed between A and B, so that the walk from A to uncheck B has to pass the dead handle.
    kids.insert(kids.begin() + 1, gone);
    click(a);
    EXPECT_TRUE(checked(a));
    EXPECT_FALSE(checked(b));
    // The dead handle is removed again before the real buttons are destroyed, so the parent's list
    // holds only its own children.
    kids.erase(kids.begin() + 1);
    for (HWND button : {a, b, c, other})
        DestroyWindow(button);
}

TEST_F(LayerTest, MenuItemsGrayAndEnableByIdAndPopupsByPosition)
{
    HMENU menu = GetMenu(window);
    ASSERT_NE(menu, nullptr);
    // EnableMenuItem returns the state before the call, so each of these calls also checks what
    // the one before it did. An item or position that does not exist gives -1.
    EXPECT_EQ(EnableMenuItem(menu, CMD_SAVE, MF_GRAYED), int(MF_ENABLED));
    EXPECT_EQ(EnableMenuItem(menu, CMD_SAVE, MF_GRAYED), int(MF_GRAYED));
    EXPECT_EQ(GetMenuState(menu, CMD_SAVE, MF_BYCOMMAND), MF_GRAYED);
    EXPECT_EQ(EnableMenuItem(menu, CMD_SAVE, MF_ENABLED), int(MF_GRAYED));
    EXPECT_EQ(GetMenuState(menu, CMD_SAVE, MF_BYCOMMAND), MF_ENABLED);
    EXPECT_EQ(EnableMenuItem(menu, MENU_POS_HELP, MF_BYPOSITION | MF_GRAYED), int(MF_ENABLED));
    EXPECT_EQ(GetMenuState(menu, MENU_POS_HELP, MF_BYPOSITION), MF_GRAYED);
    EXPECT_EQ(EnableMenuItem(menu, MENU_POS_HELP + 1, MF_BYPOSITION | MF_GRAYED), -1);
    EXPECT_EQ(EnableMenuItem(menu, 99, MF_GRAYED), -1);
    // The user reaches neither a grayed item nor any item of a grayed pop-up (Help).
    EXPECT_EQ(EnableMenuItem(menu, CMD_SAVE, MF_GRAYED), int(MF_ENABLED));
    // The item itself is still enabled; it is out of reach only because its pop-up is gray.
    // Choosing has to look at both.
    EXPECT_EQ(GetMenuState(menu, CMD_HELP, MF_BYCOMMAND), MF_ENABLED);
    EXPECT_FALSE(ChooseMenuItem(window, CMD_SAVE));
    EXPECT_FALSE(ChooseMenuItem(window, CMD_HELP));
    EXPECT_FALSE(ChooseMenuItem(window, 99));
    EnableMenuItem(menu, MENU_POS_HELP, MF_BYPOSITION | MF_ENABLED);
    EXPECT_TRUE(ChooseMenuItem(window, CMD_HELP));
    // An item chosen arrives as a posted command.
    EXPECT_TRUE(ChooseMenuItem(window, CMD_NEW));
    // Nothing has arrived yet, since choosing only posts the command; the pumping after this
    // delivers it.
    EXPECT_EQ(CountOf(WM_COMMAND), 0);
    PumpEvents();
    EXPECT_EQ(Notifications(CMD_SAVE), std::vector<WORD>{});
    // A single entry: the attempt made while the pop-up was gray has left nothing in the queue.
    EXPECT_EQ(Notifications(CMD_HELP), std::vector<WORD>{0});
    EXPECT_EQ(Notifications(CMD_NEW), std::vector<WORD>{0});
}

TEST_F(LayerTest, MessageBoxTakesAQueuedAnswerOrItsDefaultButton)
{
    QueueMessageBoxAnswer(IDNO);
    EXPECT_EQ(MessageBox(window, "Text", "Caption", MB_YESNOCANCEL | MB_ICONQUESTION), IDNO);
    ASSERT_EQ(MessageBoxLog().size(), 1u);
    EXPECT_EQ(MessageBoxLog()[0].text, "Text");
    EXPECT_EQ(MessageBoxLog()[0].caption, "Caption");
    EXPECT_EQ(MessageBoxLog()[0].icon(), MB_ICONQUESTION);
    // The queued answer is used up by the first box, so from here each box takes its default: the
    // second button of Yes and No is No, the first of OK and Cancel is OK, the second of Retry and
    // Cancel is Cancel.
    EXPECT_EQ(MessageBox(window, "a", "b", MB_YESNO | MB_DEFBUTTON2), IDNO);
    EXPECT_EQ(MessageBox(window, "a", "b", MB_OKCANCEL), IDOK);
    EXPECT_EQ(MessageBox(window, "a", "b", MB_RETRYCANCEL | MB_DEFBUTTON2), IDCANCEL);
    // Other tests beep before this one.
    int beeps = MessageBeepCount();
    MessageBeep(0);
    EXPECT_EQ(MessageBeepCount(), beeps + 1);
}

TEST_F(LayerTest, AMessageBoxEndedWithoutAnAnswerAnswersCancelOrItsLeastDestructiveButton)
{
    struct Case {
        UINT type;
        int answer;
    };
    // Cancel is the answer wherever the box has that button, even when the default is another one,
    // as in the last row. Yes and No alone give No, and a box with just OK gives OK.
    const Case cases[] = {
        {MB_OK, IDOK},    {MB_OKCANCEL, IDCANCEL},    {MB_YESNOCANCEL, IDCANCEL},
        {MB_YESNO, IDNO}, {MB_RETRYCANCEL, IDCANCEL}, {MB_YESNOCANCEL | MB_DEFBUTTON2, IDCANCEL},
    };
    for (const Case& c : cases) {
        bool shown = false;
        // The driver runs while the box is open and returns without pressing a button. It notes
        // that there really was a modal box, so an answer given without showing one fails.
        QueueMessageBoxDriver([&] { shown = QApplication::activeModalWidget() != nullptr; });
        EXPECT_EQ(MessageBox(window, "a", "b", c.type), c.answer) << c.type;
        EXPECT_TRUE(shown) << c.type;
    }
}

// As an owner that takes no input while its box runs: the close request, posted close and
// command messages are refused, and the window cannot be destroyed until the box has ended.
TEST_F(LayerTest, ATopLevelWindowIsNeitherClosedNorDestroyedUnderAModalLoop)
{
    // Starts as true, so the test also fails if the driver does not run at all.
    bool destroyed = true;
    QueueMessageBoxDriver([&] {
        RequestClose(window);
        PostMessage(window, WM_CLOSE, 0, 0);
        PostMessage(window, WM_SYSCOMMAND, SC_CLOSE, 0);
        PostMessage(window, WM_COMMAND, CMD_NEW, 0);
        // The choice itself succeeds, because it only posts a command; the refusal comes when the
        // message is delivered, in the pumping that follows inside the box.
        EXPECT_TRUE(ChooseMenuItem(window, CMD_HELP));
        PumpEvents();
        EXPECT_FALSE(DestroyWindow(window));
        destroyed = !IsWindow(window);
    });
    MessageBox(window, "a", "b", MB_OK);
    EXPECT_FALSE(destroyed);
    // The procedure must have seen none of the messages, neither during the box nor delivered late
    // after it.
    EXPECT_EQ(CountOf(WM_CLOSE) + CountOf(WM_SYSCOMMAND) + CountOf(WM_COMMAND), 0);
    // The box over, the window takes them again.
    PostMessage(window, WM_COMMAND, CMD_NEW, 0);
    PumpEvents();
    EXPECT_EQ(Notifications(CMD_NEW), std::vector<WORD>{0});
    RequestClose(window);
    EXPECT_FALSE(IsWindow(window));
    // The close has destroyed the window, so TearDown gets a new one to destroy.
    window = CreateWindow("LAYERTEST", "Layer", WS_OVERLAPPEDWINDOW, 0, 0, 600, 400, nullptr, 0, nullptr);
}

TEST_F(LayerTest, ClipboardWaveFormatAndTheViewerChain)
{
    struct Case {
        const char* type;
        bool wave;
    };
    // The window joins an empty chain, so there is no next viewer, and it is told of the current
    // contents at once: hence one message before any change.
    HWND next = SetClipboardViewer(window);
    EXPECT_EQ(next, nullptr);
    EXPECT_EQ(CountOf(WM_DRAWCLIPBOARD), 1);
    for (Case c : {Case{"audio/wav", true}, Case{"audio/x-wav", true}, Case{"audio/vnd.wave", true},
                   Case{"text/plain", false}}) {
        seen.clear();
        auto* data = new QMimeData;
        data->setData(c.type, QByteArray("RIFF"));
        QApplication::clipboard()->setMimeData(data);
        PumpEvents();
        EXPECT_EQ(bool(IsClipboardFormatAvailable(CF_WAVE)), c.wave) << c.type;
        // The viewer is told of each change exactly once, whatever the format, so plain text
        // counts as well.
        EXPECT_EQ(CountOf(WM_DRAWCLIPBOARD), 1) << c.type;
    }
    // Leaving the chain hands back the next viewer received on joining. After that, clearing the
    // clipboard must not reach this window.
    EXPECT_TRUE(ChangeClipboardChain(window, next));
    seen.clear();
    QApplication::clipboard()->clear();
    PumpEvents();
    EXPECT_EQ(CountOf(WM_DRAWCLIPBOARD), 0);
}

TEST_F(LayerTest, PointerInputArrivesAsMouseMessagesInClientCoordinates)
{
    QWidget* client = Native(window)->client;
    auto send = [client](QEvent::Type type, QPoint at) {
        // The last button argument is the state after the event: none is down once the left one
        // has been released.
        QMouseEvent event(type, QPointF(at), client->mapToGlobal(QPointF(at)), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(client, &event);
    };
    send(QEvent::MouseButtonPress, {30, 40});
    send(QEvent::MouseMove, {35, 45});
    send(QEvent::MouseButtonRelease, {300, 41});
    send(QEvent::MouseButtonDblClick, {7, 8});
    std::vector<std::pair<UINT, LPARAM>> mouse;
    for (const Seen& s : seen)
        if (s.message >= WM_MOUSEMOVE && s.message <= WM_LBUTTONDBLCLK)
            mouse.push_back({s.message, s.lParam});
    // The test class has no double clicks: the second click is another button-down.
    const std::vector<std::pair<UINT, LPARAM>> expected = {{WM_LBUTTONDOWN, MAKELONG(30, 40)},
                                                           {WM_MOUSEMOVE, MAKELONG(35, 45)},
                                                           {WM_LBUTTONUP, MAKELONG(300, 41)},
                                                           {WM_LBUTTONDOWN, MAKELONG(7, 8)}};
    EXPECT_EQ(mouse, expected);
}

TEST_F(LayerTest, CaptureIsHeldUntilReleasedOrTheWindowGoes)
{
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(SetCapture(window), nullptr);
    EXPECT_EQ(GetCapture(), window);
    // SetCapture returns the window that held the capture before: none the first time, and this
    // window itself now.
    EXPECT_EQ(SetCapture(window), window);
    // A drag that leaves the window still reports its moves and release there.
    QWidget* client = Native(window)->client;
    auto send = [client](QEvent::Type type, QPoint at) {
        QMouseEvent event(type, QPointF(at), client->mapToGlobal(QPointF(at)), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(client, &event);
    };
    // Both points lie outside the 600 by 400 window, one coordinate even negative; the messages
    // must come all the same.
    send(QEvent::MouseMove, {-40, 900});
    send(QEvent::MouseButtonRelease, {-41, 901});
    EXPECT_EQ(CountOf(WM_MOUSEMOVE), 1);
    EXPECT_EQ(CountOf(WM_LBUTTONUP), 1);
    ReleaseCapture();
    EXPECT_EQ(GetCapture(), nullptr);

    SetCapture(window);
    DestroyWindow(window);
    // Destroying the window gives up its capture, so no handle of a dead window is returned. A new
    // window is then made for TearDown.
    EXPECT_EQ(GetCapture(), nullptr);
    window = CreateWindow("LAYERTEST", "Layer", WS_OVERLAPPEDWINDOW, 0, 0, 600, 400, nullptr, 0, nullptr);
}

TEST_F(LayerTest, UnansweredMessageBoxIsARealBoxWithItsCaptionTextIconAndDefault)
{
    // Turns off the automatic answers, so that a real box opens and waits for a button.
    SetUnattended(false);
    QString title, text;
    bool question = false, defaultIsNo = false;
    // MessageBox does not return until the box is answered, so the inspection is queued first and
    // runs in the box's own event loop. It copies what it needs and then presses Cancel, which
    // lets the call return.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        text = box->text();
        question = box->icon() == QMessageBox::Question;
        defaultIsNo = box->defaultButton() == box->button(QMessageBox::No);
        box->button(QMessageBox::Cancel)->click();
    });
    int answer = MessageBox(window, "Keep it?", "Tavro", MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2);
    // Switched back right after the call and before the checks, so that later boxes are answered
    // automatically again.
    SetUnattended(true);
    EXPECT_EQ(answer, IDCANCEL);
    EXPECT_EQ(title, "Tavro");
    EXPECT_EQ(text, "Keep it?");
    EXPECT_TRUE(question);
    EXPECT_TRUE(defaultIsNo);
}
