// The 4-bit ADPCM codec. Steps are 2, 4, 8 and 16, so with k the step index
// (2|d|) div step = |d| >> k and (m * step) div 2 = m << k.
#include "codec/pack4.h"

#include "platform/memory.h"
#include "platform/msgbox.h"
#include "voice/image.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

int NextStep(int k, int m);

// What the packer does with a difference d (-255..255) at step index k: the code, the signed
// change of the predictor and the row of the next step index, one table entry per case.
struct PackStep {
    std::int8_t delta;
    std::uint8_t code;
    std::uint16_t next;  // the next step index times 511
};

const PackStep* PackSteps()
{
    static const auto table = [] {
        struct Table {
            PackStep steps[4 * 511];
        } t{};
        for (int k = 0; k < 4; ++k) {
            for (int d = -255; d <= 255; ++d) {
                int magnitude = d < 0 ? -d : d;
                int m = magnitude >> k;  // (2|d|) div step
                if (m > 7)
                    m = 7;
                int delta = m << k;  // (m * step) div 2
                int code = m;
                if (d < 0) {
                    code = m + 8;
                    delta = -delta;
                }
                t.steps[k * 511 + d + 255] = {static_cast<std::int8_t>(delta), static_cast<std::uint8_t>(code),
                                              static_cast<std::uint16_t>(NextStep(k, m) * 511)};
            }
        }
        return t;
    }();
    return table.steps;
}

// What one code byte does in the unpacker from step index k: the two signed differences and
// the step index after them. The step index follows the codes alone, so a table of all
// 4 x 256 cases leaves only the predictor's own arithmetic to each sample.
struct CodePair {
    std::int8_t first, second;
    std::uint16_t next;  // the next step index times 256: the row of the next byte
};

int NextStep(int k, int m)
{
    if (m == 0 && k > 0)
        --k;
    if (m > 4 && k < 3)
        ++k;
    return k;
}

const CodePair* CodePairs()
{
    static const auto table = [] {
        struct Table {
            CodePair pairs[4 * 256];
        } t{};
        for (int k = 0; k < 4; ++k) {
            for (int byte = 0; byte < 256; ++byte) {
                int high = byte >> 4, low = byte & 15;
                int d1 = (high & 7) << k;
                int k1 = NextStep(k, high & 7);
                int d2 = (low & 7) << k1;
                int k2 = NextStep(k1, low & 7);
                t.pairs[k * 256 + byte] = {static_cast<std::int8_t>(high > 7 ? -d1 : d1),
                                           static_cast<std::int8_t>(low > 7 ? -d2 : d2),
                                           static_cast<std::uint16_t>(k2 * 256)};
            }
        }
        return t;
    }();
    return table.pairs;
}

// The predictor after a difference: reflected at 0, then taken modulo 255 (|a + d| <= 254 + 56).
inline int Predict(int a, int d)
{
    int v = a + d;
    if (v < 0) [[unlikely]]
        v = -v;
    else if (v >= 255) [[unlikely]]
        v -= 255;
    return v;
}

constexpr const char* NOT_ENOUGH_MEMORY = "Not enough memory!";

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
    // The predictor moves towards each sample without passing it, so it stays within 0..255.
    const PackStep* steps = PackSteps() + 255;
    int a = s[0];
    int row = 0;
    for (DWORD j = 1; j <= N; ++j) {
        const PackStep& high = steps[row + (s[2 * j - 1] - a)];
        a += high.delta;
        const PackStep& low = steps[static_cast<int>(high.next) + (s[2 * j] - a)];
        a += low.delta;
        row = low.next;
        s[j] = static_cast<BYTE>(high.code << 4 | low.code);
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
    // Not beyond the 24-bit block length; the Unpack command may have made the room already.
    const bool roomMade = ImageBufferSize() >= static_cast<unsigned long long>(lFileLength) + N;
    if (!GrowImage(roomMade ? 0 : N, NOT_ENOUGH_MEMORY, MB_ICONHAND, samples + 2 <= MAX_BLOCK_LENGTH))
        return 0;
    // In place, without a second buffer: the tail moves up by N, the L packed bytes move to the
    // end of the block's new room, and decoding runs forward from its start. Code j is read from
    // N + j before samples 2j - 1 and 2j are written, and 2j <= N + j, so no unread code is
    // overwritten.
    image = ImageBytes();
    DWORD oldEnd = bpDataBytes + L;
    std::memmove(image + oldEnd + N, image + oldEnd, static_cast<DWORD>(lFileLength) - oldEnd);
    BYTE* out = image + bpDataBytes;
    const BYTE* in = out + N;
    std::memmove(out + N, out, L);
    const CodePair* pairs = CodePairs();
    int a = in[0];
    unsigned row = 0;
    out[0] = in[0];
    for (DWORD j = 1; j <= N; ++j) {
        const CodePair& pair = pairs[row + in[j]];
        a = Predict(a, pair.first);
        out[2 * j - 1] = static_cast<BYTE>(a);
        a = Predict(a, pair.second);
        out[2 * j] = static_cast<BYTE>(a);
        row = pair.next;
    }
    BYTE* head = image + spDataBlockHeader;
    SetBlockLength(head, samples + 2);
    head[5] = PACKING_8BIT;
    lFileLength += static_cast<LONG>(N);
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
    if (!GrowImage(L - 1, NOT_ENOUGH_MEMORY, MB_ICONHAND))
        return 0;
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
