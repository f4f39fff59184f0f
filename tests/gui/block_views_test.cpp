// The file overview, the block information and the overview scroll bar: tiles and the current
// tile's mark from pixels, each block type's labels and value control, picking a tile and the
// write-back of typed values, scrolling the overview.
#include "view/block_views.h"
#include "platform/resources.h"
#include "tests/support/view_fixture.h"

#include <QMimeData>
#include <QScrollBar>

namespace {
// Block type n is drawn with the bitmap named BLT followed by n. The conversion gives a fixed
// pixel format to compare with.
QImage Tile(int type)
{
    return QImage(FindBitmapResource(("BLT" + std::to_string(type)).c_str())).convertToFormat(QImage::Format_RGB32);
}

// Whether the client shows the tile of `type` at slot `slot`, inverted in its first 31 columns when asked.
::testing::AssertionResult ShowsTile(int slot, int type, bool inverted)
{
    const QImage tile = Tile(type), client = ClientPixels(hWnd);
    // Slots are 32 pixels wide and start at the left edge. The row's top is cut to a whole pixel:
    // at a height of 480 it is 264.
    const int left = 32 * slot, top = int(0.55 * ysize);
    for (int y = 0; y < tile.height(); ++y)
        for (int x = 0; x < tile.width(); ++x) {
            const QRgb p = tile.pixel(x, y);
            COLORREF want = RGB(BYTE(qRed(p)), BYTE(qGreen(p)), BYTE(qBlue(p)));
            // Column 31 keeps its normal colours even on the current tile.
            if (inverted && x < 31)
                want = Inverted(want);
            if (ClientPixel(hWnd, left + x, top + y) != want)
                return ::testing::AssertionFailure() << "slot " << slot << " differs at " << x << ',' << y;
        }
    return ::testing::AssertionSuccess();
}

// Whether the text cell of `chars` characters at (x, y) holds drawn (black) pixels.
bool HasText(int x, int y, int chars)
{
    // One exactly black pixel in the cell is enough, so this tells that something is written
    // there, not what it says.
    for (int py = y; py < y + ychar; ++py)
        for (int px = x; px < x + chars * xchar; ++px)
            if (ClientPixel(hWnd, px, py) == BLACK)
                return true;
    return false;
}

// The order matters to the tests: block i has type i + 1, and the terminator at index 8 has type
// 0. They compute the expected tile as (i + 1) % 9 and use the indexes directly.
Bytes EveryType()
{
    return ImageBuilder()
        .Data(166, 0, Bytes(10, 128))
        .Continuation(Bytes(7, 128))
        .Silence(11025, 166)
        .Marker(42)
        .Message("Hello")
        .RepeatStart(0)
        .RepeatEnd()
        .Raw(BLOCK_UNKNOWN, Bytes(5, 0))
        .End()
        .Build();
}
}  // namespace

TEST_F(BlockViewTest, OverviewShowsOneTilePerBlockWithTheCurrentOneInverted)
{
    Show(EveryType());
    ASSERT_EQ(wBlockCount, 9);
    // Slot 0 shows type 1 and slot 8 shows (8 + 1) % 9 = 0, the terminator. Block 0 is current, so
    // slot 0 is the inverted one.
    for (int type = 0; type < 9; ++type)
        EXPECT_TRUE(ShowsTile(type, (type + 1) % 9, type == 0));
    // Background after the last tile.
    EXPECT_EQ(ClientPixel(hWnd, 9 * 32 + 5, TileRow()), TEAL);

    // Writing the variable draws nothing, so the view has to be repainted before pixels are
    // compared.
    wCurrentBlock = 4;
    Repaint();
    EXPECT_TRUE(ShowsTile(0, 1, false));
    EXPECT_TRUE(ShowsTile(4, 5, true));

    // Scrolled past the current block: slot 0 holds block 3 and no tile is inverted.
    wFilePos = 3;
    wCurrentBlock = 1;
    Repaint();
    // Starting at block 3, six of the nine blocks remain. Slot 0 shows type 4 and slot 5 shows (5
    // + 4) % 9 = 0.
    for (int slot = 0; slot < 6; ++slot)
        EXPECT_TRUE(ShowsTile(slot, (slot + 4) % 9, false));
}

