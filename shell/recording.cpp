// Recording a new one-block document: Record (record mode), Start, the input device's messages
// and the block built when the device closes.
#include "platform/memory.h"
#include "platform/msgbox.h"
#include "platform/timer.h"
#include "shell/shell.h"
#include "shell/sound.h"
#include "voice/image.h"

#include <cstring>

namespace {
constexpr const char* NO_MEMORY = "No memory available!";
constexpr const char* GROW_FAILED = "Memory error!";
constexpr DWORD IMAGE_HEAD = 32;  // file header and data block header before the samples
constexpr UINT RECORD_MODE_POPUPS[] = {MENU_POS_FILE, MENU_POS_EDIT, MENU_POS_EFFECTS, MENU_POS_COMPRESSION};

void EnableTransport(BOOL enable)
{
    for (int i = 0; i < 4; ++i)
        EnableWindow(hwndbutton[i], enable);
}

void SetRecordModePopups(UINT state)
{
    for (UINT pos : RECORD_MODE_POPUPS)
        EnableMenuItem(hMenu, pos, MF_BYPOSITION | state);
}

void FreeRecordBuffer()
{
    GlobalUnlock(hRecordBuffer);
    hRecordBuffer = GlobalFree(hRecordBuffer);
    lpRecordBuffer = nullptr;
}

void QueueRecordBuffer()
{
    FillWaveHeader(lpRecordBuffer, RECORD_BUFFER_LENGTH);
    waveInPrepareHeader(hwavein, lpWaveHdr, sizeof(WAVEHDR));
    waveInAddBuffer(hwavein, lpWaveHdr, sizeof(WAVEHDR));
}
}  // namespace

int RecordData()
{
    // What a failed Start left (record mode never loads its empty image).
    hMemoryData = GlobalFree(hMemoryData);
    // One byte more than the image holds: a recording that keeps no samples writes its
    // terminator there.
    hMemoryData = GlobalAlloc(GHND, IMAGE_HEAD + 1);
    if (!hMemoryData) {
        MessageBox(hWnd, NO_MEMORY, ERROR_CAPTION, MB_OK | MB_ICONSTOP);
        return 0;
    }
    lFileLength = LONG(IMAGE_HEAD);
    WriteStandardHeader(ImageBytes());
    spDataBlockHeader = sizeof(VFHEADER);
    bpDataBytes = IMAGE_HEAD;
    return 1;
}

void Record(HWND hwnd, LPARAM)
{
    if (bPlay || bClipPlay || bAbout)
        return;
    std::strcpy(szLastFile, szFileName);
    New();
    if (bCancel)
        return;
    if (!RecordData())
        return;
    bRecord = 1;
    ShowWindow(hwndbutton[4], SW_SHOW);
    ShowWindow(hwndscroll, SW_HIDE);
    EnableTransport(FALSE);
    SetRecordModePopups(MF_GRAYED);
    DrawMenuBar(hwnd);
    SetFocus(hwndbutton[2]);
    InvalidateRect(hwnd, nullptr, TRUE);
}

void StartRecording(HWND hwnd, LPARAM)
{
    hRecordBuffer = GlobalAlloc(GHND, RECORD_BUFFER_LENGTH);
    if (!hRecordBuffer) {
        MessageBox(hwnd, NO_MEMORY, ERROR_CAPTION, MB_OK | MB_ICONSTOP);
        return;
    }
    lpRecordBuffer = GlobalLock(hRecordBuffer);
    pcmwaveformat = {{WAVE_FORMAT_PCM, 1, DWORD(lSamplingRate), DWORD(lSamplingRate), 1}, 8};
    bEnd = 0;  // cleared before the open, so that a Stop ahead of its notice is kept
    MMRESULT r =
        waveInOpen(&hwavein, idwavein, &pcmwaveformat.wf, reinterpret_cast<DWORD_PTR>(hwnd), 0, CALLBACK_WINDOW);
    if (r != MMSYSERR_NOERROR) {
        FreeRecordBuffer();
        MessageBeep(MB_ICONEXCLAMATION);
        char text[MAXERRORLENGTH];
        waveInGetErrorText(r, text, MAXERRORLENGTH);
        MessageBox(hwnd, text, ERROR_CAPTION, MB_OK | MB_ICONEXCLAMATION);
        bRecord = 0;
        ShowWindow(hwndbutton[4], SW_HIDE);
        EnableTransport(TRUE);
        SetRecordModePopups(MF_ENABLED);
        DrawMenuBar(hwnd);
        InvalidateRect(hwnd, nullptr, TRUE);
        return;
    }
    HDC hdc = GetDC(hwnd);
    SetBkColor(hdc, BACKGROUND_COLOR);
    TextOut(hdc, xsize / 2 - 6 * xchar, int(0.75 * double(ysize)), "Recording...", 12);
    ReleaseDC(hwnd, hdc);
    dwTime = GetCurrentTime();
    EnableWindow(hwndbutton[1], TRUE);
    EnableWindow(hwndbutton[4], FALSE);
    EnableMenuItem(hMenu, MENU_POS_SETTINGS, MF_BYPOSITION | MF_GRAYED);
    DrawMenuBar(hwnd);
    SetFocus(hwndbutton[1]);
    SetTimer(hwnd, POSITION_TIMER, POSITION_PERIOD, nullptr);
}

