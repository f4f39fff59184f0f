// Which menu items and pop-ups are enabled after each change of the program's state: one row per
// change, every item and pop-up checked.
#include "tests/support/window_fixture.h"

#include <set>

// Checks the enabled state of the listed menu items and pop-ups after a change to the program. A
// table row names the change, holds a function that performs it and gives the full set of what
// must be enabled afterwards. The single parameterized test starts the program, runs the row's
// function on the fixture, pumps events and compares both sets. The fixture supplies steps that
// rows share, mostly dialogs driven by a queued function; it is declared ahead because the row
// type takes a reference to it.
class MenuStateTest;

namespace {
// The test looks at these ids alone, so a new command goes unchecked until it is added here.
const UINT ITEMS[] = {CMD_OPEN,        CMD_SAVE,       CMD_SAVEAS,   CMD_EXIT,     CMD_NEW,       CMD_CUT,
                      CMD_COPY,        CMD_PASTE,      CMD_MERGE,    CMD_PLAYCLIP, CMD_CLEARCLIP, CMD_INSERTBLOCK,
                      CMD_DELETEBLOCK, CMD_HARDWARE,   CMD_DATAFILE, CMD_INVERT,   CMD_ECHO,      CMD_AMPLIFY,
                      CMD_FILTER,      CMD_FADEIN,     CMD_FADEOUT,  CMD_HELP,     CMD_ABOUT,     CMD_PACK4,
                      CMD_UNPACK,      CMD_SILENCEPACK};
// Positions run from 0 to 5; the count has to grow with the menu bar.
constexpr UINT POPUPS = 6;

// What start-up leaves enabled with no wave data on the clipboard.
const std::set<UINT> START_ITEMS = {CMD_OPEN,     CMD_EXIT,     CMD_NEW,        CMD_INSERTBLOCK, CMD_DELETEBLOCK,
                                    CMD_HARDWARE, CMD_DATAFILE, CMD_INVERT,     CMD_ECHO,        CMD_AMPLIFY,
                                    CMD_FILTER,   CMD_FADEIN,   CMD_FADEOUT,    CMD_HELP,        CMD_ABOUT,
                                    CMD_PACK4,    CMD_UNPACK,   CMD_SILENCEPACK};
const std::set<UINT> ALL_POPUPS = {MENU_POS_FILE,    MENU_POS_EDIT,        MENU_POS_SETTINGS,
                                   MENU_POS_EFFECTS, MENU_POS_COMPRESSION, MENU_POS_HELP};
// Effects and Compression are missing although their items are in START_ITEMS: without an opened
// block, the pop-up is what keeps those items out of reach.
const std::set<UINT> START_POPUPS = {MENU_POS_FILE, MENU_POS_EDIT, MENU_POS_SETTINGS, MENU_POS_HELP};

// Takes the set by value, so the shared constant stays as it is and the rows can each build on it.
std::set<UINT> With(std::set<UINT> items, std::initializer_list<UINT> more)
{
    items.insert(more);
    return items;
}

struct MenuRow {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture and receive the fixture
    // as their argument.
    void (*change)(MenuStateTest&);  // from a started window to the state of the row
    std::set<UINT> enabledItems;     // every other item is grayed
    std::set<UINT> enabledPopups;    // by position; every other pop-up is grayed
};
// Found by GoogleTest through the argument's namespace; a failure then shows the row's name
// instead of raw bytes.
void PrintTo(const MenuRow& row, std::ostream* os) { *os << row.name; }
}  // namespace

// The using lines make inherited members public, because the row functions are not members and
// could not reach them otherwise.
class MenuStateTest : public WindowTest, public ::testing::WithParamInterface<MenuRow> {
public:
    using WindowTest::dir_;
    using WindowTest::Load;
    // A saved document of two data blocks, the second one current.
    void LoadTwoBlocks()
    {
        Load(ImageBuilder().Data(131, 0, {1, 2, 3}).Data(131, 0, {4, 5}).End().Build(), "two.voc", true);
        // Blocks count from 0, so 1 is the second.
        wCurrentBlock = 1;
    }
    static void InsertChoosing(int type)
    {
        // Queued first because the command sent below opens a modal dialog and does not return
        // until it is closed.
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
        // Copied into a string that the driver owns, so it does not depend on the caller's
        // pointer.
        std::string typed = name;
        QueueDialogDriver([typed](HWND dialog) {
            DriveSetText(dialog, ID_FILE_ENTRY, typed.c_str());
            DrivePress(dialog, ID_FILE_OK);
        });
        SendMessage(hWnd, WM_COMMAND, command, 0);
    }
    // Goes through the Open dialog, not Load; the rows that use it expect all pop-ups enabled,
    // while those built on LoadTwoBlocks keep Effects and Compression grayed.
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
            // A null rate leaves the field untouched, which lets a row press a button without
            // having typed anything.
            if (rate)
                DriveSetText(dialog, ID_DATA_RATE, rate);
            DrivePress(dialog, button);
        });
        SendMessage(hWnd, WM_COMMAND, CMD_DATAFILE, 0);
    }
};

