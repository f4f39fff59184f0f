// The window layer's services on a window of a test class: painting and the update region,
// lines, inversion, opaque text, bitmaps, posted messages, timers, controls and their
// notifications, menus, message boxes, the clipboard query and the viewer chain.
#include "platform/clipboard.h"
#include "platform/controls.h"
#include "platform/qt/native.h"
#include "platform/timer.h"
#include "tests/gui/window_fixture.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QScrollBar>

#include <thread>

namespace {
// One message as TestProc received it. The thread is kept so that a test can prove that a message
// posted elsewhere is still handled on the window's own thread.
struct Seen {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    std::thread::id thread;
};
// Grows with each call of TestProc until a test or SetUp clears it; order is order of arrival, and
// tests index it and take its back on that basis.
std::vector<Seen> seen;
std::vector<RECT> paints;
// Switches that change what TestProc does. They are globals because a window procedure is a plain
// function, so SetUp has to put them back to false.
bool drawAcrossOnPaint = false;
bool followScroll = false;

// Records the message before acting on it, so a message sent from inside the handling comes after
// its cause in the record. Messages other than WM_PAINT also go on to DefWindowProc.
LRESULT TestProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    seen.push_back({message, wParam, lParam, std::this_thread::get_id()});
    if (message == WM_PAINT) {
        PAINTSTRUCT ps;
        // BeginPaint yields the gathered update rectangle and EndPaint closes the cycle; in Win32
        // the region would otherwise stay invalid and WM_PAINT would keep coming.
        HDC dc = BeginPaint(hwnd, &ps);
        paints.push_back(ps.rcPaint);
        if (drawAcrossOnPaint) {
            // Reaches far past the rectangles the paint test invalidates, so surviving pixels
            // would show that clipping failed.
            MoveTo(dc, 0, 50);
            LineTo(dc, 400, 50);
        }
        EndPaint(hwnd, &ps);
        return 0;
    }
    if (message == WM_HSCROLL && followScroll && LOWORD(wParam) == SB_LINEDOWN) {
        // The message carries the control's id in the high word of lParam, not its handle, so the
        // bar is looked up by id.
        HWND bar = GetDlgItem(hwnd, HIWORD(lParam));
        // A scroll bar stays where it was unless its owner moves it; this plays an owner that
        // follows one step.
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
    // The clock bounds the wait, so a condition that never comes true costs about a second and
    // then fails the test instead of hanging it.
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 1000) {
        PumpEvents();
        // Sleeps up to 10 ms for new events instead of spinning.
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    }
    // Asked once more, so a condition met by the last pump counts even when the time is up.
    return done();
}

// Lists the codes one control or menu item has sent since the record was last cleared, oldest
// first. WM_COMMAND holds the id in wParam and the code in the high word of lParam; a menu choice
// has code 0.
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
    // The base fixture comes first, then the shared record is emptied, then the class is
    // registered and its window shown and painted.
    void SetUp() override
    {
        WindowTest::SetUp();
        seen.clear();
        paints.clear();
        drawAcrossOnPaint = false;
        followScroll = false;
        WNDCLASS wc;
        // CS_DBLCLKS is left out, and the pointer test depends on that: a double click has to
        // arrive as a second button-down.
        wc.style = CS_HREDRAW | CS_VREDRAW;
        wc.lpfnWndProc = TestProc;
        // A colour the tests do not draw with, so a pixel of this value can only have come from
        // erasing.
        wc.hbrBackground = CreateSolidBrush(RGB(1, 2, 3));
        wc.lpszMenuName = "KELD31";
        wc.lpszClassName = "LAYERTEST";
        ASSERT_NE(RegisterClass(&wc), 0);
        window = CreateWindow("LAYERTEST", "Layer", WS_OVERLAPPEDWINDOW, 0, 0, 600, 400, nullptr, 0, nullptr);
        ASSERT_NE(window, nullptr);
        ShowWindow(window, SW_SHOWNORMAL);
        UpdateWindow(window);
        PumpEvents();
        // Creation, showing and the first paint have filled the record; clearing it here lets a
        // test count from zero.
        seen.clear();
        paints.clear();
    }
    void TearDown() override
    {
        // The window goes before its class, because Win32 refuses to unregister a class that still
        // has windows.
        DestroyWindow(window);
        UnregisterClass("LAYERTEST", nullptr);
        WindowTest::TearDown();
    }
    // Writes straight into the window's stored picture, without a paint message or any change to
    // the update region, so a later paint is the test's own.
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
    // Stops the test before the indexing below could run past the end.
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[0].message, WM_GETMINMAXINFO);
    EXPECT_EQ(seen[1].message, WM_CREATE);
    DestroyWindow(other);
    // No events are pumped in between, so WM_DESTROY must be sent during DestroyWindow itself, and
    // be the last message.
    EXPECT_EQ(seen.back().message, WM_DESTROY);
    EXPECT_EQ(CreateWindow("NOSUCHCLASS", "", 0, 0, 0, 10, 10, nullptr, 0, nullptr), nullptr);
}

