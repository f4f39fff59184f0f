// What tests use to run the window program in-process under the offscreen platform: pumping
// events, answering dialogs by control id, and reading menus, controls and client pixels.
#pragma once

#include "platform/dialog.h"
#include "platform/gdi.h"
#include "platform/menu.h"

#include <QAccessible>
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

// Client area pixels of a top-level window or a dialog.
QImage ClientPixels(HWND hwnd);
COLORREF ClientPixel(HWND hwnd, int x, int y);
// What the screen shows of the client area (the toolkit's backing store), which follows the
// pixels above only when the widget has been painted.
QImage ShownClientPixels(HWND hwnd);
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
// A control as a screen reader meets it: role, name, the text its text interface offers, its
// value and range (when it has a value), its actions and its states.
struct AccessibleView {
    QAccessible::Role role = QAccessible::NoRole;
    std::string name, text;
    bool hasValue = false;
    double value = 0, minimum = 0, maximum = 0;
    std::vector<std::string> actions;
    bool enabled = false, focused = false, checkable = false, checked = false, showing = false;
};
AccessibleView AccessibleOf(HWND control);
// A screen reader runs the control's action `name`, or sets its value.
void DoAccessibleAction(HWND control, const char* name);
void SetAccessibleValue(HWND control, double value);

// The next dialog runs `driver` inside its loop, after WM_INITDIALOG; a dialog still open when
// its driver returns is cancelled.
void QueueDialogDriver(std::function<void(HWND dialog)> driver);
// The next message box not answered from the queue is shown and runs `driver` inside its loop;
// a box still open when its driver returns ends without an answer.
void QueueMessageBoxDriver(std::function<void()> driver);
const std::vector<std::string>& DialogLog();
// Forgets the dialogs shown and drops the drivers not yet run.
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

// The colour a DC draws text in (black unless set): tests tell text from its background by it.
COLORREF SetTextColor(HDC hdc, COLORREF color);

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
