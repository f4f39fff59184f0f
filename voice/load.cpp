// The loader: reads a file behind room for a header, validates it and builds the image around it.
#include "voice/load.h"

#include "platform/files.h"
#include "platform/memory.h"
#include "platform/msgbox.h"
#include "voice/image.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {
constexpr DWORD FRONT_SPACE = 32;       // standard header + a data block's 6-byte head
constexpr DWORD FIRST_BLOCK_SAMPLES = MAX_BLOCK_LENGTH - 2;
constexpr long long MAX_FILE = 0x7FFFFFFFLL - 0x10000;  // lFileLength is signed 32 bits

// Samples beyond what one data block holds go into continuation blocks of 4-byte heads.
DWORD ContinuationBlocks(unsigned long long samples)
{
    if (samples <= FIRST_BLOCK_SAMPLES)
        return 0;
    return static_cast<DWORD>((samples - FIRST_BLOCK_SAMPLES + MAX_BLOCK_LENGTH - 1) / MAX_BLOCK_LENGTH);
}

DWORD Le32(const BYTE* p) { return DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24; }
WORD Le16(const BYTE* p) { return static_cast<WORD>(p[0] | p[1] << 8); }

// What a .WAV file's chunks say: its format, and where its samples begin.
struct WaveLayout {
    WORD type = 0;
    WORD chan = 0;
    DWORD sr = 0;
    WORD resol = 0;
    DWORD data = 0;   // file offset of the first sample
    DWORD datal = 0;  // the data chunk's stated length
};

constexpr WORD WAVE_FORMAT_EXTENSIBLE = 0xFFFE;

// The 16 bytes every format chunk begins with; an extensible one names its format in its
// sub-format (the first two bytes of the GUID 24 bytes into the chunk).
void ReadFormat(const BYTE* body, DWORD size, WaveLayout* w)
{
    w->type = Le16(body);
    w->chan = Le16(body + 2);
    w->sr = Le32(body + 4);
    w->resol = Le16(body + 14);
    if (w->type == WAVE_FORMAT_EXTENSIBLE && size >= 40)
        w->type = Le16(body + 24);
}

// Walks the chunks after "RIFF" size "WAVE" to the first "fmt " chunk of at least 16 bytes and
// the first "data" chunk, wherever they stand, stepping over every other chunk by its size and
// the pad byte of an odd size. A file whose walk finds not both but that has the fixed 44-byte
// layout ("fmt " at 12, "data" at 36) is read as that layout, whatever its format chunk says
// its size is.
bool ReadWaveLayout(const BYTE* file, DWORD length, WaveLayout* w)
{
    bool format = false, data = false;
    unsigned long long pos = 12;
    while (pos + 8 <= length && !(format && data)) {
        const BYTE* chunk = file + pos;
        DWORD size = Le32(chunk + 4);
        if (!format && std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16) {
            DWORD present = static_cast<DWORD>(length - pos - 8);
            if (present < 16)
                break;
            ReadFormat(chunk + 8, size < present ? size : present, w);
            format = true;
        } else if (!data && std::memcmp(chunk, "data", 4) == 0) {
            w->data = static_cast<DWORD>(pos + 8);
            w->datal = size;
            data = true;
        }
        pos += 8ULL + size + (size & 1);
    }
    if (format && data)
        return true;
    if (length < sizeof(WAVEHEADER) || std::memcmp(file + 12, "fmt ", 4) != 0 || std::memcmp(file + 36, "data", 4) != 0)
        return false;
    *w = WaveLayout{};
    ReadFormat(file + 20, 16, w);
    w->data = sizeof(WAVEHEADER);
    w->datal = Le32(file + 40);
    return true;
}

int Refuse(const char* message)
{
    MessageBox(hWnd, message, ERROR_CAPTION, MB_OK | MB_ICONEXCLAMATION);
    hMemoryData = GlobalFree(hMemoryData);
    bDataFileLoaded = 0;
    lFileLength = 0;
    return 0;
}

// Lays u samples, sitting at offset 32, out as one data block (plus continuation blocks when
// they do not fit one block's 24-bit length) followed by a terminator.
void BuildDataBlocks(BYTE* image, DWORD u, BYTE tc)
{
    WriteStandardHeader(image);
    DWORD extra = ContinuationBlocks(u);
    DWORD first = u < FIRST_BLOCK_SAMPLES ? u : FIRST_BLOCK_SAMPLES;
    // Move the later pieces up to make room for their heads, the last piece first.
    for (DWORD j = extra; j >= 1; --j) {
        DWORD from = FIRST_BLOCK_SAMPLES + (j - 1) * MAX_BLOCK_LENGTH;
        DWORD count = u - from < MAX_BLOCK_LENGTH ? u - from : MAX_BLOCK_LENGTH;
        BYTE* head = image + FRONT_SPACE + from + 4 * j;
        std::memmove(head, image + FRONT_SPACE + from, count);
        head -= 4;
        head[0] = BLOCK_CONTINUATION;
        SetBlockLength(head, count);
    }
    BYTE* head = image + STANDARD_DATA_OFFSET;
    head[0] = BLOCK_DATA;
    SetBlockLength(head, first + 2);
    head[4] = tc;
    head[5] = PACKING_8BIT;
    image[FRONT_SPACE + u + 4 * extra] = BLOCK_END;
    wBlockCount = static_cast<WORD>(2 + extra);
    lFileLength = static_cast<LONG>(u + 4 * extra + 33);
}
}  // namespace

