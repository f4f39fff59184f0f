// Start-up of the main window: metrics, pen, child controls, pictures, menu, file pattern,
// clipboard state, the wave buffer header, the .WAV header template and the devices.
#include "platform/clipboard.h"
#include "platform/controls.h"
#include "platform/memory.h"
#include "shell/commands.h"
#include "shell/shell.h"
#include "voice/save.h"

#include <cstring>
#include <unistd.h>

namespace {
// Prepares the main window's shared globals before its first command. The font and client area are
// measured first, because the child controls are placed as fractions of them; pictures, menu
// state, file pattern, wave header and device data follow. The About command is sent last, once
// those globals are filled.
const char* const BITMAP_NAMES[BITMAP_COUNT] = {"BLT0", "BLT1", "BLT2", "BLT3",    "BLT4", "BLT5",
                                                "BLT6", "BLT7", "BLT8", "SPEAKER", "MICRO"};

// Positions and sizes are truncated, not rounded: with a client width of 630, Play's x is 0.25 *
// 630 = 157.5 and becomes 157. A control whose style lacks WS_VISIBLE starts hidden.
HWND Control(const char* cls, const char* text, DWORD style, double x, double y, double w, double h, HWND parent,
             int id)
{
    return CreateWindow(cls, text, WS_CHILD | style, int(x), int(y), int(w), int(h), parent, id, hInst);
}

void FillWaveHeaderTemplate()
{
    waveheader = WaveFileHeader(0, 11025);
    waveheader.wavechunksize = 30;  // the template's own value, not 36 + its data length
}
}  // namespace