TEST_F(LayerTest, PaintRequestsGatherIntoOneErasedPaintOfTheirBoundingBox)
{
    Fill(RGB(255, 255, 255));
    // The union runs from the smaller left and top to the larger right and bottom: left 10, top 5,
    // right 120, bottom 40.
    RECT a{10, 20, 30, 40}, b{100, 5, 120, 25};
    InvalidateRect(window, &a, FALSE);
    // One request that asks for erasing is enough to have the whole box erased, including the part
    // that the other request added with FALSE.
    InvalidateRect(window, &b, TRUE);
    drawAcrossOnPaint = true;
    PumpEvents();
    // Two requests but one WM_PAINT: painting waits until the queue is pumped.
    ASSERT_EQ(paints.size(), 1u);
    EXPECT_EQ(paints[0].left, 10);
    EXPECT_EQ(paints[0].top, 5);
    EXPECT_EQ(paints[0].right, 120);
    EXPECT_EQ(paints[0].bottom, 40);
    // Erased with the class brush inside the box only; drawing is clipped to it.
    EXPECT_EQ(ClientPixel(window, 60, 30), RGB(1, 2, 3));
    // Column 9 is just left of the box, and row 50 is below its bottom of 40, where TestProc drew
    // its line.
    EXPECT_EQ(ClientPixel(window, 9, 30), RGB(255, 255, 255));
    EXPECT_EQ(ClientPixel(window, 200, 50), RGB(255, 255, 255));
    // A request without erasing keeps what is there.
    paints.clear();
    Fill(RGB(255, 255, 255));
    InvalidateRect(window, &a, FALSE);
    drawAcrossOnPaint = false;
    PumpEvents();
    ASSERT_EQ(paints.size(), 1u);
    // The point lies inside the rectangle just repainted, so white here shows that the brush was
    // not applied.
    EXPECT_EQ(ClientPixel(window, 15, 25), RGB(255, 255, 255));
}

TEST_F(LayerTest, LinesLeaveOutTheirEndPointAndUseTheSelectedPen)
{
    Fill(RGB(255, 255, 255));
    HDC dc = GetDC(window);
    MoveTo(dc, 10, 10);
    LineTo(dc, 20, 10);
    HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    HGDIOBJ old = SelectObject(dc, red);
    // SelectObject returns what it replaces, which shows that a fresh device context starts with
    // the black pen.
    EXPECT_EQ(old, GetStockObject(BLACK_PEN));
    // Starts at (20, 10), where the first line ended without drawing that pixel; this is how
    // joined lines avoid painting a corner twice.
    LineTo(dc, 20, 30);
    // The red pen is taken out of the context before it is deleted, since a selected object must
    // not be deleted.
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
    // Right and bottom are exclusive, so the rectangle covers columns 5 to 7 and rows 5 and 6.
    RECT r{5, 5, 8, 7};
    InvertRect(dc, &r);
    // Each channel becomes 255 minus itself: 0 gives 255 and 128 gives 127.
    EXPECT_EQ(ClientPixel(window, 5, 5), RGB(255, 127, 127));
    EXPECT_EQ(ClientPixel(window, 7, 6), RGB(255, 127, 127));
    EXPECT_EQ(ClientPixel(window, 8, 6), RGB(0, 128, 128));  // right edge exclusive
    EXPECT_EQ(ClientPixel(window, 7, 7), RGB(0, 128, 128));  // bottom edge exclusive
    // The same call again restores the picture because 255 - (255 - v) is v, so a caller can
    // remove a mark without saving what was under it.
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
    // Opaque is the default background mode, so the cell behind the letters is filled with the
    // background colour as well.
    TextOut(dc, 10, 10, "MMMM", 4);
    ReleaseDC(window, dc);
    int red = 0, other = 0;
    for (int y = 10; y < 10 + tm.tmHeight; ++y)
        for (int x = 10; x < 10 + 4 * tm.tmAveCharWidth; ++x) {
            COLORREF c = ClientPixel(window, x, y);
            red += c == RGB(255, 0, 0);
            // Counts pixels that are neither of the two colours; smoothed letter edges or white
            // left showing through would raise it.
            other += c != RGB(255, 0, 0) && c != RGB(0, 128, 128);
        }
    EXPECT_GT(red, 0);
    EXPECT_EQ(other, 0);
    // The row just below the text cell and the column just left of it stay white, so the fill
    // keeps to the cell.
    EXPECT_EQ(ClientPixel(window, 10, 10 + tm.tmHeight), RGB(255, 255, 255));
    EXPECT_EQ(ClientPixel(window, 9, 10), RGB(255, 255, 255));
}

