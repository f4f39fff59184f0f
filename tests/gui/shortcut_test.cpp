// The desktop's usual shortcuts: shown beside their items, each doing what choosing its item does in
// every state of the menu (nothing where the item or its pop-up is grayed), and none acting while
// a modal dialog or message box is up; in an edit field the clipboard keys work on its text.
#include "platform/clipboard.h"
#include "platform/help.h"
#include "tests/support/view_fixture.h"
#include "view/block_views.h"

#include <QApplication>
#include <QTimer>

class ShortcutTest;

namespace {
struct Shortcut {
    const char* keys;
    UINT id;
};
const Shortcut SHORTCUTS[] = {
    {"Ctrl+N", CMD_NEW},          {"Ctrl+O", CMD_OPEN},  {"Ctrl+S", CMD_SAVE},
    {"Ctrl+Shift+S", CMD_SAVEAS}, {"Ctrl+Q", CMD_EXIT},  {"Ctrl+X", CMD_CUT},
    {"Ctrl+C", CMD_COPY},         {"Ctrl+V", CMD_PASTE}, {"F1", CMD_HELP},
};

// What an action left behind, everything a user or a later command could tell apart.
struct Outcome {
    std::vector<WPARAM> commands;
    std::vector<std::string> dialogs;
    std::vector<std::string> boxes;
    bool windowAlive, helpOpen, loaded, saved, clipboardWave, playing, recording;
    std::string fileName;
    long fileLength;

    bool operator==(const Outcome&) const = default;
};
void PrintTo(const Outcome& o, std::ostream* os)
{
    *os << "commands";
    for (WPARAM id : o.commands)
        *os << " " << id;
    *os << "; dialogs";
    for (const std::string& d : o.dialogs)
        *os << " " << d;
    *os << "; boxes";
    for (const std::string& b : o.boxes)
        *os << " \"" << b << "\"";
    *os << "; window " << o.windowAlive << " help " << o.helpOpen << " loaded " << o.loaded << " saved " << o.saved
        << " clipboard " << o.clipboardWave << " playing " << o.playing << " recording " << o.recording << " file "
        << o.fileName << " length " << o.fileLength;
}

struct State {
    const char* name;
    void (*enter)(ShortcutTest&);
};
void PrintTo(const State& s, std::ostream* os) { *os << s.name; }
}  // namespace

// The window with a song opened as the command line's file is, or with its block open and part of
// it selected with the mouse.
class DocumentTest : public BlockViewTest {
public:
    void OpenSong()
    {
        WriteFileBytes((dir_ / "song.voc").string(), ImageBuilder().Data(166, 0, Bytes(2000, 128)).End().Build());
        OpenFileArgument(hWnd, (dir_ / "song.voc").string().c_str());
        PumpEvents();
    }
    // The song's block open, a stretch of it selected by the mouse.
    void SelectInOpenBlock()
    {
        ResizeClient(hWnd, 640, 480);
        OpenSong();
        OpenFirstBlock();
        DragSelection();
    }
};

class ShortcutTest : public DocumentTest, public ::testing::WithParamInterface<State> {
public:
    // A fresh window in the state, then `act`; what it left.
    Outcome Run(const std::function<void()>& act)
    {
        TearDown();
        SetUp();
        Start();
        GetParam().enter(*this);
        PumpEvents();
        CommandsSeen().clear();
        ClearDialogLog();
        ClearMessageBoxLog();
        act();
        PumpEvents();
        Outcome o{CommandsSeen(),
                  DialogLog(),
                  {},
                  IsWindow(hWnd) != 0,
                  HelpWindowOpen(),
                  bDataFileLoaded != 0,
                  bDataSaved != 0,
                  IsClipboardFormatAvailable(CF_WAVE) != 0,
                  bPlay != 0,
                  bRecord != 0,
                  szFileName,
                  lFileLength};
        for (const auto& box : MessageBoxLog())
            o.boxes.push_back(box.text);
        WinHelp(hWnd, HELP_FILE, HELP_QUIT, 0);
        bPlay = bRecord = 0;
        return o;
    }
};

namespace {
const State STATES[] = {
    {"EmptyDocument", [](ShortcutTest&) {}},
    {"SavedFile", [](ShortcutTest& t) { t.OpenSong(); }},
    {"ChangedFile",
     [](ShortcutTest& t) {
         t.OpenSong();
         SendMessage(hWnd, WM_COMMAND, CMD_INVERT, 0);
     }},
    {"SelectionInAnOpenBlock", [](ShortcutTest& t) { t.SelectInOpenBlock(); }},
    {"SelectionWithTheClipboardFull",
     [](ShortcutTest& t) {
         t.SelectInOpenBlock();
         SendMessage(hWnd, WM_COMMAND, CMD_COPY, 0);
     }},
    {"ClipboardFullNoBlockOpen",
     [](ShortcutTest& t) {
         t.OpenSong();
         fSelStart = 0.0f;
         fSelEnd = 1.0f;
         SendMessage(hWnd, WM_COMMAND, CMD_COPY, 0);
     }},
    {"Playing",
     [](ShortcutTest& t) {
         t.OpenSong();
         bPlay = 1;
     }},
    {"RecordMode", [](ShortcutTest&) { SendMessage(hWnd, WM_COMMAND, CMD_RECORD, 0); }},
};
}  // namespace

