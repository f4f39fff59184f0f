// The voice data image and its block cursor.
#include "voice/image.h"

#include "platform/memory.h"
#include "platform/msgbox.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <limits>

// Each value of the document state once, with its start value: the definitions and the reset are
// both made from it.
// clang-format off
#define DOCUMENT_STATE(X)                                                                                 \
    X(DWORD, spDataBlockHeader, 0) X(DWORD, bpDataBytes, 0) X(DWORD, lpEndData, 0) X(DWORD, spDBHeader, 0) \
    X(WORD, wCurrentBlock, 0) X(WORD, wBlockCount, 0) X(LONG, lFileLength, 0) X(LONG, lSamplingRate, 11050) \
    X(BYTE, bPackingFormat, 0) X(BYTE, bBlockType, 0) X(WORD, wFilePos, 0) X(BOOL, bDataFileLoaded, 0)     \
    X(BOOL, bDataSaved, 1) X(BOOL, bVocFile, 0) X(BOOL, bWavFile, 0)
// clang-format on

#define DEFINE_VALUE(type, name, start) type name = start;
// Keeps the document as one memory image and finds, measures and counts the blocks in it.
// Positions are offsets from the image start, so they stay valid when the buffer is reallocated;
// pointers from ImageBytes do not. SetDataPointer walks from the header's DataOffset with
// NextBlock, which clips bad lengths, while CountBlocks rejects them. lFileLength is the part in
// use and ImageBufferSize the space allocated. The state list also drives resetting the document
// and setting it aside.
DOCUMENT_STATE(DEFINE_VALUE)
#undef DEFINE_VALUE

HGLOBAL hMemoryData = nullptr;

// No file is named until one is opened or saved, so the first Save asks for a name.
char szFileName[FILE_NAME_MAX];
char szFilePath[FILE_NAME_MAX];
char szLastFile[FILE_NAME_MAX];
char szFileOld[FILE_NAME_MAX];
char szFileSpec[FILE_NAME_MAX];

// The index is the packing format value: the File Data dialog adds the labels in this order and
// stores the selected position as bPackingFormat.
const char* const szPackingLabel[PACKING_LABELS] = {
    "8 bits unpacked",     "4 bits packed",       "2.5 bits packed",     "2 bits packed",
    "1 channel multi-DAC", "2 channel multi-DAC", "3 channel multi-DAC", "4 channel multi-DAC",
    "5 channel multi-DAC", "6 channel multi-DAC", "7 channel multi-DAC",
};

const char* const szBlockCaption[BLOCK_TYPES] = {
    "End of file block", "Data Block",         "Data Block",       "Silence Block",      "Marker Block",
    "Message Block",     "Repeat Start Block", "Repeat End Block", "Unknown block type",
};

const char* const szInsertBlockEntry[8] = {
    "End Data", "New Data", "Continuation Data", "Silence", "Marker", "Message", "Repeat Start", "Repeat End",
};

BYTE* ImageBytes() { return GlobalLock(hMemoryData); }
DWORD ImageBufferSize() { return GlobalSize(hMemoryData); }

// Makes room for `bytes` more behind lFileLength but leaves lFileLength itself to the caller. If
// `allowed` is false, the size too large or the memory short, the refusal is shown and the old
// image stays. Zero bytes keep the handle without reallocating.
int GrowImage(unsigned long long bytes, const char* refusal, UINT icon, bool allowed)
{
    // Added in 64 bits so that the sum cannot wrap before it is compared with the largest LONG.
    const unsigned long long size = static_cast<unsigned long long>(lFileLength) + bytes;
    HGLOBAL grown = nullptr;
    if (allowed && size <= static_cast<unsigned long long>(std::numeric_limits<LONG>::max()))
        grown = bytes == 0 ? hMemoryData : GlobalReAlloc(hMemoryData, static_cast<DWORD>(size), GMEM_ZEROINIT);
    if (!grown) {
        MessageBox(hWnd, refusal, ERROR_CAPTION, MB_OK | icon);
        return 0;
    }
    hMemoryData = grown;
    return 1;
}

