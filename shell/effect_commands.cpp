// The Effects menu's commands (41 to 46): Stop, the parameter dialog, the effect with its
// progress text at the top of the client area, then the menu and the repaint.
#include "shell/effect_commands.h"
#include "edit/effect_dialogs.h"
#include "shell/commands.h"
#include "shell/menu_commands.h"
#include "shell/shell.h"
#include "voice/image.h"

#include <cstdio>
#include <cstring>

namespace {
struct ProgressPlace {
    const char* format;
    int drawn;      // characters drawn
    int textShift;  // the text starts this many character widths left of the middle
    int blanks;     // spaces drawn over it afterwards
    int blankShift;
};

ProgressPlace PlaceOf(EffectText text)
{
    switch (text) {
    case EffectText::Echo: return {"Calculating echo %i...", 21, 10, 36, 10};
    case EffectText::Calculating: return {"Calculating...", 14, 7, 20, 7};
    case EffectText::Filtering: return {"Filtering...", 12, 6, 20, 7};
    case EffectText::FadingIn: return {"Fading in...", 12, 6, 20, 6};
    case EffectText::FadingOut: return {"Fading out...", 13, 6, 20, 6};
    }
    return {"", 0, 0, 0, 0};
}

}  // namespace

// Drawn with a fresh context's colours: black on opaque white.
void DrawEffectProgress(EffectText text, int pass, bool blank)
{
    const ProgressPlace place = PlaceOf(text);
    char line[48];
    std::memset(line, ' ', sizeof line);
    if (!blank) {
        int n = std::snprintf(line, sizeof line, place.format, pass);
        if (n >= 0 && n < int(sizeof line))
            line[n] = ' ';
    }
    const int count = blank ? place.blanks : place.drawn;
    const int x = xsize / 2 - (blank ? place.blankShift : place.textShift) * xchar;
    const int y = int(0.05 * ysize);
    HDC hdc = GetDC(hWnd);
    TextOut(hdc, x, y, line, count);
    ReleaseDC(hWnd, hdc);
}

namespace {
void RunEffect(HWND hwnd, const char* dialog, DLGPROC proc, int (*command)())
{
    SendMessage(hwnd, WM_COMMAND, CMD_STOP, 0);
    SetDataPointer(wCurrentBlock);
    if (dialog && !DialogBox(hInst, dialog, hwnd, proc))
        return;
    SetEffectProgressHook(DrawEffectProgress);
    const int changed = command();
    SetEffectProgressHook(nullptr);
    if (!changed)
        return;
    EnableMenuItem(hMenu, CMD_SAVE, MF_ENABLED);
    DrawMenuBar(hwnd);
    InvalidateRect(hwnd, nullptr, TRUE);
}
}  // namespace

void InvertEffect(HWND hwnd, LPARAM) { RunEffect(hwnd, nullptr, nullptr, InvertCommand); }
void EchoEffect(HWND hwnd, LPARAM) { RunEffect(hwnd, ECHO_DIALOG, ECHODLGPROC, EchoCommand); }
void AmplifyEffect(HWND hwnd, LPARAM) { RunEffect(hwnd, AMPLIFY_DIALOG, AMPLIFYDLGPROC, AmplifyCommand); }
void FilterEffect(HWND hwnd, LPARAM) { RunEffect(hwnd, FILTER_DIALOG, FILTERDLGPROC, FilterCommand); }
void FadeInEffect(HWND hwnd, LPARAM) { RunEffect(hwnd, nullptr, nullptr, FadeInCommand); }
void FadeOutEffect(HWND hwnd, LPARAM) { RunEffect(hwnd, nullptr, nullptr, FadeOutCommand); }
