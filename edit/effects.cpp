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
#include <cstdint>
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

// The sample loops are built twice, for AVX2 and for any x86-64, and picked at start-up.
#if defined(__x86_64__) && defined(__GNUC__)
#define SAMPLE_LOOP __attribute__((target_clones("avx2", "default")))
#else
#define SAMPLE_LOOP
#endif

// A factor v as an integer scale and shift with floor(x * v) = (x * scale) >> shift for every
// sample offset x (-128..127). Only offered when v is 0 or 2^-20 <= |v| < 2^24: then the double
// sum x * v + y for an integer y below 512 is exact, so truncating that sum and limiting it to
// 0..255 gives the same as y + floor(x * v) limited.
struct FixedFactor {
    std::int32_t scale = 0;
    int shift = 0;
};

bool ToFixed(float v, FixedFactor* fixed)
{
    if (v == 0.0f) {
        *fixed = {};
        return true;
    }
    double a = std::fabs(static_cast<double>(v));
    if (!(a >= 1.0 / (1 << 20) && a < 16777216.0))
        return false;
    int exponent = 0;
    double mantissa = std::frexp(static_cast<double>(v), &exponent);  // v = mantissa * 2^exponent
    fixed->scale = static_cast<std::int32_t>(std::ldexp(mantissa, 24));  // exact: 24 bits
    // |x * scale| < 2^31, so a shift of 31 already gives floor's 0 or -1 for any longer shift.
    fixed->shift = std::min(24 - exponent, 31);
    return true;
}

inline BYTE Limited(std::int32_t v) { return static_cast<BYTE>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

SAMPLE_LOOP void ScaleSamples(BYTE* s, DWORD n, std::int32_t scale, int shift)
{
    for (DWORD i = 0; i < n; ++i)
        s[i] = Limited(128 + (((static_cast<std::int32_t>(s[i]) - 128) * scale) >> shift));
}

// dst[q] += floor((src[q] - 128) * v), limited, for q from count - 1 down to 0, where src may
// lie below dst within the same block: each chunk's sources are read before the chunk is written.
SAMPLE_LOOP void EchoPass(BYTE* dst, const BYTE* src, long long count, std::int32_t scale, int shift)
{
    constexpr long long chunk = 256;
    BYTE from[chunk];
    long long top = count;
    while (top > 0) {
        long long base = top > chunk ? top - chunk : 0;
        long long len = top - base;
        std::memcpy(from, src + base, static_cast<std::size_t>(len));
        BYTE* d = dst + base;
        for (long long j = 0; j < len; ++j)
            d[j] = Limited(d[j] + (((static_cast<std::int32_t>(from[j]) - 128) * scale) >> shift));
        top = base;
    }
}

// s[j] = trunc((s[j] - 128) * g * (weight0 + step * (j - from)) + 128) for j in [from, to),
// in double precision, one operation per statement so that nothing is fused.
SAMPLE_LOOP void FadeSamples(BYTE* s, LONG from, LONG to, float g, LONG weight0, LONG step)
{
    const double gd = g;
    for (LONG j = from; j < to; ++j) {
        double offset = static_cast<double>(static_cast<std::int32_t>(s[j]) - 128);
        double scaled = offset * gd;
        double weighted = scaled * static_cast<double>(weight0 + step * (j - from));
        double sum = weighted + 128.0;
        s[j] = static_cast<BYTE>(static_cast<std::int32_t>(sum));
    }
}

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
    if (ToFixed(fVolume, &fixed)) {
        ScaleSamples(s, n, fixed.scale, fixed.shift);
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
        const DWORD start = l;
        const void* centre = std::memchr(s + start, SILENCE_LEVEL, n - start);
        const DWORD c = centre ? static_cast<DWORD>(static_cast<const BYTE*>(centre) - s) : n;
        BYTE peak = 0;  // the largest offset from the centre, in the byte domain so that it vectorises
        for (DWORD i = start; i < c; ++i) {
            BYTE v = s[i];
            BYTE b = static_cast<BYTE>(v > SILENCE_LEVEL ? v - SILENCE_LEVEL : SILENCE_LEVEL - v);
            peak = b > peak ? b : peak;
        }
        if (peak < iLevel)
            std::memset(s + start, SILENCE_LEVEL, c - start);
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
    FadeSamples(Samples(), 0, i, g, 0, 1);  // sample l gets weight l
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
    FadeSamples(Samples(), i + 1, n, g, n - i - 1, -1);  // sample n - l gets weight l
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
    FixedFactor fixed;
    const bool exact = ToFixed(fEchoVol, &fixed);
    for (long long c = 1; c <= passes; ++c) {
        Progress(EffectText::Echo, static_cast<int>(c), false);
        const long long first = c * e;
        if (exact) {
            EchoPass(s + first, s + first - e, L, fixed.scale, fixed.shift);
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
