// Speed of the views on the largest documents, in one run on the offscreen platform: the trace of
// a 16 MiB block against what it cannot do without (a min/max scan of the same bytes at the speed
// the machine reads them, and the strokes of its polyline drawn from minima and maxima found
// beforehand), a full repaint of a 1280×960 window showing that block, the double click from the overview to that
// waveform on the screen, the overview of 65,535 blocks scrolled to its end, and one tick of the
// position timer over the open block (time text and play cursor, on the screen).
#include "include/brelm31.h"
#include "platform/application.h"
#include "platform/memory.h"
#include "platform/qt/test_seam.h"
#include "platform/timer.h"
#include "shell/shell.h"
#include "shell/sound.h"
#include "view/block_views.h"
#include "voice/image.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {
using Bytes = std::vector<BYTE>;

constexpr DWORD SAMPLES = MAX_BLOCK_LENGTH - 2;  // the longest data block: 16 MiB less 3 bytes

void AppendHead(Bytes& b, BYTE type, DWORD length)
{
    b.push_back(type);
    b.push_back(static_cast<BYTE>(length));
    b.push_back(static_cast<BYTE>(length >> 8));
    b.push_back(static_cast<BYTE>(length >> 16));
}

Bytes LongBlockImage()
{
    Bytes b(26);
    WriteStandardHeader(b.data());
    AppendHead(b, BLOCK_DATA, SAMPLES + 2);
    b.push_back(166);
    b.push_back(0);
    for (DWORD i = 0; i < SAMPLES; ++i)
        b.push_back(static_cast<BYTE>(128 + 90 * std::sin(i * 0.013) + ((i * 2654435761u) >> 29)));
    b.push_back(BLOCK_END);
    return b;
}

Bytes ManyBlocksImage()
{
    Bytes b(26);
    WriteStandardHeader(b.data());
    for (DWORD i = 0; i < 65534; ++i) {
        AppendHead(b, BLOCK_MARKER, 2);
        b.push_back(static_cast<BYTE>(i));
        b.push_back(static_cast<BYTE>(i >> 8));
    }
    b.push_back(BLOCK_END);
    return b;
}

void Install(const Bytes& image)
{
    hMemoryData = GlobalFree(hMemoryData);
    hMemoryData = GlobalAlloc(GHND, static_cast<DWORD>(image.size()));
    std::memcpy(GlobalLock(hMemoryData), image.data(), image.size());
    lFileLength = static_cast<LONG>(image.size());
    WORD count = 0;
    CountBlocks(image.data(), static_cast<DWORD>(image.size()), static_cast<DWORD>(image.size()), &count);
    wBlockCount = count;
    wCurrentBlock = 0;
    wFilePos = 0;
    bDataFileLoaded = 1;
    bDataSaved = 1;
    bVocFile = 1;
    std::strcpy(szFileName, "long.voc");
    SetDataPointer(0);
}

void ShowLongBlockOpen()
{
    static const Bytes image = LongBlockImage();
    Install(image);
    bBlockOpen = 1;
    bInsert = 1;
    fSelStart = fSelEnd = 0.25f;
}