// Expects lFileLength to be up to date. If reallocation fails, the old, larger buffer is kept,
// which still holds the whole image.
void ShrinkImage()
{
    if (HGLOBAL h = GlobalReAlloc(hMemoryData, static_cast<DWORD>(lFileLength), 0))
        hMemoryData = h;
}

// Three bytes, lowest first, not counting the four of the head: 0x34, 0x12, 0x00 give 4660.
DWORD BlockLength(const BYTE* head)
{
    return static_cast<DWORD>(head[1]) | static_cast<DWORD>(head[2]) << 8 | static_cast<DWORD>(head[3]) << 16;
}

// Only the low 24 bits are stored, so a length above 0xFFFFFF loses its upper part.
void SetBlockLength(BYTE* head, DWORD length)
{
    head[1] = static_cast<BYTE>(length);
    head[2] = static_cast<BYTE>(length >> 8);
    head[3] = static_cast<BYTE>(length >> 16);
}

// Adds the four head bytes and the length: from p = 26 a block of length 3 leads to 33. A cut-off
// head or a length past the limit gives the limit itself, which ends the callers' walks.
DWORD NextBlock(const BYTE* image, DWORD p, DWORD limit)
{
    if (p + 4 > limit)
        return limit;
    unsigned long long next = 4ULL + p + BlockLength(image + p);
    return next > limit ? limit : static_cast<DWORD>(next);
}

void SetDataPointer(WORD n)
{
    if (!bVocFile && hMemoryData && !bDataFileLoaded) {
        // A freshly read .WAV or .SND buffer: the positions its conversion expects.
        spDataBlockHeader = 26;
        bpDataBytes = 32;
        return;
    }
    const BYTE* image = ImageBytes();
    DWORD size = ImageBufferSize();
    if (!image || size < sizeof(VFHEADER)) {
        spDataBlockHeader = bpDataBytes = 0;
        return;
    }
    DWORD p = reinterpret_cast<const VFHEADER*>(image)->DataOffset;
    // Stops early at a terminator or the end of the buffer, so a number that is too high leaves
    // the cursor there. wCurrentBlock is not changed.
    for (WORD i = 0; i < n && p < size && image[p] != BLOCK_END; ++i)
        p = NextBlock(image, p, size);
    spDataBlockHeader = p;
    // A data block has its time constant and packing byte between the head and the samples, hence
    // 6 instead of 4.
    bpDataBytes = p + ((p < size && image[p] == BLOCK_DATA) ? 6 : 4);
}

void PositionOnBlock(WORD n)
{
    wCurrentBlock = n;
    SetDataPointer(n);
    const BYTE* image = ImageBytes();
    const DWORD end = static_cast<DWORD>(lFileLength);
    if (!image || spDataBlockHeader >= end)
        return;
    const BYTE* head = image + spDataBlockHeader;
    const DWORD available = end - spDataBlockHeader;
    // The needed sizes cover the highest byte read: head[5] for data, head[6] for silence. Other
    // block types leave the rate and packing as they were.
    if (head[0] == BLOCK_DATA && available >= 6) {
        lSamplingRate = RateFromTimeConstant(head[4]);
        bPackingFormat = head[5];
    } else if (head[0] == BLOCK_SILENCE && available >= 7) {
        lSamplingRate = RateFromTimeConstant(head[6]);
    }
}

