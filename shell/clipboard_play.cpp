// Play Clipboard: the clipboard's wave data played as one buffer, the clipboard held open until
// the device hands the buffer back.
#include "edit/clipboard_edit.h"
#include "platform/clipboard.h"
#include "platform/memory.h"
#include "platform/msgbox.h"
#include "platform/timer.h"
#include "shell/shell.h"
#include "shell/sound.h"

#include <cstring>

namespace {
constexpr const char* CLIP_CAPTION = "CT-VOICE";

void ReleaseClipboard()
{
    GlobalUnlock(hSelMem);
    hSelMem = nullptr;  // the clipboard's own block
    lpSelection = nullptr;
    CloseClipboard();
}
}  // namespace

void PlayClipboard(HWND hwnd, LPARAM)
{
    if (!bClipFull || bPlay || bClipPlay || bAbout)
        return;
    if (!OpenClipboard(hwnd))
        return;
    hSelMem = GetClipboardData(CF_WAVE);
    // Data too short for its header is no wave data at all.
    if (!hSelMem || GlobalSize(hSelMem) < sizeof(WAVEHEADER)) {
        ReleaseClipboard();
        return;
    }
    lpSelection = GlobalLock(hSelMem);
    WAVEHEADER header;
    std::memcpy(&header, lpSelection, sizeof header);
    pcmwaveformat.wf.nSamplesPerSec = header.sr;
    pcmwaveformat.wf.nAvgBytesPerSec = header.bps;
    // A length beyond the bytes the clipboard holds plays what is there.
    const DWORD present = GlobalSize(hSelMem) - DWORD(sizeof(WAVEHEADER));
    const DWORD length = header.datal < present ? header.datal : present;

    if (!OpenOutputDevice(hwnd, CLIP_CAPTION)) {
        ReleaseClipboard();
        return;
    }
    lpWaveHdr->lpData = reinterpret_cast<char*>(lpSelection + sizeof(WAVEHEADER));
    lpWaveHdr->dwBufferLength = length;
    SetTimer(hwnd, POSITION_TIMER, POSITION_PERIOD, nullptr);
    dwTime = GetCurrentTime();
    bClipPlay = 1;
}

void EndClipboardPlay()
{
    ReleaseClipboard();
    bClipPlay = 0;
}