void WimOpen(HWND)
{
    SetDataPointer(0);
    QueueRecordBuffer();
    bRecord = 1;
    dwDataLength = 0;
    // A Stop that came before this notice ends the recording here: the buffer comes back at
    // once and its MM_WIM_DATA closes the device.
    if (bEnd)
        waveInReset(hwavein);
    else
        waveInStart(hwavein);
}

void WimData(HWND hwnd)
{
    // A buffer reported after the device closed belongs to a recording that has ended.
    if (!bRecord)
        return;
    waveInUnprepareHeader(hwavein, lpWaveHdr, sizeof(WAVEHDR));
    const DWORD recorded = lpWaveHdr->dwBytesRecorded;
    HGLOBAL grown = GlobalReAlloc(hMemoryData, dwDataLength + recorded + 38, GHND);
    if (!grown) {
        waveInClose(hwavein);
        MessageBeep(MB_ICONEXCLAMATION);
        MessageBox(hwnd, GROW_FAILED, ERROR_CAPTION, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    hMemoryData = grown;
    std::memcpy(ImageBytes() + IMAGE_HEAD + dwDataLength, lpRecordBuffer, recorded);
    dwDataLength += recorded;
    if (bEnd)
        waveInClose(hwavein);
    else
        QueueRecordBuffer();
}

void EndRecordingAtClose()
{
    if (!bRecord)
        return;
    // The device must let go of the shared header and the capture buffer before the window's
    // destruction frees them; what it still posts finds no window.
    waveInReset(hwavein);
    waveInUnprepareHeader(hwavein, lpWaveHdr, sizeof(WAVEHDR));
    waveInClose(hwavein);
    FreeRecordBuffer();
    hMemoryData = GlobalFree(hMemoryData);  // record mode's image is never a loaded document
    bRecord = 0;
}

void WimClose(HWND hwnd)
{
    FreeRecordBuffer();
    KillTimer(hwnd, POSITION_TIMER);
    EnableWindow(hwndbutton[4], TRUE);
    ShowWindow(hwndbutton[4], SW_HIDE);
    ShowWindow(hwndscroll, SW_HIDE);
    EnableTransport(TRUE);
    for (UINT pos = MENU_POS_FILE; pos <= MENU_POS_COMPRESSION; ++pos)
        EnableMenuItem(hMenu, pos, MF_BYPOSITION | MF_ENABLED);
    EnableMenuItem(hMenu, CMD_SAVEAS, MF_ENABLED);
    DrawMenuBar(hwnd);

    bDataSaved = 0;
    std::strcpy(szFileName, "Untitled.VOC");
    lFileLength = LONG(IMAGE_HEAD + 1 + dwDataLength);

    SetDataPointer(0);
    BYTE* head = ImageBytes() + spDataBlockHeader;
    head[0] = BLOCK_DATA;
    SetBlockLength(head, dwDataLength + 2);
    head[4] = BYTE(0 - 1000000 / lSamplingRate);
    head[5] = PACKING_8BIT;
    bpDataBytes = spDataBlockHeader + 6;
    lpEndData = bpDataBytes + dwDataLength;
    ImageBytes()[lpEndData] = BLOCK_END;

    wBlockCount = 2;
    wCurrentBlock = 0;
    wFilePos = 0;
    bDataFileLoaded = 1;
    bVocFile = 1;
    bWavFile = 0;
    bRecord = 0;
    InvalidateRect(hwnd, nullptr, TRUE);
}
