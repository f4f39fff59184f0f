// Modal dialogs from the templates, driven by control id while their procedure runs.
#include "platform/controls.h"
#include "platform/qt/native.h"
#include "platform/resources.h"
#include "tests/support/dialog_items.h"
#include "tests/support/window_fixture.h"

#include <QFontMetrics>

namespace {
// One WM_COMMAND as the procedure received it: the control id comes from wParam and the
// notification code from the high word of lParam, the 16-bit Windows layout.
struct Command {
    WPARAM id;
    WORD code;
};
// The dialog procedures are plain functions that can capture nothing, so what they see is kept in
// these globals. They outlive a test, which is why SetUp clears them.
std::vector<Command> commands;
std::vector<UINT> messages;
int endOn = IDOK;  // the command id that ends the dialog (with result 100 + id)

// Records each message before deciding anything, so messages.front() is the first one sent. It
// ends the dialog with 100 + id, which tells a chosen button apart from the -1 of a dialog that
// was left open or not found; other commands are recorded and left unhandled.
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
        SendDlgItemMessage(dialog, ID_FILE_ENTRY, EM_LIMITTEXT, 80, 0);
        for (const char* name : {"a.voc", "b.voc", "[sub]"})
            SendDlgItemMessage(dialog, ID_FILE_LIST, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
        CheckRadioButton(dialog, ID_FILE_VOC, ID_FILE_SND, ID_FILE_VOC);
        return TRUE;
    }
    // The range test needs the radio buttons' ids to be consecutive from ID_FILE_VOC to
    // ID_FILE_SND. Clicking one only sends the command; this call is what moves the check mark.
    if (message == WM_COMMAND && int(wParam) >= ID_FILE_VOC && int(wParam) <= ID_FILE_SND)
        CheckRadioButton(dialog, ID_FILE_VOC, ID_FILE_SND, int(wParam));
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
        endOn = IDOK;
        Start();
    }
};

TEST_F(DialogTest, OkEndsTheDialogWithTheProcedureResult)
{
    QueueDialogDriver([](HWND dialog) { DrivePress(dialog, ID_ABOUT_OK); });
    EXPECT_EQ(DialogBox(hInst, "AboutBox", hWnd, RecordingProc), 100 + ID_ABOUT_OK);
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.front(), UINT(WM_INITDIALOG));
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].code, BN_CLICKED);
    EXPECT_EQ(DialogLog(), std::vector<std::string>{"ABOUTBOX"});
}

TEST_F(DialogTest, EnterSendsTheDefaultButtonAndEscapeSendsCancel)
{
    // With Cancel as the ending id, the OK that Enter sends is recorded but leaves the dialog
    // open, so Escape can be tried in the same run.
    endOn = ID_FILE_CANCEL;
    QueueDialogDriver([](HWND dialog) {
        DriveSetText(dialog, ID_FILE_ENTRY, "x");
        SetFocus(GetDlgItem(dialog, ID_FILE_ENTRY));
        DriveKey(dialog, DriveKeyName::Enter);
        EXPECT_TRUE(Has(ID_FILE_OK, BN_CLICKED));
        DriveKey(dialog, DriveKeyName::Escape);
    });
    EXPECT_EQ(DialogBox(hInst, "OPENFILE", hWnd, RecordingProc), 100 + ID_FILE_CANCEL);
}

