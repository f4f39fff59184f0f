// The main window procedure and its message table: creation, closing, destruction, the
// minimum size, the system Close command, painting, commands, scrolling, the mouse, the
// clipboard viewer chain, the position timer, the wave devices and files dropped on the window.
#include "platform/clipboard.h"
#include "platform/help.h"
#include "platform/memory.h"
#include "shell/clipboard_viewer.h"
#include "shell/commands.h"
#include "shell/mouse.h"
#include "shell/scroll.h"
#include "shell/shell.h"
#include "shell/sound.h"
#include "view/paint.h"

namespace {
MessageObserver messageObserver = nullptr;

// Each handler returns whether the default window procedure follows.
using Handler = bool (*)(HWND, WPARAM, LPARAM);

bool OnCreate(HWND hwnd, WPARAM, LPARAM)
{
    if (Init(hwnd))
        New();
    return false;
}

bool OnDestroy(HWND hwnd, WPARAM, LPARAM)
{
    if (bDataFileLoaded)
        hMemoryData = GlobalFree(hMemoryData);
    GlobalUnlock(hWaveHdr);
    hWaveHdr = GlobalFree(hWaveHdr);
    lpWaveHdr = nullptr;
    DeleteObject(hpDGreenPen);
    hpDGreenPen = nullptr;
    // A window destroyed without being closed still gives its bitmaps back.
    for (HBITMAP& bitmap : hbBlt) {
        DeleteObject(bitmap);
        bitmap = nullptr;
    }
    ChangeClipboardChain(hwnd, hwndNextViewer);
    PostQuitMessage(0);
    return false;
}

bool OnClose(HWND hwnd, WPARAM, LPARAM)
{
    bEnd = 1;
    waveOutReset(hwaveout);
    waveOutClose(hwaveout);
    EndRecordingAtClose();
    WinHelp(hwnd, HELP_FILE, HELP_QUIT, 0);
    for (HBITMAP& bitmap : hbBlt) {
        DeleteObject(bitmap);
        bitmap = nullptr;
    }
    return true;
}

bool OnGetMinMaxInfo(HWND, WPARAM, LPARAM lParam)
{
    auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
    info->ptMinTrackSize.x = 500;
    info->ptMinTrackSize.y = 300;
    return true;
}

bool OnSysCommand(HWND hwnd, WPARAM wParam, LPARAM)
{
    if ((wParam & 0xFFF0) == SC_CLOSE) {
        SendMessage(hwnd, WM_COMMAND, CMD_STOP, 0);
        New();
        if (bCancel)
            return false;
    }
    return true;
}

bool OnPaint(HWND hwnd, WPARAM, LPARAM)
{
    PaintWindow(hwnd);
    return true;
}

bool OnCommand(HWND hwnd, WPARAM wParam, LPARAM lParam)
{
    DoCommand(hwnd, wParam, lParam);
    return true;
}

// A file dragged over the window: the default takes it, unless the program cannot open it now.
bool OnQueryDropFiles(HWND hwnd, WPARAM, LPARAM) { return TakesDroppedFile(hwnd); }

bool OnDropFiles(HWND hwnd, WPARAM wParam, LPARAM)
{
    OpenDroppedFile(hwnd, reinterpret_cast<HDROP>(wParam));
    return true;
}

bool OnHScroll(HWND hwnd, WPARAM wParam, LPARAM lParam)
{
    HScroll(hwnd, wParam, lParam);
    return true;
}

// The program acts on the mouse without claiming the message, so the default procedure still gets it.
template <void (*handle)(HWND, LPARAM)>
bool OnMouse(HWND hwnd, WPARAM, LPARAM lParam)
{
    handle(hwnd, lParam);
    return true;
}

// The chain is passed on by the program itself; the default procedure still gets the message after it.
template <void (*handle)(HWND, WPARAM, LPARAM)>
bool OnClipboardChain(HWND hwnd, WPARAM wParam, LPARAM lParam)
{
    handle(hwnd, wParam, lParam);
    return true;
}

bool OnTimer(HWND hwnd, WPARAM, LPARAM)
{
    PositionTimer(hwnd);
    return true;
}

// A device notice is only news to the program: the default procedure still gets it after it.
template <void (*handle)(HWND)>
bool OnDevice(HWND hwnd, WPARAM, LPARAM)
{
    handle(hwnd);
    return true;
}

struct MessageEntry {
    UINT message;
    Handler handler;
};

const MessageEntry MESSAGES[] = {
    {WM_CREATE, OnCreate},
    {WM_DESTROY, OnDestroy},
    {WM_CLOSE, OnClose},
    {WM_GETMINMAXINFO, OnGetMinMaxInfo},
    {WM_SYSCOMMAND, OnSysCommand},
    {WM_PAINT, OnPaint},
    {WM_COMMAND, OnCommand},
    {WM_HSCROLL, OnHScroll},
    {WM_LBUTTONDOWN, OnMouse<LButtonDown>},
    {WM_MOUSEMOVE, OnMouse<MouseMove>},
    {WM_LBUTTONUP, OnMouse<LButtonUp>},
    {WM_LBUTTONDBLCLK, OnMouse<LButtonDblClk>},
    {WM_DRAWCLIPBOARD, OnClipboardChain<DrawClipboard>},
    {WM_CHANGECBCHAIN, OnClipboardChain<ChangeClipboardViewers>},
    {WM_TIMER, OnTimer},
    {WM_QUERYDROPFILES, OnQueryDropFiles},
    {WM_DROPFILES, OnDropFiles},
    {MM_WOM_OPEN, OnDevice<WomOpen>},
    {MM_WOM_DONE, OnDevice<WomDone>},
    {MM_WIM_OPEN, OnDevice<WimOpen>},
    {MM_WIM_DATA, OnDevice<WimData>},
    {MM_WIM_CLOSE, OnDevice<WimClose>},
};
}  // namespace

LRESULT WNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    hWnd = hwnd;
    if (messageObserver)
        messageObserver(message, wParam, lParam);
    for (const MessageEntry& entry : MESSAGES)
        if (entry.message == message) {
            if (!entry.handler(hwnd, wParam, lParam))
                return 0;
            break;
        }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

void ObserveMessages(MessageObserver observer) { messageObserver = observer; }
