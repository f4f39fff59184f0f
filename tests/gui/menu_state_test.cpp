// Which menu items and pop-ups are enabled after each change of the program's state: one row per
// change, every item and pop-up checked.
#include "tests/support/window_fixture.h"

#include <set>

class MenuStateTest;

namespace {
const UINT kItems[] = {CMD_OPEN, CMD_SAVE, CMD_SAVEAS, CMD_EXIT, CMD_NEW, CMD_CUT, CMD_COPY, CMD_PASTE, CMD_MERGE,
                       CMD_PLAYCLIP, CMD_CLEARCLIP, CMD_INSERTBLOCK, CMD_DELETEBLOCK, CMD_HARDWARE, CMD_DATAFILE,
                       CMD_INVERT, CMD_ECHO, CMD_AMPLIFY, CMD_FILTER, CMD_FADEIN, CMD_FADEOUT, CMD_HELP, CMD_ABOUT,
                       CMD_PACK4, CMD_UNPACK, CMD_SILENCEPACK};
constexpr UINT kPopups = 6;

// What start-up leaves enabled with no wave data on the clipboard.
const std::set<UINT> kStartItems = {CMD_OPEN, CMD_EXIT, CMD_NEW, CMD_INSERTBLOCK, CMD_DELETEBLOCK, CMD_HARDWARE,
                                    CMD_DATAFILE, CMD_INVERT, CMD_ECHO, CMD_AMPLIFY, CMD_FILTER, CMD_FADEIN,
                                    CMD_FADEOUT, CMD_HELP, CMD_ABOUT, CMD_PACK4, CMD_UNPACK, CMD_SILENCEPACK};
const std::set<UINT> kAllPopups = {MENU_POS_FILE, MENU_POS_EDIT, MENU_POS_SETTINGS, MENU_POS_EFFECTS,
                                   MENU_POS_COMPRESSION, MENU_POS_HELP};
const std::set<UINT> kStartPopups = {MENU_POS_FILE, MENU_POS_EDIT, MENU_POS_SETTINGS, MENU_POS_HELP};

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
            DriveSelect(dialog, ID_INSERT_TYPE, type);
            DrivePress(dialog, ID_INSERT_OK);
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
            DriveSetText(dialog, ID_FILE_ENTRY, typed.c_str());
            DrivePress(dialog, ID_FILE_OK);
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
                DriveSetText(dialog, ID_DATA_RATE, rate);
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
     With(kStartItems, {CMD_SAVEAS}), kStartPopups},
    {"InsertIntoADocument", [](MenuStateTest& t) {
         t.LoadTwoBlocks();
         MenuStateTest::InsertChoosing(BLOCK_MARKER);
     }, With(kStartItems, {CMD_SAVE, CMD_SAVEAS}), kStartPopups},
    {"InsertCancelled", [](MenuStateTest& t) {
         t.LoadTwoBlocks();
         QueueDialogDriver([](HWND dialog) { DrivePress(dialog, ID_INSERT_CANCEL); });
         SendMessage(hWnd, WM_COMMAND, CMD_INSERTBLOCK, 0);
     }, kStartItems, kStartPopups},
    {"DeleteBlockDone", [](MenuStateTest& t) {
         t.LoadTwoBlocks();
         QueueMessageBoxAnswer(IDYES);
         SendMessage(hWnd, WM_COMMAND, CMD_DELETEBLOCK, 0);
     }, With(kStartItems, {CMD_SAVE, CMD_SAVEAS}), kStartPopups},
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
         MenuStateTest::DataFileTyping("8000", ID_DATA_OK);
     }, With(kStartItems, {CMD_SAVE}), kStartPopups},
    {"DataFileTypedThenCancelled", [](MenuStateTest& t) {
         t.LoadTwoBlocks();
         MenuStateTest::DataFileTyping("8000", ID_DATA_CANCEL);
     }, With(kStartItems, {CMD_SAVE}), kStartPopups},
    {"DataFileOkWithNothingChanged", [](MenuStateTest& t) {
         t.LoadTwoBlocks();
         MenuStateTest::DataFileTyping(nullptr, ID_DATA_OK);
     }, kStartItems, kStartPopups},
    {"OpenSucceeded", [](MenuStateTest& t) { t.OpenSong(); }, With(kStartItems, {CMD_SAVEAS}), kAllPopups},
    {"OpenOfABadFile", [](MenuStateTest& t) {
         WriteFileBytes((t.dir_ / "bad.voc").string(), {'n', 'o', 't', ' ', 'V', 'O', 'C'});
         t.ThroughFileDialog(CMD_OPEN, "bad.voc");
     }, kStartItems, kStartPopups},
    {"SaveSucceeded", [](MenuStateTest& t) {
         t.OpenSong();
         MenuStateTest::DataFileTyping("8000", ID_DATA_OK);
         SendMessage(hWnd, WM_COMMAND, CMD_SAVE, 0);
     }, With(kStartItems, {CMD_SAVEAS}), kAllPopups},
    {"SaveAsSucceeded", [](MenuStateTest& t) {
         t.OpenSong();
         MenuStateTest::DataFileTyping("8000", ID_DATA_OK);
         t.ThroughFileDialog(CMD_SAVEAS, "copy.voc");
     }, With(kStartItems, {CMD_SAVEAS}), kAllPopups},
    {"Copy", [](MenuStateTest& t) { t.OpenSongAndCopy(); },
     With(kStartItems, {CMD_SAVEAS, CMD_PASTE, CMD_MERGE, CMD_PLAYCLIP, CMD_CLEARCLIP}), kAllPopups},
    {"Cut", [](MenuStateTest& t) {
         t.OpenSong();
         fSelStart = 0.0f;
         fSelEnd = 0.5f;
         SendMessage(hWnd, WM_COMMAND, CMD_CUT, 0);
     }, With(kStartItems, {CMD_SAVE, CMD_SAVEAS, CMD_PASTE, CMD_MERGE, CMD_PLAYCLIP, CMD_CLEARCLIP}), kAllPopups},
    {"Paste", [](MenuStateTest& t) {
         t.OpenSongAndCopy();
         SendMessage(hWnd, WM_COMMAND, CMD_PASTE, 0);
     },
     With(kStartItems, {CMD_SAVE, CMD_SAVEAS, CMD_CUT, CMD_PASTE, CMD_MERGE, CMD_PLAYCLIP, CMD_CLEARCLIP}), kAllPopups},
    {"Merge", [](MenuStateTest& t) {
         t.OpenSongAndCopy();
         SendMessage(hWnd, WM_COMMAND, CMD_MERGE, 0);
     }, With(kStartItems, {CMD_SAVE, CMD_SAVEAS, CMD_PASTE, CMD_MERGE, CMD_PLAYCLIP, CMD_CLEARCLIP}), kAllPopups},
    {"ClearClipboard", [](MenuStateTest& t) {
         t.OpenSongAndCopy();
         SendMessage(hWnd, WM_COMMAND, CMD_CLEARCLIP, 0);
     }, With(kStartItems, {CMD_SAVEAS}), kAllPopups},
    {"TextFromAnotherProgram", [](MenuStateTest& t) {
         t.OpenSongAndCopy();
         QApplication::clipboard()->setText("text");
     }, With(kStartItems, {CMD_SAVEAS}), kAllPopups},
    {"EffectApplied", [](MenuStateTest& t) {
         t.OpenSong();
         SendMessage(hWnd, WM_COMMAND, CMD_INVERT, 0);
     }, With(kStartItems, {CMD_SAVE, CMD_SAVEAS}), kAllPopups},
    {"BlockPacked", [](MenuStateTest& t) {
         t.OpenSong();
         SendMessage(hWnd, WM_COMMAND, CMD_PACK4, 0);
     }, With(kStartItems, {CMD_SAVEAS}), kAllPopups},
    {"DataFileWithoutADocument", [](MenuStateTest&) { MenuStateTest::DataFileTyping("8000", ID_DATA_OK); },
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
