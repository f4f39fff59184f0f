// Definitions of the main window's globals.
#include "shell/window_globals.h"

#include <cstring>

HINSTANCE hInst = nullptr;
HINSTANCE hPInst = nullptr;
HMENU hMenu = nullptr;
WORD xsize = 0, ysize = 0;
BYTE xchar = 0, ychar = 0;
short scrlht = 0;
HWND hwndbutton[BUTTON_COUNT] = {};
HWND hwndscroll = nullptr;
HWND hwndblockscroll = nullptr;
HWND hwndstatic = nullptr;
HWND hwndedit = nullptr;
HWND hwndbigedit = nullptr;
HBITMAP hbBlt[BITMAP_COUNT] = {};
HPEN hpDGreenPen = nullptr;
HGLOBAL hWaveHdr = nullptr;
WAVEHDR* lpWaveHdr = nullptr;
HWND hwndNextViewer = nullptr;
WAVEHEADER waveheader = {};
WORD wNumIn = 0, wNumOut = 0;
WAVEINCAPS waveincaps = {};
WAVEOUTCAPS waveoutcaps = {};
WORD idwavein = 0, idwaveout = 0;
HWAVEOUT hwaveout = nullptr;
HWAVEIN hwavein = nullptr;
PCMWAVEFORMAT pcmwaveformat = {};

void ResetWindowGlobals()
{
    hInst = hPInst = nullptr;
    hMenu = nullptr;
    xsize = ysize = 0;
    xchar = ychar = 0;
    scrlht = 0;
    for (HWND& h : hwndbutton)
        h = nullptr;
    hwndscroll = hwndblockscroll = hwndstatic = hwndedit = hwndbigedit = nullptr;
    for (HBITMAP& b : hbBlt)
        b = nullptr;
    hpDGreenPen = nullptr;
    hWaveHdr = nullptr;
    lpWaveHdr = nullptr;
    hwndNextViewer = nullptr;
    std::memset(&waveheader, 0, sizeof waveheader);
    wNumIn = wNumOut = 0;
    std::memset(&waveincaps, 0, sizeof waveincaps);
    std::memset(&waveoutcaps, 0, sizeof waveoutcaps);
    idwavein = idwaveout = 0;
    hwaveout = nullptr;
    hwavein = nullptr;
    std::memset(&pcmwaveformat, 0, sizeof pcmwaveformat);
}