TEST_F(DialogTest, ControlsAreDrivenByIdWhileTheProcedureRuns)
{
    std::string entry, selected;
    UINT checkedVoc = 9, checkedWav = 9;
    QueueDialogDriver([&](HWND dialog) {
        DriveSetText(dialog, ID_FILE_ENTRY, "song.wav");
        DriveSelect(dialog, ID_FILE_LIST, 1);
        DrivePress(dialog, ID_FILE_WAV);
        char text[100];
        GetDlgItemText(dialog, ID_FILE_ENTRY, text, sizeof text);
        entry = text;
        LRESULT row = SendDlgItemMessage(dialog, ID_FILE_LIST, LB_GETCURSEL, 0, 0);
        // Rows count from 0, so row 1 is "b.voc". The buffer held the entry's text until now,
        // which is why that was copied into entry first.
        SendDlgItemMessage(dialog, ID_FILE_LIST, LB_GETTEXT, WPARAM(row), reinterpret_cast<LPARAM>(text));
        selected = text;
        checkedVoc = IsDlgButtonChecked(dialog, ID_FILE_VOC);
        checkedWav = IsDlgButtonChecked(dialog, ID_FILE_WAV);
        DrivePress(dialog, ID_FILE_OK);
    });
    EXPECT_EQ(DialogBox(hInst, "openfile", hWnd, FileListProc), 100 + ID_FILE_OK);
    EXPECT_EQ(entry, "song.wav");
    EXPECT_TRUE(Has(ID_FILE_ENTRY, EN_CHANGE));
    EXPECT_TRUE(Has(ID_FILE_LIST, LBN_SELCHANGE));
    EXPECT_EQ(selected, "b.voc");
    EXPECT_TRUE(Has(ID_FILE_WAV, BN_CLICKED));
    EXPECT_EQ(checkedVoc, 0u);
    EXPECT_EQ(checkedWav, 1u);
}

// The File Data dialog limits its rate field to 5 typed characters, then puts the current rate
// there; a rate of 200000 Hz must be shown whole so that "Ok" reads it (and lowers it), not read
// back as 20000. What the user types is still held to the limit.
TEST_F(DialogTest, TextLimitRestrictsTypingNotTheProgramsOwnText)
{
    std::string shown, typed;
    QueueDialogDriver([&](HWND dialog) {
        SendDlgItemMessage(dialog, ID_DATA_RATE, EM_LIMITTEXT, 5, 0);
        SetDlgItemText(dialog, ID_DATA_RATE, "200000");
        char text[16];
        GetDlgItemText(dialog, ID_DATA_RATE, text, sizeof text);
        shown = text;
        DriveSetText(dialog, ID_DATA_RATE, "1234567");
        GetDlgItemText(dialog, ID_DATA_RATE, text, sizeof text);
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
        DrivePress(dialog, ID_FILE_SND);  // RecordingProc does not check it
        // FileListProc would have answered the click with CheckRadioButton; here nothing does, so
        // the button stays unchecked although its click was sent.
        after = IsDlgButtonChecked(dialog, ID_FILE_SND);
        DrivePress(dialog, ID_FILE_OK);
    });
    DialogBox(hInst, "OPENFILE", hWnd, RecordingProc);
    EXPECT_TRUE(Has(ID_FILE_SND, BN_CLICKED));
    EXPECT_EQ(after, 0u);
}

TEST_F(DialogTest, DropDownListsTakeEntriesAndReportTheChoice)
{
    LRESULT choice = -2;
    std::string text;
    QueueDialogDriver([&](HWND dialog) {
        for (const char* device : {"<none>", "default", "hw:0"})
            SendDlgItemMessage(dialog, ID_DEVICE_INPUTS, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(device));
        EXPECT_EQ(SendDlgItemMessage(dialog, ID_DEVICE_INPUTS, CB_GETCOUNT, 0, 0), 3);
        EXPECT_EQ(SendDlgItemMessage(dialog, ID_DEVICE_INPUTS, CB_SETCURSEL, 1, 0), 1);
        EXPECT_EQ(SendDlgItemMessage(dialog, ID_DEVICE_INPUTS, CB_SETCURSEL, 7, 0), CB_ERR);
        DriveSelect(dialog, ID_DEVICE_INPUTS, 2);
        choice = SendDlgItemMessage(dialog, ID_DEVICE_INPUTS, CB_GETCURSEL, 0, 0);
        char buffer[32];
        SendDlgItemMessage(dialog, ID_DEVICE_INPUTS, CB_GETLBTEXT, WPARAM(choice), reinterpret_cast<LPARAM>(buffer));
        text = buffer;
        SendDlgItemMessage(dialog, ID_DEVICE_INPUTS, CB_RESETCONTENT, 0, 0);
        EXPECT_EQ(SendDlgItemMessage(dialog, ID_DEVICE_INPUTS, CB_GETCOUNT, 0, 0), 0);
        DrivePress(dialog, ID_DEVICE_OK);
    });
    DialogBox(hInst, "SettingsBox", hWnd, RecordingProc);
    EXPECT_EQ(choice, 2);
    EXPECT_EQ(text, "hw:0");
    EXPECT_TRUE(Has(ID_DEVICE_INPUTS, CBN_SELCHANGE));
}

