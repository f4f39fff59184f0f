// Copy, cut, paste and merge of the current block's samples. Data from other programs is trusted
// only within its size: one that claims more samples than it holds is refused as too big.
#include "edit/clipboard_edit.h"

#include "edit/selection_math.h"
#include "platform/clipboard.h"
#include "platform/memory.h"
#include "platform/msgbox.h"
#include "voice/image.h"
#include "voice/save.h"

#include <algorithm>
#include <cstring>

// Carries samples between the current block and the clipboard as a wave header followed by the
// sample bytes. hSelMem and lpSelection are set from TakeClipboardData until ReleaseClipboardData;
// PasteSelection calls both itself, while Merge relies on its caller to have taken the data.
// Positions go through Stretch, which keeps them inside the block. Cutting and pasting move the
// rest of the image and update the block length and lFileLength with it.
HGLOBAL hSelMem = nullptr;
BYTE* lpSelection = nullptr;

namespace {
constexpr DWORD HEADER_SIZE = sizeof(WAVEHEADER);

constexpr const char* TOO_BIG = "Not enough memory to perform operation!";

// The stretch of the index rule: samples *i to *j − 1.
void Stretch(float start, float end, DWORD n, DWORD* i, DWORD* j)
{
    LONG a = std::clamp<LONG>(SampleIndex(n, start), 0, LONG(n));
    // The lower bound is a, so an end before the start gives an empty stretch and j - i cannot
    // wrap below zero.
    LONG b = std::clamp<LONG>(SampleIndex(n, end), a, LONG(n));
    *i = DWORD(a);
    *j = DWORD(b);
}

// S, the samples the clipboard data in hSelMem claims, when it holds them all.
bool ClaimedSamples(DWORD* s)
{
    if (!hSelMem)
        return false;
    const DWORD size = GlobalSize(hSelMem);
    if (size < HEADER_SIZE)
        return false;
    WAVEHEADER header;
    std::memcpy(&header, lpSelection, HEADER_SIZE);
    *s = header.wavechunksize - 36;
    // A claim of 1036 means 1000 samples. A claim under 36 wraps to a huge unsigned number and
    // fails this comparison.
    return *s <= size - HEADER_SIZE;
}

void SetSampleCount(DWORD n)
{
    BYTE* head = ImageBytes() + spDataBlockHeader;
    // The length of a BLOCK_DATA block counts two bytes besides its samples: 1000 samples are
    // stored as 1002.
    SetBlockLength(head, head[0] == BLOCK_DATA ? n + 2 : n);
}

}  // namespace

void TakeClipboardData()
{
    OpenClipboard(hWnd);
    hSelMem = GetClipboardData(CF_WAVE);
    lpSelection = hSelMem ? GlobalLock(hSelMem) : nullptr;
}

void ReleaseClipboardData()
{
    if (hSelMem)
        GlobalUnlock(hSelMem);
    hSelMem = nullptr;
    lpSelection = nullptr;
    CloseClipboard();
}

WORD SamplePixel(DWORD n, DWORD count, WORD width)
{
    if (count == 0)
        return 0;
    const double W = width;
    const double x0 = LONG(W * 0.0625 - 5);
    // The first sample lies at x0, not at 0. With a width of 640, x0 is 35, and sample 500 of 1000
    // falls on 337.5, cut to 337.
    return WORD(LONG((W - x0) / count * n + x0));
}

int GetSelection(float start, float end)
{
    DWORD i, j;
    Stretch(start, end, SampleCount(), &i, &j);
    const DWORD k = j - i;
    HGLOBAL block = GlobalAlloc(GHND, HEADER_SIZE + k);
    if (!block) {
        MessageBox(hWnd, "No memory available!", ERROR_CAPTION, MB_OK | MB_ICONHAND);
        return 0;
    }
    BYTE* p = GlobalLock(block);
    const WAVEHEADER header = WaveFileHeader(k, lSamplingRate);
    std::memcpy(p, &header, HEADER_SIZE);
    std::memcpy(p + HEADER_SIZE, ImageBytes() + bpDataBytes + i, k);
    GlobalUnlock(block);
    bClipFull = 1;
    OpenClipboard(hWnd);
    EmptyClipboard();
    SetClipboardData(CF_WAVE, block);
    CloseClipboard();
    return 1;
}

WORD CutSelection(float start, float end, WORD width)
{
    const DWORD n = SampleCount();
    DWORD i, j;
    Stretch(start, end, n, &i, &j);
    const DWORD k = j - i;
    BYTE* image = ImageBytes();
    // Everything behind the cut moves down, later blocks included. The size of the move needs the
    // old lFileLength, so it comes before the subtraction.
    std::memmove(image + bpDataBytes + i, image + bpDataBytes + j, DWORD(lFileLength) - (bpDataBytes + j));
    SetSampleCount(n - k);
    lFileLength -= LONG(k);
    ShrinkImage();
    SetDataPointer(wCurrentBlock);
    return SamplePixel(i, n - k, width);
}

DWORD PasteSelection(float start, WORD width)
{
    TakeClipboardData();
    DWORD s = 0;
    const DWORD n = SampleCount();
    const DWORD head = ImageBytes()[spDataBlockHeader] == BLOCK_DATA ? 2 : 0;
    // ClaimedSamples runs first and fills s. The sum is made in 64 bits so that it cannot wrap
    // round to below the limit.
    const bool fits = ClaimedSamples(&s) && n + head + (unsigned long long)s <= MAX_BLOCK_LENGTH;
    if (!GrowImage(s, TOO_BIG, MB_ICONEXCLAMATION, fits)) {
        ReleaseClipboardData();
        return 0;
    }
    SetDataPointer(wCurrentBlock);
    DWORD i, unused;
    Stretch(start, start, n, &i, &unused);
    // The address is taken after GrowImage, because the image may move when it is resized.
    BYTE* image = ImageBytes();
    BYTE* at = image + bpDataBytes + i;
    std::memmove(at + s, at, DWORD(lFileLength) - (bpDataBytes + i));
    std::memcpy(at, lpSelection + HEADER_SIZE, s);
    SetSampleCount(n + s);
    lFileLength += LONG(s);
    ReleaseClipboardData();
    return MAKELONG(SamplePixel(i, n + s, width), SamplePixel(i + s, n + s, width));
}

int Merge(float start)
{
    DWORD s = 0;
    if (!ClaimedSamples(&s)) {
        MessageBox(hWnd, TOO_BIG, ERROR_CAPTION, MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    const DWORD n = SampleCount();
    DWORD i, unused;
    Stretch(start, start, n, &i, &unused);
    BYTE* samples = ImageBytes() + bpDataBytes + i;
    const BYTE* clip = lpSelection + HEADER_SIZE;
    const DWORD count = std::min(n - i, s);
    for (DWORD l = 0; l < count; ++l)
        samples[l] = BYTE(std::clamp(samples[l] + clip[l] - 128, 0, 255));
    return 1;
}
