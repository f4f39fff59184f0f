// Playing the image one block per device buffer: the Play, Stop and Pause commands, PlayData,
// the output device's messages and the position timer with the play cursor.
#include "platform/msgbox.h"
#include "platform/timer.h"
#include "shell/scroll.h"
#include "shell/shell.h"
#include "shell/sound.h"
#include "view/block_views.h"
#include "voice/image.h"

#include <cstdio>

namespace {
constexpr const char* NO_DATA = "No voice data in memory!";

int PositionX() { return xsize / 2 - 12 * xchar; }

void DrawTextAt(int x, int y, const char* text, int n)
{
    HDC hdc = GetDC(hWnd);
    SetBkColor(hdc, BACKGROUND_COLOR);
    TextOut(hdc, x, y, text, n);
    ReleaseDC(hWnd, hdc);
}

// The play cursor is a one-pixel column at fraction f, inverted, so drawing it again takes it away.
void InvertColumn(float f)
{
    const double W = xsize;
    const LONG x = LONG(W * double(f) * 0.9375 + W * 0.0625 - 5);
    RECT r{x, BoxTop(), x + 1, ysize - 5};
    HDC hdc = GetDC(hWnd);
    InvertRect(hdc, &r);
    ReleaseDC(hWnd, hdc);
}

}  // namespace

void FillWaveHeader(BYTE* data, DWORD length)
{
    lpWaveHdr->lpData = reinterpret_cast<char*>(data);
    lpWaveHdr->dwBufferLength = length;
    lpWaveHdr->dwBytesRecorded = 0;
    lpWaveHdr->dwUser = 0;
    lpWaveHdr->dwFlags = 0;
    lpWaveHdr->dwLoops = 1;
    lpWaveHdr->lpNext = nullptr;
    lpWaveHdr->reserved = 0;
}

namespace {

// Whether the remembered repeat still leads back into the image as it is now: block
// wRepeatBlock is a repeat start and the block after it begins at lpRepeatStart. An edit since
// the repeat start was played may have moved both.
bool RepeatStillThere()
{
    const BYTE* image = ImageBytes();
    const DWORD size = ImageBufferSize();
    DWORD p = reinterpret_cast<const VFHEADER*>(image)->DataOffset;
    for (WORD i = 0; i < wRepeatBlock; ++i) {
        if (p >= size || image[p] == BLOCK_END)
            return false;
        p = NextBlock(image, p, size);
    }
    return p < size && image[p] == BLOCK_REPEAT_START && NextBlock(image, p, size) == lpRepeatStart;
}
// The block information strip is redrawn for the next block.
void StepToNextBlock()
{
    RECT strip{0, LONG(0.79 * double(ysize)), xsize, ysize};
    InvalidateRect(hWnd, &strip, TRUE);
    ++wCurrentBlock;
}
}  // namespace

bool OpenOutputDevice(HWND hwnd, const char* caption, bool beep)
{
    MMRESULT r = waveOutOpen(&hwaveout, idwaveout, &pcmwaveformat.wf, reinterpret_cast<DWORD_PTR>(hwnd), 0,
                             CALLBACK_WINDOW | WAVE_ALLOWSYNC);
    if (r == MMSYSERR_NOERROR)
        return true;
    char text[MAXERRORLENGTH];
    waveOutGetErrorText(r, text, MAXERRORLENGTH);
    if (beep)
        MessageBeep(0);
    MessageBox(hwnd, text, caption, MB_OK | MB_ICONEXCLAMATION);
    return false;
}

int PlayData()
{
    BYTE* image = ImageBytes();
    const DWORD end = DWORD(lFileLength);
    // The terminator is a single byte with no length field, and past the image there is nothing:
    // both end the playback.
    const bool atEnd = spDBHeader >= end || image[spDBHeader] == BLOCK_END;
    BYTE* head = image + (atEnd ? 0 : spDBHeader);
    DWORD length = !atEnd && spDBHeader + 4 <= end ? BlockLength(head) : 0;
    DWORD data = spDBHeader + 4;
    const DWORD past = data + length;
    lpWaveHdr->dwBufferLength = 0;
    switch (atEnd ? BLOCK_END : head[0]) {
    case BLOCK_END: bEnd = 1; break;
    case BLOCK_DATA:
    case BLOCK_CONTINUATION:
        if (head[0] == BLOCK_DATA) {
            length -= 2;
            lSamplingRate = RateFromTimeConstant(head[4]);
            data += 2;
            pcmwaveformat.wf.nSamplesPerSec = DWORD(lSamplingRate);
            pcmwaveformat.wf.nAvgBytesPerSec = DWORD(lSamplingRate);
            FillWaveHeader(image + data, length);
        } else {
            lpWaveHdr->lpData = reinterpret_cast<char*>(image + data);
            lpWaveHdr->dwBufferLength = length;
        }
        if (bBlockOpen) {
            bEnd = 1;  // only this block plays
            if (fSelStart != 0) {
                const DWORD s = DWORD(double(length) * double(fSelStart));
                lpWaveHdr->lpData = reinterpret_cast<char*>(image + data + s);
                lpWaveHdr->dwBufferLength = length - s;
            }
        }
        spDBHeader = past;
        break;
    case BLOCK_SILENCE:
        if (!bRest) {
            // It begins where the sound before it ends: what the device has still to take of it.
            dwSilenceStart = GetCurrentTime() + waveOutGetSoundLeft(idwaveout);
            bRest = 1;
            bFirstRest = 1;
        } else {
            bFirstRest = 0;
            const LONG rate = RateFromTimeConstant(head[6]);
            const double duration = (head[5] * 256.0 + head[4]) * 1000.0 / rate;
            if (LONG(GetCurrentTime() - dwSilenceStart) > duration) {  // not yet begun: negative
                bRest = 0;
                spDBHeader = past;
                // The next block plays in this cycle: another empty buffer would lengthen the silence.
                StepToNextBlock();
                return PlayData();
            } else {
                SendMessage(hWnd, WM_TIMER, POSITION_TIMER, 0);
            }
        }
        break;
    case BLOCK_REPEAT_START:
        lpRepeatStart = spDBHeader + 6;
        wRepeatBlock = wCurrentBlock;
        lRepeatCount = LONG(head[4] | (head[5] << 8));
        spDBHeader = past;
        bRepeating = 1;
        break;
    case BLOCK_REPEAT_END:
        if (lRepeatCount != 0xFFFF)
            --lRepeatCount;
        if (lRepeatCount < 0)
            bRepeating = 0;
        if (bRepeating && !RepeatStillThere())
            bRepeating = 0;
        if (bRepeating) {
            spDBHeader = lpRepeatStart;
            wCurrentBlock = wRepeatBlock;
        } else {
            spDBHeader = past;
        }
        break;
    default:  // markers, messages and unknown blocks take one empty buffer
        spDBHeader = past;
        break;
    }
    SendMessage(hWnd, WM_TIMER, POSITION_TIMER, 0);
    if (!OpenOutputDevice(hWnd, ERROR_CAPTION)) {
        bEnd = 1;
        SendMessage(hWnd, MM_WOM_DONE, 0, 0);
    }
    return 1;
}

