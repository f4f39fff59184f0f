// Speed of the sample engine against memcpy and memmove of the same bytes, measured in one run.
// After the runs it times each routine and its baseline alternately and prints the ratios.
#include "codec/pack4.h"
#include "codec/silence_pack.h"
#include "edit/effects.h"
#include "include/brelm31.h"
#include "platform/memory.h"
#include "voice/blocks.h"
#include "voice/image.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

namespace {
using Bytes = std::vector<BYTE>;

constexpr DWORD BLOCK = (16u << 20) - (64u << 10);  // the sound block: 16 MiB less room for the echoes
constexpr int LARGE_BLOCKS = 4;                     // the large image: 4 such blocks, 64 MiB
constexpr DWORD FIRST = 1000;                       // samples of the small block at its start

BYTE SoundSample(DWORD i)
{
    double v = 128 + 70 * std::sin(i * 0.031) + 30 * std::sin(i * 0.17);
    v += static_cast<int>((i * 2654435761u) >> 28) - 8;  // a little noise
    return static_cast<BYTE>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

void AppendHead(Bytes& b, BYTE type, DWORD length)
{
    b.push_back(type);
    b.push_back(static_cast<BYTE>(length));
    b.push_back(static_cast<BYTE>(length >> 8));
    b.push_back(static_cast<BYTE>(length >> 16));
}

// An image of `copies` data blocks with `samples`, optionally after a small data block.
Bytes ImageOf(const Bytes& samples, BYTE packing, bool smallBlockFirst = false, int copies = 1)
{
    Bytes b(26);
    WriteStandardHeader(b.data());
    b.reserve(26 + FIRST + 6 + copies * (samples.size() + 6) + 1);
    if (smallBlockFirst) {
        AppendHead(b, BLOCK_DATA, FIRST + 2);
        b.push_back(131);
        b.push_back(0);
        for (DWORD i = 0; i < FIRST; ++i)
            b.push_back(SoundSample(i));
    }
    for (int c = 0; c < copies; ++c) {
        AppendHead(b, BLOCK_DATA, static_cast<DWORD>(samples.size() + 2));
        b.push_back(131);
        b.push_back(packing);
        b.insert(b.end(), samples.begin(), samples.end());
    }
    b.push_back(BLOCK_END);
    return b;
}

Bytes Sound(DWORD n)
{
    Bytes s(n);
    for (DWORD i = 0; i < n; ++i)
        s[i] = SoundSample(i);
    return s;
}

// Sound with rests: 3000 samples of sound, then 1500 of one value.
Bytes SoundWithRests(DWORD n)
{
    Bytes s(n);
    for (DWORD i = 0; i < n; ++i)
        s[i] = (i % 4500) < 3000 ? SoundSample(i) : 128;
    return s;
}

void Install(const Bytes& image, WORD block)
{
    if (!hMemoryData || ImageBufferSize() != image.size()) {
        HGLOBAL h = hMemoryData ? GlobalReAlloc(hMemoryData, static_cast<DWORD>(image.size()), 0)
                                : GlobalAlloc(GHND, static_cast<DWORD>(image.size()));
        hMemoryData = h;
    }
    std::memcpy(ImageBytes(), image.data(), image.size());
    lFileLength = static_cast<LONG>(image.size());
    WORD count = 0;
    CountBlocks(image.data(), static_cast<DWORD>(image.size()), static_cast<DWORD>(image.size()), &count);
    wBlockCount = count;
    wCurrentBlock = block;
    bDataFileLoaded = 1;
    bVocFile = 1;
    lSamplingRate = 8000;
    bPackingFormat = 0;
    SetDataPointer(block);
}

const Bytes& SoundImage()
{
    static const Bytes image = ImageOf(Sound(BLOCK), 0);
    return image;
}

const Bytes& LargeImage()
{
    static const Bytes image = ImageOf(Sound(BLOCK), 0, true, LARGE_BLOCKS);
    return image;
}

void Bytes16(benchmark::State& state) { state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * BLOCK); }

// Baselines.
void BM_Memcpy16(benchmark::State& state)
{
    Bytes src = Sound(BLOCK), dst(BLOCK);
    LargeImage();  // built here, outside the timed runs that follow
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), BLOCK);
        benchmark::ClobberMemory();
    }
    Bytes16(state);
}

