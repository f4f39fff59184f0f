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

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Each parameter once, with the value its dialog opens with: definitions and reset are made from it.
#define EFFECT_PARAMETERS(X) \
    X(short, iEchoLen, 250) X(short, iNumEcho, 2) X(float, fEchoVol, 0.4f) X(float, fVolume, 1.25f) X(short, iLevel, 8)

#define DEFINE_PARAMETER(type, name, start) type name = start;
EFFECT_PARAMETERS(DEFINE_PARAMETER)
#undef DEFINE_PARAMETER

namespace {
EffectProgressHook progressHook = nullptr;

void Progress(EffectText text, int pass, bool blank)
{
    if (progressHook)
        progressHook(text, pass, blank);
}

// A double truncated toward zero and limited to 0..255.
inline int LimitedTrunc(double v)
{
    if (v >= 255.0)
        return 255;
    if (v <= 0.0)
        return 0;
    return static_cast<int>(v);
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

// The same floor(x * v) as ((x * 256) * a >> 16) >> c with a 16-bit a, where such an a
// reproduces it for all 256 offsets: sixteen samples per SSE2 instruction.
struct NarrowFactor {
    std::int16_t a = 0;
    int c = 0;
};

bool ToNarrow(const FixedFactor& fixed, NarrowFactor* narrow)
{
    auto exact = [&](int x) { return (x * fixed.scale) >> fixed.shift; };
    const double v = std::ldexp(static_cast<double>(fixed.scale), -fixed.shift);
    for (int c = 7; c >= 0; --c) {
        const double target = v * std::ldexp(1.0, 8 + c);
        if (!(std::fabs(target) < 32766.0))
            continue;
        const int base = static_cast<int>(std::floor(target));
        for (int a : {base, base + 1, base - 1}) {
            bool all = true;
            for (int x = -128; x < 128 && all; ++x)
                all = ((((x * 256) * a) >> 16) >> c) == exact(x);
            if (all) {
                *narrow = {static_cast<std::int16_t>(a), c};
                return true;
            }
        }
    }
    return false;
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

#if defined(__SSE2__)
// Sixteen offsets (s - 128) * 256 as 16-bit lanes, low and high half.
inline void Offsets16(__m128i bytes, __m128i* lo, __m128i* hi)
{
    const __m128i flip = _mm_set1_epi8(static_cast<char>(0x80));
    const __m128i x = _mm_xor_si128(bytes, flip);  // s - 128 as a signed byte
    *lo = _mm_unpacklo_epi8(_mm_setzero_si128(), x);
    *hi = _mm_unpackhi_epi8(_mm_setzero_si128(), x);
}

inline __m128i Scaled16(__m128i offsets, __m128i a, __m128i c)
{
    return _mm_sra_epi16(_mm_mulhi_epi16(offsets, a), c);
}
#endif

void ScaleSamplesNarrow(BYTE* s, DWORD n, NarrowFactor f)
{
    DWORD i = 0;
#if defined(__SSE2__)
    const __m128i a = _mm_set1_epi16(f.a), c = _mm_cvtsi32_si128(f.c), centre = _mm_set1_epi16(128);
    for (; i + 16 <= n; i += 16) {
        __m128i lo, hi;
        Offsets16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i)), &lo, &hi);
        lo = _mm_add_epi16(Scaled16(lo, a, c), centre);
        hi = _mm_add_epi16(Scaled16(hi, a, c), centre);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(s + i), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; i < n; ++i)
        s[i] = Limited(128 + ((((static_cast<std::int32_t>(s[i]) - 128) * 256 * f.a) >> 16) >> f.c));
}

