// Modal dialogs from the templates, driven by control id while their procedure runs.
#include "platform/controls.h"
#include "platform/resources.h"
#include "tests/support/dialog_items.h"
#include "tests/support/window_fixture.h"

namespace {
struct Command {
    WPARAM id;
    WORD code;
};
std::vector<Command> commands;
std::vector<UINT> messages;
int endOn = 1;  // the command id that ends the dialog (with result 100 + id)

BOOL RecordingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    messages.push_back(message);
    if (message == WM_INITDIALOG)
        return TRUE;
    if (message == WM_COMMAND) {
        commands.push_back({wParam, HIWORD(lParam)});
        if (int(wParam) == endOn) {
            EndDialog(dialog, 100 + int(wParam));
            return TRUE;
        }
    }
    return FALSE;
}

// The file dialog's procedure in miniature: fills the list, checks the radio button chosen.
BOOL FileListProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    RecordingProc(dialog, message, wParam, lParam);
    if (message == WM_INITDIALOG) {
        SendDlgItemMessage(dialog, 16, EM_LIMITTEXT, 80, 0);
        for (const char* name : {"a.voc", "b.voc", "[sub]"})
            SendDlgItemMessage(dialog, 18, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
        CheckRadioButton(dialog, 20, 22, 20);
        return TRUE;
    }
    if (message == WM_COMMAND && wParam >= 20 && wParam <= 22)
        CheckRadioButton(dialog, 20, 22, int(wParam));
    return FALSE;
}

bool Has(WPARAM id, WORD code)
{
    for (const Command& c : commands)
        if (c.id == id && c.code == code)
            return true;
    return false;
}
}  // namespace

class DialogTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        commands.clear();
        messages.clear();
        endOn = 1;
        Start();
    }
};

TEST_F(DialogTest, OkEndsTheDialogWithTheProcedureResult)
{
    QueueDialogDriver([](HWND dialog) { DrivePress(dialog, 1); });
    EXPECT_EQ(DialogBox(hInst, "AboutBox", hWnd, RecordingProc), 101);
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.front(), UINT(WM_INITDIALOG));
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].code, BN_CLICKED);
    EXPECT_EQ(DialogLog(), std::vector<std::string>{"ABOUTBOX"});
}

TEST_F(DialogTest, EnterSendsTheDefaultButtonAndEscapeSendsCancel)
{
    endOn = 2;
    QueueDialogDriver([](HWND dialog) {
        DriveSetText(dialog, 16, "x");
        SetFocus(GetDlgItem(dialog, 16));
        DriveKey(dialog, DriveKeyName::Enter);
        EXPECT_TRUE(Has(1, BN_CLICKED));
        DriveKey(dialog, DriveKeyName::Escape);
    });
    EXPECT_EQ(DialogBox(hInst, "OPENFILE", hWnd, RecordingProc), 102);
}

TEST_F(DialogTest, ControlsAreDrivenByIdWhileTheProcedureRuns)
{
    std::string entry, selected;
    UINT checked20 = 9, checked21 = 9;
    QueueDialogDriver([&](HWND dialog) {
        DriveSetText(dialog, 16, "song.wav");
        DriveSelect(dialog, 18, 1);
        DrivePress(dialog, 21);
        char text[100];
        GetDlgItemText(dialog, 16, text, sizeof text);
        entry = text;
        LRESULT row = SendDlgItemMessage(dialog, 18, LB_GETCURSEL, 0, 0);
        SendDlgItemMessage(dialog, 18, LB_GETTEXT, WPARAM(row), reinterpret_cast<LPARAM>(text));
        selected = text;
        checked20 = IsDlgButtonChecked(dialog, 20);
        checked21 = IsDlgButtonChecked(dialog, 21);
        DrivePress(dialog, 1);
    });
    EXPECT_EQ(DialogBox(hInst, "openfile", hWnd, FileListProc), 101);
    EXPECT_EQ(entry, "song.wav");
    EXPECT_TRUE(Has(16, EN_CHANGE));
    EXPECT_TRUE(Has(18, LBN_SELCHANGE));
    EXPECT_EQ(selected, "b.voc");
    EXPECT_TRUE(Has(21, BN_CLICKED));
    EXPECT_EQ(checked20, 0u);
    EXPECT_EQ(checked21, 1u);
}