TEST_F(LayerTest, BitmapsLoadByNameAndCopyAtTheirOwnSize)
{
    HBITMAP tile = LoadBitmap(nullptr, "BLT0");
    ASSERT_NE(tile, nullptr);
    BITMAP bm;
    // GetObject returns the number of bytes it stored, so a full structure is the sign of success.
    ASSERT_EQ(GetObject(tile, sizeof bm, &bm), int(sizeof bm));
    EXPECT_EQ(bm.bmWidth, 32);
    EXPECT_EQ(bm.bmHeight, 40);
    EXPECT_EQ(LoadBitmap(nullptr, "NOSUCH"), nullptr);
    Fill(RGB(255, 255, 255));
    HDC dc = GetDC(window);
    HDC memory = CreateCompatibleDC(dc);
    // A bitmap can be the source of BitBlt only through a device context it is selected into.
    SelectObject(memory, tile);
    BitBlt(dc, 50, 60, bm.bmWidth, bm.bmHeight, memory, 0, 0, SRCCOPY);
    // The memory context is released first, so the tile is no longer selected when it is deleted
    // at the end.
    DeleteDC(memory);
    ReleaseDC(window, dc);
    const QImage expected = tile->image;
    // ASSERT stops at the first wrong pixel, which spares the log up to 1280 failures for one bad
    // copy.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 32; ++x)
            ASSERT_EQ(ClientPixel(window, 50 + x, 60 + y), FromQColor(QColor(expected.pixel(x, y)))) << x << ',' << y;
    // Column 82 is 50 + 32, the first one right of the copied tile.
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
    // The poster has finished before anything is pumped, so the queue has to hold all 300 messages
    // at once and keep them after their sender has ended.
    poster.join();
    ASSERT_TRUE(PumpUntil([] { return CountOf(MM_WOM_DONE) == count; }));
    int next = 0;
    for (const Seen& s : seen) {
        if (s.message == MM_WOM_DONE) {
            // wParam carries the running number, so a lost, doubled or swapped message breaks the
            // sequence.
            EXPECT_EQ(s.wParam, WPARAM(next++));
            EXPECT_EQ(s.thread, std::this_thread::get_id());
        }
    }
}

TEST_F(LayerTest, TimerSendsWmTimerUntilKilled)
{
    // For a timer that belongs to a window, SetTimer returns the id it was given, here 1.
    EXPECT_EQ(SetTimer(window, 1, 10, nullptr), 1u);
    ASSERT_TRUE(PumpUntil([] { return CountOf(WM_TIMER) >= 3; }));
    for (const Seen& s : seen) {
        if (s.message == WM_TIMER) {
            EXPECT_EQ(s.wParam, 1u);
        }
    }
    EXPECT_TRUE(KillTimer(window, 1));
    // The second call finds no timer any more and says so.
    EXPECT_FALSE(KillTimer(window, 1));
    int before = CountOf(WM_TIMER);
    // A condition that is never true turns this into a plain wait of one second, long enough for
    // many ticks of 10 ms had the timer survived.
    PumpUntil([] { return false; });
    EXPECT_EQ(CountOf(WM_TIMER), before);
}

TEST_F(LayerTest, CurrentTimeCountsMilliseconds)
{
    DWORD start = GetCurrentTime();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 30) {
    }
    // Unsigned subtraction gives the right span even if the counter wraps between the two
    // readings.
    DWORD passed = GetCurrentTime() - start;
    // The bound is below the 30 ms waited because the two clocks may tick at different moments.
    EXPECT_GE(passed, 25u);
    EXPECT_LT(passed, 1000u);
}

