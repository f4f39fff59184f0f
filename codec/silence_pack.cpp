// Silence packing: one pass over the samples, compacting them in place, then one tail move.
#include "codec/silence_pack.h"

#include "platform/memory.h"
#include "platform/msgbox.h"
#include "voice/image.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {
constexpr DWORD RUN_CUT = 65535;      // a longer stretch of one value continues as a new run
constexpr DWORD SILENCE_RUN = 33;     // shortest run that becomes silence
constexpr DWORD SPLIT_BYTES = 13;     // silence block (7) and the head of the next data block (6)
constexpr DWORD MAX_BLOCKS = 0xFFFF;  // block indices are 16 bits

// True when the `width` + 1 samples from s[q] on are all equal.
#if defined(__SSE2__)
constexpr DWORD WINDOW = 16;
inline bool WindowEqual(const BYTE* s, DWORD q)
{
    __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + q));
    __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + q + 1));
    return _mm_movemask_epi8(_mm_cmpeq_epi8(a, b)) == 0xFFFF;
}
// The end of the stretch of value v that goes on at s[e].
inline DWORD StretchEnd(const BYTE* s, DWORD e, DWORD end, BYTE v)
{
    const __m128i value = _mm_set1_epi8(static_cast<char>(v));
    while (e + 16 <= end) {
        unsigned mask = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + e)), value)));
        if (mask != 0xFFFF)
            return e + static_cast<DWORD>(__builtin_ctz(~mask));
        e += 16;
    }
    while (e < end && s[e] == v)
        ++e;
    return e;
}
#else
inline std::uint64_t Load8(const BYTE* p)
{
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}
constexpr DWORD WINDOW = 8;
inline bool WindowEqual(const BYTE* s, DWORD q) { return Load8(s + q) == Load8(s + q + 1); }
inline DWORD StretchEnd(const BYTE* s, DWORD e, DWORD end, BYTE v)
{
    while (e < end && s[e] == v)
        ++e;
    return e;
}
#endif

// The first position at or after `from` where a stretch of at least SILENCE_RUN equal samples
// begins, with its length in *length; `end` when there is none. `from` must start a stretch.
// Such a stretch holds a whole window of WINDOW + 1 samples starting on the grid of WINDOW steps
// from `from` (33 >= 2 * WINDOW + 1), so the scan tests those windows only.
DWORD FindLongStretch(const BYTE* s, DWORD from, DWORD end, DWORD* length)
{
    DWORD q = from;
    while (q + WINDOW + 1 <= end) {
        if (!WindowEqual(s, q)) {
            q += WINDOW;
            continue;
        }
        BYTE v = s[q];
        DWORD p = q;
        while (p > from && s[p - 1] == v)
            --p;
        DWORD e = StretchEnd(s, q + WINDOW + 1, end, v);
        if (e - p >= SILENCE_RUN) {
            *length = e - p;
            return p;
        }
        q = e;  // a new stretch begins here
    }
    *length = 0;
    return end;
}
}  // namespace

int SilencePack()
{
    BYTE* image = ImageBytes();
    const DWORD head = spDataBlockHeader;
    const bool continuation = image[head] == BLOCK_CONTINUATION;
    const DWORD L = BlockLength(image + head) - (continuation ? 0 : 2);
    const DWORD end = bpDataBytes + L;
    const BYTE tc = TimeConstantFromRate(lSamplingRate);

    DWORD i = bpDataBytes;     // read position
    DWORD w = bpDataBytes;     // write position, never past i
    DWORD segmentHead = head;  // block the collected segment belongs to
    DWORD segmentStart = w;    // its first sample
    bool segmentIsContinuation = continuation;
    bool endedInSilence = false;
    bool found = false;
    LONG removed = 0;

    auto closeSegment = [&]() {
        DWORD count = w - segmentStart;
        SetBlockLength(image + segmentHead, segmentIsContinuation ? count : count + 2);
    };
    auto keepData = [&](DWORD from, DWORD count) {
        if (count == 0)
            return;
        if (w != from)
            std::memmove(image + w, image + from, count);
        w += count;
        endedInSilence = false;
    };

    while (i < end) {
        DWORD stretch = 0;
        DWORD p = FindLongStretch(image, i, end, &stretch);
        keepData(i, p - i);
        i = p;
        while (stretch > 0) {
            DWORD run = stretch < RUN_CUT ? stretch : RUN_CUT;
            if (run >= SILENCE_RUN && wBlockCount <= MAX_BLOCKS - 2) {
                closeSegment();
                BYTE* b = image + w;  // the run's bytes have been read: the new blocks go over them
                const BYTE split[SPLIT_BYTES] = {BLOCK_SILENCE,
                                                 3,
                                                 0,
                                                 0,
                                                 static_cast<BYTE>(run),
                                                 static_cast<BYTE>(run >> 8),
                                                 tc,
                                                 BLOCK_DATA,
                                                 0,
                                                 0,
                                                 0,
                                                 tc,
                                                 bPackingFormat};
                std::memcpy(b, split, SPLIT_BYTES);
                segmentHead = w + 7;
                w += SPLIT_BYTES;
                segmentStart = w;
                segmentIsContinuation = false;
                wBlockCount += 2;
                removed += static_cast<LONG>(run - SPLIT_BYTES);
                endedInSilence = true;
                found = true;
            } else {
                keepData(i, run);
            }
            i += run;
            stretch -= run;
        }
    }
    if (!found)
        return 1;
    if (endedInSilence) {
        w -= 6;  // no data follows the last silence: drop the empty head
        removed += 6;
        --wBlockCount;
    } else {
        closeSegment();
    }
    std::memmove(image + w, image + end, static_cast<DWORD>(lFileLength) - end);
    lFileLength -= removed;
    ShrinkImage();
    return 1;
}

int CompressCommandSilence()
{
    SetDataPointer(wCurrentBlock);
    const BYTE* image = ImageBytes();
    if (!bDataFileLoaded || !image)
        return 0;
    BYTE type = image[spDataBlockHeader];
    if (type != BLOCK_DATA && type != BLOCK_CONTINUATION)
        return 0;
    if (type == BLOCK_DATA && image[spDataBlockHeader + 5] != PACKING_8BIT) {
        MessageBeep(MB_ICONHAND);
        MessageBox(hWnd, "Can't silence-pack data!", ERROR_CAPTION, MB_OK | MB_ICONHAND);
        return 0;
    }
    SilencePack();
    bDataSaved = 0;
    return 1;
}
