// Window handles and the message queue: SendMessage calls the procedure, PostMessage queues.
#pragma once

#include "platform/wintypes.h"

inline constexpr UINT WM_CREATE = 0x0001;
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_PAINT = 0x000F;
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_QUIT = 0x0012;
inline constexpr UINT WM_GETMINMAXINFO = 0x0024;
inline constexpr UINT WM_INITDIALOG = 0x0110;
inline constexpr UINT WM_COMMAND = 0x0111;
inline constexpr UINT WM_SYSCOMMAND = 0x0112;
inline constexpr UINT WM_TIMER = 0x0113;
inline constexpr UINT WM_HSCROLL = 0x0114;
inline constexpr UINT WM_VSCROLL = 0x0115;
inline constexpr UINT WM_MOUSEMOVE = 0x0200;
inline constexpr UINT WM_LBUTTONDOWN = 0x0201;
inline constexpr UINT WM_LBUTTONUP = 0x0202;
inline constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
inline constexpr UINT WM_DRAWCLIPBOARD = 0x0308;
inline constexpr UINT WM_CHANGECBCHAIN = 0x030D;
inline constexpr UINT MM_WOM_OPEN = 0x03BB;
inline constexpr UINT MM_WOM_CLOSE = 0x03BC;
inline constexpr UINT MM_WOM_DONE = 0x03BD;
inline constexpr UINT MM_WIM_OPEN = 0x03BE;
inline constexpr UINT MM_WIM_CLOSE = 0x03BF;
inline constexpr UINT MM_WIM_DATA = 0x03C0;

inline constexpr WPARAM SC_CLOSE = 0xF060;

// The signature of a window procedure.
using WindowProc = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

struct MSG {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

// A window object of the message core; the toolkit side hangs its widget on `native`.
struct WindowObject {
    WindowProc proc = nullptr;
    HWND parent = nullptr;
    int id = 0;
    void* native = nullptr;
};

HWND CreateWindowObject(WindowProc proc, HWND parent, int id);
void DestroyWindowObject(HWND hwnd);
bool IsWindow(HWND hwnd);

// Calls the window's procedure at once and returns its result (0 for a destroyed window).
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Whether a window procedure is handling a sound device's message (MM_WOM_*, MM_WIM_*) now, at
// any depth of SendMessage.
bool AnsweringDeviceNotice();
// Queues the message; safe from any thread. Delivered in order by DispatchPostedMessages.
BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);

// Delivers every message queued so far (not the ones they post); returns false once the quit
// message has been taken, with its code in *exitCode.
bool DispatchPostedMessages(int* exitCode);
bool HasPostedMessages();
// Called (from the posting thread) after each post, so an event loop can wake up and dispatch.
void SetPostWakeup(void (*wakeup)());

// Wake-ups for threads that may neither lock nor allocate (sound callbacks). A handler added on
// the delivering thread runs there, at the start of the next DispatchPostedMessages after a raise.
using WakeHandler = void (*)();
// The handler's number; at most 8 handlers.
int AddWakeHandler(WakeHandler handler);
// Safe from any thread: an atomic exchange and at most one write to the wake descriptor.
void RaiseWake(int handler);
// Readable while a wake-up is raised and not yet taken; an event loop watches it.
int WakeDescriptor();
// Runs the handlers of the wake-ups raised so far, without delivering what they post.
void RunWakeHandlers();
// Posted messages for which `refuse` holds are dropped when their turn comes.
void SetPostedFilter(bool (*refuse)(const MSG&));
// Drops every queued message and the quit flag (tests).
void ClearPostedMessages();