TEST_F(LayerTest, ScrollBarReportsEachCodeAndMovesOnlyWhenTold)
{
    HWND bar = CreateWindow("scrollbar", nullptr, WS_CHILD | WS_VISIBLE | SBS_HORZ, 0, 100, 300, 16, window, 5, nullptr);
    SetScrollRange(bar, SB_CTL, 0, 211, FALSE);
    SetScrollPos(bar, SB_CTL, 100, TRUE);
    // The test works on the Qt widget itself, so the whole path from user action to message is
    // covered; the cast is valid because this class name creates a QScrollBar.
    auto* widget = static_cast<QScrollBar*>(Native(bar)->widget);
    const std::pair<QAbstractSlider::SliderAction, WPARAM> actions[] = {
        {QAbstractSlider::SliderSingleStepAdd, SB_LINEDOWN}, {QAbstractSlider::SliderSingleStepSub, SB_LINEUP},
        {QAbstractSlider::SliderPageStepAdd, SB_PAGEDOWN},   {QAbstractSlider::SliderPageStepSub, SB_PAGEUP},
        {QAbstractSlider::SliderToMinimum, SB_TOP},          {QAbstractSlider::SliderToMaximum, SB_BOTTOM},
    };
    for (const auto& [action, code] : actions) {
        seen.clear();
        widget->triggerAction(action);
        ASSERT_EQ(CountOf(WM_HSCROLL), 1) << code;
        // The direction is fixed by this table: a single step forward is SB_LINEDOWN even though
        // the bar is horizontal.
        EXPECT_EQ(seen.back().wParam, code);
        EXPECT_EQ(HIWORD(seen.back().lParam), 5);
        // TestProc ignores the report while followScroll is false, so both the stored position and
        // the widget have to fall back to 100.
        EXPECT_EQ(GetScrollPos(bar, SB_CTL), 100) << code;
        EXPECT_EQ(widget->value(), 100) << code;
    }
    // From here TestProc answers SB_LINEDOWN by setting the position one higher, so the same
    // action now moves the bar from 100 to 101.
    followScroll = true;
    widget->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 101);
    EXPECT_EQ(widget->value(), 101);
    // SetScrollPos returns the previous position, 101, and limits the new one to the range, so 500
    // ends as 211.
    EXPECT_EQ(SetScrollPos(bar, SB_CTL, 500, TRUE), 101);
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 211);
}

TEST_F(LayerTest, DraggingTheThumbTracksAndEndsWhereTheProcedurePutsIt)
{
    HWND bar = CreateWindow("scrollbar", nullptr, WS_CHILD | WS_VISIBLE | SBS_HORZ, 0, 100, 300, 16, window, 8, nullptr);
    SetScrollRange(bar, SB_CTL, 0, 211, FALSE);
    SetScrollPos(bar, SB_CTL, 100, TRUE);
    auto* widget = static_cast<QScrollBar*>(Native(bar)->widget);
    // Press, move and release are imitated in the order of a real drag: moving while down reports
    // tracking, and letting go reports the final position.
    widget->setSliderDown(true);
    widget->setSliderPosition(50);
    widget->setSliderDown(false);
    std::vector<std::pair<WPARAM, WORD>> reports;
    for (const Seen& s : seen)
        if (s.message == WM_HSCROLL)
            reports.push_back({s.wParam, LOWORD(s.lParam)});
    // The record is not cleared after setup, so this also requires that setting the range and the
    // position sent no scroll message.
    EXPECT_EQ(reports, (std::vector<std::pair<WPARAM, WORD>>{{SB_THUMBTRACK, 50}, {SB_THUMBPOSITION, 50}}));
    // The procedure did not move the bar, so releasing the thumb puts it back to 100 instead of
    // leaving it at 50.
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 100);
    EXPECT_EQ(widget->value(), 100);
}