TEST_F(BlockViewTest, BlockInformationShowsEachTypesLabelsAndValue)
{
    // Each row names the block and what its view must show. The character counts say how far left
    // of the centre a label starts, and the row is a fraction of the window height. A null second
    // label or control means that there is none.
    struct Case {
        WORD block;
        const char* first;
        int firstChars;
        double firstRow;
        const char* second;
        int secondChars;
        // The address of the handle is kept, not its value, because the table is filled in before
        // Show runs and the handle is read at the time of the check.
        HWND* control;
        const char* value;
        const char* name;
    };
    // The repeat count is stored one lower than shown, so a stored 0 appears as 1. The unknown
    // block's 5 is the size of its content.
    const Case cases[] = {
        {0, "Data Block", 5, 0.79, "bytes long", 5, &hwndstatic, "10", "Data Block, bytes long"},
        {1, "Data Block", 5, 0.79, "bytes long", 5, &hwndstatic, "7", "Data Block, bytes long"},
        {2, "Silence Block", 7, 0.79, "milliseconds", 6, &hwndedit, "1000", "Silence Block, milliseconds"},
        {3, "Marker Block", 6, 0.79, nullptr, 0, &hwndedit, "42", "Marker Block"},
        {4, "Message Block", 7, 0.79, nullptr, 0, &hwndbigedit, "Hello", "Message Block"},
        {5, "Repeat Start Block", 9, 0.79, "times", 2, &hwndedit, "1", "Repeat Start Block, times"},
        {6, "Repeat End Block", 8, 0.85, nullptr, 0, nullptr, nullptr, nullptr},
        {7, "Unknown block type", 9, 0.79, "bytes long", 5, &hwndstatic, "5", "Unknown block type, bytes long"},
        {8, "End of file block", 8, 0.85, nullptr, 0, nullptr, nullptr, nullptr},
    };
    Show(EveryType());
    const double H = ysize;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        wCurrentBlock = c.block;
        // The silence block's 11025 samples last 1000 ms at this rate. Its own rate byte 166
        // stands for about 11111 Hz and would give 992 ms, so the expected text depends on this
        // variable.
        lSamplingRate = 11025;  // the document reset's rate
        Repaint();
        EXPECT_TRUE(HasText(xsize / 2 - c.firstChars * xchar, int(c.firstRow * H), int(std::strlen(c.first))));
        if (c.second) {
            EXPECT_TRUE(HasText(xsize / 2 - c.secondChars * xchar, int(0.91 * H), int(std::strlen(c.second))));
        } else if (c.firstRow == 0.79) {
            // A title in the upper row without a second label must leave the lower row blank over
            // the full width.
            EXPECT_FALSE(HasText(0, int(0.91 * H), xsize / xchar));
        }
        // All three controls are checked for each block, so one left visible from the block before
        // is caught.
        for (HWND control : {hwndstatic, hwndedit, hwndbigedit})
            EXPECT_EQ(bool(IsWindowVisible(control)), c.control && control == *c.control) << GetDlgCtrlID(control);
        if (c.control) {
            EXPECT_EQ(ControlTextOf(*c.control), c.value);
            // The accessible name joins both labels with a comma, since the labels are painted
            // text and not part of the control.
            EXPECT_EQ(AccessibleNameOf(*c.control), c.name);
        }
    }
}

TEST_F(BlockViewTest, ScrollBarsHaveNames)
{
    Start();
    EXPECT_EQ(AccessibleNameOf(hwndscroll), "Sampling Rate");
    EXPECT_EQ(AccessibleNameOf(hwndblockscroll), "Blocks");
}

