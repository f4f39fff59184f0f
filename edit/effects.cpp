// The sound effects: each works in place on the samples of the current block, in double
// precision, truncating toward zero and limiting to 0..255 where a result can leave that range.
#include "edit/effects.h"

#include "edit/sample_kernels.h"
#include "edit/selection_math.h"
#include "platform/memory.h"
#include "platform/msgbox.h"
#include "voice/image.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

// Each parameter once, with the value its dialog opens with: definitions and reset are made from it.
// clang-format off
#define EFFECT_PARAMETERS(X) \
    X(short, iEchoLen, 250) X(short, iNumEcho, 2) X(float, fEchoVol, 0.4f) X(float, fVolume, 1.25f) X(short, iLevel, 8)
// clang-format on

#define DEFINE_PARAMETER(type, name, start) type name = start;
EFFECT_PARAMETERS(DEFINE_PARAMETER)
#undef DEFINE_PARAMETER

namespace {
EffectProgressHook progressHook = nullptr;
void (*workHook)() = nullptr;

void Progress(EffectText text, int pass, bool blank)
{
    if (progressHook)
        progressHook(text, pass, blank);
    if (!blank && workHook)
        workHook();
}

BYTE* Samples() { return ImageBytes() + bpDataBytes; }

int RunCommand(int (*effect)())
{
    SetDataPointer(wCurrentBlock);
    if (!bDataFileLoaded || !IsSoundBlock())
        return 0;
    if (!effect())
        return 0;
    bDataSaved = 0;
    return 1;
}
}  // namespace

void ResetEffectParameters()
{
#define RESET_PARAMETER(type, name, start) name = start;
    EFFECT_PARAMETERS(RESET_PARAMETER)
#undef RESET_PARAMETER
}

void SetEffectProgressHook(EffectProgressHook hook) { progressHook = hook; }
void SetEffectWorkHook(void (*hook)()) { workHook = hook; }

int Invert()
{
    DWORD n = SampleCount();
    BYTE* lo = Samples();
    BYTE* hi = lo + n;
    // Eight bytes from each end at a time, byte-reversed and exchanged.
    while (hi - lo >= 16) {
        std::uint64_t a, b;
        std::memcpy(&a, lo, 8);
        std::memcpy(&b, hi - 8, 8);
        a = __builtin_bswap64(a);
        b = __builtin_bswap64(b);
        std::memcpy(lo, &b, 8);
        std::memcpy(hi - 8, &a, 8);
        lo += 8;
        hi -= 8;
    }
    std::reverse(lo, hi);
    return 1;
}

int Amplify()
{
    DWORD n = SampleCount();
    Progress(EffectText::Calculating, 0, false);
    BYTE* s = Samples();
    FixedFactor fixed;
    NarrowFactor narrow;
    if (ToFixed(fVolume, &fixed) && ToNarrow(fixed, &narrow)) {
        ScaleSamplesNarrow(s, n, narrow);
    } else if (ToFixed(fVolume, &fixed)) {
        Kernels().scale(s, n, fixed);
    } else {
        // The result depends on the sample value alone: a table of the double results.
        BYTE table[256];
        for (int v = 0; v < 256; ++v)
            table[v] = static_cast<BYTE>(LimitedTrunc((v - 128) * static_cast<double>(fVolume) + 128));
        for (DWORD l = 0; l < n; ++l)
            s[l] = table[s[l]];
    }
    Progress(EffectText::Calculating, 0, true);
    return 1;
}

int Filter()
{
    const DWORD n = SampleCount();
    Progress(EffectText::Filtering, 0, false);
    BYTE* s = Samples();
    // A stretch runs from a sample that is not a centre sample up to and including the next
    // centre sample (or the block end); the sample after its centre sample is stepped over, and
    // so is a centre sample where a stretch would start.
    DWORD l = 0;
    while (l < n) {
        if (s[l] == SILENCE_LEVEL) {
            ++l;
            continue;
        }
        BYTE peak = 0;
        const DWORD c = StretchEnd(s, l, n, &peak);
        if (peak < iLevel)
            std::memset(s + l, SILENCE_LEVEL, c - l);
        l = c < n ? c + 2 : n;
    }
    Progress(EffectText::Filtering, 0, true);
    return 1;
}