// The File Data dialog limits its rate field to 5 typed characters, then puts the current rate
// there; a rate of 200000 Hz must be shown whole so that "Ok" reads it (and lowers it), not read
// back as 20000. What the user types is still held to the limit.
TEST_F(DialogTest, TextLimitRestrictsTypingNotTheProgramsOwnText)
{
    std::string shown, typed;
    QueueDialogDriver([&](HWND dialog) {
        SendDlgItemMessage(dialog, 2, EM_LIMITTEXT, 5, 0);
        SetDlgItemText(dialog, 2, "200000");
        char text[16];
        GetDlgItemText(dialog, 2, text, sizeof text);
        shown = text;
        DriveSetText(dialog, 2, "1234567");
        GetDlgItemText(dialog, 2, text, sizeof text);
        typed = text;
    });
    DialogBox(hInst, "DATASETTINGS", hWnd, RecordingProc);
    EXPECT_EQ(shown, "200000");
    EXPECT_EQ(typed, "12345");
}

TEST_F(DialogTest, RadioButtonsAreCheckedOnlyByTheProcedure)
{
    UINT after = 9;
    QueueDialogDriver([&](HWND dialog) {
        DrivePress(dialog, 22);  // RecordingProc does not check it
        after = IsDlgButtonChecked(dialog, 22);
        DrivePress(dialog, 1);
    });
    DialogBox(hInst, "OPENFILE", hWnd, RecordingProc);
    EXPECT_TRUE(Has(22, BN_CLICKED));
    EXPECT_EQ(after, 0u);
}

TEST_F(DialogTest, DropDownListsTakeEntriesAndReportTheChoice)
{
    LRESULT choice = -2;
    std::string text;
    QueueDialogDriver([&](HWND dialog) {
        for (const char* device : {"<none>", "default", "hw:0"})
            SendDlgItemMessage(dialog, 3, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(device));
        EXPECT_EQ(SendDlgItemMessage(dialog, 3, CB_GETCOUNT, 0, 0), 3);
        EXPECT_EQ(SendDlgItemMessage(dialog, 3, CB_SETCURSEL, 1, 0), 1);
        EXPECT_EQ(SendDlgItemMessage(dialog, 3, CB_SETCURSEL, 7, 0), CB_ERR);
        DriveSelect(dialog, 3, 2);
        choice = SendDlgItemMessage(dialog, 3, CB_GETCURSEL, 0, 0);
        char buffer[32];
        SendDlgItemMessage(dialog, 3, CB_GETLBTEXT, WPARAM(choice), reinterpret_cast<LPARAM>(buffer));
        text = buffer;
        SendDlgItemMessage(dialog, 3, CB_RESETCONTENT, 0, 0);
        EXPECT_EQ(SendDlgItemMessage(dialog, 3, CB_GETCOUNT, 0, 0), 0);
        DrivePress(dialog, 1);
    });
    DialogBox(hInst, "SettingsBox", hWnd, RecordingProc);
    EXPECT_EQ(choice, 2);
    EXPECT_EQ(text, "hw:0");
    EXPECT_TRUE(Has(3, CBN_SELCHANGE));
}

TEST_F(DialogTest, ControlsArePlacedInDialogUnits)
{
    const LONG base = GetDialogBaseUnits();
    RECT ok{};
    QueueDialogDriver([&](HWND dialog) {
        ok = ControlRect(GetDlgItem(dialog, 1));
        DrivePress(dialog, 1);
    });
    DialogBox(hInst, "ABOUTBOX", hWnd, RecordingProc);
    // "OK" at 54,86 and 32x12 dialog units.
    const int bx = LOWORD(base), by = HIWORD(base);
    TEXTMETRIC tm;
    GetTextMetrics(nullptr, &tm);
    EXPECT_EQ(by, tm.tmHeight);
    EXPECT_GE(bx, tm.tmAveCharWidth / 2);
    EXPECT_LE(bx, tm.tmAveCharWidth * 2);
    EXPECT_EQ(ok.left, 54 * bx / 4);
    EXPECT_EQ(ok.top, 86 * by / 8);
    EXPECT_EQ(ok.right - ok.left, 32 * bx / 4);
    EXPECT_EQ(ok.bottom - ok.top, 12 * by / 8);
}

