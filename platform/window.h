// Windows of the layer: window classes, the main window, child controls, placement and texts.
#pragma once

#include "platform/gdi.h"
#include "platform/message.h"
#include "platform/styles.h"

using ATOM = WORD;

// Class styles.
inline constexpr UINT CS_VREDRAW = 0x0001;
inline constexpr UINT CS_HREDRAW = 0x0002;
inline constexpr UINT CS_DBLCLKS = 0x0008;

struct WNDCLASS {
    UINT style = 0;
    WindowProc lpfnWndProc = nullptr;
    int cbClsExtra = 0;
    int cbWndExtra = 0;
    HINSTANCE hInstance = nullptr;
    HICON hIcon = nullptr;
    HCURSOR hCursor = nullptr;
    HBRUSH hbrBackground = nullptr;
    const char* lpszMenuName = nullptr;
    const char* lpszClassName = nullptr;
};

struct MINMAXINFO {
    POINT ptReserved;
    POINT ptMaxSize;
    POINT ptMaxPosition;
    POINT ptMinTrackSize;  // the smallest size the user can drag the window to
    POINT ptMaxTrackSize;
};

// Returns 0 when the class cannot be registered (no name, no procedure, or a name already taken).
ATOM RegisterClass(const WNDCLASS* wc);

// A window class every copy of the program knows by name. The first copy registers it with
// RegisterClass; a copy started while the first runs (hPrevInstance set) does not, as under
// Windows, and CreateWindow then finds the class among these, inside its own process: `describe`
// gives the class as the first copy registers it. Declare one as a namespace-scope object.
struct ModuleClass {
    ModuleClass(const char* name, WNDCLASS (*describe)(HINSTANCE instance));
};
// Removes a class no window uses any longer, deleting its brush.
BOOL UnregisterClass(const char* className, HINSTANCE instance);
// Creates a top-level window of a registered class (parent nullptr; it gets the class menu) or a
// child control of the classes "button", "scrollbar", "static", "edit", "listbox" and
// "combobox" with command id `id`. Returns nullptr for an unknown class.
HWND CreateWindow(const char* className, const char* text, DWORD style, int x, int y, int width, int height,
                  HWND parent, int id, HINSTANCE instance);
BOOL DestroyWindow(HWND hwnd);
// The default handling: WM_SYSCOMMAND SC_CLOSE sends WM_CLOSE, WM_CLOSE destroys the window,
// WM_PAINT validates, WM_GETMINMAXINFO keeps what the procedure set.
LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOW = 5;
// Returns whether the window was visible before.
BOOL ShowWindow(HWND hwnd, int command);
// Sends WM_PAINT at once when the window has an update region.
BOOL UpdateWindow(HWND hwnd);
// Adds the rectangle (the whole client area for nullptr) to the update region; one WM_PAINT
// follows for everything gathered, erased with the class brush when any request asked to erase.
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
BOOL GetClientRect(HWND hwnd, RECT* rect);
// Position relative to the parent's client area and size; repaints the control when asked.
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
// Returns whether the window was disabled before.
BOOL EnableWindow(HWND hwnd, BOOL enable);
BOOL IsWindowVisible(HWND hwnd);
BOOL IsWindowEnabled(HWND hwnd);
BOOL SetWindowText(HWND hwnd, const char* text);
// Copies at most max − 1 characters and a terminating zero; returns the characters copied.
int GetWindowText(HWND hwnd, char* buffer, int max);
int GetWindowTextLength(HWND hwnd);
// The name a screen reader speaks for a control whose own text does not say what it is.
void SetAccessibleName(HWND hwnd, const char* name);
HWND SetFocus(HWND hwnd);
HWND GetFocus();
// The main window keeps receiving pointer moves and the release during a drag.
HWND SetCapture(HWND hwnd);
void ReleaseCapture();
HWND GetCapture();

inline constexpr int SM_CXVSCROLL = 2;
inline constexpr int SM_CYHSCROLL = 3;
inline constexpr int SM_CXFULLSCREEN = 16;
inline constexpr int SM_CYFULLSCREEN = 17;
int GetSystemMetrics(int index);

// Scroll bar controls (SB_CTL).
inline constexpr int SB_CTL = 2;
inline constexpr WPARAM SB_LINEUP = 0;
inline constexpr WPARAM SB_LINEDOWN = 1;
inline constexpr WPARAM SB_PAGEUP = 2;
inline constexpr WPARAM SB_PAGEDOWN = 3;
inline constexpr WPARAM SB_THUMBPOSITION = 4;
inline constexpr WPARAM SB_THUMBTRACK = 5;
inline constexpr WPARAM SB_TOP = 6;
inline constexpr WPARAM SB_BOTTOM = 7;
inline constexpr WPARAM SB_ENDSCROLL = 8;
// A scroll bar reports WM_HSCROLL to its parent: the code in wParam, the thumb position in the
// low word of lParam and the control id in the high word. Its thumb moves only by SetScrollPos.
BOOL SetScrollRange(HWND hwnd, int bar, int min, int max, BOOL redraw);
int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw);
int GetScrollPos(HWND hwnd, int bar);
BOOL GetScrollRange(HWND hwnd, int bar, int* min, int* max);