// The tail that moves when a block goes in at, or comes out of, the start of the large image.
void BM_MemmoveTail64(benchmark::State& state)
{
    const DWORD tail = static_cast<DWORD>(LargeImage().size() - 26);
    Bytes buffer(tail + 64);
    bool up = true;
    for (auto _ : state) {
        if (up)
            std::memmove(buffer.data() + 7, buffer.data(), tail);
        else
            std::memmove(buffer.data(), buffer.data() + 7, tail);
        up = !up;
        benchmark::ClobberMemory();
    }
}

// Routines are timed on a fresh copy of their image; the copy is made outside the timing.
template <typename Setup, typename Run>
void Restoring(benchmark::State& state, const Bytes& image, WORD block, Setup setup, Run run)
{
    for (auto _ : state) {
        state.PauseTiming();
        Install(image, block);
        setup();
        state.ResumeTiming();
        run();
        benchmark::ClobberMemory();
    }
}

// In-place effects over the whole 16 MiB block.
template <int (*Effect)()>
void BM_Effect(benchmark::State& state)
{
    Restoring(
        state, SoundImage(), 0,
        [] {
            fVolume = 1.25f;
            iLevel = 8;
        },
        [] { Effect(); });
    Bytes16(state);
}

void BM_FadeIn(benchmark::State& state)
{
    Install(SoundImage(), 0);
    for (auto _ : state) {
        FadeIn(0.999f);
        benchmark::ClobberMemory();
    }
    Bytes16(state);
}

void BM_FadeOut(benchmark::State& state)
{
    Install(SoundImage(), 0);
    for (auto _ : state) {
        FadeOut(0.001f);
        benchmark::ClobberMemory();
    }
    Bytes16(state);
}

void BM_EchoPerPass(benchmark::State& state)
{
    // Two passes of 250 ms at 8000 Hz; the time is reported per pass.
    Restoring(
        state, SoundImage(), 0,
        [] {
            iEchoLen = 250;
            iNumEcho = 2;
            fEchoVol = 0.4f;
        },
        [] { Echo(); });
    state.counters["passes"] = 2;
    Bytes16(state);
}

void BM_SilencePack(benchmark::State& state)
{
    static const Bytes image = ImageOf(SoundWithRests(BLOCK), 0);
    Restoring(
        state, image, 0, [] {}, [] { SilencePack(); });
    Bytes16(state);
}

void BM_Pack4(benchmark::State& state)
{
    Restoring(
        state, SoundImage(), 0, [] {}, [] { Pack4(); });
    Bytes16(state);
}

void BM_UnPack4(benchmark::State& state)
{
    static const Bytes packed = [] {
        Install(SoundImage(), 0);
        Pack4();
        Bytes b(ImageBytes(), ImageBytes() + lFileLength);
        return b;
    }();
    Restoring(
        state, packed, 0, [] {}, [] { UnPack4(); });
    Bytes16(state);
}

void BM_InsertNearStart(benchmark::State& state)
{
    Install(LargeImage(), 0);
    bBlockType = BLOCK_DATA;
    for (auto _ : state) {
        Insert();
        state.PauseTiming();
        SetDataPointer(0);
        Delete();
        state.ResumeTiming();
    }
}

void BM_DeleteNearStart(benchmark::State& state)
{
    Install(LargeImage(), 0);
    bBlockType = BLOCK_DATA;
    for (auto _ : state) {
        state.PauseTiming();
        SetDataPointer(0);
        Insert();
        SetDataPointer(0);
        state.ResumeTiming();
        Delete();
    }
}

void BM_EchoNearStart(benchmark::State& state)
{
    // One pass of 10 ms on the small first block: the tail move dominates.
    Restoring(
        state, LargeImage(), 0,
        [] {
            iEchoLen = 10;
            iNumEcho = 1;
            fEchoVol = 0.4f;
        },
        [] { Echo(); });
}

