// The 4-bit ADPCM codec. Steps are 2, 4, 8 and 16, so with k the step index
// (2|d|) div step = |d| >> k and (m * step) div 2 = m << k.
#include "codec/pack4.h"

#include "platform/memory.h"
#include "platform/msgbox.h"
#include "voice/image.h"

#include <cstdlib>
#include <cstring>

namespace {
const char* const ERROR_CAPTION = "Tavro Error";

// One code of the packer: moves the predictor `a` and the step index `k`.
inline BYTE PackCode(int s, int& a, int& k)
{
    int d = s - a;
    int magnitude = d < 0 ? -d : d;
    int m = magnitude >> k;
    if (m > 7)
        m = 7;
    int delta = m << k;
    BYTE code = static_cast<BYTE>(m);
    if (d < 0) {
        code = static_cast<BYTE>(m + 8);
        delta = -delta;
    }
    if (m == 0 && k > 0)
        --k;
    if (m > 4 && k < 3)
        ++k;
    a += delta;
    return code;
}

// One code of the unpacker; the predictor is reflected at 0 and taken modulo 255.
inline BYTE UnpackCode(int c, int& a, int& k)
{
    int m = c & 7;
    int delta = m << k;
    if (c > 7)
        delta = -delta;
    if (m == 0 && k > 0)
        --k;
    if (m > 4 && k < 3)
        ++k;
    int v = a + delta;
    if (v < 0)
        v = -v;
    if (v >= 255)
        v -= 255;  // |a + delta| never exceeds 254 + 56
    a = v;
    return static_cast<BYTE>(v);
}

void ShrinkImage()
{
    if (HGLOBAL h = GlobalReAlloc(hMemoryData, static_cast<DWORD>(lFileLength), 0))
        hMemoryData = h;
}

void NotEnoughMemory() { MessageBox(hWnd, "Not enough memory!", ERROR_CAPTION, MB_OK | MB_ICONHAND); }

void Refuse(const char* text)
{
    MessageBeep(MB_ICONHAND);
    MessageBox(hWnd, text, ERROR_CAPTION, MB_OK | MB_ICONHAND);
}
}  // namespace

void Pack4()
{
    BYTE* image = ImageBytes();
    BYTE* head = image + spDataBlockHeader;
    BYTE* s = image + bpDataBytes;
    DWORD L = BlockLength(head) - 2;
    DWORD N = (L - 1) / 2;
    head[5] = PACKING_4BIT;
    SetBlockLength(head, N + 3);
    int a = s[0];
    int k = 0;
    for (DWORD j = 1; j <= N; ++j) {
        BYTE high = PackCode(s[2 * j - 1], a, k);
        BYTE low = PackCode(s[2 * j], a, k);
        s[j] = static_cast<BYTE>(high << 4 | low);
    }
    DWORD oldEnd = bpDataBytes + L;
    DWORD newEnd = bpDataBytes + 1 + N;
    std::memmove(image + newEnd, image + oldEnd, static_cast<DWORD>(lFileLength) - oldEnd);
    lFileLength -= static_cast<LONG>(L - 1 - N);
    ShrinkImage();
}

int UnPack4()
{
    BYTE* image = ImageBytes();
    DWORD L = BlockLength(image + spDataBlockHeader) - 2;
    if (L == 0)
        return 1;  // no reference sample: nothing to decode
    DWORD N = L - 1;
    DWORD samples = 1 + 2 * N;
    if (samples + 2 > MAX_BLOCK_LENGTH) {
        NotEnoughMemory();
        return 0;
    }
    HGLOBAL hBuffer = GlobalAlloc(GMEM_MOVEABLE, 2 * L + 1);
    if (!hBuffer) {
        NotEnoughMemory();
        return 0;
    }
    DWORD needed = static_cast<DWORD>(lFileLength) + N;
    if (ImageBufferSize() < needed) {
        HGLOBAL grown = GlobalReAlloc(hMemoryData, needed, GMEM_ZEROINIT);
        if (!grown) {
            GlobalFree(hBuffer);
            NotEnoughMemory();
            return 0;
        }
        hMemoryData = grown;
    }
    image = ImageBytes();
    BYTE* out = GlobalLock(hBuffer);
    const BYTE* in = image + bpDataBytes;
    int a = in[0];
    int k = 0;
    out[0] = in[0];
    for (DWORD j = 1; j <= N; ++j) {
        int c = in[j];
        out[2 * j - 1] = UnpackCode(c >> 4, a, k);
        out[2 * j] = UnpackCode(c & 15, a, k);
    }
    DWORD oldEnd = bpDataBytes + L;
    std::memmove(image + oldEnd + N, image + oldEnd, static_cast<DWORD>(lFileLength) - oldEnd);
    std::memcpy(image + bpDataBytes, out, samples);
    BYTE* head = image + spDataBlockHeader;
    SetBlockLength(head, samples + 2);
    head[5] = PACKING_8BIT;
    lFileLength += static_cast<LONG>(N);
    GlobalFree(hBuffer);
    ShrinkImage();  // the buffer may hold more than the image when the caller made room
    return 1;
}

int CompressCommand4Bit()
{
    SetDataPointer(wCurrentBlock);
    const BYTE* image = ImageBytes();
    if (!bDataFileLoaded || !image || image[spDataBlockHeader] != BLOCK_DATA ||
        image[spDataBlockHeader + 5] != PACKING_8BIT || BlockLength(image + spDataBlockHeader) < 3) {
        Refuse("Can't pack data!");
        return 0;
    }
    Pack4();
    SetDataPointer(wCurrentBlock);
    bPackingFormat = ImageBytes()[spDataBlockHeader + 5];
    bDataSaved = 0;
    return 1;
}

int CompressCommand8Bit()
{
    SetDataPointer(wCurrentBlock);
    const BYTE* image = ImageBytes();
    // A block of length 2 has no reference sample to unpack from.
    if (!bDataFileLoaded || !image || image[spDataBlockHeader] != BLOCK_DATA ||
        image[spDataBlockHeader + 5] != PACKING_4BIT || BlockLength(image + spDataBlockHeader) < 3) {
        Refuse("Can't unpack data!");
        return 0;
    }
    // Room for the unpacked samples: the block grows by L - 1 bytes.
    DWORD L = BlockLength(image + spDataBlockHeader) - 2;
    HGLOBAL grown = GlobalReAlloc(hMemoryData, static_cast<DWORD>(lFileLength) + L - 1, GMEM_ZEROINIT);
    if (!grown) {
        NotEnoughMemory();
        return 0;
    }
    hMemoryData = grown;
    SetDataPointer(wCurrentBlock);
    if (!UnPack4()) {
        ShrinkImage();
        return 0;
    }
    SetDataPointer(wCurrentBlock);
    bPackingFormat = ImageBytes()[spDataBlockHeader + 5];
    bDataSaved = 0;
    return 1;
}
