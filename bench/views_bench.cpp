// Speed of the views on the largest documents, in one run on the offscreen platform: the trace of
// a 16 MiB block against a plain min/max scan of the same bytes, a full repaint of a 1280×960
// window showing that block, and the overview of 65,535 blocks scrolled to its end.
#include "include/brelm31.h"
#include "platform/memory.h"
#include "platform/qt/test_seam.h"
#include "platform/application.h"
#include "shell/shell.h"
#include "view/block_views.h"
#include "voice/image.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {
using Bytes = std::vector<BYTE>;

constexpr DWORD kSamples = MAX_BLOCK_LENGTH - 2;  // the longest data block: 16 MiB less 3 bytes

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
    AppendHead(b, BLOCK_DATA, kSamples + 2);
    b.push_back(166);
    b.push_back(0);
    for (DWORD i = 0; i < kSamples; ++i)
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

// The per-column minimum and maximum of the bytes the trace reads, without drawing.
void BM_MinMaxScan(benchmark::State& state)
{
    ShowLongBlockOpen();
    const int pw = xsize - BoxLeft() - 5;
    const DWORD a = kSamples / DWORD(pw);
    std::vector<BYTE> mins(static_cast<std::size_t>(pw)), maxs(static_cast<std::size_t>(pw));
    for (auto _ : state) {
        const BYTE* s = ImageBytes() + bpDataBytes;
        for (int i = 0; i < pw; ++i, s += a) {
            BYTE mn = 255, mx = 0;
            for (DWORD j = 0; j < a; ++j) {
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

void BM_DrawBlockData(benchmark::State& state)
{
    ShowLongBlockOpen();
    PAINTSTRUCT ps;
    ps.rcPaint = RECT{0, 0, xsize, ysize};
    for (auto _ : state) {
        HDC hdc = GetDC(hWnd);
        DrawBlockData(hdc, &ps);
        ReleaseDC(hWnd, hdc);
    }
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

// Prints the trace against the scan, and the frame times, after the console report.
class GoalReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                ms_[run.run_name.function_name] = run.GetAdjustedRealTime();  // in milliseconds
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\nwindow %ux%u\n", unsigned(xsize), unsigned(ysize));
        auto a = ms_.find("BM_DrawBlockData"), b = ms_.find("BM_MinMaxScan");
        if (a != ms_.end() && b != ms_.end()) {
            double ratio = a->second / b->second;
            std::printf("%-22s %8.2f x the scan  goal 3.0  %s\n", "DrawBlockData", ratio, ratio <= 3 ? "met" : "MISSED");
        }
        for (const char* name : {"BM_FullRepaint", "BM_DrawFileAtTheEnd"}) {
            auto t = ms_.find(name);
            if (t != ms_.end())
                std::printf("%-22s %8.2f ms        goal 16    %s\n", name + 3, t->second, t->second < 16 ? "met" : "MISSED");
        }
    }

private:
    std::map<std::string, double> ms_;
};
}  // namespace

BENCHMARK(BM_MinMaxScan)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_DrawBlockData)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_FullRepaint)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_DrawFileAtTheEnd)->Unit(benchmark::kMillisecond)->MinTime(0.5);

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
