// The controls as a screen reader meets them: every control of every dialog has the role of its
// kind, a name and the action a click does; the actions reach the dialog procedure as clicks do
// (the file dialog's type buttons, which only the procedure checks, included); the value field
// offers its number and the scroll bars their position, range and arrows.
#include "edit/effect_dialogs.h"
#include "platform/controls.h"
#include "platform/resources.h"
#include "tests/support/view_fixture.h"
#include "view/file_dialog.h"

#include <fstream>

namespace {
using Role = QAccessible::Role;

bool Has(const std::vector<std::string>& actions, const char* name)
{
    return std::find(actions.begin(), actions.end(), name) != actions.end();
}

std::string Text(HWND dialog, int id)
{
    char text[FILE_NAME_MAX];
    GetDlgItemText(dialog, id, text, sizeof text);
    return text;
}

// Leaves every control to the layer; the unattended driver ends the dialog.
BOOL Plain(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }
}  // namespace

class ControlAccessibilityTest : public BlockViewTest {};

TEST_F(ControlAccessibilityTest, EveryDialogControlHasItsRoleNameAndClick)
{
    struct Kind {
        DialogItemKind kind;
        Role role;
        const char* action;  // what a click does, or nullptr for a control a click does nothing to
    };
    const Kind kinds[] = {
        {DialogItemKind::PushButton, QAccessible::Button, "Press"},
        {DialogItemKind::DefPushButton, QAccessible::Button, "Press"},
        {DialogItemKind::RadioButton, QAccessible::RadioButton, "Toggle"},
        {DialogItemKind::CheckBox, QAccessible::CheckBox, "Toggle"},
        {DialogItemKind::Edit, QAccessible::EditableText, "SetFocus"},
        {DialogItemKind::Static, QAccessible::StaticText, nullptr},
        {DialogItemKind::ListBox, QAccessible::List, nullptr},
        {DialogItemKind::ComboBox, QAccessible::ComboBox, "Press"},
        {DialogItemKind::ScrollBar, QAccessible::ScrollBar, "Scroll Up"},
        {DialogItemKind::GroupBox, QAccessible::Grouping, nullptr},
    };
    Start();
    for (const char* name :
         {"ABOUTBOX", "AMPLIFY", "ECHO", "FILTER", "DATASETTINGS", "INSERTBLOCK", "OPENFILE", "SETTINGSBOX"}) {
        const DialogResource* resource = FindDialogResource(name);
        ASSERT_NE(resource, nullptr) << name;
        QueueDialogDriver([&](HWND dialog) {
            const std::vector<HWND> controls = ChildWindows(dialog);
            ASSERT_EQ(controls.size(), resource->items.size());
            for (std::size_t i = 0; i < controls.size(); ++i) {
                const DialogItemResource& item = resource->items[i];
                SCOPED_TRACE(std::string(name) + " control " + std::to_string(item.id));
                const AccessibleView view = AccessibleOf(controls[i]);
                const Kind* kind = nullptr;
                for (const Kind& k : kinds)
                    if (k.kind == item.kind)
                        kind = &k;
                if (!kind)  // the icon and the frames are pictures
                    continue;
                EXPECT_EQ(view.role, kind->role);
                // A text the procedure fills in is empty here.
                if (item.kind != DialogItemKind::Static || *item.text) {
                    EXPECT_FALSE(view.name.empty());
                }
                EXPECT_TRUE(view.showing);
                EXPECT_TRUE(view.enabled);
                if (kind->action) {
                    EXPECT_TRUE(Has(view.actions, kind->action));
                }
                if (item.kind == DialogItemKind::RadioButton || item.kind == DialogItemKind::CheckBox) {
                    EXPECT_TRUE(view.checkable);
                }
                if (item.kind == DialogItemKind::Static) {
                    EXPECT_EQ(view.text, ControlTextOf(controls[i]));
                }
            }
        });
        DialogBox(hInst, name, hWnd, Plain);
    }
}

// A screen reader's action on a button is a click: the parent hears it, an automatic button
// checks itself and one that its procedure checks stays as it was; a grayed button offers none.
TEST_F(ControlAccessibilityTest, AButtonsActionIsItsClick)
{
    struct Case {
        DWORD style;
        Role role;
        const char* action;
        bool checkedAfter;
    };
    const Case cases[] = {
        {BS_PUSHBUTTON, QAccessible::Button, "Press", false},
        {BS_RADIOBUTTON, QAccessible::RadioButton, "Toggle", false},
        {BS_AUTORADIOBUTTON, QAccessible::RadioButton, "Toggle", true},
        {BS_CHECKBOX, QAccessible::CheckBox, "Toggle", false},
        {BS_AUTOCHECKBOX, QAccessible::CheckBox, "Toggle", true},
    };
    constexpr int id = 900;  // no command of the window
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        HWND button = CreateWindow("button", "&Loud", WS_CHILD | WS_VISIBLE | c.style, 10, 10, 80, 20, hWnd, id, hInst);
        ASSERT_NE(button, nullptr);
        CommandsSeen().clear();
        const AccessibleView before = AccessibleOf(button);
        EXPECT_EQ(before.role, c.role);
        EXPECT_EQ(before.name, "Loud");
        ASSERT_FALSE(before.actions.empty());
        EXPECT_EQ(before.actions.front(), c.action);
        DoAccessibleAction(button, c.action);
        EXPECT_TRUE(PumpUntil([] { return Count(id) == 1; }));
        EXPECT_EQ(AccessibleOf(button).checked, c.checkedAfter);
        EXPECT_EQ(SendMessage(button, BM_GETCHECK, 0, 0) != 0, c.checkedAfter);

        EnableWindow(button, FALSE);
        const AccessibleView grayed = AccessibleOf(button);
        EXPECT_FALSE(grayed.enabled);
        EXPECT_FALSE(Has(grayed.actions, c.action));
        DoAccessibleAction(button, c.action);
        // Past the 100 ms after which a click would have come.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(150);
        PumpUntil([&] { return std::chrono::steady_clock::now() > until; });
        EXPECT_EQ(Count(id), 1);
        DestroyWindow(button);
    }
}