// The per-column minimum and maximum of the bytes the trace reads, without drawing: the floor of
// the trace. Written 64 bytes at a time in vectors, so that it runs at the speed the machine reads
// memory whatever the compiler makes of a loop over single bytes.
void BM_MinMaxScan(benchmark::State& state)
{
    using Bytes16 = BYTE __attribute__((vector_size(16)));
    const auto load = [](const BYTE* p) {
        Bytes16 v;
        std::memcpy(&v, p, sizeof v);
        return v;
    };
    const auto min = [](Bytes16 a, Bytes16 b) { return a < b ? a : b; };
    const auto max = [](Bytes16 a, Bytes16 b) { return a > b ? a : b; };
    ShowLongBlockOpen();
    const int pw = xsize - BoxLeft() - 5;
    const DWORD a = SAMPLES / DWORD(pw);
    std::vector<BYTE> mins(static_cast<std::size_t>(pw)), maxs(static_cast<std::size_t>(pw));
    for (auto _ : state) {
        const BYTE* s = ImageBytes() + bpDataBytes;
        for (int i = 0; i < pw; ++i, s += a) {
            const Bytes16 none = {};
            Bytes16 l0 = ~none, l1 = ~none, l2 = ~none, l3 = ~none, h0 = none, h1 = none, h2 = none, h3 = none;
            DWORD j = 0;
            for (; j + 64 <= a; j += 64) {
                const Bytes16 v0 = load(s + j), v1 = load(s + j + 16), v2 = load(s + j + 32), v3 = load(s + j + 48);
                l0 = min(l0, v0), l1 = min(l1, v1), l2 = min(l2, v2), l3 = min(l3, v3);
                h0 = max(h0, v0), h1 = max(h1, v1), h2 = max(h2, v2), h3 = max(h3, v3);
            }
            const Bytes16 low = min(min(l0, l1), min(l2, l3)), high = max(max(h0, h1), max(h2, h3));
            BYTE mn = 255, mx = 0;
            for (int k = 0; k < 16; ++k) {
                mn = low[k] < mn ? low[k] : mn;
                mx = high[k] > mx ? high[k] : mx;
            }
            for (; j < a; ++j) {
                mn = s[j] < mn ? s[j] : mn;
                mx = s[j] > mx ? s[j] : mx;
            }
            mins[std::size_t(i)] = mn;
            maxs[std::size_t(i)] = mx;
        }
        benchmark::DoNotOptimize(mins.data());
        benchmark::DoNotOptimize(maxs.data());
    }
}

// The trace's polyline alone, from the columns' minima and maxima found beforehand: the drawing
// the trace cannot do without.
void BM_Polyline(benchmark::State& state)
{
    ShowLongBlockOpen();
    const int x0 = BoxLeft(), y0 = BoxTop(), pw = xsize - x0 - 5, ph = ysize - y0 - 5;
    const DWORD a = SAMPLES / DWORD(pw);
    std::vector<int> low(static_cast<std::size_t>(pw)), high(static_cast<std::size_t>(pw));
    const BYTE* s = ImageBytes() + bpDataBytes;
    for (int i = 0; i < pw; ++i) {
        const BYTE* column = s + DWORD(i) * a;
        low[std::size_t(i)] = *std::min_element(column, column + a);
        high[std::size_t(i)] = *std::max_element(column, column + a);
    }
    const double bottom = ysize - 6;
    for (auto _ : state) {
        InvalidateRect(hWnd, nullptr, FALSE);
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hWnd, &ps);
        MoveTo(hdc, x0, y0 + (ysize - y0 - 5) / 2 - 1);
        for (int i = 0; i < pw; ++i) {
            LineTo(hdc, x0 + i, int(bottom - double(low[std::size_t(i)] * ph) / 255.0));
            LineTo(hdc, x0 + i, int(bottom - double(high[std::size_t(i)] * ph) / 255.0));
        }
        EndPaint(hWnd, &ps);
    }
    PumpEvents();
}

// The waveform view drawn into the window's image as a repaint of the whole window draws it.
void BM_DrawBlockData(benchmark::State& state)
{
    ShowLongBlockOpen();
    for (auto _ : state) {
        InvalidateRect(hWnd, nullptr, FALSE);
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hWnd, &ps);
        DrawBlockData(hdc, &ps);
        EndPaint(hWnd, &ps);
    }
    PumpEvents();
}

void BM_FullRepaint(benchmark::State& state)
{
    ShowLongBlockOpen();
    for (auto _ : state) {
        InvalidateRect(hWnd, nullptr, TRUE);
        UpdateWindow(hWnd);
    }
}

void BM_DrawFileAtTheEnd(benchmark::State& state)
{
    static const Bytes image = ManyBlocksImage();
    Install(image);
    bBlockOpen = 0;
    wFilePos = WORD(wBlockCount - xsize / TILE_WIDTH);
    wCurrentBlock = WORD(wBlockCount - 1);
    for (auto _ : state) {
        HDC hdc = GetDC(hWnd);
        DrawFile(hdc);
        ReleaseDC(hWnd, hdc);
    }
    state.counters["blocks"] = wBlockCount;
}