TEST_F(BlockViewTest, OverviewScrollBarMovesTheFirstShownBlock)
{
    ImageBuilder builder;
    for (int i = 0; i < 299; ++i)
        builder.Marker(WORD(i));
    // The 299 markers and the terminator make 300 blocks. Ten cells leave 300 - 10 = 290 as the
    // last start position.
    Show(builder.End().Build());
    ASSERT_EQ(wBlockCount, 300);
    EXPECT_TRUE(IsWindowVisible(hwndblockscroll));
    // Ten cells: max 290, page 72. The handler works with the width of the last repaint.
    xsize = 320;
    struct Step {
        WPARAM code;
        WORD thumb;
        WORD pos;
    };
    // Each step starts where the one before ended, so the order matters. A page step moves by the
    // page plus one: 290 - 73 = 217 going up, 216 + 73 = 289 going down. Results stop at 0 and
    // 290. The thumb codes take the position sent with them, and SB_ENDSCROLL ignores its 99 and
    // stays at 7.
    const Step steps[] = {
        {SB_BOTTOM, 0, 290},   {SB_LINEDOWN, 0, 290},     {SB_PAGEUP, 0, 217},
        {SB_LINEUP, 0, 216},   {SB_PAGEDOWN, 0, 289},     {SB_PAGEDOWN, 0, 290},
        {SB_TOP, 0, 0},        {SB_LINEUP, 0, 0},         {SB_PAGEUP, 0, 0},
        {SB_PAGEDOWN, 0, 73},  {SB_THUMBTRACK, 120, 120}, {SB_THUMBPOSITION, 7, 7},
        {SB_ENDSCROLL, 99, 7},
    };
    for (const Step& s : steps) {
        // The low word carries the thumb position and the high word the control's id.
        SendMessage(hWnd, WM_HSCROLL, s.code, MAKELONG(s.thumb, ID_BLOCKSCROLL));
        EXPECT_EQ(wFilePos, s.pos) << "code " << s.code;
        EXPECT_EQ(GetScrollPos(hwndblockscroll, SB_CTL), s.pos);
    }
    int low = -1, high = -1;
    GetScrollRange(hwndblockscroll, SB_CTL, &low, &high);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 290);

    // At the bottom block 290 is in the first cell and the terminator in the last.
    SendMessage(hWnd, WM_HSCROLL, SB_BOTTOM, 0);
    // Cell 0 holds block 290 and cell 9 holds block 299, the terminator.
    EXPECT_TRUE(ShowsTile(0, BLOCK_MARKER, false));
    EXPECT_TRUE(ShowsTile(9, BLOCK_END, false));
}

TEST_F(BlockViewTest, OverviewScrollWithFewerBlocksThanCellsOnlySetsTheRange)
{
    Show(EveryType());
    // A range of 0 to 50 is put in first, so the empty range found afterwards must come from the
    // scroll message.
    SetScrollRange(hwndblockscroll, SB_CTL, 0, 50, FALSE);
    SendMessage(hWnd, WM_HSCROLL, SB_BOTTOM, 0);
    EXPECT_EQ(wFilePos, 0);
    // The range 0 ... 9 − 20 is set; the scroll bar holds it as an empty range.
    int low = -1, high = -1;
    GetScrollRange(hwndblockscroll, SB_CTL, &low, &high);
    EXPECT_LE(high, 0);
}

TEST_F(BlockViewTest, ClickOnATileMakesItCurrentAndEmptySlotsDoNothing)
{
    Show(EveryType());  // 640 wide: 20 whole slots, 9 of them used
    // x = 101 falls in slot 3, since 101 / 32 is 3 in whole numbers.
    Click(3 * 32 + 5, TileRow());
    EXPECT_EQ(wCurrentBlock, 3);
    EXPECT_TRUE(ShowsTile(3, BLOCK_MARKER, true));
    EXPECT_TRUE(ShowsTile(0, BLOCK_DATA, false));
    EXPECT_TRUE(IsWindowVisible(hwndedit));

    // Above the tiles, below their live band, after the last block: nothing changes.
    for (auto [x, y] : {std::pair{5, int(0.55 * ysize) - 1}, std::pair{5, int(0.55 * ysize) + 33},
                        std::pair{9 * 32 + 1, TileRow()}}) {
        Click(x, y);
        EXPECT_EQ(wCurrentBlock, 3) << x << ',' << y;
    }
    // One click on a tile and three beside the tiles make four, so a click that picks nothing
    // sends the stop as well.
    EXPECT_EQ(Count(CMD_STOP), 4);  // every button down stops first
}

