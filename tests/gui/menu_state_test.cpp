// Which menu items and pop-ups are enabled after each change of the program's state: one row per
// change, every item and pop-up checked.
#include "tests/support/window_fixture.h"

#include <set>

class MenuStateTest;

namespace {
const UINT kItems[] = {12, 13, 14, 15, 16, 21, 22, 23, 24, 25, 26, 27, 28, 31, 32,
                       41, 42, 43, 44, 45, 46, 51, 52, 61, 62, 63};
constexpr UINT kPopups = 6;

// What start-up leaves enabled with no wave data on the clipboard.
const std::set<UINT> kStartItems = {12, 15, 16, 27, 28, 31, 32, 41, 42, 43, 44, 45, 46, 51, 52, 61, 62, 63};
const std::set<UINT> kStartPopups = {0, 1, 2, 5};

std::set<UINT> With(std::set<UINT> items, std::initializer_list<UINT> more)
{
    items.insert(more);
    return items;
}

struct MenuRow {
    const char* name;
    void (*change)(MenuStateTest&);  // from a started window to the state of the row
    std::set<UINT> enabledItems;     // every other item is grayed
    std::set<UINT> enabledPopups;    // by position; every other pop-up is grayed
};
void PrintTo(const MenuRow& row, std::ostream* os) { *os << row.name; }
}  // namespace

class MenuStateTest : public WindowTest, public ::testing::WithParamInterface<MenuRow> {
public:
    using WindowTest::Load;
    using WindowTest::dir_;
    // A saved document of two data blocks, the second one current.
    void LoadTwoBlocks()
    {
        Load(ImageBuilder().Data(131, 0, {1, 2, 3}).Data(131, 0, {4, 5}).End().Build(), "two.voc", true);
        wCurrentBlock = 1;
    }
    static void InsertChoosing(int type)
    {
        QueueDialogDriver([type](HWND dialog) {
            DriveSelect(dialog, 3, type);
            DrivePress(dialog, 1);
        });
        SendMessage(hWnd, WM_COMMAND, CMD_INSERTBLOCK, 0);
    }
    // Opens (or saves as, with `command`) the file `name` of the test directory through the dialog.
    void ThroughFileDialog(WPARAM command, const char* name)
    {
        // The dialog lists the test directory; the entry takes the name alone (80 characters).
        std::strcpy(szFileSpec, (dir_.string() + "/*.voc").c_str());
        std::string typed = name;
        QueueDialogDriver([typed](HWND dialog) {
            DriveSetText(dialog, 16, typed.c_str());
            DrivePress(dialog, IDOK);
        });
        SendMessage(hWnd, WM_COMMAND, command, 0);
    }
    void OpenSong()
    {
        WriteFileBytes((dir_ / "song.voc").string(), ImageBuilder().Data(131, 0, {1, 2, 3}).End().Build());
        ThroughFileDialog(CMD_OPEN, "song.voc");
    }
    // The opened song with a stretch copied from it (no block open).
    void OpenSongAndCopy()
    {
        OpenSong();
        fSelStart = 0.0f;
        fSelEnd = 1.0f;
        SendMessage(hWnd, WM_COMMAND, CMD_COPY, 0);
    }
    static void DataFileTyping(const char* rate, int button)
    {
        QueueDialogDriver([rate, button](HWND dialog) {
            if (rate)
                DriveSetText(dialog, 2, rate);
            DrivePress(dialog, button);
        });
        SendMessage(hWnd, WM_COMMAND, CMD_DATAFILE, 0);
    }
};

