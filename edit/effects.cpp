// The sound effects: each works in place on the samples of the current block, in double
// precision, truncating toward zero and limiting to 0..255 where a result can leave that range.
#include "edit/effects.h"

#include "edit/selection_math.h"
#include "platform/memory.h"
#include "platform/msgbox.h"
#include "voice/image.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

short iEchoLen = 250;
short iNumEcho = 2;
float fEchoVol = 0.4f;
float fVolume = 1.25f;
short iLevel = 8;

namespace {
EffectProgressHook progressHook = nullptr;

void Progress(EffectText text, int pass, bool blank)
{
    if (progressHook)
        progressHook(text, pass, blank);
}

inline int Limit(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

// Truncation toward zero of a double already known to lie within +-2^30.
inline int Trunc(double v) { return static_cast<int>(v); }

inline int LimitedTrunc(double v)
{
    if (v >= 255.0)
        return 255;
    if (v <= 0.0)
        return 0;
    return Trunc(v);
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
    iEchoLen = 250;
    iNumEcho = 2;
    fEchoVol = 0.4f;
    fVolume = 1.25f;
    iLevel = 8;
}

void SetEffectProgressHook(EffectProgressHook hook) { progressHook = hook; }

short ParseDialogNumber(const char* text)
{
    while (*text == ' ' || *text == '\t')
        ++text;
    bool negative = false;
    if (*text == '-' || *text == '+')
        negative = *text++ == '-';
    long long value = 0;
    while (*text >= '0' && *text <= '9') {
        value = value * 10 + (*text++ - '0');
        if (value > 0xFFFFFF)
            value &= 0xFFFF;  // only the low 16 bits are kept
    }
    if (negative)
        value = -value;
    return static_cast<short>(static_cast<unsigned short>(value & 0xFFFF));
}

float AmplifyFactor(short percent, BOOL increase)
{
    double p = percent / 100.0;
    double v = increase ? 1.0 + p : 1.0 - p;
    return static_cast<float>(v < 0.0 ? 0.0 : v);
}

float EchoFactor(short percent) { return static_cast<float>(percent / 100.0); }

int Invert()
{
    DWORD n = SampleCount();
    BYTE* s = Samples();
    if (n > 1)
        std::reverse(s, s + n);
    return 1;
}

int Amplify()
{
    DWORD n = SampleCount();
    Progress(EffectText::Calculating, 0, false);
    // The result depends on the sample value alone: one table lookup per sample.
    BYTE table[256];
    for (int v = 0; v < 256; ++v)
        table[v] = static_cast<BYTE>(LimitedTrunc((v - 128) * static_cast<double>(fVolume) + 128));
    BYTE* s = Samples();
    for (DWORD l = 0; l < n; ++l)
        s[l] = table[s[l]];
    Progress(EffectText::Calculating, 0, true);
    return 1;
}

int Filter()
{
    const LONG n = static_cast<LONG>(SampleCount());
    Progress(EffectText::Filtering, 0, false);
    BYTE* s = Samples();
    auto offset = [s](LONG l) { return s[l] >= 128 ? s[l] - 128 : 128 - s[l]; };
    LONG l = 0;
    while (l < n) {
        int b = offset(l);
        LONG start = l;
        int peak = b;
        while (b != 0 && l < n) {
            b = offset(l);
            if (b > peak)
                peak = b;
            ++l;
        }
        if (peak < iLevel && l > start)
            std::memset(s + start, SILENCE_LEVEL, static_cast<std::size_t>(l - start));
        if (b == 0)
            ++l;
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
    BYTE* s = Samples();
    for (LONG l = 0; l < i; ++l)
        s[l] = static_cast<BYTE>(Trunc((s[l] - 128) * static_cast<double>(g) * l + 128));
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
    BYTE* s = Samples();
    for (LONG l = 1; l < n - i; ++l)
        s[n - l] = static_cast<BYTE>(Trunc((s[n - l] - 128) * static_cast<double>(g) * l + 128));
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
    HGLOBAL grown = nullptr;
    if (length <= static_cast<long long>(MAX_BLOCK_LENGTH) && lFileLength + G <= LONG_MAX)
        grown = G == 0 ? hMemoryData : GlobalReAlloc(hMemoryData, static_cast<DWORD>(lFileLength + G), GMEM_ZEROINIT);
    if (!grown) {
        MessageBox(hWnd, "Not enough memory to perform operation!", "Tavro Error", MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    hMemoryData = grown;
    SetDataPointer(wCurrentBlock);
    BYTE* image = ImageBytes();
    const DWORD blockEnd = bpDataBytes + L;
    std::memmove(image + blockEnd + G, image + blockEnd, static_cast<DWORD>(lFileLength) - blockEnd);
    std::memset(image + blockEnd, SILENCE_LEVEL, static_cast<std::size_t>(G));
    BYTE* s = image + bpDataBytes;
    const double v = fEchoVol;
    // The echoed sample's share depends on its value alone. With v zero or not tiny, the sum
    // (x - 128) * v + (y - 128) + 128 is exact in double, and its truncation, once limited to
    // 0..255, equals floor((x - 128) * v) + y limited: one table lookup per sample.
    const bool exactSum = v == 0.0 || std::fabs(v) >= 1.0 / (1 << 20);
    int share[256];
    for (int x = 0; x < 256; ++x)
        share[x] = static_cast<int>(std::clamp(std::floor((x - 128) * v), -512.0, 512.0));
    for (long long c = 1; c <= passes; ++c) {
        Progress(EffectText::Echo, static_cast<int>(c), false);
        const long long first = c * e;
        if (exactSum) {
            for (long long p = L + first - 1; p >= first; --p)
                s[p] = static_cast<BYTE>(Limit(share[s[p - e]] + s[p]));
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