TEST_F(LayerTest, EditsNotifyFocusAndChangesAndKeepTheirLimit)
{
    HWND edit = CreateWindow("edit", nullptr, WS_CHILD | WS_VISIBLE | ES_CENTER, 0, 0, 100, 20, window, 9, nullptr);
    HWND big = CreateWindow("edit", nullptr, WS_CHILD | WS_VISIBLE | ES_MULTILINE | WS_VSCROLL, 0, 30, 200, 80,
                            window, 10, nullptr);
    // The limit holds for text set by the program too: of the twelve characters set next, nine
    // remain.
    SendMessage(edit, EM_LIMITTEXT, 9, 0);
    SetWindowText(edit, "1234567890AB");
    char text[32];
    EXPECT_EQ(GetWindowText(edit, text, sizeof text), 9);
    EXPECT_STREQ(text, "123456789");
    EXPECT_EQ(GetWindowTextLength(edit), 9);
    // The size counts the terminating null, so a buffer of 4 gives three characters.
    EXPECT_EQ(GetWindowText(edit, text, 4), 3);
    EXPECT_STREQ(text, "123");
    // Setting the text sends a single change notice, not one for each character.
    EXPECT_EQ(Notifications(9), std::vector<WORD>{EN_CHANGE});
    DriveFocus(big);
    EXPECT_EQ(Notifications(10), std::vector<WORD>{EN_SETFOCUS});
    SetWindowText(big, "line one\nline two");
    GetWindowText(big, text, sizeof text);
    EXPECT_STREQ(text, "line one\nline two");
    DriveFocus(edit);
    // The record is never cleared in this test, so the earlier EN_CHANGE is still in front.
    EXPECT_EQ(Notifications(9), (std::vector<WORD>{EN_CHANGE, EN_SETFOCUS}));
    EXPECT_EQ(Notifications(10).back(), EN_KILLFOCUS);
}

TEST_F(LayerTest, ButtonsAndVisibilityAndPlacement)
{
    HWND button = CreateWindow("button", "&Go", WS_CHILD | BS_PUSHBUTTON, 1, 2, 30, 40, window, 77, nullptr);
    EXPECT_FALSE(IsWindowVisible(button));
    // ShowWindow returns whether the window was visible before the call, not whether it succeeded.
    EXPECT_FALSE(ShowWindow(button, SW_SHOW));
    EXPECT_TRUE(IsWindowVisible(button));
    EXPECT_TRUE(ShowWindow(button, SW_HIDE));
    MoveWindow(button, 5, 6, 70, 80, TRUE);
    RECT r = ControlRect(button);
    EXPECT_EQ(r.left, 5);
    // MoveWindow takes a width and a height while the rectangle holds edges: 5 + 70 is 75 and 6 +
    // 80 is 86.
    EXPECT_EQ(r.top, 6);
    EXPECT_EQ(r.right, 75);
    EXPECT_EQ(r.bottom, 86);
    // The result tells whether the control was disabled before, so it is false here and true when
    // it is enabled again.
    EXPECT_FALSE(EnableWindow(button, FALSE));
    EXPECT_FALSE(IsWindowEnabled(button));
    EXPECT_TRUE(EnableWindow(button, TRUE));
    ShowWindow(button, SW_SHOW);
    static_cast<QAbstractButton*>(Native(button)->widget)->click();
    EXPECT_EQ(Notifications(77), std::vector<WORD>{BN_CLICKED});
}

TEST_F(LayerTest, MenuItemsGrayAndEnableByIdAndPopupsByPosition)
{
    HMENU menu = GetMenu(window);
    ASSERT_NE(menu, nullptr);
    // The return value is the item's former state, which is why the first call reports enabled and
    // the repeat reports grayed.
    EXPECT_EQ(EnableMenuItem(menu, 13, MF_GRAYED), int(MF_ENABLED));
    EXPECT_EQ(EnableMenuItem(menu, 13, MF_GRAYED), int(MF_GRAYED));
    EXPECT_EQ(GetMenuState(menu, 13, MF_BYCOMMAND), MF_GRAYED);
    EXPECT_EQ(EnableMenuItem(menu, 13, MF_ENABLED), int(MF_GRAYED));
    EXPECT_EQ(GetMenuState(menu, 13, MF_BYCOMMAND), MF_ENABLED);
    EXPECT_EQ(EnableMenuItem(menu, 5, MF_BYPOSITION | MF_GRAYED), int(MF_ENABLED));
    EXPECT_EQ(GetMenuState(menu, 5, MF_BYPOSITION), MF_GRAYED);
    // The menu's last pop-up is at position 5, so 6 does not exist, and an unknown position or id
    // gives -1.
    EXPECT_EQ(EnableMenuItem(menu, 6, MF_BYPOSITION | MF_GRAYED), -1);
    EXPECT_EQ(EnableMenuItem(menu, 99, MF_GRAYED), -1);
    // An item chosen arrives as a posted command.
    ChooseMenuItem(window, 16);
    // Nothing may have arrived before the queue is pumped, so code after a menu choice runs ahead
    // of the command.
    EXPECT_EQ(CountOf(WM_COMMAND), 0);
    PumpEvents();
    EXPECT_EQ(Notifications(16), std::vector<WORD>{0});
}