namespace {
const MenuRow ROWS[] = {
    {"StartUp", [](MenuStateTest&) {}, START_ITEMS, START_POPUPS},
    {"New",
     [](MenuStateTest& t) {
         // A document is loaded first, so the row shows that New returns to the start state and
         // does not merely stay in it.
         t.LoadTwoBlocks();
         SendMessage(hWnd, WM_COMMAND, CMD_NEW, 0);
     },
     START_ITEMS, START_POPUPS},
    {"InsertIntoNoDocument", [](MenuStateTest&) { MenuStateTest::InsertChoosing(BLOCK_DATA); },
     With(START_ITEMS, {CMD_SAVEAS}), START_POPUPS},
    {"InsertIntoADocument",
     [](MenuStateTest& t) {
         t.LoadTwoBlocks();
         MenuStateTest::InsertChoosing(BLOCK_MARKER);
     },
     With(START_ITEMS, {CMD_SAVE, CMD_SAVEAS}), START_POPUPS},
    {"InsertCancelled",
     [](MenuStateTest& t) {
         t.LoadTwoBlocks();
         // Cancelling must leave Save grayed, unlike the row above, where the same command changes
         // the document.
         QueueDialogDriver([](HWND dialog) { DrivePress(dialog, ID_INSERT_CANCEL); });
         SendMessage(hWnd, WM_COMMAND, CMD_INSERTBLOCK, 0);
     },
     START_ITEMS, START_POPUPS},
    {"DeleteBlockDone",
     [](MenuStateTest& t) {
         t.LoadTwoBlocks();
         // The confirmation needs an explicit Yes; the next row queues nothing, so the box's
         // default answer applies and the document stays unchanged.
         QueueMessageBoxAnswer(IDYES);
         SendMessage(hWnd, WM_COMMAND, CMD_DELETEBLOCK, 0);
     },
     With(START_ITEMS, {CMD_SAVE, CMD_SAVEAS}), START_POPUPS},
    {"DeleteBlockAnsweredNo",
     [](MenuStateTest& t) {
         t.LoadTwoBlocks();
         SendMessage(hWnd, WM_COMMAND, CMD_DELETEBLOCK, 0);
     },
     START_ITEMS, START_POPUPS},
    {"DeleteOfTheLastBlockResets",
     [](MenuStateTest& t) {
         // The document has nothing but its end block, so deleting that one leads back to the
         // start state, with neither Save nor Save As enabled.
         t.Load(ImageBuilder().End().Build(), "end.voc", true);
         QueueMessageBoxAnswer(IDYES);
         SendMessage(hWnd, WM_COMMAND, CMD_DELETEBLOCK, 0);
     },
     START_ITEMS, START_POPUPS},
    {"DataFileRateTyped",
     [](MenuStateTest& t) {
         t.LoadTwoBlocks();
         MenuStateTest::DataFileTyping("8000", ID_DATA_OK);
     },
     With(START_ITEMS, {CMD_SAVE}), START_POPUPS},
    {"DataFileTypedThenCancelled",
     [](MenuStateTest& t) {
         t.LoadTwoBlocks();
         // Save is expected even though the dialog is cancelled: typing a rate is what enables it,
         // not the Ok button.
         MenuStateTest::DataFileTyping("8000", ID_DATA_CANCEL);
     },
     With(START_ITEMS, {CMD_SAVE}), START_POPUPS},
    {"DataFileOkWithNothingChanged",
     [](MenuStateTest& t) {
         t.LoadTwoBlocks();
         // The counterpart: pressing Ok without typing leaves Save grayed.
         MenuStateTest::DataFileTyping(nullptr, ID_DATA_OK);
     },
     START_ITEMS, START_POPUPS},
    {"OpenSucceeded", [](MenuStateTest& t) { t.OpenSong(); }, With(START_ITEMS, {CMD_SAVEAS}), ALL_POPUPS},
    {"OpenOfABadFile",
     [](MenuStateTest& t) {
         // Seven bytes that are no voice file; a failed open must leave the menus as at start-up.
         WriteFileBytes((t.dir_ / "bad.voc").string(), {'n', 'o', 't', ' ', 'V', 'O', 'C'});
         t.ThroughFileDialog(CMD_OPEN, "bad.voc");
     },
     START_ITEMS, START_POPUPS},
    {"SaveSucceeded",
     [](MenuStateTest& t) {
         t.OpenSong();
         // The typed rate enables Save first, so the row can show that saving grays it again.
         MenuStateTest::DataFileTyping("8000", ID_DATA_OK);
         SendMessage(hWnd, WM_COMMAND, CMD_SAVE, 0);
     },
     With(START_ITEMS, {CMD_SAVEAS}), ALL_POPUPS},
    {"SaveAsSucceeded",
     [](MenuStateTest& t) {
         t.OpenSong();
         MenuStateTest::DataFileTyping("8000", ID_DATA_OK);
         // Saving under another name also counts as saved, so Save is grayed while Save As stays.
         t.ThroughFileDialog(CMD_SAVEAS, "copy.voc");
     },
     With(START_ITEMS, {CMD_SAVEAS}), ALL_POPUPS},
    {"Copy", [](MenuStateTest& t) { t.OpenSongAndCopy(); },
     With(START_ITEMS, {CMD_SAVEAS, CMD_PASTE, CMD_MERGE, CMD_PLAYCLIP, CMD_CLEARCLIP}), ALL_POPUPS},
    {"Cut",
     [](MenuStateTest& t) {
         t.OpenSong();
         fSelStart = 0.0f;
         fSelEnd = 0.5f;
         // Cut changes the document and fills the clipboard, so Save is enabled together with the
         // four clipboard items.
         SendMessage(hWnd, WM_COMMAND, CMD_CUT, 0);
     },
     With(START_ITEMS, {CMD_SAVE, CMD_SAVEAS, CMD_PASTE, CMD_MERGE, CMD_PLAYCLIP, CMD_CLEARCLIP}), ALL_POPUPS},
    {"Paste",
     [](MenuStateTest& t) {
         t.OpenSongAndCopy();
         // The one row that expects Cut to be enabled; a copy alone leaves it grayed.
         SendMessage(hWnd, WM_COMMAND, CMD_PASTE, 0);
     },
     With(START_ITEMS, {CMD_SAVE, CMD_SAVEAS, CMD_CUT, CMD_PASTE, CMD_MERGE, CMD_PLAYCLIP, CMD_CLEARCLIP}), ALL_POPUPS},
    {"Merge",
     [](MenuStateTest& t) {
         t.OpenSongAndCopy();
         // Differs from Paste in the expected set by Cut, which stays grayed.
         SendMessage(hWnd, WM_COMMAND, CMD_MERGE, 0);
     },
     With(START_ITEMS, {CMD_SAVE, CMD_SAVEAS, CMD_PASTE, CMD_MERGE, CMD_PLAYCLIP, CMD_CLEARCLIP}), ALL_POPUPS},
    {"ClearClipboard",
     [](MenuStateTest& t) {
         t.OpenSongAndCopy();
         // The clipboard items turn gray while the opened document keeps Save As and all its
         // pop-ups.
         SendMessage(hWnd, WM_COMMAND, CMD_CLEARCLIP, 0);
     },
     With(START_ITEMS, {CMD_SAVEAS}), ALL_POPUPS},
    {"TextFromAnotherProgram",
     [](MenuStateTest& t) {
         t.OpenSongAndCopy();
         // Replaces the wave data from outside the program's own commands, so the menus can only
         // follow through the clipboard's change notice.
         QApplication::clipboard()->setText("text");
     },
     With(START_ITEMS, {CMD_SAVEAS}), ALL_POPUPS},
    {"EffectApplied",
     [](MenuStateTest& t) {
         t.OpenSong();
         // An effect changes the document, so Save is enabled; the packing row below expects it to
         // stay grayed.
         SendMessage(hWnd, WM_COMMAND, CMD_INVERT, 0);
     },
     With(START_ITEMS, {CMD_SAVE, CMD_SAVEAS}), ALL_POPUPS},
    {"BlockPacked",
     [](MenuStateTest& t) {
         t.OpenSong();
         SendMessage(hWnd, WM_COMMAND, CMD_PACK4, 0);
     },
     With(START_ITEMS, {CMD_SAVEAS}), ALL_POPUPS},
    {"DataFileWithoutADocument", [](MenuStateTest&) { MenuStateTest::DataFileTyping("8000", ID_DATA_OK); }, START_ITEMS,
     START_POPUPS},
};
}  // namespace

TEST_P(MenuStateTest, ItemsAndPopupsAreAsTheChangeLeavesThem)
{
    Start();
    GetParam().change(*this);
    // Lets posted messages and clipboard notices take effect before the state is read.
    PumpEvents();
    // Compares in both directions, so an item wrongly enabled fails just as one wrongly grayed
    // does.
    for (UINT id : ITEMS)
        EXPECT_EQ(Enabled(id), GetParam().enabledItems.count(id) == 1) << "item " << id;
    for (UINT pos = 0; pos < POPUPS; ++pos)
        EXPECT_EQ(PopupEnabled(pos), GetParam().enabledPopups.count(pos) == 1) << "pop-up " << pos;
}

// The row's name becomes part of the test's name, so it must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Changes, MenuStateTest, ::testing::ValuesIn(ROWS),
                         [](const ::testing::TestParamInfo<MenuRow>& row) { return std::string(row.param.name); });