int ReadVoiceData()
{
    std::string full = std::string(szFilePath) + szFileName;
    OFSTRUCT of;
    HFILE file = OpenFile(full.c_str(), &of, OF_READ | OF_PROMPT | OF_CANCEL);
    if (file == HFILE_ERROR) {
        std::string text = std::string("Error opening file ") + szFileName;
        MessageBox(hWnd, text.c_str(), ERROR_CAPTION, MB_OK | MB_ICONHAND);
        return 0;
    }
    DWORD front = bVocFile ? 0 : FRONT_SPACE;
    DWORD end = bVocFile ? 0 : 1;
    long long length = filelength(file);
    DWORD heads = bVocFile || length < 0 ? 0 : 4 * ContinuationBlocks(static_cast<unsigned long long>(length));
    if (length >= 0 && length <= MAX_FILE) {
        lFileLength = static_cast<LONG>(length);
        hMemoryData = GlobalAlloc(GHND, static_cast<DWORD>(length) + front + end + 2 + heads);
    }
    if (length < 0 || length > MAX_FILE || !hMemoryData) {
        MessageBox(hWnd, "No memory available!", ERROR_CAPTION, MB_OK | MB_ICONHAND);
        _lclose(file);
        lFileLength = 0;
        return 0;
    }
    wFilePos = 0;
    wCurrentBlock = 0;
    BYTE* buffer = ImageBytes() + front;
    DWORD total = static_cast<DWORD>(lFileLength);
    // One read of the whole file into the image: the kernel copies it in a single pass.
    if (total > 0 && _lread(file, buffer, total) == FILE_IO_ERROR) {
        _lclose(file);
        hMemoryData = GlobalFree(hMemoryData);
        lFileLength = 0;
        std::string text = std::string("Error opening file ") + szFileName;
        MessageBox(hWnd, text.c_str(), ERROR_CAPTION, MB_OK | MB_ICONHAND);
        return 0;
    }
    _lclose(file);
    return 1;
}

int SetPointers()
{
    BYTE* image = ImageBytes();
    if (bWavFile) {
        if (lFileLength < static_cast<LONG>(sizeof(WAVEHEADER)))
            return Refuse("Bad .WAV file header block!");
        const BYTE* file = image + FRONT_SPACE;
        const DWORD length = static_cast<DWORD>(lFileLength);
        WaveLayout wav;
        if (std::memcmp(file, "RIFF", 4) != 0 || std::memcmp(file + 8, "WAVE", 4) != 0 ||
            !ReadWaveLayout(file, length, &wav) || wav.type != 1 || wav.sr == 0)
            return Refuse("Bad .WAV file header block!");
        if (wav.chan != 1 || wav.resol > 8)
            return Refuse("Cannot play stereo or high resolution files!");
        lSamplingRate = static_cast<LONG>(wav.sr);
        // Only the sample bytes the file really holds.
        DWORD present = length - wav.data;
        DWORD u = wav.datal < present ? wav.datal : present;
        std::memmove(image + FRONT_SPACE, image + FRONT_SPACE + wav.data, u);
        BuildDataBlocks(image, u, TimeConstantFromRate(lSamplingRate));
    } else if (!bVocFile) {
        BuildDataBlocks(image, static_cast<DWORD>(lFileLength), 131);
    } else {
        if (lFileLength < static_cast<LONG>(sizeof(VFHEADER)))
            return Refuse("Bad file header block!");
        const auto* header = reinterpret_cast<const VFHEADER*>(image);
        // Blocks that began inside the header would be edited over it.
        if (header->FileID != VocCheckValue(header->FileVersion) || header->DataOffset < sizeof(VFHEADER))
            return Refuse("Bad file header block!");
        DWORD terminator = 0;
        if (!CountBlocks(image, static_cast<DWORD>(lFileLength), ImageBufferSize(), &wBlockCount, &terminator))
            return Refuse("Bad file blocks in .VOC file!");
        // A file that ends without a terminator gets the zero byte after its bytes as one, and the
        // image counts it, so every edit that resizes the image keeps it.
        if (terminator == static_cast<DWORD>(lFileLength))
            ++lFileLength;
    }
    if (!bVocFile) {
        // The converted image is exactly lFileLength bytes; shrinking never fails.
        hMemoryData = GlobalReAlloc(hMemoryData, static_cast<DWORD>(lFileLength), 0);
        image = ImageBytes();
    }
    spDataBlockHeader = reinterpret_cast<const VFHEADER*>(image)->DataOffset;
    bpDataBytes = spDataBlockHeader + 4;
    const BYTE* first = image + spDataBlockHeader;
    if (first[0] == BLOCK_DATA) {
        bpDataBytes = spDataBlockHeader + 6;
        lSamplingRate = RateFromTimeConstant(first[4]);
        bPackingFormat = first[5];
    }
    wCurrentBlock = 0;
    bVocFile = 1;
    bWavFile = 0;
    return 1;
}