TEST_F(LayerTest, MessageBoxTakesAQueuedAnswerOrItsDefaultButton)
{
    // The queued answer serves one box; the later boxes in this test find none and return their
    // default button.
    QueueMessageBoxAnswer(IDNO);
    EXPECT_EQ(MessageBox(window, "Text", "Caption", MB_YESNOCANCEL | MB_ICONQUESTION), IDNO);
    // Checked while a single box has been shown, so entry 0 is certainly that one.
    ASSERT_EQ(MessageBoxLog().size(), 1u);
    EXPECT_EQ(MessageBoxLog()[0].text, "Text");
    EXPECT_EQ(MessageBoxLog()[0].caption, "Caption");
    EXPECT_EQ(MessageBoxLog()[0].icon(), MB_ICONQUESTION);
    // The second button of Yes and No is No; without a default flag, as in the next call, the
    // first button counts.
    EXPECT_EQ(MessageBox(window, "a", "b", MB_YESNO | MB_DEFBUTTON2), IDNO);
    EXPECT_EQ(MessageBox(window, "a", "b", MB_OKCANCEL), IDOK);
    EXPECT_EQ(MessageBox(window, "a", "b", MB_RETRYCANCEL | MB_DEFBUTTON2), IDCANCEL);
    MessageBeep(0);
    EXPECT_EQ(MessageBeepCount(), 1);
}

TEST_F(LayerTest, ClipboardWaveFormatAndTheViewerChain)
{
    struct Case {
        const char* type;
        bool wave;
    };
    HWND next = SetClipboardViewer(window);
    // Null means no other viewer was in the chain; the value is kept because leaving the chain
    // needs it.
    EXPECT_EQ(next, nullptr);
    // Joining sends one notice at once, before any change, so a viewer learns the present
    // contents.
    EXPECT_EQ(CountOf(WM_DRAWCLIPBOARD), 1);
    for (Case c : {Case{"audio/wav", true}, Case{"audio/x-wav", true}, Case{"audio/vnd.wave", true},
                   Case{"text/plain", false}}) {
        seen.clear();
        auto* data = new QMimeData;
        data->setData(c.type, QByteArray("RIFF"));
        // The clipboard takes ownership of the object, so the test must not delete it.
        QApplication::clipboard()->setMimeData(data);
        PumpEvents();
        // Three MIME types count as wave data; the bytes are the same in each case, so the type
        // alone decides.
        EXPECT_EQ(bool(IsClipboardFormatAvailable(CF_WAVE)), c.wave) << c.type;
        EXPECT_EQ(CountOf(WM_DRAWCLIPBOARD), 1) << c.type;
    }
    EXPECT_TRUE(ChangeClipboardChain(window, next));
    seen.clear();
    QApplication::clipboard()->clear();
    // Gives a wrongly kept registration the chance to deliver its notice before the count is read.
    PumpEvents();
    EXPECT_EQ(CountOf(WM_DRAWCLIPBOARD), 0);
}

TEST_F(LayerTest, PointerInputArrivesAsMouseMessagesInClientCoordinates)
{
    QWidget* client = Native(window)->client;
    // Sends each event straight to the client widget, which handles it before the call returns, so
    // no pumping is needed.
    auto send = [client](QEvent::Type type, QPoint at) {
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

TEST_F(LayerTest, UnansweredMessageBoxIsARealBoxWithItsCaptionTextIconAndDefault)
{
    // Unattended boxes answer themselves; this must be off for a real one to appear, and on again
    // afterwards for the tests that follow.
    SetUnattended(false);
    QString title, text;
    bool question = false, defaultIsNo = false;
    // Scheduled beforehand because MessageBox blocks; the callback runs inside the box's own event
    // loop, reads it and ends it by pressing Cancel.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        text = box->text();
        question = box->icon() == QMessageBox::Question;
        // MB_DEFBUTTON2 counts from the left of Yes, No, Cancel, so the default is No, while the
        // answer returned is the button pressed.
        defaultIsNo = box->defaultButton() == box->button(QMessageBox::No);
        box->button(QMessageBox::Cancel)->click();
    });
    int answer = MessageBox(window, "Keep it?", "Tavro", MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2);
    SetUnattended(true);
    EXPECT_EQ(answer, IDCANCEL);
    EXPECT_EQ(title, "Tavro");
    EXPECT_EQ(text, "Keep it?");
    EXPECT_TRUE(question);
    EXPECT_TRUE(defaultIsNo);
}