TEST_F(BlockViewTest, PartialSlotAtTheRightEdgeIsNotATile)
{
    ImageBuilder builder;
    for (int i = 0; i < 30; ++i)
        builder.Marker(WORD(i));
    Show(builder.End().Build(), 650, 480);  // 20 whole slots and 10 pixels
    // 645 / 32 is 20, and block 20 does exist among the 31. The click is turned down because the
    // slot is cut off, not for want of a block. Pixel 639 is the last one of slot 19.
    Click(645, TileRow());
    EXPECT_EQ(wCurrentBlock, 0);
    Click(639, TileRow());
    EXPECT_EQ(wCurrentBlock, 19);
}

TEST_F(BlockViewTest, LeavingABlockWritesBackTheTypedValue)
{
    // The typed text goes into block 0, and stored is the 16-bit value expected in the image
    // afterwards.
    struct Case {
        const char* name;
        Bytes image;
        const char* typed;
        WORD stored;
    };
    // Markers are kept within 1 to 65534, and text without digits counts as 0 and so becomes 1.
    // Reading skips leading blanks and stops at the first character that is no digit. Silence
    // turns milliseconds into samples at 11025 Hz: 1000 gives 11025, while 10000 would give 110250
    // and is held at 65535. Repeat counts are stored one lower, but 0 stays 0.
    const Case cases[] = {
        {"marker 0", ImageBuilder().Marker(5).Marker(6).End().Build(), "0", 1},
        {"marker 70000", ImageBuilder().Marker(5).Marker(6).End().Build(), "70000", 65534},
        {"marker with blanks and a tail", ImageBuilder().Marker(5).Marker(6).End().Build(), "  123x4", 123},
        {"marker negative", ImageBuilder().Marker(5).Marker(6).End().Build(), "-5", 1},
        {"marker without digits", ImageBuilder().Marker(5).Marker(6).End().Build(), "abc", 1},
        {"silence negative", ImageBuilder().Silence(1, 166).Marker(6).End().Build(), "-3", 0},
        {"silence past the 32-bit product", ImageBuilder().Silence(1, 166).Marker(6).End().Build(), "999999999", 65535},
        {"silence 1000 ms", ImageBuilder().Silence(1, 166).Marker(6).End().Build(), "1000", 11025},
        {"silence 10000 ms", ImageBuilder().Silence(1, 166).Marker(6).End().Build(), "10000", 65535},
        {"repeat 3", ImageBuilder().RepeatStart(7).Marker(6).End().Build(), "3", 2},
        {"repeat 0", ImageBuilder().RepeatStart(7).Marker(6).End().Build(), "0", 0},
    };
    Start();
    ResizeClient(hWnd, 640, 480);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load(c.image, "values.voc", true);
        // Set after loading and before the repaint, because the silence cases convert with this
        // rate.
        lSamplingRate = 11025;
        Repaint();
        ASSERT_TRUE(IsWindowVisible(hwndedit));
        // Focus goes to the main window first, so that the control gains it anew in every round.
        // Gaining focus is what sets bBlockDataChanged, before anything is typed.
        SetFocus(hWnd);
        DriveFocus(hwndedit);
        EXPECT_TRUE(bBlockDataChanged);
        DriveSetText(hWnd, ID_EDIT, c.typed);
        // Save is greyed by hand, so finding it enabled below shows that the write-back did it.
        EnableMenuItem(hMenu, CMD_SAVE, MF_GRAYED);
        // Picking block 1 leaves block 0, and that is the moment the typed value is stored.
        Click(32 + 5, TileRow());
        EXPECT_EQ(wCurrentBlock, 1);
        const Bytes image = CurrentImage();
        // The value follows the 26-byte header and the block's type and length bytes, low byte
        // first, at offsets 30 and 31.
        EXPECT_EQ(image[26 + 4] + 256 * image[26 + 5], c.stored);
        EXPECT_FALSE(bBlockDataChanged);
        EXPECT_FALSE(bDataSaved);
        EXPECT_TRUE(Enabled(CMD_SAVE));
        EXPECT_TRUE(Enabled(CMD_SAVEAS));
    }
}

TEST_F(BlockViewTest, LeavingABlockWithoutValueStillMarksTheDocumentChanged)
{
    Show(ImageBuilder().RepeatEnd().Marker(1).End().Build());
    const Bytes before = CurrentImage();
    // A repeat end has no control that could take the focus, so the flag is set directly.
    bBlockDataChanged = 1;
    Click(32 + 5, TileRow());
    EXPECT_EQ(CurrentImage(), before);
    EXPECT_FALSE(bDataSaved);
    EXPECT_TRUE(Enabled(CMD_SAVE));
}

