// The entry routine: the window class (first copy only), the main window (which takes files
// dropped on it), the file named on the command line, the message loop.
#include "platform/application.h"
#include "shell/commands.h"
#include "shell/shell.h"

namespace {
// The main window's class, as the first copy registers it.
WNDCLASS MainWindowClass(HINSTANCE instance)
{
    WNDCLASS wc;
    wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    wc.lpfnWndProc = WNDPROC;
    wc.cbClsExtra = 0;
    wc.cbWndExtra = 0;
    wc.hInstance = instance;
    wc.hIcon = LoadIcon(instance, "KELD31");
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = CreateSolidBrush(BACKGROUND_COLOR);
    wc.lpszMenuName = "KELD31";
    wc.lpszClassName = MAIN_CLASS_NAME;
    return wc;
}

// A later copy does not register the class; the layer finds it here by its name.
const ModuleClass mainClass(MAIN_CLASS_NAME, MainWindowClass);
}  // namespace

BOOL StartMainWindow(HINSTANCE hInstance, HINSTANCE hPrevInstance)
{
    hInst = hInstance;
    hPInst = hPrevInstance;
    if (!hPInst) {
        WNDCLASS wc = MainWindowClass(hInst);
        if (!RegisterClass(&wc)) {
            DeleteObject(wc.hIcon);
            DeleteObject(wc.hbrBackground);
            return FALSE;
        }
    }
    hWnd =
        CreateWindow(MAIN_CLASS_NAME, MAIN_CAPTION, WS_OVERLAPPEDWINDOW, 20, 20, GetSystemMetrics(SM_CXFULLSCREEN) - 40,
                     GetSystemMetrics(SM_CYFULLSCREEN) - 40, nullptr, 0, hInst);
    if (!hWnd)
        return FALSE;
    DragAcceptFiles(hWnd, TRUE);
    ShowWindow(hWnd, SW_SHOWNORMAL);
    UpdateWindow(hWnd);
    return TRUE;
}

int WINMAIN(HINSTANCE hInstance, HINSTANCE hPrevInstance, const char* lpszCmdParam, int)
{
    if (!StartMainWindow(hInstance, hPrevInstance))
        return 0;
    if (lpszCmdParam && *lpszCmdParam)
        OpenFileArgument(hWnd, lpszCmdParam);
    return RunMessageLoop();
}
