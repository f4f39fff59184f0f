// Benchmarks of the loader and the writer: a .VOC of 65,535 blocks, a 16 MiB image saved as .VOC and .WAV.
#include "include/brelm31.h"
#include "platform/memory.h"
#include "voice/image.h"
#include "voice/load.h"
#include "voice/save.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {
// Times loading and saving through the program's global document state, with each benchmark
// setting the file globals through UseFile before it calls the loader or writer. The load
// benchmark reads a generated file from disk, while the save benchmarks build their document
// straight in memory and skip the loader. Both reset the document state at their end, so neither
// leaves its document to the next. The files live in one scratch directory, which main removes
// after the run.
constexpr DWORD IMAGE_SIZE = 16u << 20;

// A scratch directory for the benchmark files, removed at exit.
const std::string& Scratch()
{
    static const std::string dir = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/tavro-bench-XXXXXX";
        // mkdtemp replaces the X's in place, so it needs the string's own writable buffer. The
        // static initialiser runs this once, and later calls get the same directory.
        if (!::mkdtemp(tmpl.data()))
            std::abort();
        return tmpl + "/";
    }();
    return dir;
}

void UseFile(const std::string& name, BOOL voc, BOOL wav)
{
    std::snprintf(szFilePath, FILE_NAME_MAX, "%s", Scratch().c_str());
    std::snprintf(szFileName, FILE_NAME_MAX, "%s", name.c_str());
    bVocFile = voc;
    bWavFile = wav;
}

void PushBlock(std::vector<BYTE>& out, BYTE type, const std::vector<BYTE>& payload)
{
    DWORD n = static_cast<DWORD>(payload.size());
    // The length takes three bytes, low byte first, and leaves out the four header bytes: a
    // payload of 10 gives 10, 0, 0.
    out.insert(out.end(), {type, static_cast<BYTE>(n), static_cast<BYTE>(n >> 8), static_cast<BYTE>(n >> 16)});
    out.insert(out.end(), payload.begin(), payload.end());
}

// 65,535 blocks: a data block, then data, silence and marker blocks in turn, then the terminator.
std::string WriteManyBlocksVoc()
{
    std::vector<BYTE> file(26);
    WriteStandardHeader(file.data());
    PushBlock(file, BLOCK_DATA, {131, 0, 1, 2, 3, 4, 5, 6, 7, 8});
    // i runs from 1 to 65,533; with the first data block and the terminator that makes 65,535, the
    // count the load benchmark checks for.
    for (DWORD i = 1; i < 0xFFFF - 1; ++i) {
        switch (i % 3) {
        case 0: PushBlock(file, BLOCK_DATA, {131, 0, static_cast<BYTE>(i), 0x80, 0x81, 0x82}); break;
        case 1: PushBlock(file, BLOCK_SILENCE, {100, 0, 131}); break;
        default: PushBlock(file, BLOCK_MARKER, {static_cast<BYTE>(i), static_cast<BYTE>(i >> 8)}); break;
        }
    }
    file.push_back(BLOCK_END);
    std::string name = "many.voc";
    std::ofstream(Scratch() + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    return name;
}

void BM_LoadVoc65535Blocks(benchmark::State& state)
{
    // Static because the library may call this function several times while it settles the
    // iteration count; the file is written once, outside the timed loop.
    static const std::string name = WriteManyBlocksVoc();
    for (auto _ : state) {
        ResetDocumentState();
        UseFile(name, 1, 0);
        if (!LoadVoiceFile() || wBlockCount != 0xFFFF)
            state.SkipWithError("LoadVoiceFile failed");
        benchmark::DoNotOptimize(wBlockCount);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * lFileLength);
    ResetDocumentState();
}
BENCHMARK(BM_LoadVoc65535Blocks)->Unit(benchmark::kMillisecond);

// A loaded 16 MiB document: one data block of noise at 8000 Hz and the terminator.
void InstallLargeImage()
{
    ResetDocumentState();
    hMemoryData = GlobalAlloc(GHND, IMAGE_SIZE);
    BYTE* image = ImageBytes();
    WriteStandardHeader(image);
    BYTE* head = image + STANDARD_DATA_OFFSET;
    head[0] = BLOCK_DATA;
    // The samples fill offsets 32 to IMAGE_SIZE - 2, which is IMAGE_SIZE - 33 bytes, and the
    // length also counts the rate and packing bytes. The result, 16,777,185, still fits the 24-bit
    // field.
    SetBlockLength(head, IMAGE_SIZE - 33 + 2);
    // 256 - 1000000 / 8000 = 131.
    head[4] = 131;
    head[5] = PACKING_8BIT;
    DWORD x = 12345;
    for (DWORD i = 32; i < IMAGE_SIZE - 1; ++i) {
        x = x * 1103515245u + 12345u;
        image[i] = static_cast<BYTE>(x >> 16);
    }
    image[IMAGE_SIZE - 1] = BLOCK_END;
    lFileLength = static_cast<LONG>(IMAGE_SIZE);
    wBlockCount = 2;
    lSamplingRate = 8000;
    bDataFileLoaded = 1;
    bVocFile = 1;
}

void BM_WriteImage(benchmark::State& state, BOOL voc, BOOL wav, const char* name)
{
    InstallLargeImage();
    for (auto _ : state) {
        UseFile(name, voc, wav);
        SetDataPointer(0);
        if (!WriteVoiceData())
            state.SkipWithError("WriteVoiceData failed");
    }
    // Both formats are credited with the image's size, not that of the file written.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * IMAGE_SIZE);
    ::unlink((Scratch() + name).c_str());
    ResetDocumentState();
}
BENCHMARK_CAPTURE(BM_WriteImage, Voc16MiB, 1, 0, "big.voc")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WriteImage, Wav16MiB, 0, 1, "big.wav")->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    // The .VOC of many blocks is kept until here for repeated calls, and must go first because
    // rmdir removes only an empty directory.
    benchmark::Shutdown();
    ::unlink((Scratch() + "many.voc").c_str());
    ::rmdir(Scratch().c_str());
    return 0;
}