// As EchoPass, with the narrow factor.
void EchoPassNarrow(BYTE* dst, const BYTE* src, long long count, NarrowFactor f)
{
    constexpr long long chunk = 256;
    BYTE from[chunk];
    long long top = count;
    while (top > 0) {
        long long base = top > chunk ? top - chunk : 0;
        long long len = top - base;
        std::memcpy(from, src + base, static_cast<std::size_t>(len));
        BYTE* d = dst + base;
        long long j = 0;
#if defined(__SSE2__)
        const __m128i a = _mm_set1_epi16(f.a), c = _mm_cvtsi32_si128(f.c), zero = _mm_setzero_si128();
        for (; j + 16 <= len; j += 16) {
            __m128i lo, hi;
            Offsets16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from + j)), &lo, &hi);
            __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + j));
            lo = _mm_add_epi16(Scaled16(lo, a, c), _mm_unpacklo_epi8(y, zero));
            hi = _mm_add_epi16(Scaled16(hi, a, c), _mm_unpackhi_epi8(y, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + j), _mm_packus_epi16(lo, hi));
        }
#endif
        for (; j < len; ++j)
            d[j] = Limited(d[j] + ((((static_cast<std::int32_t>(from[j]) - 128) * 256 * f.a) >> 16) >> f.c));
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
#define RESET_PARAMETER(type, name, start) name = start;
    EFFECT_PARAMETERS(RESET_PARAMETER)
#undef RESET_PARAMETER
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
    NarrowFactor narrow;
    if (ToFixed(fVolume, &fixed) && ToNarrow(fixed, &narrow)) {
        ScaleSamplesNarrow(s, n, narrow);
    } else if (ToFixed(fVolume, &fixed)) {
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

// The end of the stretch that starts at s[start] (not a centre sample): the position of the next
// centre sample, or n; *peak gets the largest offset from the centre before it.
DWORD StretchEnd(const BYTE* s, DWORD start, DWORD n, BYTE* peak)
{
    DWORD i = start;
    BYTE top = 0;
#if defined(__SSE2__)
    const __m128i centre = _mm_set1_epi8(static_cast<char>(SILENCE_LEVEL));
    const __m128i lanes = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    __m128i most = _mm_setzero_si128();
    for (; i + 16 <= n; i += 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        __m128i offset = _mm_or_si128(_mm_subs_epu8(v, centre), _mm_subs_epu8(centre, v));
        unsigned found = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, centre)));
        if (found) {
            int at = __builtin_ctz(found);
            __m128i before = _mm_cmpgt_epi8(_mm_set1_epi8(static_cast<char>(at)), lanes);
            most = _mm_max_epu8(most, _mm_and_si128(offset, before));
            i += static_cast<DWORD>(at);
            break;
        }
        most = _mm_max_epu8(most, offset);
    }
    most = _mm_max_epu8(most, _mm_srli_si128(most, 8));
    most = _mm_max_epu8(most, _mm_srli_si128(most, 4));
    most = _mm_max_epu8(most, _mm_srli_si128(most, 2));
    most = _mm_max_epu8(most, _mm_srli_si128(most, 1));
    top = static_cast<BYTE>(_mm_cvtsi128_si32(most) & 0xFF);
    if (i < n && s[i] == SILENCE_LEVEL) {
        *peak = top;
        return i;
    }
#endif
    for (; i < n && s[i] != SILENCE_LEVEL; ++i) {
        BYTE v = s[i];
        BYTE b = static_cast<BYTE>(v > SILENCE_LEVEL ? v - SILENCE_LEVEL : SILENCE_LEVEL - v);
        top = b > top ? b : top;
    }
    *peak = top;
    return i;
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
        MessageBox(hWnd, "Not enough memory to perform operation!", ERROR_CAPTION, MB_OK | MB_ICONEXCLAMATION);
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
    NarrowFactor narrow;
    const bool narrowed = exact && ToNarrow(fixed, &narrow);
    for (long long c = 1; c <= passes; ++c) {
        Progress(EffectText::Echo, static_cast<int>(c), false);
        const long long first = c * e;
        if (exact && narrowed) {
            EchoPassNarrow(s + first, s + first - e, L, narrow);
        } else if (exact) {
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