// The count includes the terminator, so n starts at 1. Both results are written only on success;
// on false the caller's values are untouched.
bool CountBlocks(const BYTE* image, DWORD end, DWORD size, WORD* count, DWORD* terminator)
{
    DWORD p = reinterpret_cast<const VFHEADER*>(image)->DataOffset;
    DWORD n = 1;
    for (;;) {
        // p may equal end: a terminator just behind the counted range is accepted if the buffer
        // still holds that byte.
        if (p >= size || p > end)
            return false;
        BYTE type = image[p];
        if (type == BLOCK_END)
            break;
        if (type > BLOCK_UNKNOWN || p + 4 > end)
            return false;
        DWORD length = BlockLength(image + p);
        unsigned long long next = 4ULL + p + length;
        // A data block needs at least its two parameter bytes, and the count has to fit into a
        // WORD. The increment stands last, so it happens only for a block that passed the other
        // tests.
        if (next > end || (type == BLOCK_DATA && length < 2) || ++n > 0xFFFF)
            return false;
        p = static_cast<DWORD>(next);
    }
    *count = static_cast<WORD>(n);
    if (terminator)
        *terminator = p;
    return true;
}

// The divisor lies between 1 and 256, so every byte is valid: 131 gives 1000000 / 125 = 8000.
LONG RateFromTimeConstant(BYTE tc) { return 1000000 / (256 - static_cast<LONG>(tc)); }

// The rate must not be 0. Whole-number division makes the round trip inexact: 11025 gives 256 - 90
// = 166, which reads back as 11111.
BYTE TimeConstantFromRate(LONG rate) { return static_cast<BYTE>((256 - 1000000 / rate) & 0xFF); }

// The cast drops the carry above 16 bits: version 0x010A gives 0x1129.
WORD VocCheckValue(WORD version) { return static_cast<WORD>(0xFFFF - version + 0x1234); }

void WriteStandardHeader(BYTE* image)
{
    auto* header = reinterpret_cast<VFHEADER*>(image);
    // Exactly the 19 characters are copied, without a terminating zero.
    std::memcpy(header->FileDescr, "Creative Voice File", 19);
    header->HeaderLength = 0x1A;
    header->DataOffset = STANDARD_DATA_OFFSET;
    header->FileVersion = STANDARD_VERSION;
    header->FileID = VocCheckValue(STANDARD_VERSION);
}

void ResetDocumentState()
{
    // The image is freed along with the values, so a caller that wants to keep it must clear
    // hMemoryData first, as SetDocumentAside does.
    hMemoryData = GlobalFree(hMemoryData);
#define RESET_VALUE(type, name, start) name = start;
    DOCUMENT_STATE(RESET_VALUE)
#undef RESET_VALUE
}

namespace {
// The document kept aside while its values serve another image.
struct {
// The members come from the same list, so a value added to it is also kept aside and put back.
#define ASIDE_VALUE(type, name, start) type name;
    DOCUMENT_STATE(ASIDE_VALUE)
#undef ASIDE_VALUE
    HGLOBAL image;
} aside;
}  // namespace

// There is one slot, so each call needs its PutDocumentBack before the next; a second call would
// overwrite the kept values and image handle.
void SetDocumentAside()
{
#define KEEP_VALUE(type, name, start) aside.name = name;
    DOCUMENT_STATE(KEEP_VALUE)
#undef KEEP_VALUE
    aside.image = hMemoryData;
    // Cleared before the reset, which would otherwise free the image just kept.
    hMemoryData = nullptr;
    ResetDocumentState();
}

void PutDocumentBack()
{
    // Frees the temporary image before its handle is replaced by the kept one.
    hMemoryData = GlobalFree(hMemoryData);
#define PUT_VALUE(type, name, start) name = aside.name;
    DOCUMENT_STATE(PUT_VALUE)
#undef PUT_VALUE
    hMemoryData = aside.image;
}

// The names are not in the state list, so ResetDocumentState leaves them and they are cleared
// here.
void ResetFileNames()
{
    for (char* name : {szFileName, szFilePath, szLastFile, szFileOld, szFileSpec})
        std::memset(name, 0, FILE_NAME_MAX);
}

// Sets just these three figures; the image, the cursor and the block count stay as they are.
void SetEmptyDocumentValues()
{
    lSamplingRate = 11025;
    bPackingFormat = 0;
    lFileLength = 0;
}