TEST_P(ShortcutTest, EachShortcutDoesWhatChoosingItsItemDoes)
{
    for (const Shortcut& s : SHORTCUTS) {
        SCOPED_TRACE(s.keys);
        bool choosable = false;
        const Outcome byItem = Run([&] { choosable = ChooseMenuItem(hWnd, s.id); });
        const Outcome byKeys = Run([&] { PressKeys(hWnd, s.keys, true); });
        EXPECT_EQ(byKeys, byItem);
        // The outcome shows whether the command ran: the item's command comes first when it did.
        EXPECT_EQ(!byKeys.commands.empty() && byKeys.commands.front() == s.id, choosable);
    }
}

INSTANTIATE_TEST_SUITE_P(States, ShortcutTest, ::testing::ValuesIn(STATES),
                         [](const ::testing::TestParamInfo<State>& s) { return std::string(s.param.name); });

class ShortcutWhileModalTest : public DocumentTest {
protected:
    // A changed document with a selection and the clipboard full: every shortcut's item is enabled.
    void SetUp() override
    {
        DocumentTest::SetUp();
        Start();
        SelectInOpenBlock();
        SendMessage(hWnd, WM_COMMAND, CMD_COPY, 0);
        SendMessage(hWnd, WM_COMMAND, CMD_INVERT, 0);
        PumpEvents();
        for (const Shortcut& s : SHORTCUTS)
            ASSERT_TRUE(Enabled(s.id)) << s.keys;
    }
    // Every shortcut typed where the focus is (the modal window) and, after a click on it, into the
    // main window, which the modal window blocks; the commands that came of it (stopping at the
    // first that did, whose command may have ended the modal window).
    static std::vector<WPARAM> PressAll()
    {
        CommandsSeen().clear();
        for (const Shortcut& s : SHORTCUTS) {
            PressKeys(nullptr, s.keys, false);
            PumpEvents();
            PressKeys(hWnd, s.keys, true);
            PumpEvents();
            if (!CommandsSeen().empty())
                break;
        }
        return CommandsSeen();
    }
};

TEST_F(ShortcutWhileModalTest, NoShortcutActsWhileADialogOrAMessageBoxIsUp)
{
    PressKeys(hWnd, "F1", true);
    PumpEvents();
    ASSERT_TRUE(HelpWindowOpen()) << "without a modal window the main window takes its shortcuts";
    WinHelp(hWnd, HELP_FILE, HELP_QUIT, 0);

    std::vector<WPARAM> duringDialog = {0};
    QueueDialogDriver([&](HWND dialog) {
        duringDialog = PressAll();
        DrivePress(dialog, ID_DEVICE_CANCEL);
    });
    SendMessage(hWnd, WM_COMMAND, CMD_HARDWARE, 0);
    PumpEvents();
    EXPECT_EQ(DialogLog(), std::vector<std::string>{"SETTINGSBOX"});
    EXPECT_TRUE(duringDialog.empty()) << "first command: " << duringDialog.front();
    EXPECT_TRUE(CommandsSeen().empty()) << "nothing held back for after the dialog";

    // A real box, shown and waiting for the user.
    std::vector<WPARAM> duringBox = {0};
    SetUnattended(false);
    QTimer::singleShot(0, qApp, [&] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            duringBox = PressAll();
            box->close();
        }
    });
    MessageBox(hWnd, "Waiting", QUESTION_CAPTION, MB_OK);
    SetUnattended(true);
    PumpEvents();
    EXPECT_TRUE(duringBox.empty()) << (duringBox == std::vector<WPARAM>{0} ? "no box came up" : "a command ran");
    EXPECT_TRUE(CommandsSeen().empty());
    EXPECT_FALSE(HelpWindowOpen());
}

TEST_F(WindowTest, ShortcutsShowBesideTheirItemsWhoseTextsStay)
{
    Start();
    EXPECT_EQ(MenuItemTexts(hWnd, MENU_POS_FILE),
              (std::vector<std::string>{"&Open", "&Save", "Save &As", "", "&New", "", "&Exit"}));
    for (const Shortcut& s : SHORTCUTS)
        EXPECT_EQ(MenuItemShortcut(hWnd, s.id), s.keys);
    EXPECT_EQ(MenuItemShortcut(hWnd, CMD_ABOUT), "");
}

TEST_F(DocumentTest, InAnEditFieldTheClipboardKeysWorkOnItsText)
{
    Start();
    ResizeClient(hWnd, 640, 480);
    Load(ImageBuilder().Marker(42).End().Build(), "marks.voc", true);
    InvalidateRect(hWnd, nullptr, TRUE);
    PumpEvents();
    ASSERT_TRUE(IsWindowVisible(hwndedit));
    EnableMenuItem(GetMenu(hWnd), CMD_COPY, MF_ENABLED);
    DriveFocus(hwndedit);
    CommandsSeen().clear();
    PressKeys(nullptr, "Ctrl+A", false);
    PressKeys(nullptr, "Ctrl+C", false);
    PumpEvents();
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "42");
    EXPECT_EQ(Count(CMD_COPY), 0) << "the field's copy, not the sound's";
}
