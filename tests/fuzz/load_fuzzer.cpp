// libFuzzer harness for the loader and the writer: load the input as one file kind, check the
// image's invariants block by block, save it as .VOC, .WAV and .SND and check what was written.
// FUZZ_KIND ("voc", "wav" or "snd") chooses the kind the input is loaded as.
#include "include/brelm31.h"
#include "platform/memory.h"
#include "platform/msgbox.h"
#include "shell/state.h"
#include "voice/image.h"
#include "voice/load.h"
#include "voice/save.h"

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace {
// Written files stop growing here (the write then fails with EFBIG): silence and repeats can
// expand a few bytes into gigabytes.
constexpr rlim_t OUTPUT_LIMIT = 8 << 20;

std::string directory;  // per-process scratch directory, ending in '/'
std::vector<char*> arguments;

void Check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

std::vector<BYTE> ReadBack(const char* name)
{
    std::ifstream in(directory + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Saves the document as `name` in the kind given; true when the writer reported success.
bool Save(const char* name, BOOL voc, BOOL wav)
{
    std::snprintf(szFilePath, FILE_NAME_MAX, "%s", directory.c_str());
    std::snprintf(szFileName, FILE_NAME_MAX, "%s", name);
    bVocFile = voc;
    bWavFile = wav;
    SetDataPointer(0);
    return WriteVoiceData() == 1;
}

// Every block the count covers lies inside the image; the last is the terminator.
void CheckImage()
{
    const BYTE* image = ImageBytes();
    DWORD size = ImageBufferSize();
    // Even a .VOC file without a terminator gets one inside the image.
    Check(image != nullptr && lFileLength >= 26 && static_cast<DWORD>(lFileLength) <= size);
    Check(wBlockCount >= 1);
    for (DWORD i = 0; i < wBlockCount; ++i) {
        SetDataPointer(static_cast<WORD>(i));
        DWORD head = spDataBlockHeader;
        Check(head < size);
        Check(bpDataBytes == head + (image[head] == BLOCK_DATA ? 6 : 4));
        if (i + 1 == wBlockCount) {
            Check(image[head] == BLOCK_END && head < static_cast<DWORD>(lFileLength));
        } else {
            Check(image[head] >= BLOCK_DATA && image[head] <= BLOCK_UNKNOWN);
            Check(head + 4 + BlockLength(image + head) <= static_cast<DWORD>(lFileLength));
        }
    }
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Each refused input shows its message on standard error; keep libFuzzer's and the
    // sanitizers' output (they move to a copy of stderr) and drop the routines' messages.
    // The size limit below must fail writes, not stop the fuzzer: libFuzzer leaves SIGXFSZ alone.
    arguments.assign(*argv, *argv + *argc);
    auto given = [](const char* prefix) {
        for (char* a : arguments)
            if (a && std::strncmp(a, prefix, std::strlen(prefix)) == 0)
                return true;
        return false;
    };
    static char closeStderr[] = "-close_fd_mask=2";
    static char keepXfsz[] = "-handle_xfsz=0";
    if (!given("-close_fd_mask=") && !std::getenv("TAVRO_FUZZ_MESSAGES"))
        arguments.insert(arguments.begin() + 1, closeStderr);
    if (!given("-handle_xfsz="))
        arguments.insert(arguments.begin() + 1, keepXfsz);
    arguments.push_back(nullptr);
    *argc = static_cast<int>(arguments.size() - 1);
    *argv = arguments.data();

    // Every run writes four small files: keep them in memory when /dev/shm is there.
    const char* tmp = std::getenv("TMPDIR");
    std::string base = tmp && *tmp ? tmp : ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string tmpl = base + "/tavro-fuzz-XXXXXX";
    Check(::mkdtemp(tmpl.data()) != nullptr);
    directory = tmpl + "/";
    std::atexit([] {
        for (const char* name : {"in", "out.voc", "out.wav", "out.snd"})
            ::unlink((directory + name).c_str());
        ::rmdir(directory.c_str());
    });

    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{OUTPUT_LIMIT, OUTPUT_LIMIT};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string kind = FUZZ_KIND;
    ResetProgramState();
    ClearMessageBoxLog();
    {
        std::ofstream out(directory + "in", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        if (!out)
            return 0;
    }
    std::snprintf(szFilePath, FILE_NAME_MAX, "%s", directory.c_str());
    std::snprintf(szFileName, FILE_NAME_MAX, "in");
    bVocFile = kind == "voc";
    bWavFile = kind == "wav";
    if (!LoadVoiceFile()) {
        Check(hMemoryData == nullptr && GlobalBlocksAlive() == 0);
        return 0;
    }
    CheckImage();
    if (kind != "voc") {  // a converted file is exactly one data block and the terminator
        Check(static_cast<DWORD>(lFileLength) == ImageBufferSize());
        Check(ImageBytes()[lFileLength - 1] == BLOCK_END);
    }

    // .VOC is the image byte for byte; .WAV is the header and the same samples as .SND.
    const std::vector<BYTE> before(ImageBytes(), ImageBytes() + lFileLength);
    if (Save("out.voc", 1, 0)) {
        auto written = ReadBack("out.voc");
        Check(written == before);
    }
    bool snd = Save("out.snd", 0, 0);
    bool wav = Save("out.wav", 0, 1);
    if (snd && wav) {
        auto samples = ReadBack("out.snd");
        auto wave = ReadBack("out.wav");
        Check(wave.size() == samples.size() + sizeof(WAVEHEADER));
        WAVEHEADER header;
        std::memcpy(&header, wave.data(), sizeof header);
        Check(header.datal == samples.size() && header.wavechunksize == samples.size() + 36);
        Check(std::equal(samples.begin(), samples.end(), wave.begin() + sizeof header));
    }
    // The size computed before saving is what the walk wrote.
    if (snd) {
        SetDataPointer(0);
        Check(SavedSampleBytes() == ReadBack("out.snd").size());
    }
    // Saving changes nothing in the image.
    Check(std::equal(before.begin(), before.end(), ImageBytes()));
    ResetProgramState();
    Check(GlobalBlocksAlive() == 0);
    return 0;
}