TEST_F(DialogTest, ControlsArePlacedInDialogUnits)
{
    // The low word is the width unit and the high word the height unit. A dialog unit is a quarter
    // of the first across and an eighth of the second down: with units of 8 and 16, the button's
    // left edge is at 54 * 8 / 4 = 108 and its top at 86 * 16 / 8 = 172.
    const LONG base = GetDialogBaseUnits();
    RECT ok{};
    QueueDialogDriver([&](HWND dialog) {
        ok = ControlRect(GetDlgItem(dialog, ID_ABOUT_OK));
        DrivePress(dialog, ID_ABOUT_OK);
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
    // With -1 here RecordingProc does not end the dialog even on IDCANCEL, so the layer has to
    // close it by itself and return -1.
    endOn = -1;
    QueueDialogDriver([](HWND) {});
    EXPECT_EQ(DialogBox(hInst, "ECHO", hWnd, RecordingProc), -1);
    EXPECT_TRUE(Has(IDCANCEL, BN_CLICKED));
    // An unknown name gives the same -1, so the IDCANCEL recorded above is what shows that the
    // first dialog really opened.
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
    // The limits are those of the type asked for: 4294967295 is read unsigned but 4294967296 is
    // not, and signed reading ends at 2147483647. Blanks around the number are accepted; a minus
    // sign in an unsigned reading, a trailing letter or no text at all gives failure and 0.
    const Case cases[] = {
        {"42", FALSE, TRUE, 42},
        {"  17 ", FALSE, TRUE, 17},
        {"-5", TRUE, TRUE, UINT(-5)},
        {"-5", FALSE, FALSE, 0},
        {"4x", FALSE, FALSE, 0},
        {"", FALSE, FALSE, 0},
        {"4294967295", FALSE, TRUE, 4294967295u},
        {"4294967296", FALSE, FALSE, 0},
        {"2147483648", TRUE, FALSE, 0},
        {"-2147483648", TRUE, TRUE, 0x80000000u},
    };
    std::vector<std::pair<BOOL, UINT>> results;
    std::string written;
    QueueDialogDriver([&](HWND dialog) {
        for (const Case& c : cases) {
            SetDlgItemText(dialog, ID_FILE_ENTRY, c.text);
            BOOL ok = 7;
            UINT v = GetDlgItemInt(dialog, ID_FILE_ENTRY, &ok, c.isSigned);
            results.push_back({ok, v});
        }
        // Written as signed this gives "-12"; the same bits written as unsigned would read
        // 4294967284.
        SetDlgItemInt(dialog, ID_FILE_ENTRY, UINT(-12), TRUE);
        char text[20];
        GetDlgItemText(dialog, ID_FILE_ENTRY, text, sizeof text);
        written = text;
        DrivePress(dialog, ID_FILE_OK);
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
    for (const char* name :
         {"ABOUTBOX", "AMPLIFY", "ECHO", "FILTER", "DATASETTINGS", "INSERTBLOCK", "OPENFILE", "SETTINGSBOX"}) {
        const DialogResource* resource = FindDialogResource(name);
        ASSERT_NE(resource, nullptr) << name;
        std::vector<std::string> cut;
        QueueDialogDriver([&](HWND dialog) {
            const std::vector<HWND> controls = ChildWindows(dialog);
            // Controls and template items are paired by position below, so their counts must
            // agree. A failed ASSERT leaves only this lambda, and the test itself goes on.
            ASSERT_EQ(controls.size(), resource->items.size());
            // A height under 16 dialog units is less than two lines of 8, so such a text has one
            // line and must fit across. The misfits are collected by text, which names them in the
            // failure message.
            for (std::size_t i = 0; i < controls.size(); ++i)
                if ((resource->items[i].kind == DialogItemKind::Static ||
                     resource->items[i].kind == DialogItemKind::RadioButton ||
                     resource->items[i].kind == DialogItemKind::CheckBox) &&
                    resource->items[i].cy < 16 && !ControlTextFits(controls[i]))
                    cut.push_back(resource->items[i].text);
        });
        // A procedure that leaves every control to the layer; the unattended driver ends it.
        DialogBox(hInst, name, hWnd,
                  [](HWND, UINT message, WPARAM, LPARAM) -> BOOL { return message == WM_INITDIALOG; });
        EXPECT_EQ(cut, std::vector<std::string>{}) << name;
    }
}

// A text that wraps into more lines than its place was given shows every one of them: on the
// About box's picture each line of the program's description is whole inside the text's box, as
// many lines as the text wraps into in this font.
TEST_F(DialogTest, WrappedTextsShowEveryLine)
{
    const char* text = "Digital Recorder/Player/Editor for Multimedia Windows";
    QImage shot;
    RECT box{};
    bool fits = false;
    QueueDialogDriver([&](HWND dialog) {
        // Lets the dialog paint before its picture is taken.
        PumpEvents();
        HWND control = GetDlgItem(dialog, ID_ABOUT_SUBTITLE);
        fits = ControlTextFits(control);
        box = ControlRect(control);
        shot = ClientPixels(dialog);
    });
    DialogBox(hInst, "ABOUTBOX", hWnd,
              [](HWND, UINT message, WPARAM, LPARAM) -> BOOL { return message == WM_INITDIALOG; });
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(fits);
    // Rows of the box with ink in them, in runs: one run per line of text.
    auto inked = [&](int y) {
        // One pixel darker than middle gray anywhere across the box is enough to count the row.
        // Paler pixels at the edges of smoothed letters do not count, which helps keep the gaps
        // between lines empty.
        for (int x = box.left; x < box.right; ++x)
            if (qGray(shot.pixel(x, y)) < 128)
                return true;
        return false;
    };
    std::vector<std::pair<int, int>> lines;  // first row, rows
    for (int y = box.top; y < box.bottom && y < shot.height(); ++y)
        if (inked(y)) {
            // A row that does not follow directly on the last run starts a new one: after rows 10
            // to 14, stored as {10, 5}, row 15 would extend the run, while row 18 opens {18, 0},
            // which the line below counts up to 1.
            if (lines.empty() || lines.back().first + lines.back().second != y)
                lines.push_back({y, 0});
            ++lines.back().second;
        }
    QFontMetrics metrics(LayerFont());
    const QRect wrapped =
        metrics.boundingRect(QRect(0, 0, box.right - box.left, 1000), Qt::AlignHCenter | Qt::TextWordWrap, text);
    // The wrapped height has no leading after its last line, so one is added before dividing. With
    // a line spacing of 16 and a leading of 2, two lines are 30 high: (30 + 2) / 16 is 2, where 30
    // / 16 would give 1.
    const int expected = (wrapped.height() + metrics.leading()) / metrics.lineSpacing();
    EXPECT_GE(expected, 2) << "the text wraps in this font";
    ASSERT_EQ(int(lines.size()), expected);
    for (const auto& [top, rows] : lines)
        EXPECT_GE(rows, metrics.capHeight()) << "the line at row " << top << " shows whole letters";
    EXPECT_LT(lines.back().first + lines.back().second, box.bottom) << "the last line is not cut by the box";
}

// A procedure may end its dialog from the first control's focus notification, which comes while
// the dialog is being shown.
TEST_F(DialogTest, EndingOnTheFirstFocusEndsTheDialog)
{
    // No driver is needed, since the procedure ends the dialog itself. Returning TRUE for
    // WM_INITDIALOG leaves the focus to the dialog, which gives it to the first control, and that
    // sends the EN_SETFOCUS waited for here.
    const int result =
        DialogBox(hInst, "ECHO", hWnd, [](HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) -> BOOL {
            if (message == WM_COMMAND && int(wParam) == ID_ECHO_LENGTH && HIWORD(lParam) == EN_SETFOCUS)
                EndDialog(dialog, 7);
            return message == WM_INITDIALOG;
        });
    EXPECT_EQ(result, 7);
}
