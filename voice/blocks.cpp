// Block insertion and deletion: the image tail moves in place and the buffer takes the exact length.
#include "voice/blocks.h"

#include "platform/memory.h"
#include "platform/message.h"
#include "platform/msgbox.h"
#include "voice/image.h"

#include <cstdio>
#include <cstring>

namespace {
// Inserts a small ready-made block in front of the current one, or removes the current one, by
// shifting the rest of the image. Both work at spDataBlockHeader, so the two commands first call
// SetDataPointer. Bytes, lFileLength and wBlockCount have to change together; then ShrinkImage
// fits the buffer to the length and the cursor is found again. The commands mark the document as
// changed only after success.
constexpr DWORD NEW_IMAGE_BYTES = 36;

constexpr const char* NO_MEMORY = "No memory available!";

// True when a terminator follows the block at `head` (a terminator itself) within the image.
bool TerminatorFollows(const BYTE* image, DWORD head)
{
    const DWORD end = static_cast<DWORD>(lFileLength);
    // The terminator at head is a single byte without a length, so the next block starts one byte
    // further on.
    DWORD p = head + 1;
    while (p < end) {
        if (image[p] == BLOCK_END)
            return true;
        if (p + 4 > end)
            return false;
        p = NextBlock(image, p, end);
    }
    return false;
}
}  // namespace

InitialBlock InitialBlockContents(BYTE type)
{
    // The three bytes after the type are the length, low byte first, and size is that length plus
    // 4. A new data block has length 3 (time constant 131 for 8000 samples a second, packing, one
    // silent sample), hence 7 bytes.
    switch (type) {
    case BLOCK_END: return {{BLOCK_END}, 1};
    case BLOCK_DATA: return {{BLOCK_DATA, 3, 0, 0, 131, PACKING_8BIT, SILENCE_LEVEL}, 7};
    case BLOCK_CONTINUATION: return {{BLOCK_CONTINUATION, 1, 0, 0, SILENCE_LEVEL}, 5};
    case BLOCK_SILENCE: return {{BLOCK_SILENCE, 3, 0, 0, 0, 0, 131}, 7};
    case BLOCK_MARKER: return {{BLOCK_MARKER, 2, 0, 0, 0x00, 0x01}, 6};
    case BLOCK_MESSAGE: return {{BLOCK_MESSAGE, 1, 0, 0, 0}, 5};
    case BLOCK_REPEAT_START: return {{BLOCK_REPEAT_START, 2, 0, 0, 0, 0}, 6};
    case BLOCK_REPEAT_END: return {{BLOCK_REPEAT_END, 0, 0, 0}, 4};
    default: return {{}, 0};
    }
}

int Insert()
{
    const InitialBlock block = InitialBlockContents(bBlockType);
    if (block.size == 0)
        return 0;
    DWORD at;
    if (!bDataFileLoaded) {
        // Allocated before the old image is freed, so a failure leaves everything as it was.
        // Behind the header it must hold the largest template, 7 bytes, and a terminator.
        HGLOBAL h = GlobalAlloc(GHND, NEW_IMAGE_BYTES);
        if (!h) {
            MessageBox(hWnd, NO_MEMORY, ERROR_CAPTION, MB_OK | MB_ICONHAND);
            return 0;
        }
        hMemoryData = GlobalFree(hMemoryData);
        hMemoryData = h;
        lFileLength = STANDARD_DATA_OFFSET;
        WriteStandardHeader(ImageBytes());
        at = STANDARD_DATA_OFFSET;
        // Agrees with CountBlocks, which stops at the first terminator and includes it: 1 if the
        // new block is itself one, otherwise 2.
        wBlockCount = bBlockType == BLOCK_END ? 1 : 2;
        wCurrentBlock = 0;
        std::snprintf(szFileName, FILE_NAME_MAX, "%s", "Untitled.VOC");
        bDataFileLoaded = 1;
        BYTE* image = ImageBytes();
        std::memcpy(image + at, block.bytes, block.size);
        image[at + block.size] = BLOCK_END;
        lFileLength += static_cast<LONG>(block.size) + 1;
    } else {
        // The block count is 16 bits wide.
        at = spDataBlockHeader;
        if (!GrowImage(block.size, NO_MEMORY, MB_ICONHAND, wBlockCount < 0xFFFF))
            return 0;
        ++wBlockCount;
        // Fetched after GrowImage, because reallocation may have moved the image.
        BYTE* image = ImageBytes();
        // The tail must move before the template is written over its old place. With length 40, at
        // = 26 and size 7, 14 bytes move from 26 to 33.
        std::memmove(image + at + block.size, image + at, static_cast<DWORD>(lFileLength) - at);
        std::memcpy(image + at, block.bytes, block.size);
        lFileLength += static_cast<LONG>(block.size);
    }
    ShrinkImage();
    // The block number stays the same, so the inserted block is now the current one.
    SetDataPointer(wCurrentBlock);
    return 1;
}

int Delete()
{
    BYTE* image = ImageBytes();
    const DWORD head = spDataBlockHeader;
    DWORD size;
    if (image[head] == BLOCK_END) {
        // The image must keep ending in a terminator: only an inserted one before the last
        // block may go, and only when another follows it.
        if (wBlockCount > 1 && (wCurrentBlock + 1 >= wBlockCount || !TerminatorFollows(image, head)))
            return 0;
        size = 1;
    } else {
        // NextBlock clips at the file length, so a block whose length runs past the end is removed
        // only up to the end.
        size = NextBlock(image, head, static_cast<DWORD>(lFileLength)) - head;
    }
    const DWORD end = head + size;
    std::memmove(image + head, image + end, static_cast<DWORD>(lFileLength) - end);
    lFileLength -= static_cast<LONG>(size);
    ShrinkImage();
    --wBlockCount;
    if (wBlockCount == 0) {
        // Set before New is sent, so that the emptied document does not count as having unsaved
        // changes.
        bDataSaved = 1;
        SendMessage(hWnd, WM_COMMAND, CMD_NEW, 0);
        return 1;
    }
    SetDataPointer(wCurrentBlock);
    return 1;
}

int InsertBlockCommand()
{
    if (bDataFileLoaded)
        SetDataPointer(wCurrentBlock);
    if (!Insert())
        return 0;
    bDataSaved = 0;
    bDataFileLoaded = 1;
    return 1;
}

int DeleteBlockCommand()
{
    if (!bDataFileLoaded)
        return 0;
    SetDataPointer(wCurrentBlock);
    // Delete also returns 1 after the last block went and New was sent, so the document's state is
    // tested again.
    if (!Delete() || !bDataFileLoaded || wBlockCount == 0)
        return 0;
    bDataSaved = 0;
    return 1;
}