TEST_F(DialogTest, ADialogLeftOpenIsCancelledAndAnUnknownOneFails)
{
    endOn = -1;
    QueueDialogDriver([](HWND) {});
    EXPECT_EQ(DialogBox(hInst, "ECHO", hWnd, RecordingProc), -1);
    EXPECT_TRUE(Has(2, BN_CLICKED));
    EXPECT_EQ(DialogBox(hInst, "NOSUCHDIALOG", hWnd, RecordingProc), -1);
}

TEST_F(DialogTest, DialogItemNumbersReadAsWritten)
{
    struct Case {
        const char* text;
        BOOL isSigned;
        BOOL ok;
        UINT value;
    };
    const Case cases[] = {
        {"42", FALSE, TRUE, 42},     {"  17 ", FALSE, TRUE, 17},  {"-5", TRUE, TRUE, UINT(-5)},
        {"-5", FALSE, FALSE, 0},     {"4x", FALSE, FALSE, 0},     {"", FALSE, FALSE, 0},
        {"4294967295", FALSE, TRUE, 4294967295u}, {"4294967296", FALSE, FALSE, 0}, {"2147483648", TRUE, FALSE, 0},
        {"-2147483648", TRUE, TRUE, 0x80000000u},
    };
    std::vector<std::pair<BOOL, UINT>> results;
    std::string written;
    QueueDialogDriver([&](HWND dialog) {
        for (const Case& c : cases) {
            SetDlgItemText(dialog, 16, c.text);
            BOOL ok = 7;
            UINT v = GetDlgItemInt(dialog, 16, &ok, c.isSigned);
            results.push_back({ok, v});
        }
        SetDlgItemInt(dialog, 16, UINT(-12), TRUE);
        char text[20];
        GetDlgItemText(dialog, 16, text, sizeof text);
        written = text;
        DrivePress(dialog, 1);
    });
    DialogBox(hInst, "OPENFILE", hWnd, RecordingProc);
    ASSERT_EQ(results.size(), std::size(cases));
    for (std::size_t i = 0; i < results.size(); ++i) {
        EXPECT_EQ(results[i].first, cases[i].ok) << '"' << cases[i].text << '"';
        EXPECT_EQ(results[i].second, cases[i].value) << '"' << cases[i].text << '"';
    }
    EXPECT_EQ(written, "-12");
}

TEST_F(DialogTest, OneLineTextsShowWhole)
{
    for (const char* name : {"ABOUTBOX", "AMPLIFY", "ECHO", "FILTER", "DATASETTINGS", "INSERTBLOCK", "OPENFILE", "SETTINGSBOX"}) {
        const DialogResource* resource = FindDialogResource(name);
        ASSERT_NE(resource, nullptr) << name;
        std::vector<std::string> cut;
        QueueDialogDriver([&](HWND dialog) {
            const std::vector<HWND> controls = ChildWindows(dialog);
            ASSERT_EQ(controls.size(), resource->items.size());
            for (std::size_t i = 0; i < controls.size(); ++i)
                if ((resource->items[i].kind == DialogItemKind::Static ||
                     resource->items[i].kind == DialogItemKind::RadioButton ||
                     resource->items[i].kind == DialogItemKind::CheckBox) &&
                    resource->items[i].cy < 16 && !ControlTextFits(controls[i]))
                    cut.push_back(resource->items[i].text);
        });
        // A procedure that leaves every control to the layer; the unattended driver ends it.
        DialogBox(hInst, name, hWnd, [](HWND, UINT message, WPARAM, LPARAM) -> BOOL { return message == WM_INITDIALOG; });
        EXPECT_EQ(cut, std::vector<std::string>{}) << name;
    }
}

// A procedure may end its dialog from the first control's focus notification, which comes while
// the dialog is being shown.
TEST_F(DialogTest, EndingOnTheFirstFocusEndsTheDialog)
{
    const int result = DialogBox(hInst, "ECHO", hWnd, [](HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) -> BOOL {
        if (message == WM_COMMAND && wParam == 1 && HIWORD(lParam) == EN_SETFOCUS)
            EndDialog(dialog, 7);
        return message == WM_INITDIALOG;
    });
    EXPECT_EQ(result, 7);
}