TEST_F(BlockViewTest, MessageRewriteMovesTheLaterBlocks)
{
    const Bytes samples{1, 2, 3, 250, 5};
    // The expected result is built afresh with the typed text, so the comparison covers the
    // message's length field and every byte of the blocks behind it.
    auto image = [&](const char* text) {
        return ImageBuilder().Message(text).Data(166, 0, samples).Marker(9).End().Build();
    };
    Start();
    ResizeClient(hWnd, 640, 480);
    // Against "Hello" these grow by 7 characters, shrink by 3, keep the length, and empty the
    // text. The later blocks must move forward, back or not at all.
    for (const char* typed : {"Hello, world", "Hi", "Hallo", ""}) {
        SCOPED_TRACE(typed);
        Load(image("Hello"), "message.voc", true);
        Repaint();
        ASSERT_TRUE(IsWindowVisible(hwndbigedit));
        EXPECT_EQ(ControlTextOf(hwndbigedit), "Hello");
        SetFocus(hWnd);
        DriveFocus(hwndbigedit);
        EXPECT_TRUE(bBlockDataChanged);
        DriveSetText(hWnd, ID_BIGEDIT, typed);
        // The clicked marker lies behind the data block, so its place in memory may change during
        // this click while its index stays 2.
        Click(2 * 32 + 5, TileRow());
        EXPECT_EQ(CurrentImage(), image(typed));
        EXPECT_EQ(lFileLength, LONG(image(typed).size()));
        EXPECT_EQ(wCurrentBlock, 2);
    }
}

TEST_F(BlockViewTest, MessageThatCannotGrowKeepsItsOldText)
{
    const Bytes image = ImageBuilder().Message("Hi").Marker(9).End().Build();
    Show(image);
    DriveFocus(hwndbigedit);
    DriveSetText(hWnd, ID_BIGEDIT, "Hello there");
    // The failure is armed after the text has been typed, so it hits the growth during the click.
    // It is switched off again before the image is read.
    SetAllocationFailure(1);
    Click(32 + 5, TileRow());
    SetAllocationFailure(0);
    EXPECT_EQ(CurrentImage(), image);
    ASSERT_EQ(MessageBoxLog().size(), 1u);
    EXPECT_EQ(MessageBoxLog()[0].text, "Not enough memory to perform operation!");
    EXPECT_EQ(MessageBoxLog()[0].caption, "Tavro Error");
    EXPECT_EQ(MessageBoxLog()[0].icon(), MB_ICONEXCLAMATION);
    // The old text stays, but the document still counts as changed and the click still moves on to
    // block 1.
    EXPECT_FALSE(bDataSaved);
    EXPECT_TRUE(Enabled(CMD_SAVE));
    EXPECT_EQ(wCurrentBlock, 1);
}

