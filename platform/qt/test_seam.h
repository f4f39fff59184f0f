// What tests use to run the window program in-process under the offscreen platform: pumping
// events, answering dialogs by control id, and reading menus, controls and client pixels.
#pragma once

#include "platform/dialog.h"
#include "platform/menu.h"

#include <QImage>
#include <QMimeData>

#include <functional>
#include <string>
#include <vector>

// Creates the application once per process on the offscreen platform, unattended.
void StartTestApplication();
void SetUnattended(bool unattended);
// Delivers events, posted messages, timers due and paints until nothing is pending.
void PumpEvents();
// Makes the client area of the top-level window `frame` width × height (as far as allowed).
void ResizeClient(HWND frame, int width, int height);
// The whole top-level window (frame) size.
void FrameSize(HWND frame, int* width, int* height);

// Closes the top-level window as the user does with the frame's close button.
void RequestClose(HWND frame);

// Client area pixels of a top-level window.
QImage ClientPixels(HWND hwnd);
COLORREF ClientPixel(HWND hwnd, int x, int y);
// A control's place in its parent's client area.
RECT ControlRect(HWND control);
std::string ControlTextOf(HWND control);
// Whether the control has keyboard focus.
bool HasFocus(HWND control);

// Menu bar: pop-up titles by position, and the ones placed at the right end.
std::vector<std::string> MenuPopupTitles(HWND hwnd);
std::vector<std::string> MenuRightEndTitles(HWND hwnd);
// Item texts of pop-up `position`, "" for separators.
std::vector<std::string> MenuItemTexts(HWND hwnd, int position);
// The shortcut shown beside item `id` ("Ctrl+O"), "" for none.
std::string MenuItemShortcut(HWND hwnd, UINT id);
// Chooses a menu item as the user would; false when the user could not (no such item, or it or
// its pop-up is grayed).
bool ChooseMenuItem(HWND hwnd, UINT id);
// Where the title of pop-up `position` lies in the menu bar, and the bar's width.
RECT MenuTitleRect(HWND hwnd, int position);
int MenuBarWidth(HWND hwnd);
// The child windows in the order they were made (a dialog's: its template's controls).
std::vector<HWND> ChildWindows(HWND parent);
// Whether a static text, radio button or check box shows all of its text in its place (other
// controls: true).
bool ControlTextFits(HWND control);
// The name a screen reader speaks for a control.
std::string AccessibleNameOf(HWND control);

// The next dialog runs `driver` inside its loop, after WM_INITDIALOG; a dialog still open when
// its driver returns is cancelled.
void QueueDialogDriver(std::function<void(HWND dialog)> driver);
const std::vector<std::string>& DialogLog();
void ClearDialogLog();
// A user's actions on a control of a running dialog (or a child of any window); typed text is
// held to the edit's limit.
void DriveSetText(HWND dialog, int id, const char* text);
void DriveSelect(HWND dialog, int id, int index);
void DriveDoubleClick(HWND dialog, int id, int index);
void DrivePress(HWND dialog, int id);
void DriveFocus(HWND control);
// A click on a scroll bar's upper (or left) arrow, or on its lower (or right) one.
void DriveScrollArrow(HWND dialog, int id, bool up);
enum class DriveKeyName { Enter, Escape };
void DriveKey(HWND dialog, DriveKeyName key);
// Types the key sequence `keys` ("Ctrl+O", "F1") into the top-level window of `window` (null: the
// window with the keyboard focus) as the window system delivers keys, so that shortcuts and modal
// blocking apply; `activate` first makes that window the active one, as a click on it would.
void PressKeys(HWND window, const char* keys, bool activate);

// A drag from another program carrying `data` over the client area of `window`, as the window
// system delivers it (entering, then a move): whether the window takes it. With `drop`, a drag
// taken is then dropped there (the result: whether the drop was taken); otherwise it leaves.
bool DragOver(HWND window, const QMimeData& data, bool drop);

bool HelpWindowOpen();
// The file name of the page the help window shows, "" when it is closed; the number of pictures
// on that page, or -1 when one of them cannot be loaded.
std::string HelpWindowPage();
int HelpPageImagesLoaded();
// The pictures of the page the help window shows: each one's own width, the width it takes on the
// page, and the width of the image drawn there.
struct HelpPictureWidths {
    int own, shown, drawn;
};
std::vector<HelpPictureWidths> HelpPagePictures();
// Whether the help window shows its horizontal scroll bar.
bool HelpScrollsSideways();
// Shows the help page `page` (a file name) as following a link to it does; sizes the help window.
void ShowHelpPage(const char* page);
void ResizeHelpWindow(int width, int height);
// Stands for another running copy, to start a window as the second copy would.
HINSTANCE SimulatedPreviousInstance();
