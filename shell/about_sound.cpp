// The About command: the built-in sound played while the About box shows.
#include "platform/memory.h"
#include "platform/msgbox.h"
#include "platform/resources.h"
#include "shell/shell.h"
#include "shell/sound.h"
#include "view/about_dialog.h"

#include <algorithm>
#include <cstring>

namespace {
// The resource is a whole .WAV file: its samples follow the 44-byte header.
bool CopyQuarn()
{
    RawResource quarn = FindRawResource("QUARN", "WAVEDATA");
    hQuarnData = GlobalAlloc(GHND, QUARN_LENGTH);
    if (!hQuarnData)
        return false;
    lpQUARN = GlobalLock(hQuarnData);
    if (quarn.size > sizeof(WAVEHEADER))
        std::memcpy(lpQUARN, quarn.bytes + sizeof(WAVEHEADER),
                    std::min<std::size_t>(QUARN_LENGTH, quarn.size - sizeof(WAVEHEADER)));
    return true;
}
}  // namespace

void RunAboutBox(HWND hwnd) { DialogBox(hInst, ABOUT_DIALOG, hwnd, ABOUTDLGPROC); }

void FreeAboutSound()
{
    GlobalUnlock(hQuarnData);
    hQuarnData = GlobalFree(hQuarnData);
    lpQUARN = nullptr;
    bAbout = 0;
}

void About(HWND hwnd, LPARAM)
{
    if (bPlay || bRecord || bClipPlay || bAbout)
        return;
    if (!CopyQuarn()) {
        RunAboutBox(hwnd);  // no memory for the sound: the box alone
        return;
    }
    pcmwaveformat = {{WAVE_FORMAT_PCM, 1, 11025, 11025, 1}, 8};
    FillWaveHeader(lpQUARN, QUARN_LENGTH);
    bAbout = 1;
    if (!OpenOutputDevice(hwnd, ERROR_CAPTION, true)) {
        FreeAboutSound();
        RunAboutBox(hwnd);
    }
}
