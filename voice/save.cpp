// The writer: .VOC byte for byte; .WAV and .SND as plain samples with silence and repeats expanded.
#include "voice/save.h"

#include "platform/files.h"
#include "platform/memory.h"
#include "platform/msgbox.h"
#include "voice/image.h"

#include <cmath>
#include <cstring>
#include <string>

namespace {
constexpr DWORD PIECE = 32768;
constexpr DWORD SILENCE_PIECE = 1000;
// The most sample bytes a .WAV header states: its RIFF chunk size is 36 more, in 32 bits.
constexpr unsigned long long MAX_WAVE_SAMPLES = 0xFFFFFFFFULL - 36;

// Hands the file its bytes in pieces that end on multiples of PIECE in the file, so that after the
// 44-byte .WAV header the page cache still sees whole pages. Short runs (small blocks, short
// silences, repeated short sections) gather in a staging buffer of one piece first, so the file
// gets about one piece per 32 KiB whatever the block structure; a whole aligned piece from the
// image goes to the file directly. The pieces then reach the file GATHER at a time in one gathered
// write: on ext4, 16 MiB written 32 KiB a call takes about 1.4 times as long as in calls of 1 MiB.
struct Writer {
    static constexpr int GATHER = 32;
    HFILE file;
    DWORD total = 0;                // bytes taken since the last reset (the sample bytes after the header)
    unsigned long long offset = 0;  // bytes queued for the file
    DWORD staged = 0;               // bytes in the staging buffer, to follow `offset`
    bool failed = false;
    FilePiece queue[GATHER];
    int queued = 0;
    BYTE stage[PIECE];

    explicit Writer(HFILE f) : file(f) {}

    // Writes the queued pieces.
    void Send()
    {
        if (queued > 0 && !failed) {
            UINT count = 0;
            for (int i = 0; i < queued; ++i)
                count += queue[i].count;
            UINT n = _lwritev(file, queue, queued);
            if (n == FILE_IO_ERROR || n != count)
                failed = true;
        }
        queued = 0;
    }
    void Queue(const BYTE* bytes, DWORD count)
    {
        queue[queued++] = {bytes, count};
        offset += count;
        if (queued == GATHER)
            Send();
    }
    // The staged bytes and everything queued before them; the staging buffer is free again.
    void Flush()
    {
        if (staged > 0 && !failed)
            Queue(stage, staged);
        staged = 0;
        Send();
    }
    // Bytes written at once, not queued: the .WAV header written again at the end.
    void Put(const BYTE* bytes, DWORD count)
    {
        UINT n = _lwrite(file, bytes, count);
        if (n == FILE_IO_ERROR || n != count)
            failed = true;
    }
    void Write(const BYTE* bytes, DWORD count)
    {
        while (count > 0 && !failed) {
            const DWORD room = PIECE - static_cast<DWORD>((offset + staged) % PIECE);
            const DWORD n = count < room ? count : room;
            if (staged == 0 && n == room) {
                Queue(bytes, n);
            } else {
                std::memcpy(stage + staged, bytes, n);
                staged += n;
                if (n == room)
                    Flush();
            }
            total += n;
            bytes += n;
            count -= n;
        }
    }
};

void WriteSilence(Writer& out, const BYTE* silence, DWORD n)
{
    for (DWORD i = 0; i < n / SILENCE_PIECE && !out.failed; ++i)
        out.Write(silence, SILENCE_PIECE);
    if (n % SILENCE_PIECE)
        out.Write(silence, n % SILENCE_PIECE);
}

// The samples of the blocks, walked from the first block to the terminator.
void WriteSamples(Writer& out, const BYTE* silence)
{
    const BYTE* image = ImageBytes();
    const DWORD end = static_cast<DWORD>(lFileLength);
    LONG repeats = 0;
    DWORD repeatFrom = 0;
    DWORD p = spDataBlockHeader;
    while (p < end && image[p] != BLOCK_END && !out.failed) {
        const BYTE* head = image + p;
        DWORD length = p + 4 <= end ? BlockLength(head) : 0;
        DWORD next = NextBlock(image, p, end);
        DWORD payload = next - p > 4 ? next - p - 4 : 0;  // bytes of the block inside the image
        switch (head[0]) {
        case BLOCK_DATA:
            if (payload > 2)
                out.Write(head + 6, payload - 2);
            break;
        case BLOCK_CONTINUATION: out.Write(head + 4, payload); break;
        case BLOCK_SILENCE:
            if (length >= 3)
                WriteSilence(out, silence,
                             SilenceSamples(static_cast<WORD>(head[4] | head[5] << 8), head[6], lSamplingRate));
            break;
        case BLOCK_REPEAT_START:
            repeats = length >= 2 ? static_cast<LONG>(head[4] | head[5] << 8) : 0;
            repeatFrom = next;
            break;
        case BLOCK_REPEAT_END:
            if (repeats != 0) {
                --repeats;
                p = repeatFrom;
                continue;
            }
            break;
        default:  // markers, messages and unknown blocks add nothing
            break;
        }
        p = next;
    }
}

unsigned long long SaturatingAdd(unsigned long long a, unsigned long long b) { return a + b < a ? ~0ULL : a + b; }

unsigned long long SaturatingMul(unsigned long long a, unsigned long long b)
{
    return b != 0 && a > ~0ULL / b ? ~0ULL : a * b;
}

// A failure path closes the file without putting it in place: the previous file stays.
int Fail(HFILE file)
{
    MessageBox(hWnd, "Error saving file!", ERROR_CAPTION, MB_OK | MB_ICONHAND);
    AbandonFile(file);
    return 0;
}
}  // namespace