int Init(HWND hwnd)
{
    hMenu = GetMenu(hwnd);

    TEXTMETRIC tm;
    HDC hdc = GetDC(hwnd);
    GetTextMetrics(hdc, &tm);
    ReleaseDC(hwnd, hdc);
    xchar = BYTE(tm.tmAveCharWidth & 0xFF);
    ychar = BYTE(tm.tmHeight & 0xFF);
    scrlht = short(GetSystemMetrics(SM_CYHSCROLL));
    RECT rect;
    GetClientRect(hwnd, &rect);
    xsize = WORD(rect.right - rect.left);
    ysize = WORD(rect.bottom - rect.top);

    hpDGreenPen = CreatePen(PS_SOLID, 1, DARK_GREEN_COLOR);

    const double xs = xsize, ys = ysize;
    const DWORD button = WS_VISIBLE | BS_PUSHBUTTON;
    hwndbutton[0] = Control("button", "Play", button, 0.25 * xs, 0.15 * ys, 0.1 * xs, 0.1 * ys, hwnd, ID_PLAY);
    hwndbutton[1] = Control("button", "Stop", button, 0.45 * xs, 0.15 * ys, 0.1 * xs, 0.1 * ys, hwnd, ID_STOP);
    hwndbutton[2] = Control("button", "Record", button, 0.65 * xs, 0.15 * ys, 0.1 * xs, 0.1 * ys, hwnd, ID_RECORD);
    hwndbutton[3] = Control("button", "Pause", button, 0.45 * xs, 0.3 * ys, 0.1 * xs, 0.1 * ys, hwnd, ID_PAUSE);
    hwndscroll = Control("scrollbar", nullptr, SBS_HORZ, 0, 0.58 * ys, xs, scrlht, hwnd, ID_RATESCROLL);
    SetScrollRange(hwndscroll, SB_CTL, 0, RATE_SCROLL_MAX, FALSE);
    SetAccessibleName(hwndscroll, "Sampling Rate");
    hwndblockscroll = Control("scrollbar", nullptr, SBS_HORZ, 0, 0.77 * ys, xs, scrlht, hwnd, ID_BLOCKSCROLL);
    SetAccessibleName(hwndblockscroll, "Blocks");
    hwndbutton[4] = Control("button", "Start", BS_PUSHBUTTON, 0.45 * xs, 0, 0.1 * xs, 0.1 * ys, hwnd, ID_START);
    // Ten character widths centred on the middle: with xs 640 and xchar 8 it spans 280 to 360. The
    // edit below has the same rectangle, and both start hidden.
    hwndstatic =
        Control("static", nullptr, SS_CENTER, 0.5 * xs - 5 * xchar, 0.88 * ys, 10 * xchar, scrlht, hwnd, ID_STATIC);
    hwndedit = Control("edit", nullptr, ES_CENTER | WS_BORDER, 0.5 * xs - 5 * xchar, 0.88 * ys, 10 * xchar, scrlht,
                       hwnd, ID_EDIT);
    SendMessage(hwndedit, EM_LIMITTEXT, 9, 0);
    hwndbigedit = Control("edit", nullptr, ES_MULTILINE | WS_VSCROLL | WS_BORDER, 0.25 * xs, 0.87 * ys, xsize / 2,
                          0.15 * ys, hwnd, ID_BIGEDIT);

    // A name's position in BITMAP_NAMES is its index in hbBlt, so reordering the names changes
    // which picture an index gives.
    for (int i = 0; i < BITMAP_COUNT; ++i)
        hbBlt[i] = LoadBitmap(hInst, BITMAP_NAMES[i]);

    // Grayed until ReadChosenFile has loaded a file and enables both popups again.
    EnableMenuItem(hMenu, MENU_POS_EFFECTS, MF_BYPOSITION | MF_GRAYED);
    EnableMenuItem(hMenu, MENU_POS_COMPRESSION, MF_BYPOSITION | MF_GRAYED);

    // The file dialog first lists the .VOC files where the program was started, the kind it saves by default.
    if (!getcwd(szFileSpec, FILE_NAME_MAX - 7))
        szFileSpec[0] = 0;
    // The 7 bytes held back from getcwd are for the slash, the five characters of the pattern and
    // the terminating null. Testing n == 0 first keeps szFileSpec[n - 1] inside the array when
    // getcwd failed.
    std::size_t n = std::strlen(szFileSpec);
    if (n == 0 || szFileSpec[n - 1] != '/')
        std::strcat(szFileSpec, "/");
    std::strcat(szFileSpec, "*.voc");

    if (IsClipboardFormatAvailable(CF_WAVE)) {
        bClipFull = 1;
        EnableMenuItem(hMenu, CMD_PLAYCLIP, MF_ENABLED);
        EnableMenuItem(hMenu, CMD_CLEARCLIP, MF_ENABLED);
        // Paste and Merge need an open block to work on as well as wave data; playing or clearing
        // the clipboard does not.
        UINT paste = bBlockOpen ? MF_ENABLED : MF_GRAYED;
        EnableMenuItem(hMenu, CMD_PASTE, paste);
        EnableMenuItem(hMenu, CMD_MERGE, paste);
    } else {
        EnableMenuItem(hMenu, CMD_PLAYCLIP, MF_GRAYED);
        EnableMenuItem(hMenu, CMD_CLEARCLIP, MF_GRAYED);
        bClipFull = 0;
    }
    DrawMenuBar(hwnd);

    // GHND zeroes the header, and the block is left locked so that lpWaveHdr stays usable by later
    // playback.
    hWaveHdr = GlobalAlloc(GHND, sizeof(WAVEHDR));
    lpWaveHdr = reinterpret_cast<WAVEHDR*>(GlobalLock(hWaveHdr));

    FillWaveHeaderTemplate();

    wNumIn = WORD(waveInGetNumDevs());
    wNumOut = WORD(waveOutGetNumDevs());
    waveInGetDevCaps(0, &waveincaps, sizeof waveincaps);
    waveOutGetDevCaps(0, &waveoutcaps, sizeof waveoutcaps);
    idwaveout = 0;
    idwavein = 0;

    // Keeps the next window of the viewer chain, to which DrawClipboard passes its message on.
    hwndNextViewer = SetClipboardViewer(hwnd);

    // The About box opens by itself only when there is no previous instance.
    if (!hPInst)
        SendMessage(hwnd, WM_COMMAND, CMD_ABOUT, 0);
    return 1;
}
