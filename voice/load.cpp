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
constexpr DWORD FRONT_SPACE = 32;  // standard header + a data block's 6-byte head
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

// How much of a .WAV file's head one read brings in while its chunks are walked.
constexpr DWORD HEAD_WINDOW = 4096;

// The chunk walk's view of the file: the bytes at an offset, read into a small window when they
// are not there already, so that only the head of the file is read before the samples.
class FileWindow {
public:
    FileWindow(HFILE file, DWORD length) : file_(file), length_(length) {}
    // The n bytes at `pos` (pos + n <= the file's length, n <= HEAD_WINDOW), valid until the next
    // call; nullptr when the read failed.
    const BYTE* At(unsigned long long pos, DWORD n)
    {
        if (pos >= start_ && pos + n <= start_ + have_)
            return bytes_ + (pos - start_);
        DWORD want = length_ - pos < HEAD_WINDOW ? static_cast<DWORD>(length_ - pos) : HEAD_WINDOW;
        if (pos != next_ && _llseek(file_, static_cast<LONG>(pos), FILE_BEGIN) < 0)
            return Fail();
        UINT got = _lread(file_, bytes_, want);
        if (got == FILE_IO_ERROR)
            return Fail();
        // A file that shrank since its length was taken reads as zeros, as the zero-filled image would.
        std::memset(bytes_ + got, 0, want - got);
        start_ = pos;
        have_ = want;
        next_ = pos + got;
        return bytes_;
    }
    bool Failed() const { return failed_; }

private:
    const BYTE* Fail()
    {
        failed_ = true;
        have_ = 0;
        return nullptr;
    }
    HFILE file_;
    unsigned long long length_;
    unsigned long long start_ = 0, have_ = 0, next_ = 0;
    bool failed_ = false;
    BYTE bytes_[HEAD_WINDOW];
};