WAVEHEADER WaveFileHeader(DWORD samples, LONG rate)
{
    WAVEHEADER h;
    std::memcpy(h.riff, "RIFF", 4);
    h.wavechunksize = 36 + samples;
    std::memcpy(h.wave, "WAVE", 4);
    std::memcpy(h.fmt, "fmt ", 4);
    h.fmtchunksize = 16;
    h.type = 1;
    h.chan = 1;
    h.sr = static_cast<DWORD>(rate);
    h.bps = static_cast<DWORD>(rate);
    h.blkalign = 1;
    h.resol = 8;
    std::memcpy(h.data, "data", 4);
    h.datal = samples;
    return h;
}

unsigned long long SavedSampleBytes()
{
    const BYTE* image = ImageBytes();
    const DWORD end = static_cast<DWORD>(lFileLength);
    unsigned long long total = 0;
    unsigned long long section = 0;  // bytes since the last repeat start
    LONG repeats = 0;
    DWORD p = spDataBlockHeader;
    while (image && p < end && image[p] != BLOCK_END) {
        const BYTE* head = image + p;
        DWORD length = p + 4 <= end ? BlockLength(head) : 0;
        DWORD next = NextBlock(image, p, end);
        DWORD payload = next - p > 4 ? next - p - 4 : 0;
        unsigned long long bytes = 0;
        switch (head[0]) {
        case BLOCK_DATA: bytes = payload > 2 ? payload - 2 : 0; break;
        case BLOCK_CONTINUATION: bytes = payload; break;
        case BLOCK_SILENCE:
            if (length >= 3)
                bytes = SilenceSamples(static_cast<WORD>(head[4] | head[5] << 8), head[6], lSamplingRate);
            break;
        case BLOCK_REPEAT_START:
            repeats = length >= 2 ? static_cast<LONG>(head[4] | head[5] << 8) : 0;
            section = 0;
            break;
        case BLOCK_REPEAT_END:
            // The writer walks the section again `repeats` times, then goes on past this block.
            if (repeats != 0) {
                total = SaturatingAdd(total, SaturatingMul(section, static_cast<unsigned long long>(repeats)));
                repeats = 0;
            }
            break;
        default: break;
        }
        total = SaturatingAdd(total, bytes);
        section = SaturatingAdd(section, bytes);
        p = next;
    }
    return total;
}

DWORD SilenceSamples(WORD period, BYTE tc, LONG documentRate)
{
    LONG blockRate = RateFromTimeConstant(tc);
    if (blockRate == documentRate)
        return period;
    float s = static_cast<float>(period) / static_cast<float>(documentRate);
    double x = static_cast<double>(blockRate) * static_cast<double>(s);
    if (!(x >= 0.0))  // negative rates and NaN
        return 0;
    return x >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<DWORD>(x);
}

int WriteVoiceData()
{
    HGLOBAL hSilence = GlobalAlloc(GMEM_FIXED, SILENCE_PIECE);
    if (!hSilence) {
        MessageBox(hWnd, "Out of Memory!", ERROR_CAPTION, MB_OK | MB_ICONHAND);
        return 0;
    }
    BYTE* silence = GlobalLock(hSilence);
    std::memset(silence, SILENCE_LEVEL, SILENCE_PIECE);

    // The output's size first, from the blocks alone: a .WAV whose header cannot state it, or an
    // output the target's file system has no room for, is refused before a byte is written.
    unsigned long long size = bVocFile ? static_cast<unsigned long long>(lFileLength)
                                       : SaturatingAdd(SavedSampleBytes(), bWavFile ? sizeof(WAVEHEADER) : 0);
    if (!bVocFile && bWavFile && size - sizeof(WAVEHEADER) > MAX_WAVE_SAMPLES) {
        GlobalFree(hSilence);
        MessageBox(hWnd, "Error saving file!", ERROR_CAPTION, MB_OK | MB_ICONHAND);
        return 0;
    }
    std::string full = std::string(szFilePath) + szFileName;
    OFSTRUCT of;
    HFILE file = OpenFile(full.c_str(), &of, OF_WRITE | OF_CREATE);
    if (file == HFILE_ERROR) {
        std::string text = std::string("Error opening file ") + szFileName;
        MessageBox(hWnd, text.c_str(), ERROR_CAPTION, MB_OK | MB_ICONHAND);
        GlobalFree(hSilence);
        return 0;
    }
    if (!FileHasRoomFor(file, size)) {
        GlobalFree(hSilence);
        return Fail(file);
    }
    Writer out{file};
    if (bVocFile) {
        out.Write(ImageBytes(), static_cast<DWORD>(lFileLength));
    } else {
        if (bWavFile) {
            // Already with the size computed above, for a target that cannot be written again
            // at its start.
            WAVEHEADER header = WaveFileHeader(static_cast<DWORD>(size - sizeof(WAVEHEADER)), lSamplingRate);
            out.Write(reinterpret_cast<const BYTE*>(&header), sizeof header);
            out.total = 0;
        }
        WriteSamples(out, silence);
    }
    out.Flush();
    GlobalFree(hSilence);
    if (out.failed)
        return Fail(file);
    // A FIFO or pipe written in place keeps the header it got first, which is this one.
    if (!bVocFile && bWavFile && (FileCanSeek(file) || out.total != size - sizeof(WAVEHEADER))) {
        WAVEHEADER header = WaveFileHeader(out.total, lSamplingRate);
        if (_llseek(file, 0, FILE_BEGIN) != 0)
            return Fail(file);
        out.Put(reinterpret_cast<const BYTE*>(&header), sizeof header);
        if (out.failed)
            return Fail(file);
    }
    if (_lclose(file) == HFILE_ERROR) {
        MessageBox(hWnd, "Error saving file!", ERROR_CAPTION, MB_OK | MB_ICONHAND);
        return 0;
    }
    bDataSaved = 1;
    return 1;
}