// A screen reader chooses .WAV and opens a .WAV file: the procedure hears the click, checks the
// button and lists the pattern, and the file comes back as a .WAV file.
TEST_F(ControlAccessibilityTest, TheFileTypeButtonsAreRadioButtonsTheProcedureHearsClicked)
{
    Start();
    std::ofstream(dir_ / "song.wav") << "x";
    std::strcpy(szFileSpec, (dir_.string() + "/*.voc").c_str());
    bOpen = 1;
    AccessibleView before, after;
    std::string entry;
    QueueDialogDriver([&](HWND dialog) {
        HWND wav = GetDlgItem(dialog, ID_FILE_WAV);
        before = AccessibleOf(wav);
        DoAccessibleAction(wav, "Toggle");
        ASSERT_TRUE(PumpUntil([&] { return IsDlgButtonChecked(dialog, ID_FILE_WAV) != 0; }));
        after = AccessibleOf(wav);
        EXPECT_FALSE(AccessibleOf(GetDlgItem(dialog, ID_FILE_VOC)).checked);
        entry = Text(dialog, ID_FILE_ENTRY);
        DriveSetText(dialog, ID_FILE_ENTRY, "song.wav");
        DoAccessibleAction(GetDlgItem(dialog, ID_FILE_OK), "Press");
        PumpUntil([&] { return Native(dialog)->dialogEnded; });
    });
    int result = DoFileOpenDlg(hInst, hWnd, szFileSpec, ".voc", FILE_DIALOG_ATTR, szFilePath, szFileName);
    EXPECT_EQ(before.role, QAccessible::RadioButton);
    EXPECT_EQ(before.name, ".WAV");
    EXPECT_FALSE(before.checked);
    EXPECT_TRUE(after.checked);
    EXPECT_EQ(entry, "*.WAV");
    EXPECT_EQ(result, 1);
    EXPECT_STREQ(szFileName, "song.wav");
    EXPECT_TRUE(bWavFile);
    EXPECT_FALSE(bVocFile);
}

TEST_F(ControlAccessibilityTest, TheValueFieldOffersItsNumber)
{
    Show(ImageBuilder().Data(156, 0, Bytes(2000, 128)).End().Build());
    const AccessibleView view = AccessibleOf(hwndstatic);
    EXPECT_EQ(view.role, QAccessible::StaticText);
    EXPECT_EQ(view.name, "Data Block, bytes long");
    EXPECT_EQ(view.text, "2000");
    EXPECT_TRUE(view.showing);
}

TEST_F(ControlAccessibilityTest, ScrollBarsOfferPositionRangeAndArrows)
{
    // The overview's bar: setting its value drags the thumb there.
    ImageBuilder builder;
    for (int i = 0; i < 299; ++i)
        builder.Marker(WORD(i));
    Show(builder.End().Build());
    SendMessage(hWnd, WM_HSCROLL, SB_TOP, 0);  // the handler sets the range
    int low = -1, high = -1;
    GetScrollRange(hwndblockscroll, SB_CTL, &low, &high);
    AccessibleView bar = AccessibleOf(hwndblockscroll);
    EXPECT_EQ(bar.role, QAccessible::ScrollBar);
    EXPECT_EQ(bar.name, "Blocks");
    ASSERT_TRUE(bar.hasValue);
    EXPECT_EQ(bar.minimum, low);
    EXPECT_EQ(bar.maximum, high);
    ASSERT_GT(high, 121);
    SetAccessibleValue(hwndblockscroll, 120);
    EXPECT_TRUE(PumpUntil([] { return wFilePos == 120; }));
    EXPECT_EQ(AccessibleOf(hwndblockscroll).value, 120);
    DoAccessibleAction(hwndblockscroll, "Scroll Right");
    EXPECT_TRUE(PumpUntil([] { return wFilePos == 121; }));
    EXPECT_EQ(AccessibleOf(hwndblockscroll).value, 121);

    // The filter's arrows: up raises the level, as a click on the upper arrow does.
    std::string level;
    std::vector<std::string> actions;
    QueueDialogDriver([&](HWND dialog) {
        HWND arrows = GetDlgItem(dialog, ID_FILTER_ARROWS);
        actions = AccessibleOf(arrows).actions;
        DoAccessibleAction(arrows, "Scroll Up");
        PumpUntil([&] { return Text(dialog, ID_FILTER_LEVEL) != "8"; });
        level = Text(dialog, ID_FILTER_LEVEL);
    });
    DialogBox(hInst, "FILTER", hWnd, FILTERDLGPROC);
    EXPECT_TRUE(Has(actions, "Scroll Up") && Has(actions, "Scroll Down"));
    EXPECT_EQ(level, "9");
}
