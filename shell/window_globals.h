// The main window's globals: instance handles, menu, layout values, child controls, drawing
// objects, the shared wave buffer header and the device choices.
#pragma once

#include "include/brelm31.h"
#include "platform/gdi.h"
#include "platform/menu.h"
#include "platform/window.h"
#include "audio/device_choice.h"
#include "audio/wave_device.h"

extern HINSTANCE hInst;
extern HINSTANCE hPInst;
extern HMENU hMenu;
extern WORD xsize, ysize;   // client size of the last repaint
extern BYTE xchar, ychar;   // average character width and character height of the font
extern short scrlht;        // height of a horizontal scroll bar

inline constexpr int BUTTON_COUNT = 5;
extern HWND hwndbutton[BUTTON_COUNT];  // Play 1, Stop 2, Record 3, Pause 4, Start 7
extern HWND hwndscroll;       // id 5: time constant of the open block
extern HWND hwndblockscroll;  // id 8: file overview position
extern HWND hwndstatic;       // id 6: block information value
extern HWND hwndedit;         // id 9: one-line value edit
extern HWND hwndbigedit;      // id 10: message text edit

inline constexpr int BITMAP_COUNT = 11;
extern HBITMAP hbBlt[BITMAP_COUNT];  // "BLT0".."BLT8", "SPEAKER", "MICRO"
extern HPEN hpDGreenPen;

extern HGLOBAL hWaveHdr;
extern WAVEHDR* lpWaveHdr;
extern HWND hwndNextViewer;
extern WAVEHEADER waveheader;
extern HWAVEOUT hwaveout;
extern HWAVEIN hwavein;
extern PCMWAVEFORMAT pcmwaveformat;

// Control ids and their texts.
inline constexpr int ID_PLAY = 1, ID_STOP = 2, ID_RECORD = 3, ID_PAUSE = 4, ID_RATESCROLL = 5, ID_STATIC = 6,
                     ID_START = 7, ID_BLOCKSCROLL = 8, ID_EDIT = 9, ID_BIGEDIT = 10;
inline constexpr int RATE_SCROLL_MAX = 211;
inline constexpr COLORREF BACKGROUND_COLOR = RGB(0, 128, 128);
inline constexpr COLORREF DARK_GREEN_COLOR = RGB(0, 192, 192);

// Puts the window globals back to their start values (tests).
void ResetWindowGlobals();