namespace {
const MenuRow kRows[] = {
    {"StartUp", [](MenuStateTest&) {}, kStartItems, kStartPopups},
    {"New", [](MenuStateTest& t) {
         t.LoadTwoBlocks();
         SendMessage(hWnd, WM_COMMAND, CMD_NEW, 0);
     }, kStartItems, kStartPopups},
    {"InsertIntoNoDocument", [](MenuStateTest&) { MenuStateTest::InsertChoosing(BLOCK_DATA); },
     With(kStartItems, {14}), kStartPopups},
    {"InsertIntoADocument", [](MenuStateTest& t) {
         t.LoadTwoBlocks();
         MenuStateTest::InsertChoosing(BLOCK_MARKER);
     }, With(kStartItems, {13, 14}), kStartPopups},
    {"InsertCancelled", [](MenuStateTest& t) {
         t.LoadTwoBlocks();
         QueueDialogDriver([](HWND dialog) { DrivePress(dialog, 2); });
         SendMessage(hWnd, WM_COMMAND, CMD_INSERTBLOCK, 0);
     }, kStartItems, kStartPopups},
    {"DeleteBlockDone", [](MenuStateTest& t) {
         t.LoadTwoBlocks();
         QueueMessageBoxAnswer(IDYES);
         SendMessage(hWnd, WM_COMMAND, CMD_DELETEBLOCK, 0);
     }, With(kStartItems, {13, 14}), kStartPopups},
    {"DeleteBlockAnsweredNo", [](MenuStateTest& t) {
         t.LoadTwoBlocks();
         SendMessage(hWnd, WM_COMMAND, CMD_DELETEBLOCK, 0);
     }, kStartItems, kStartPopups},
    {"DeleteOfTheLastBlockResets", [](MenuStateTest& t) {
         t.Load(ImageBuilder().End().Build(), "end.voc", true);
         QueueMessageBoxAnswer(IDYES);
         SendMessage(hWnd, WM_COMMAND, CMD_DELETEBLOCK, 0);
     }, kStartItems, kStartPopups},
    {"DataFileRateTyped", [](MenuStateTest& t) {
         t.LoadTwoBlocks();
         MenuStateTest::DataFileTyping("8000", 1);
     }, With(kStartItems, {13}), kStartPopups},
    {"DataFileTypedThenCancelled", [](MenuStateTest& t) {
         t.LoadTwoBlocks();
         MenuStateTest::DataFileTyping("8000", 4);
     }, With(kStartItems, {13}), kStartPopups},
    {"DataFileOkWithNothingChanged", [](MenuStateTest& t) {
         t.LoadTwoBlocks();
         MenuStateTest::DataFileTyping(nullptr, 1);
     }, kStartItems, kStartPopups},
    {"OpenSucceeded", [](MenuStateTest& t) { t.OpenSong(); }, With(kStartItems, {14}), {0, 1, 2, 3, 4, 5}},
    {"OpenOfABadFile", [](MenuStateTest& t) {
         WriteFileBytes((t.dir_ / "bad.voc").string(), {'n', 'o', 't', ' ', 'V', 'O', 'C'});
         t.ThroughFileDialog(CMD_OPEN, "bad.voc");
     }, kStartItems, kStartPopups},
    {"SaveSucceeded", [](MenuStateTest& t) {
         t.OpenSong();
         MenuStateTest::DataFileTyping("8000", 1);
         SendMessage(hWnd, WM_COMMAND, CMD_SAVE, 0);
     }, With(kStartItems, {14}), {0, 1, 2, 3, 4, 5}},
    {"SaveAsSucceeded", [](MenuStateTest& t) {
         t.OpenSong();
         MenuStateTest::DataFileTyping("8000", 1);
         t.ThroughFileDialog(CMD_SAVEAS, "copy.voc");
     }, With(kStartItems, {14}), {0, 1, 2, 3, 4, 5}},
    {"Copy", [](MenuStateTest& t) { t.OpenSongAndCopy(); }, With(kStartItems, {14, 23, 24, 25, 26}), {0, 1, 2, 3, 4, 5}},
    {"Cut", [](MenuStateTest& t) {
         t.OpenSong();
         fSelStart = 0.0f;
         fSelEnd = 0.5f;
         SendMessage(hWnd, WM_COMMAND, CMD_CUT, 0);
     }, With(kStartItems, {13, 14, 23, 24, 25, 26}), {0, 1, 2, 3, 4, 5}},
    {"Paste", [](MenuStateTest& t) {
         t.OpenSongAndCopy();
         SendMessage(hWnd, WM_COMMAND, CMD_PASTE, 0);
     }, With(kStartItems, {13, 14, 21, 23, 24, 25, 26}), {0, 1, 2, 3, 4, 5}},
    {"Merge", [](MenuStateTest& t) {
         t.OpenSongAndCopy();
         SendMessage(hWnd, WM_COMMAND, CMD_MERGE, 0);
     }, With(kStartItems, {13, 14, 23, 24, 25, 26}), {0, 1, 2, 3, 4, 5}},
    {"ClearClipboard", [](MenuStateTest& t) {
         t.OpenSongAndCopy();
         SendMessage(hWnd, WM_COMMAND, CMD_CLEARCLIP, 0);
     }, With(kStartItems, {14}), {0, 1, 2, 3, 4, 5}},
    {"TextFromAnotherProgram", [](MenuStateTest& t) {
         t.OpenSongAndCopy();
         QApplication::clipboard()->setText("text");
     }, With(kStartItems, {14}), {0, 1, 2, 3, 4, 5}},
    {"EffectApplied", [](MenuStateTest& t) {
         t.OpenSong();
         SendMessage(hWnd, WM_COMMAND, CMD_INVERT, 0);
     }, With(kStartItems, {13, 14}), {0, 1, 2, 3, 4, 5}},
    {"BlockPacked", [](MenuStateTest& t) {
         t.OpenSong();
         SendMessage(hWnd, WM_COMMAND, CMD_PACK4, 0);
     }, With(kStartItems, {14}), {0, 1, 2, 3, 4, 5}},
    {"DataFileWithoutADocument", [](MenuStateTest&) { MenuStateTest::DataFileTyping("8000", 1); },
     kStartItems, kStartPopups},
};
}  // namespace

TEST_P(MenuStateTest, ItemsAndPopupsAreAsTheChangeLeavesThem)
{
    Start();
    GetParam().change(*this);
    PumpEvents();
    for (UINT id : kItems)
        EXPECT_EQ(Enabled(id), GetParam().enabledItems.count(id) == 1) << "item " << id;
    for (UINT pos = 0; pos < kPopups; ++pos)
        EXPECT_EQ(PopupEnabled(pos), GetParam().enabledPopups.count(pos) == 1) << "pop-up " << pos;
}

INSTANTIATE_TEST_SUITE_P(Changes, MenuStateTest, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<MenuRow>& row) { return std::string(row.param.name); });
