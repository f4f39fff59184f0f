// Faults found in review of the window layer and the shell, each shown by a failing case.
#include "platform/controls.h"
#include "platform/qt/native.h"
#include "tests/gui/window_fixture.h"

#include <QAction>
#include <QApplication>
#include <QMenu>

namespace {
std::vector<WPARAM> dialogCommands;
BOOL initResult = FALSE;

// A dialog procedure that records its commands and ends only on `endOn`.
int endOn = -1;
BOOL RecordingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_INITDIALOG)
        return initResult;
    if (message == WM_COMMAND) {
        dialogCommands.push_back(wParam);
        if (int(wParam) == endOn)
            EndDialog(dialog, int(wParam));
        return TRUE;
    }
    return FALSE;
}
}  // namespace

class ReviewTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        dialogCommands.clear();
        initResult = FALSE;
        endOn = -1;
        Start();
    }
};

// The File Data dialog limits its rate field to 5 typed characters, then puts the current rate
// there; a rate of 200000 Hz (a block with time constant 251) must be shown whole so that "Ok"
// reads it and lowers it to 22222, not read back as 20000.
TEST_F(ReviewTest, TextLimitRestrictsTypingNotTheProgramsOwnText)
{
    std::string shown;
    QueueDialogDriver([&](HWND dialog) {
        SendDlgItemMessage(dialog, 2, EM_LIMITTEXT, 5, 0);
        SetDlgItemText(dialog, 2, "200000");
        char text[16];
        GetDlgItemText(dialog, 2, text, sizeof text);
        shown = text;
        EndDialog(dialog, 0);
    });
    DialogBox(hInst, "DATASETTINGS", hWnd, RecordingProc);
    EXPECT_EQ(shown, "200000");
}

// Opening and closing a menu leaves the keyboard focus where it was: a value edit that keeps the
// focus across a menu (File > Save, then File > Exit) has not newly taken it, so the file saved in
// between must not count as changed again.
TEST_F(ReviewTest, BrowsingAMenuIsNoFocusChangeForTheValueEdit)
{
    ShowWindow(hwndedit, SW_SHOW);
    DriveFocus(hwndedit);
    ASSERT_TRUE(HasFocus(hwndedit));
    // As after a save with the focus still in the edit.
    bDataSaved = 1;
    bBlockDataChanged = 0;
    QMenu* file = GetMenu(hWnd)->popups[MENU_POS_FILE]->menu();
    file->popup(QPoint(0, 0));
    PumpEvents();
    ASSERT_TRUE(file->isVisible());
    file->hide();
    PumpEvents();
    EXPECT_TRUE(HasFocus(hwndedit));
    EXPECT_EQ(bDataSaved, 1);
    EXPECT_EQ(bBlockDataChanged, 0);
}

// A user cannot reach an item of a grayed pop-up, so the seam's menu choice must not either:
// with "Effe&cts..." grayed at start, choosing Invert (41) sends no command.
TEST_F(ReviewTest, AnItemOfAGrayedPopupCannotBeChosen)
{
    ASSERT_EQ(GetMenuState(GetMenu(hWnd), MENU_POS_EFFECTS, MF_BYPOSITION), MF_GRAYED);
    ChooseMenuItem(hWnd, 41);
    PumpEvents();
    EXPECT_EQ(Count(41), 0);
}

// The message edit shows a message block's text and hands it back for the block when the edit
// had the focus: what the program put there must come back byte for byte, or merely clicking
// into the edit rewrites the block (CR LF line ends of DOS-era files, 8-bit characters).
TEST_F(ReviewTest, MessageEditGivesBackTheTextItWasGiven)
{
    for (const char* text : {"line one\r\nline two", "caf\xE9 au lait"}) {
        SetWindowText(hwndbigedit, text);
        char back[64] = {};
        GetWindowText(hwndbigedit, back, sizeof back);
        EXPECT_EQ(std::string(back), std::string(text));
        EXPECT_EQ(GetWindowTextLength(hwndbigedit), int(std::strlen(text)));
    }
}