void Play(HWND hwnd, LPARAM)
{
    if (bPlay || bClipPlay || bAbout)
        return;
    if (!bDataFileLoaded) {
        MessageBox(hwnd, NO_DATA, ERROR_CAPTION, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    SetDataPointer(wCurrentBlock);
    fPlayPos = fSelStart;
    SetTimer(hwnd, POSITION_TIMER, POSITION_PERIOD, nullptr);
    dwTime = GetCurrentTime();
    bPlay = 1;
    bEnd = 0;
    SetFocus(hwndbutton[1]);
    spDBHeader = spDataBlockHeader;
    PlayData();
}

void Stop(HWND, LPARAM)
{
    if (!(bPlay || bRecord || bClipPlay))
        return;
    bEnd = 1;
    if (bRecord) {
        waveInReset(hwavein);
    } else {
        waveOutReset(hwaveout);
        // Between the open and its notice the device holds no buffer to give back: the notice
        // gives back the one it writes.
        bStopAtOpen = 1;
    }
}

void Pause(HWND, LPARAM)
{
    if (!(bPlay || bClipPlay))
        return;
    if (bPaused) {
        waveOutRestart(hwaveout);
        dwTime += GetCurrentTime() - ulTemp;
    } else {
        waveOutPause(hwaveout);
        ulTemp = GetCurrentTime();
    }
    bPaused = !bPaused;
}

void WomOpen(HWND hwnd)
{
    waveOutPrepareHeader(hwaveout, lpWaveHdr, sizeof(WAVEHDR));
    waveOutWrite(hwaveout, lpWaveHdr, sizeof(WAVEHDR));
    if (bStopAtOpen)
        waveOutReset(hwaveout);
    if (bAbout) {
        RunAboutBox(hwnd);
        return;
    }
    if (bClipPlay) {
        bEnd = 1;
        return;
    }
    if (bBlockOpen || (bRest && !bFirstRest))
        return;
    if (int(xsize / TILE_WIDTH) == int(wCurrentBlock) - int(wFilePos)) {
        SendMessage(hwnd, WM_HSCROLL, SB_LINEDOWN, 0);
    } else {
        HDC hdc = GetDC(hwnd);
        DrawFile(hdc);
        ReleaseDC(hwnd, hdc);
    }
}

void WomDone(HWND hwnd)
{
    waveOutUnprepareHeader(hwaveout, lpWaveHdr, sizeof(WAVEHDR));
    waveOutClose(hwaveout);
    bStopAtOpen = 0;
    if (bAbout) {
        FreeAboutSound();
        return;
    }
    if (bEnd) {
        KillTimer(hwnd, POSITION_TIMER);
        bPaused = 0;
        static const char blanks[] = "                                                ";
        DrawTextAt(PositionX(), int(0.05 * double(ysize)), blanks, 48);
        if (bClipPlay) {
            EndClipboardPlay();
            return;
        }
        if (bBlockOpen) {
            InvertColumn(fPlayPos);
            InvertColumn(fSelStart);
        }
        bPlay = 0;
        return;
    }
    if (!bRest)
        StepToNextBlock();
    PlayData();
}

void PositionTimer(HWND)
{
    if (bPaused)
        return;
    char text[64];
    std::snprintf(text, sizeof text, "Time %lu Milliseconds      ",
                  static_cast<unsigned long>(DWORD(GetCurrentTime() - dwTime)));
    DrawTextAt(PositionX(), int((bRecord ? 0.8 : 0.05) * double(ysize)), text, 24);
    if (bBlockOpen && !bClipPlay) {
        InvertColumn(fPlayPos);
        waveOutGetPosition(hwaveout, &mmtime, sizeof mmtime);
        fPlayPos = float(mmtime.u.cb) / float(BlockLength(ImageBytes() + spDataBlockHeader)) + fSelStart;
        InvertColumn(fPlayPos);
    }
}
