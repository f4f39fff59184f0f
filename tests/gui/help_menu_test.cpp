// The Help command and the Help menu's place: one menu bar with Help at its right end, the help
// window opened at its index page; and the names screen readers speak for dialog controls.
#include "tests/support/window_fixture.h"

#include "platform/help.h"

// Exercises the Help command, the layout of the menu bar, the accessible names of dialog inputs
// and the scaling of pictures in the help window. The fixture starts the program before each test,
// so the global hWnd is usable from the first line. Choosing a menu item only posts its command,
// so the tests pump events before they look at the help window. Dialogs are modal, so what a test
// wants to read inside one is queued beforehand.
class HelpMenuTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        Start();
    }
};

TEST_F(HelpMenuTest, HelpCommandOpensTheIndexWithThePictureOfTheWindow)
{
    ASSERT_TRUE(ChooseMenuItem(hWnd, CMD_HELP));
    PumpEvents();
    EXPECT_EQ(Count(CMD_HELP), 1);
    ASSERT_TRUE(HelpWindowOpen());
    EXPECT_EQ(HelpWindowPage(), "index.html");
    EXPECT_EQ(HelpPageImagesLoaded(), 1);
    // Closing the main window must take the help window with it, although nothing closes that one
    // directly.
    SendMessage(hWnd, WM_CLOSE, 0, 0);
    PumpEvents();
    EXPECT_FALSE(HelpWindowOpen());
}

TEST_F(HelpMenuTest, HelpIsTheLastTitleOfTheOneBarAtItsRightEnd)
{
    ResizeClient(hWnd, 700, 400);
    const RECT file = MenuTitleRect(hWnd, MENU_POS_FILE), compression = MenuTitleRect(hWnd, MENU_POS_COMPRESSION),
               help = MenuTitleRect(hWnd, MENU_POS_HELP);
    ASSERT_GT(help.right, help.left);
    EXPECT_EQ(help.top, file.top) << "on the same row as File";
    // A title that merely followed Compression would start right beside it, so the gap of 100
    // pixels tells right alignment from plain order.
    EXPECT_GT(help.left, compression.right + 100) << "apart from the others";
    // On a bar 700 pixels wide, a right edge of 688 or more passes.
    EXPECT_GE(help.right, MenuBarWidth(hWnd) - 12) << "at the right end";
    EXPECT_EQ(MenuRightEndTitles(hWnd), std::vector<std::string>{"&Help"});
}

TEST_F(HelpMenuTest, DialogInputsAreNamedByTheirLabels)
{
    struct Case {
        const char* dialog;
        int id;
        const char* name;
    };
    const Case cases[] = {
        {"DATASETTINGS", ID_DATA_RATE, "Sampling Rate"},
        {"DATASETTINGS", ID_DATA_PACKING, "Packing Format"},
        {"DATASETTINGS", ID_DATA_OK, "Ok"},
        {"DATASETTINGS", ID_DATA_CANCEL, "Cancel"},
        {"INSERTBLOCK", ID_INSERT_TYPE, "Block Type"},
        {"ECHO", ID_ECHO_COUNT, "Number of Echoes:"},
        {"FILTER", ID_FILTER_LEVEL, "Filter Level:"},
        {"OPENFILE", ID_FILE_ENTRY, "Open File Name:"},
        {"OPENFILE", ID_FILE_LIST, "Files in"},
        {"SETTINGSBOX", ID_DEVICE_INPUTS, "Input Device:"},
        {"SETTINGSBOX", ID_DEVICE_OUTPUTS, "Output Device:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.dialog) + " " + std::to_string(c.id));
        // Starts empty, so a driver that never ran fails the comparison, since no expected name is
        // empty.
        std::string name;
        // Queued before DialogBox because that call blocks until the dialog ends; capturing by
        // reference works because name and c outlive the call.
        QueueDialogDriver([&](HWND dialog) { name = AccessibleNameOf(GetDlgItem(dialog, c.id)); });
        DialogBox(hInst, c.dialog, hWnd, [](HWND, UINT message, WPARAM wParam, LPARAM) -> BOOL {
            if (message == WM_COMMAND && wParam == 2)
                return TRUE;
            return message == WM_INITDIALOG;
        });
        EXPECT_EQ(name, c.name);
    }
}

TEST_F(HelpMenuTest, PicturesFitTheHelpWindowScaledDownNeverUp)
{
    ASSERT_TRUE(ChooseMenuItem(hWnd, CMD_HELP));
    PumpEvents();
    struct Size {
        int width, height;
        bool narrower;  // than the pictures, which then shrink
    };
    // The default size first: 640 × 480, as wide as the picture of the window.
    for (const Size size : {Size{0, 0, true}, Size{1200, 800, false}, Size{420, 300, true}, Size{640, 480, true}}) {
        // Width 0 in the first row means no resize, so the size the window opened with is tested.
        if (size.width)
            ResizeHelpWindow(size.width, size.height);
        for (const char* page : {"index.html", "window.html"}) {
            SCOPED_TRACE(std::string(page) + " at " + std::to_string(size.width));
            ShowHelpPage(page);
            PumpEvents();
            const std::vector<HelpPictureWidths> pictures = HelpPagePictures();
            ASSERT_FALSE(pictures.empty());
            EXPECT_FALSE(HelpScrollsSideways());
            for (const HelpPictureWidths& p : pictures) {
                if (size.narrower)
                    EXPECT_LT(p.shown, p.own);
                else
                    EXPECT_EQ(p.shown, p.own) << "never enlarged";
                // Compares the pixels drawn with the width on the page, which catches a picture
                // stretched a second time while painting.
                EXPECT_EQ(p.drawn, p.shown) << "drawn pixel for pixel, so it stays sharp";
            }
        }
    }
}