// Walks the chunks after "RIFF" size "WAVE" to the first "fmt " chunk of at least 16 bytes and
// the first "data" chunk, wherever they stand, stepping over every other chunk by its size and
// the pad byte of an odd size. A file whose walk finds not both but that has the fixed 44-byte
// layout ("fmt " at 12, "data" at 36) is read as that layout, whatever its format chunk says
// its size is. False also when a read fails (the window tells).
bool ReadWaveLayout(FileWindow& file, DWORD length, WaveLayout* w)
{
    bool format = false, data = false;
    unsigned long long pos = 12;
    while (pos + 8 <= length && !(format && data)) {
        const BYTE* chunk = file.At(pos, 8);
        if (!chunk)
            return false;
        DWORD size = Le32(chunk + 4);
        if (!format && std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16) {
            DWORD present = static_cast<DWORD>(length - pos - 8);
            if (present < 16)
                break;
            DWORD readable = size < present ? size : present;
            const BYTE* body = file.At(pos + 8, readable < 40 ? readable : 40);  // all ReadFormat looks at
            if (!body)
                return false;
            ReadFormat(body, readable, w);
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
    const BYTE* head = length < sizeof(WAVEHEADER) ? nullptr : file.At(0, sizeof(WAVEHEADER));
    if (!head || std::memcmp(head + 12, "fmt ", 4) != 0 || std::memcmp(head + 36, "data", 4) != 0)
        return false;
    *w = WaveLayout{};
    ReadFormat(head + 20, 16, w);
    w->data = sizeof(WAVEHEADER);
    w->datal = Le32(head + 40);
    return true;
}

// What the head of a .WAV file says. ReadVoiceData keeps it in the image's front space, beside the
// samples it read behind it, until SetPointers writes the header there.
struct WaveHead {
    BOOL found = 0;  // "RIFF" size "WAVE", a format chunk and a data chunk
    WaveLayout layout;
    DWORD samples = 0;  // the sample bytes the file really holds, read behind the front space
};
static_assert(sizeof(WaveHead) <= FRONT_SPACE);

int Refuse(const char* message)
{
    MessageBox(hWnd, message, ERROR_CAPTION, MB_OK | MB_ICONEXCLAMATION);
    hMemoryData = GlobalFree(hMemoryData);
    bDataFileLoaded = 0;
    lFileLength = 0;
    return 0;
}

// Reads u samples from the file's position to where the image holds them: the first block's
// behind the front space, each continuation block's behind room for its 4-byte head.
bool ReadSamples(HFILE file, BYTE* image, DWORD u)
{
    DWORD from = 0;
    for (DWORD j = 0; from < u; ++j) {
        DWORD piece = j == 0 ? FIRST_BLOCK_SAMPLES : MAX_BLOCK_LENGTH;
        DWORD count = u - from < piece ? u - from : piece;
        if (_lread(file, image + FRONT_SPACE + from + 4 * j, count) == FILE_IO_ERROR)
            return false;
        from += count;
    }
    return true;
}

// Reads a .WAV file's head, then its samples to where the image holds them; the head goes to the
// front space. The samples are read only when the head names where they are.
bool ReadWave(HFILE file, DWORD length, BYTE* image)
{
    WaveHead head;
    if (length >= sizeof(WAVEHEADER)) {
        FileWindow window(file, length);
        const BYTE* start = window.At(0, 12);
        if (!start)
            return false;
        head.found = std::memcmp(start, "RIFF", 4) == 0 && std::memcmp(start + 8, "WAVE", 4) == 0 &&
                     ReadWaveLayout(window, length, &head.layout);
        if (window.Failed())
            return false;
        if (head.found) {
            DWORD present = length - head.layout.data;
            head.samples = head.layout.datal < present ? head.layout.datal : present;
            if (_llseek(file, static_cast<LONG>(head.layout.data), FILE_BEGIN) < 0 ||
                !ReadSamples(file, image, head.samples))
                return false;
        }
    }
    std::memcpy(image, &head, sizeof head);
    return true;
}

// Writes the heads around u samples that ReadSamples put in place: the standard header, a data
// block (plus continuation blocks when they do not fit one block's 24-bit length) and a terminator.
void BuildDataBlocks(BYTE* image, DWORD u, BYTE tc)
{
    WriteStandardHeader(image);
    DWORD extra = ContinuationBlocks(u);
    DWORD first = u < FIRST_BLOCK_SAMPLES ? u : FIRST_BLOCK_SAMPLES;
    for (DWORD j = 1; j <= extra; ++j) {
        DWORD from = FIRST_BLOCK_SAMPLES + (j - 1) * MAX_BLOCK_LENGTH;
        DWORD count = u - from < MAX_BLOCK_LENGTH ? u - from : MAX_BLOCK_LENGTH;
        BYTE* head = image + FRONT_SPACE + from + 4 * (j - 1);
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
    BYTE* image = ImageBytes();
    DWORD total = static_cast<DWORD>(lFileLength);
    // A .VOC in one read of its whole length into the image, the kernel copying it in a single
    // pass; the samples of a .WAV or .SND straight to where the image holds them.
    bool read = bVocFile   ? total == 0 || _lread(file, image, total) != FILE_IO_ERROR
                : bWavFile ? ReadWave(file, total, image)
                           : ReadSamples(file, image, total);
    if (!read) {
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
        WaveHead head;
        std::memcpy(&head, image, sizeof head);
        const WaveLayout& wav = head.layout;
        if (lFileLength < static_cast<LONG>(sizeof(WAVEHEADER)) || !head.found || wav.type != 1 || wav.sr == 0)
            return Refuse("Bad .WAV file header block!");
        if (wav.chan != 1 || wav.resol > 8)
            return Refuse("Cannot play stereo or high resolution files!");
        lSamplingRate = static_cast<LONG>(wav.sr);
        BuildDataBlocks(image, head.samples, TimeConstantFromRate(lSamplingRate));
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

int LoadVoiceFile()
{
    if (!ReadVoiceData())
        return 0;
    SetDataPointer(0);
    if (!SetPointers())
        return 0;
    bDataFileLoaded = 1;
    bDataSaved = 1;
    std::snprintf(szLastFile, FILE_NAME_MAX, "%s", szFileName);
    return 1;
}

int CheckVoiceFile()
{
    const BOOL voc = bVocFile, wav = bWavFile;
    SetDocumentAside();
    bVocFile = voc;
    bWavFile = wav;
    int loads = ReadVoiceData();
    if (loads) {
        SetDataPointer(0);
        loads = SetPointers();
    }
    PutDocumentBack();
    return loads;
}