// Ratios that can be trusted: each routine and its baseline run alternately, one after the other,
// so that both meet the same state of the machine; the median of the per-pair ratios is printed
// with their minimum and maximum. Each side starts with caches that hold none of its data (the
// image just installed would otherwise be in the cache for the routine only), and the pairs take
// turns at which side goes first.
Bytes evictor;

void EvictCaches()
{
    if (evictor.empty()) {
        // Twice the last-level cache, which a virtual machine may not report.
        long l3 = ::sysconf(_SC_LEVEL3_CACHE_SIZE);
        evictor.assign(std::max<std::size_t>(64u << 20, l3 > 0 ? 2 * static_cast<std::size_t>(l3) : 0), 0);
    }
    for (std::size_t i = 0; i < evictor.size(); i += 64)
        ++evictor[i];
    benchmark::ClobberMemory();
}

double Seconds(void (*run)())
{
    auto start = std::chrono::steady_clock::now();
    run();
    benchmark::ClobberMemory();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

Bytes memcpySource, memcpyTarget, tailBuffer;
void Memcpy16() { std::memcpy(memcpyTarget.data(), memcpySource.data(), BLOCK); }
void MemmoveTail64()
{
    static bool up = true;
    const std::size_t tail = LargeImage().size() - 26;
    if (up)
        std::memmove(tailBuffer.data() + 7, tailBuffer.data(), tail);
    else
        std::memmove(tailBuffer.data(), tailBuffer.data() + 7, tail);
    up = !up;
}

const Bytes& PackedImage()
{
    static const Bytes packed = [] {
        Install(SoundImage(), 0);
        Pack4();
        return Bytes(ImageBytes(), ImageBytes() + lFileLength);
    }();
    return packed;
}
const Bytes& RestsImage()
{
    static const Bytes image = ImageOf(SoundWithRests(BLOCK), 0);
    return image;
}

struct Pair {
    const char* name;
    const Bytes& (*image)();  // installed before each run, outside the timing
    void (*setup)();
    void (*run)();
    void (*baseline)();
    const char* baselineName;
    double divisor;  // runs of the baseline's work in one run of the routine
    double goal;
};

void Nothing() {}
void EffectSettings()
{
    fVolume = 1.25f;
    iLevel = 8;
    iEchoLen = 250;
    iNumEcho = 2;
    fEchoVol = 0.4f;
}
void ShortEcho()
{
    iEchoLen = 10;
    iNumEcho = 1;
    fEchoVol = 0.4f;
}
void InsertBlockAtStart()
{
    bBlockType = BLOCK_DATA;
    Insert();
}
void PrepareDeleteAtStart()
{
    bBlockType = BLOCK_DATA;
    Insert();
    SetDataPointer(0);
}
void DeleteBlock() { Delete(); }

const Pair PAIRS[] = {
    {"Invert", SoundImage, EffectSettings, [] { Invert(); }, Memcpy16, "memcpy 16 MiB", 1, 2},
    {"Amplify", SoundImage, EffectSettings, [] { Amplify(); }, Memcpy16, "memcpy 16 MiB", 1, 2},
    {"Filter", SoundImage, EffectSettings, [] { Filter(); }, Memcpy16, "memcpy 16 MiB", 1, 2},
    {"FadeIn", SoundImage, Nothing, [] { FadeIn(0.999f); }, Memcpy16, "memcpy 16 MiB", 1, 2},
    {"FadeOut", SoundImage, Nothing, [] { FadeOut(0.001f); }, Memcpy16, "memcpy 16 MiB", 1, 2},
    {"Echo per pass", SoundImage, EffectSettings, [] { Echo(); }, Memcpy16, "memcpy 16 MiB", 2, 2},
    {"SilencePack", RestsImage, Nothing, [] { SilencePack(); }, Memcpy16, "memcpy 16 MiB", 1, 2},
    {"Pack4", SoundImage, Nothing, [] { Pack4(); }, Memcpy16, "memcpy 16 MiB", 1, 8},
    {"UnPack4", PackedImage, Nothing, [] { UnPack4(); }, Memcpy16, "memcpy 16 MiB", 1, 8},
    {"Insert near start", LargeImage, Nothing, InsertBlockAtStart, MemmoveTail64, "memmove 64 MiB", 1, 1.5},
    {"Delete near start", LargeImage, PrepareDeleteAtStart, DeleteBlock, MemmoveTail64, "memmove 64 MiB", 1, 1.5},
    {"Echo near start", LargeImage, ShortEcho, [] { Echo(); }, MemmoveTail64, "memmove 64 MiB", 1, 1.5},
};

void PrintPairedRatios(int pairs)
{
    memcpySource = Sound(BLOCK);
    memcpyTarget.assign(BLOCK, 0);
    tailBuffer.assign(LargeImage().size() + 64, 0);
    std::printf("\n%d alternating runs of each routine and its baseline; ratio = routine / baseline\n", pairs);
    std::printf("%-18s %-15s %8s %7s %7s %7s %5s\n", "routine", "baseline", "base ms", "median", "min", "max", "goal");
    for (const Pair& p : PAIRS) {
        std::vector<double> ratios, bases;
        for (int i = 0; i < pairs; ++i) {
            double routine = 0, base = 0;
            auto timeRoutine = [&] {
                Install(p.image(), 0);
                p.setup();
                EvictCaches();
                routine = Seconds(p.run);
            };
            auto timeBaseline = [&] {
                EvictCaches();
                base = Seconds(p.baseline);
            };
            if (i % 2 == 0) {
                timeRoutine();
                timeBaseline();
            } else {
                timeBaseline();
                timeRoutine();
            }
            ratios.push_back(routine / p.divisor / base);
            bases.push_back(base * 1000);
        }
        std::sort(ratios.begin(), ratios.end());
        std::sort(bases.begin(), bases.end());
        const double median = ratios[ratios.size() / 2];
        std::printf("%-18s %-15s %8.2f %7.2f %7.2f %7.2f %5.1f %s\n", p.name, p.baselineName, bases[bases.size() / 2],
                    median, ratios.front(), ratios.back(), p.goal, median <= p.goal ? "met" : "MISSED");
    }
}
}  // namespace