// From the double click on the block's tile to its waveform on the screen; closing it again is
// not timed.
void BM_DoubleClickToWaveform(benchmark::State& state)
{
    ShowLongBlockOpen();
    bBlockOpen = 0;
    const LPARAM tile = MAKELONG(5, WORD(0.55 * ysize + 10));
    InvalidateRect(hWnd, nullptr, TRUE);
    PumpEvents();
    for (auto _ : state) {
        SendMessage(hWnd, WM_LBUTTONDBLCLK, 0, tile);
        PumpEvents();
        state.PauseTiming();
        if (!bBlockOpen)
            state.SkipWithError("the double click opened no block");
        SendMessage(hWnd, WM_LBUTTONDBLCLK, 0, tile);
        PumpEvents();
        state.ResumeTiming();
    }
}

// One tick of the position timer while the open block plays: the time text and the play cursor
// moved, each on the screen at once.
void BM_TimerTick(benchmark::State& state)
{
    ShowLongBlockOpen();
    InvalidateRect(hWnd, nullptr, TRUE);
    PumpEvents();
    dwTime = GetCurrentTime();
    for (auto _ : state) {
        SendMessage(hWnd, WM_TIMER, POSITION_TIMER, 0);
        PumpEvents();
    }
}

// Prints the trace against the scan, and the frame times, after the console report.
class GoalReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                times_[run.run_name.function_name] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\nwindow %ux%u\n", unsigned(xsize), unsigned(ysize));
        // The trace reads every byte and draws every stroke: the two together are its floor. The
        // strokes alone cost more than the scan (thousands of columns of pixels), so the scan
        // alone is no floor of the trace; it is shown beside it for comparison.
        // Ratios of CPU times, which other work on the machine disturbs less; frame times are real.
        auto trace = times_.find("BM_DrawBlockData"), scan = times_.find("BM_MinMaxScan");
        auto strokes = times_.find("BM_Polyline");
        if (trace != times_.end() && scan != times_.end() && strokes != times_.end()) {
            const double ratio = trace->second.cpu / (scan->second.cpu + strokes->second.cpu);
            std::printf("%-24s %6.2f x (scan + strokes)  goal 1.5  %s\n", "DrawBlockData", ratio,
                        ratio <= 1.5 ? "met" : "MISSED");
            std::printf("%-24s %6.2f x the scan alone    (no goal)\n", "", trace->second.cpu / scan->second.cpu);
        }
        for (const char* name : {"BM_FullRepaint", "BM_DoubleClickToWaveform", "BM_DrawFileAtTheEnd"}) {
            auto t = times_.find(name);
            if (t != times_.end())
                std::printf("%-24s %6.2f ms                 goal 16   %s\n", name + 3, t->second.real,
                            t->second.real < 16 ? "met" : "MISSED");
        }
        if (auto tick = times_.find("BM_TimerTick"); tick != times_.end())
            std::printf("%-24s %6.1f us                 (no goal)\n", "TimerTick", tick->second.real);
    }

private:
    struct Times {
        double real, cpu;  // in the benchmark's unit
    };
    std::map<std::string, Times> times_;
};
}  // namespace

BENCHMARK(BM_MinMaxScan)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_Polyline)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_DrawBlockData)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_FullRepaint)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_DoubleClickToWaveform)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_DrawFileAtTheEnd)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_TimerTick)->Unit(benchmark::kMicrosecond)->MinTime(0.5);

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    benchmark::Initialize(&argc, argv);
    StartTestApplication();
    if (!StartMainWindow(CurrentInstance(), nullptr))
        return 1;
    PumpEvents();
    ResizeClient(hWnd, 1280, 960);
    PumpEvents();
    GoalReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    DestroyWindow(hWnd);
    PumpEvents();
    hMemoryData = GlobalFree(hMemoryData);
    return 0;
}
