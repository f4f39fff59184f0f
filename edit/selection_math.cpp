// Sample count and sample index of the block at the cursor.
#include "edit/selection_math.h"

#include "voice/image.h"

bool IsSoundBlock()
{
    const BYTE* image = ImageBytes();
    if (!image || spDataBlockHeader >= static_cast<DWORD>(lFileLength))
        return false;
    BYTE type = image[spDataBlockHeader];
    return type == BLOCK_DATA || type == BLOCK_CONTINUATION;
}

DWORD SampleCount()
{
    if (!IsSoundBlock())
        return 0;
    const BYTE* head = ImageBytes() + spDataBlockHeader;
    DWORD length = BlockLength(head);
    if (head[0] == BLOCK_CONTINUATION)
        return length;
    // A data block's length also counts two bytes ahead of its samples; a length of 0 or 1 gives 0
    // here, since the unsigned subtraction would wrap.
    return length >= 2 ? length - 2 : 0;
}

LONG SampleIndex(DWORD n, float f) { return static_cast<LONG>(static_cast<double>(n) * static_cast<double>(f)); }

float SelectionFraction(int x, WORD width)
{
    const double W = width;
    // With a width of 640, x = 35 gives 0 and x = 635 gives 1; nothing is clamped.
    return static_cast<float>((x - W * 0.0625 + 5) / (W * 0.9375));
}