BENCHMARK(BM_Memcpy16)->Unit(benchmark::kMillisecond)->MinTime(0.3);
BENCHMARK(BM_MemmoveTail64)->Unit(benchmark::kMillisecond)->MinTime(0.3);
BENCHMARK(BM_Effect<Invert>)->Unit(benchmark::kMillisecond)->MinTime(0.3);
BENCHMARK(BM_Effect<Amplify>)->Unit(benchmark::kMillisecond)->MinTime(0.3);
BENCHMARK(BM_Effect<Filter>)->Unit(benchmark::kMillisecond)->MinTime(0.3);
BENCHMARK(BM_FadeIn)->Unit(benchmark::kMillisecond)->MinTime(0.3);
BENCHMARK(BM_FadeOut)->Unit(benchmark::kMillisecond)->MinTime(0.3);
BENCHMARK(BM_EchoPerPass)->Unit(benchmark::kMillisecond)->MinTime(0.3);
BENCHMARK(BM_SilencePack)->Unit(benchmark::kMillisecond)->MinTime(0.3);
BENCHMARK(BM_Pack4)->Unit(benchmark::kMillisecond)->MinTime(0.3);
BENCHMARK(BM_UnPack4)->Unit(benchmark::kMillisecond)->MinTime(0.3);
BENCHMARK(BM_InsertNearStart)->Unit(benchmark::kMillisecond)->MinTime(0.3);
BENCHMARK(BM_DeleteNearStart)->Unit(benchmark::kMillisecond)->MinTime(0.3);
BENCHMARK(BM_EchoNearStart)->Unit(benchmark::kMillisecond)->MinTime(0.3);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintPairedRatios(15);
    hMemoryData = GlobalFree(hMemoryData);
    return 0;
}