int FadeIn(float start)
{
    const LONG n = static_cast<LONG>(SampleCount());
    LONG i = std::clamp<LONG>(SampleIndex(static_cast<DWORD>(n), start), 0, n);
    Progress(EffectText::FadingIn, 0, false);
    float g = 1.0f / static_cast<float>(i);
    Kernels().fade(Samples(), 0, i, g, 0, 1);  // sample l gets weight l
    Progress(EffectText::FadingIn, 0, true);
    return 1;
}

int FadeOut(float start)
{
    const LONG n = static_cast<LONG>(SampleCount());
    LONG i = std::max<LONG>(SampleIndex(static_cast<DWORD>(n), start), 0);
    if (i >= n)
        return 0;
    Progress(EffectText::FadingOut, 0, false);
    float g = 1.0f / static_cast<float>(n - i);
    Kernels().fade(Samples(), i + 1, n, g, n - i - 1, -1);  // sample n - l gets weight l
    Progress(EffectText::FadingOut, 0, true);
    return 1;
}

int Echo()
{
    if (!IsSoundBlock())
        return 1;
    const DWORD L = SampleCount();
    const bool data = ImageBytes()[spDataBlockHeader] == BLOCK_DATA;
    // A negative delay or count adds nothing.
    const long long e = iEchoLen > 0 ? static_cast<long long>(iEchoLen) * lSamplingRate / 1000 : 0;
    const long long passes = iNumEcho > 0 ? iNumEcho : 0;
    const long long G = passes * e;
    const long long length = L + G + (data ? 2 : 0);
    if (!GrowImage(static_cast<unsigned long long>(G), "Not enough memory to perform operation!", MB_ICONEXCLAMATION,
                   length <= static_cast<long long>(MAX_BLOCK_LENGTH)))
        return 0;
    SetDataPointer(wCurrentBlock);
    BYTE* image = ImageBytes();
    const DWORD blockEnd = bpDataBytes + L;
    std::memmove(image + blockEnd + G, image + blockEnd, static_cast<DWORD>(lFileLength) - blockEnd);
    std::memset(image + blockEnd, SILENCE_LEVEL, static_cast<std::size_t>(G));
    BYTE* s = image + bpDataBytes;
    const double v = fEchoVol;
    FixedFactor fixed;
    const bool exact = ToFixed(fEchoVol, &fixed);
    NarrowFactor narrow;
    const bool narrowed = exact && ToNarrow(fixed, &narrow);
    for (long long c = 1; c <= passes; ++c) {
        Progress(EffectText::Echo, static_cast<int>(c), false);
        const long long first = c * e;
        if (exact && narrowed) {
            EchoPassNarrow(s + first, s + first - e, L, narrow);
        } else if (exact) {
            Kernels().echo(s + first, s + first - e, L, fixed);
        } else {
            for (long long p = L + first - 1; p >= first; --p)
                s[p] = static_cast<BYTE>(LimitedTrunc((s[p - e] - 128) * v + (s[p] - 128) + 128));
        }
    }
    SetBlockLength(image + spDataBlockHeader, static_cast<DWORD>(length));
    lFileLength += static_cast<LONG>(G);
    Progress(EffectText::Echo, 0, true);
    return 1;
}

int InvertCommand() { return RunCommand(Invert); }
int EchoCommand() { return RunCommand(Echo); }
int AmplifyCommand() { return RunCommand(Amplify); }
int FilterCommand() { return RunCommand(Filter); }
int FadeInCommand()
{
    return RunCommand([] { return FadeIn(fSelStart); });
}
int FadeOutCommand()
{
    return RunCommand([] { return FadeOut(fSelStart); });
}
