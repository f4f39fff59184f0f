// The write-back of the block information: silence length, marker value, repeat count, message.
#include "edit/block_values.h"

#include "platform/memory.h"
#include "platform/msgbox.h"
#include "voice/image.h"

#include <cctype>
#include <cstring>

// Parses a typed number and writes it, or a new message text, into the block at spDataBlockHeader
// of the loaded image. TypedValue caps the number at 0x7FFFFFFF either side of zero, and
// StoreBlockValue fits it into a two-byte field without changing the block's size. RewriteMessage
// can change the size, so it also moves the bytes behind the text and keeps lFileLength and the
// block length in step.
LONG TypedValue(const char* text)
{
    while (*text == ' ' || *text == '\t')
        ++text;
    bool negative = *text == '-';
    if (*text == '-' || *text == '+')
        ++text;
    long long v = 0;
    for (; std::isdigit(static_cast<unsigned char>(*text)) && v < 0x7FFFFFFF; ++text)
        v = v * 10 + (*text - '0');
    if (v > 0x7FFFFFFF)
        v = 0x7FFFFFFF;
    return static_cast<LONG>(negative ? -v : v);
}

namespace {
// Out-of-range values go to the nearest value the field allows.
WORD Clamped(long long v, long long low, long long high)
{
    return static_cast<WORD>(v < low ? low : v > high ? high : v);
}
}  // namespace

void StoreBlockValue(LONG typed)
{
    BYTE* head = ImageBytes() + spDataBlockHeader;
    WORD v;
    switch (head[0]) {
    case BLOCK_SILENCE:
        // Milliseconds become samples, rounded to the nearest: 500 at a rate of 11025 gives 5512.5
        // + 0.5, stored as 5513.
        v = Clamped(
            static_cast<long long>(static_cast<double>(static_cast<long long>(typed) * lSamplingRate) / 1000.0 + 0.5),
            0, 65535);
        break;
    case BLOCK_MARKER: v = Clamped(typed, 1, 65534); break;
    case BLOCK_REPEAT_START: v = Clamped(static_cast<long long>(typed) - 1, 0, 65534); break;
    default: return;
    }
    head[4] = static_cast<BYTE>(v % 256);
    head[5] = static_cast<BYTE>(v / 256);
}

int RewriteMessage(const char* text)
{
    // The length counts the terminating zero, so "abc" takes 4 bytes.
    const LONG m = static_cast<LONG>(std::strlen(text)) + 1;
    const DWORD head = spDataBlockHeader;  // an offset: the image may move when it is resized
    const LONG o = static_cast<LONG>(BlockLength(ImageBytes() + head));
    const LONG d = o - m;
    const DWORD end = static_cast<DWORD>(lFileLength);
    if (d < 0) {
        if (!GrowImage(static_cast<unsigned long long>(-d), "Not enough memory to perform operation!",
                       MB_ICONEXCLAMATION))
            return 0;
        // The pointer is taken only after GrowImage, and the tail moves by the old lFileLength,
        // which must not be updated before.
        BYTE* image = ImageBytes();
        std::memmove(image + head + 4 - d, image + head + 4, end - (head + 4));
    } else if (d > 0) {
        BYTE* image = ImageBytes();
        const DWORD from = head + 4 + static_cast<DWORD>(o) - 1;
        std::memmove(image + head + 4 + m - 1, image + from, end - from);
    }
    lFileLength -= d;
    if (d > 0)
        ShrinkImage();
    BYTE* image = ImageBytes();
    std::memcpy(image + head + 4, text, static_cast<std::size_t>(m));
    SetBlockLength(image + head, static_cast<DWORD>(m));
    return 1;
}