TEST_F(BlockViewTest, DoubleClickOpensASoundBlockAndClosesIt)
{
    Show(ImageBuilder().Marker(1).Data(156, 0, Bytes(400, 128)).End().Build());
    // This is the full order of events a real double click delivers: the first press picks the
    // tile, and the double-click event then opens the block.
    auto doubleClick = [](int x, int y) {
        Mouse(QEvent::MouseButtonPress, x, y);
        Mouse(QEvent::MouseButtonRelease, x, y);
        Mouse(QEvent::MouseButtonDblClick, x, y);
        Mouse(QEvent::MouseButtonRelease, x, y);
    };
    // A marker does not open.
    doubleClick(5, TileRow());
    EXPECT_FALSE(bBlockOpen);
    EXPECT_EQ(wCurrentBlock, 0);

    doubleClick(32 + 5, TileRow());
    EXPECT_TRUE(bBlockOpen);
    EXPECT_EQ(wCurrentBlock, 1);
    EXPECT_TRUE(bInsert);
    EXPECT_FALSE(bSelecting);
    EXPECT_EQ(fSelStart, 0.0f);
    EXPECT_EQ(fSelEnd, 0.0f);
    EXPECT_TRUE(PopupEnabled(MENU_POS_EFFECTS));
    EXPECT_FALSE(Enabled(CMD_INSERTBLOCK));
    EXPECT_FALSE(Enabled(CMD_DELETEBLOCK));
    EXPECT_FALSE(Enabled(CMD_PASTE));
    EXPECT_TRUE(IsWindowVisible(hwndscroll));
    // The bar shows the block's rate byte, and 1000000 / (256 - 156) gives the 10000 Hz checked
    // next.
    EXPECT_EQ(GetScrollPos(hwndscroll, SB_CTL), 156);
    EXPECT_EQ(lSamplingRate, 10000);
    // Opening the sound hides the controls of the overview and of the block information.
    for (HWND hidden : {hwndstatic, hwndedit, hwndbigedit, hwndblockscroll})
        EXPECT_FALSE(IsWindowVisible(hidden));

    // Above 0.55·H nothing closes; anywhere below it does.
    doubleClick(300, int(0.55 * ysize) - 2);
    EXPECT_TRUE(bBlockOpen);
    doubleClick(300, ysize - 20);
    EXPECT_FALSE(bBlockOpen);
    EXPECT_FALSE(bSelected);
    EXPECT_FALSE(bInsert);
    EXPECT_FALSE(IsWindowVisible(hwndscroll));
    EXPECT_FALSE(PopupEnabled(MENU_POS_EFFECTS));
    EXPECT_TRUE(Enabled(CMD_INSERTBLOCK));
    EXPECT_TRUE(Enabled(CMD_DELETEBLOCK));
    EXPECT_FALSE(Enabled(CMD_PASTE));
    EXPECT_FALSE(Enabled(CMD_MERGE));
    // Closing returns to the overview with the opened block still current and its value shown
    // again.
    EXPECT_TRUE(ShowsTile(1, BLOCK_DATA, true));
    EXPECT_TRUE(IsWindowVisible(hwndstatic));
}

TEST_F(BlockViewTest, DoubleClickOffTheTileBandOpensNothing)
{
    Show(ImageBuilder().Data(156, 0, Bytes(400, 128)).End().Build());
    for (int y : {int(0.55 * ysize) - 1, int(0.55 * ysize) + 33}) {
        // The message is sent alone, without a press before it, with x in the low word and y in
        // the high word. The two rows lie just above and just below the band that reacts.
        SendMessage(hWnd, WM_LBUTTONDBLCLK, 0, MAKELONG(5, WORD(y)));
        EXPECT_FALSE(bBlockOpen) << y;
    }
    // The clipboard holding sound enables Paste and Merge on opening.
    auto* data = new QMimeData;
    // Four bytes are no complete sound, so it is the clipboard's data type that enables the
    // commands, not its content.
    data->setData("audio/wav", QByteArray("RIFF"));
    // The clipboard takes ownership of the data object, so the test must not delete it.
    QApplication::clipboard()->setMimeData(data);
    PumpEvents();
    SendMessage(hWnd, WM_LBUTTONDBLCLK, 0, MAKELONG(5, WORD(TileRow())));
    EXPECT_TRUE(bBlockOpen);
    EXPECT_TRUE(Enabled(CMD_PASTE));
    EXPECT_TRUE(Enabled(CMD_MERGE));
}

TEST_F(BlockViewTest, UserScrollsTheOverviewWithTheRealScrollBar)
{
    ImageBuilder builder;
    for (int i = 0; i < 99; ++i)
        builder.Marker(WORD(i));
    // The 99 markers and the terminator are 100 blocks, and 100 - 20 = 80 is the last start
    // position.
    Show(builder.End().Build());  // 20 cells: max 80
    // This goes to the Qt widget behind the window handle, so the test takes the path of a user's
    // action and not that of a sent message.
    auto* bar = static_cast<QScrollBar*>(Native(hwndblockscroll)->widget);
    // Its range is set by the first scroll message.
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    PumpEvents();
    EXPECT_EQ(wFilePos, 1);
    // The first step has to come before this one, because the maximum it jumps to is not set until
    // then.
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    PumpEvents();
    EXPECT_EQ(wFilePos, 80);
    EXPECT_EQ(bar->value(), 80);
    // The last cell shows block 80 + 19 = 99, the terminator.
    EXPECT_TRUE(ShowsTile(19, BLOCK_END, false));
}
