// Internal to the Qt layer: what a window, menu or drawing object stands for on the toolkit side.
#pragma once

#include "platform/dialog.h"
#include "platform/gdi.h"
#include "platform/menu.h"
#include "platform/qt/text.h"
#include "platform/window.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>

#include <map>
#include <string>
#include <vector>

class QAction;
class QDialog;
class QEventLoop;
class QMainWindow;
class QMenuBar;
class QTimer;
class QWidget;

enum class NativeKind {
    Frame,
    PushButton,
    RadioButton,
    CheckBox,
    GroupBox,
    BlackFrame,
    ScrollBar,
    Static,
    Icon,
    Edit,
    MultiEdit,
    ListBox,
    ComboBox,
    Dialog
};

struct WindowClassEntry {
    WNDCLASS wc;
    std::string name;
    std::string menuName;
};

struct MenuObject {
    QMenuBar* bar = nullptr;
    QAction* rightEnd = nullptr;   // the bar's separator; the pop-ups after it sit at the right end (Help)
    std::vector<QAction*> popups;  // by position
    std::map<UINT, QAction*> items;
};

struct GdiObject {
    enum Kind { Pen, Brush, Bitmap, Icon, Cursor } kind;
    QColor color;
    int width = 1;
    QImage image;
    bool stock = false;
    std::string resourceName;  // for bitmaps and icons loaded by name
};

// The text the program last gave a window and what the window showed right after: while it
// still shows that, reading its text gives back exactly those bytes.
struct GivenText {
    std::string bytes;
    QString shown;
    bool latin1 = false;  // the bytes were not UTF-8, so they were read as Latin-1
};

struct NativeWindow {
    NativeKind kind = NativeKind::Frame;
    QWidget* widget = nullptr;  // the frame of a top-level window, the dialog, or the control
    QWidget* client = nullptr;  // the widget whose coordinates are the client area
    QImage backing;             // what the client area shows (top-level windows)
    const WindowClassEntry* cls = nullptr;
    MenuObject* menu = nullptr;
    DWORD style = 0;
    std::vector<HWND> children;
    QRect update;  // bounding box of the update region
    bool updateErase = false;
    bool paintScheduled = false;
    int painting = 0;  // BeginPaint calls not yet ended
    int textLimit = 0;
    GivenText given;
    int scrollMin = 0, scrollMax = 100, scrollPos = 0;
    bool checked = false;
    DLGPROC dialogProc = nullptr;
    bool dialogEnded = false;
    int dialogResult = 0;
    QEventLoop* dialogLoop = nullptr;  // the modal loop of a running dialog
    int defaultId = 1;
    std::string dialogName;
    std::map<UINT, QTimer*> timers;
};

NativeWindow* Native(HWND hwnd);
HWND HandleOf(const QWidget* widget);
void TieHandle(QWidget* widget, HWND hwnd);

// The window's text font (also the dialogs'): the application font, without antialiasing.
QFont LayerFont();
QColor ToQColor(COLORREF color);
COLORREF FromQColor(QColor color);
// Window texts: what the program gave is kept so that reading it back gives the same bytes.
void RememberGivenText(HWND hwnd, const char* text);
QByteArray WindowTextBytes(HWND hwnd);

// Controls (controls.cpp).
HWND CreateControl(NativeKind kind, const char* text, DWORD style, const QRect& geometry, HWND parent, int id);
NativeKind ControlKind(const char* className, DWORD style);
void SendNotification(HWND control, WORD code);
// What the control shows as its text.
QString ControlText(HWND hwnd);
// The program sets a control's text (kept whole, whatever the edit's limit for typing).
void SetControlText(HWND hwnd, const char* text);
// The user replaces an edit's or a combo box's text, as typing would.
void TypeControlText(HWND hwnd, const QString& text);
// A text as shown with its mnemonics taken: "&&" is one '&', a single '&' marks the next letter.
QString WithoutMnemonics(const QString& text);
// What dragging a scroll bar's thumb to `thumb` and letting it go there sends.
void DragScrollThumb(HWND bar, int thumb);

// Painting (windows.cpp).
void SchedulePaint(HWND hwnd);
bool PaintsPending();
void AddToUpdate(HWND hwnd, const QRect& rect, bool erase);
// A top-level window's backing image, with every held text drawn on it.
QImage* ClientImage(HWND hwnd);
// The same image as it stands, held text not yet drawn.
QImage* ClientImageAsDrawn(HWND hwnd);
// Shows the part of the backing image that a drawing changed: at once (`now`), or with the next
// update of the widget.
void ShowClientChanges(HWND hwnd, const QRect& changed, bool now);

// Menus (menus.cpp): the bar of a top-level window from the menu resource.
MenuObject* BuildMenu(const char* name, QMainWindow* frame);

// Dialogs (dialogs.cpp).
LRESULT DialogWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// A dialog that ends without an answer answers Cancel: its procedure gets the Cancel command, and
// a procedure that does not end on it ends with -1, as a dialog that could not run.
void EndDialogUnanswered(HWND dialog);
// Called for every dialog after WM_INITDIALOG, before its loop runs (the test seam sets it).
void SetDialogHook(void (*hook)(HWND dialog));

// Held text (held_text.cpp): text drawn outside painting while the window thread answers the
// sound device (or while a TextHold lives) waits for the next frame, at most 120 ms.
class TextHold {
public:
    TextHold();
    ~TextHold();
    TextHold(const TextHold&) = delete;
    TextHold& operator=(const TextHold&) = delete;
};
bool HoldsText();
void HoldText(HWND window, COLORREF bk, COLORREF text, int x, int y, const QString& string);
// Draws every held text now, in order (whatever reads or draws on a window's image calls it).
void DrawHeldText();
// Called at the end of each delivery of posted messages: draws what has waited a frame.
void DrawHeldTextIfDue();
void ForgetHeldText(HWND window);
// Draws an opaque text in these colours on a client-area or memory DC, without holding it
// (gdi.cpp); false when the DC has nothing to draw on.
bool DrawTextNow(HDC hdc, COLORREF bk, COLORREF color, int x, int y, const QString& text);

// Modal loops: while a message box or dialog runs, the main window takes no command and no close
// request, as a disabled owner would not (one lives for the length of each loop).
class ModalLoop {
public:
    ModalLoop();
    ~ModalLoop();
    ModalLoop(const ModalLoop&) = delete;
    ModalLoop& operator=(const ModalLoop&) = delete;
};
// Whether `window` refuses commands and close requests now: it is a top-level window and a modal
// loop runs.
bool RefusesInput(HWND window);

// Timers (timers.cpp): a destroyed window's timers stop.
void StopTimers(HWND hwnd);
// Called when the UI thread is awake for posted messages: a timer due within a quarter of its
// interval fires now, so that it does not wake the thread again a few ms later.
void FireTimersNearlyDue();

// Message boxes (qt_msgbox.cpp): called with every box about to run (the test seam sets it);
// false means nobody is there to answer, and the box takes its default button unshown.
void SetMessageBoxHook(bool (*hook)(QWidget* box));
