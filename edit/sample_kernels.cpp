// The effects' sample loops, each body written once and compiled per instruction set.
#include "edit/sample_kernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <cpuid.h>
#endif

namespace {
// Scales, mixes and fades unsigned 8-bit samples around the centre 128, replacing floating point
// with integer arithmetic where the factor allows it. A volume factor goes through ToFixed and
// then ToNarrow: if both succeed the narrow loops can run, and with ToFixed alone the table entry
// chosen by Kernels does the work. StretchEnd is separate and looks for the next centre sample,
// noting the largest offset before it. The narrow loops and StretchEnd handle sixteen samples at a
// time with SSE2 and finish the rest singly.
inline BYTE Limited(std::int32_t v) { return static_cast<BYTE>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

// Both echo mixes walk the block from its end in chunks, copying each chunk's sources first:
// the sources may lie below the destinations in the same block and must be read unmixed.
template <typename Mix>
inline __attribute__((always_inline)) void EchoWalk(BYTE* dst, const BYTE* src, long long count, Mix mix)
{
    constexpr long long chunk = 256;
    BYTE from[chunk];
    // Going downwards, a chunk already mixed is not read again as a source, provided src does not
    // lie above dst. A count of 600 is done as 344 to 599, 88 to 343 and 0 to 87.
    long long top = count;
    while (top > 0) {
        long long base = top > chunk ? top - chunk : 0;
        long long len = top - base;
        std::memcpy(from, src + base, static_cast<std::size_t>(len));
        mix(dst + base, from, len);
        top = base;
    }
}

// The bodies of the per-instruction-set loops, inlined into each variant.
#define KERNEL_BODY inline __attribute__((always_inline))

KERNEL_BODY void ScaleBody(BYTE* s, DWORD n, FixedFactor f)
{
    // The shift rounds down, which after adding 128 equals cutting off the fraction of the sum.
    // With a factor of 1.25, sample 101 has offset -27, scaled to -33.75 and shifted to -34,
    // giving 94, as 94.25 would.
    for (DWORD i = 0; i < n; ++i)
        s[i] = Limited(128 + (((static_cast<std::int32_t>(s[i]) - 128) * f.scale) >> f.shift));
}

KERNEL_BODY void EchoBody(BYTE* dst, const BYTE* src, long long count, FixedFactor f)
{
    EchoWalk(dst, src, count, [f](BYTE* d, const BYTE* from, long long len) {
        for (long long j = 0; j < len; ++j)
            d[j] = Limited(d[j] + (((static_cast<std::int32_t>(from[j]) - 128) * f.scale) >> f.shift));
    });
}

KERNEL_BODY void FadeBody(BYTE* s, LONG from, LONG to, float g, LONG weight0, LONG step)
{
    const double gd = g;
    // Nothing is limited here, so g times the weight must stay within 0 to 1; the result then lies
    // between 128 and the old sample. Fading in four samples of 228 with g = 0.25 gives 128, 153,
    // 178 and 203. An empty range never uses g, which FadeIn makes infinite when its length is 0.
    for (LONG j = from; j < to; ++j) {
        double offset = static_cast<double>(static_cast<std::int32_t>(s[j]) - 128);
        double scaled = offset * gd;
        double weighted = scaled * static_cast<double>(weight0 + step * (j - from));
        double sum = weighted + 128.0;
        s[j] = static_cast<BYTE>(static_cast<std::int32_t>(sum));
    }
}

// The attribute sits on the wrapper, and the body must be inlined into it to be compiled for that
// instruction set; an ordinary call would run the body as built for the default one.
#define KERNEL_VARIANT(suffix, attributes)                                                      \
    attributes void Scale##suffix(BYTE* s, DWORD n, FixedFactor f) { ScaleBody(s, n, f); }      \
    attributes void Echo##suffix(BYTE* dst, const BYTE* src, long long count, FixedFactor f)    \
    {                                                                                           \
        EchoBody(dst, src, count, f);                                                           \
    }                                                                                           \
    attributes void Fade##suffix(BYTE* s, LONG from, LONG to, float g, LONG weight0, LONG step) \
    {                                                                                           \
        FadeBody(s, from, to, g, weight0, step);                                                \
    }

KERNEL_VARIANT(Plain, )
#if defined(__x86_64__) && defined(__GNUC__)
#define TAVRO_AVX2_KERNELS 1
KERNEL_VARIANT(Avx2, __attribute__((target("avx2"))))
#endif

const SampleKernels VARIANTS[] = {
    {"plain", ScalePlain, EchoPlain, FadePlain},
#if TAVRO_AVX2_KERNELS
    {"avx2", ScaleAvx2, EchoAvx2, FadeAvx2},
#endif
};

// The result is how many entries of VARIANTS can be used, counted from the front, so the plain
// entry must stay first.
int Supported()
{
#if TAVRO_AVX2_KERNELS
    // Asked of the processor here, when an effect first runs: __builtin_cpu_supports would link
    // the compiler's feature probe, which runs its cpuid queries at every start-up of the program.
    unsigned a = 0, b = 0, c = 0, d = 0;
    // The OSXSAVE bit has to be tested before xgetbv, which is an illegal instruction when the
    // system has not enabled it.
    if (!__get_cpuid(1, &a, &b, &c, &d) || !(c & bit_OSXSAVE) || !(c & bit_AVX))
        return 1;
    unsigned lo = 0, hi = 0;
    __asm__("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
    if ((lo & 6) != 6)  // the system saves the SSE and AVX registers
        return 1;
    return __get_cpuid_count(7, 0, &a, &b, &c, &d) && (b & bit_AVX2) ? 2 : 1;
#else
    return 1;
#endif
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

// The offsets arrive multiplied by 256, and the high half of the product divides by 65536. For
// offset 72 with a = 20480 and c = 6 this gives 5760, then 90, which is 72 * 1.25.
inline __m128i Scaled16(__m128i offsets, __m128i a, __m128i c) { return _mm_sra_epi16(_mm_mulhi_epi16(offsets, a), c); }
#endif

}  // namespace

const SampleKernels* KernelVariants(int* count)
{
    // The processor is asked once, on the first call, and the answer is kept.
    static const int supported = Supported();
    *count = supported;
    return VARIANTS;
}

const SampleKernels& Kernels()
{
    int count = 0;
    const SampleKernels* variants = KernelVariants(&count);
    return variants[count - 1];
}

bool ToFixed(float v, FixedFactor* fixed)
{
    // Zero would fail the range test below, so it is answered first.
    if (v == 0.0f) {
        *fixed = {};
        return true;
    }
    double a = std::fabs(static_cast<double>(v));
    // Below 2^24 the exponent is at most 24, so the shift cannot become negative. The negated form
    // also refuses NaN.
    if (!(a >= 1.0 / (1 << 20) && a < 16777216.0))
        return false;
    int exponent = 0;
    // For 1.25 the mantissa is 0.625 and the exponent 1, which gives scale 10485760 and shift 23.
    double mantissa = std::frexp(static_cast<double>(v), &exponent);     // v = mantissa * 2^exponent
    fixed->scale = static_cast<std::int32_t>(std::ldexp(mantissa, 24));  // exact: 24 bits
    // |x * scale| < 2^31, so a shift of 31 already gives floor's 0 or -1 for any longer shift.
    fixed->shift = std::min(24 - exponent, 31);
    return true;
}

bool ToNarrow(const FixedFactor& fixed, NarrowFactor* narrow)
{
    // The wide formula is the reference: a pair is accepted only if it gives the same result for
    // all 256 offsets, so choosing the narrow loop does not change the output.
    auto exact = [&](int x) { return (x * fixed.scale) >> fixed.shift; };
    const double v = std::ldexp(static_cast<double>(fixed.scale), -fixed.shift);
    // The largest shift is tried first because it keeps the most bits of the factor. For 1.25, c =
    // 7 would need 40960, too large for 16 bits, so c = 6 with a = 20480 is the first candidate.
    for (int c = 7; c >= 0; --c) {
        const double target = v * std::ldexp(1.0, 8 + c);
        // The margin leaves room for base + 1 and base - 1 to fit in 16 bits as well.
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
        // The pack limits each lane to 0..255, doing the work of Limited. The lanes cannot
        // overflow before that, since a scaled offset stays within about 16384 either way.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(s + i), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; i < n; ++i)
        s[i] = Limited(128 + ((((static_cast<std::int32_t>(s[i]) - 128) * 256 * f.a) >> 16) >> f.c));
}

void EchoPassNarrow(BYTE* dst, const BYTE* src, long long count, NarrowFactor f)
{
    EchoWalk(dst, src, count, [f](BYTE* d, const BYTE* from, long long len) {
        long long j = 0;
#if defined(__SSE2__)
        const __m128i a = _mm_set1_epi16(f.a), c = _mm_cvtsi32_si128(f.c), zero = _mm_setzero_si128();
        for (; j + 16 <= len; j += 16) {
            __m128i lo, hi;
            Offsets16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from + j)), &lo, &hi);
            __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + j));
            // The zero goes above the byte here, widening y to its plain value, whereas Offsets16
            // puts it below to multiply by 256.
            lo = _mm_add_epi16(Scaled16(lo, a, c), _mm_unpacklo_epi8(y, zero));
            hi = _mm_add_epi16(Scaled16(hi, a, c), _mm_unpackhi_epi8(y, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + j), _mm_packus_epi16(lo, hi));
        }
#endif
        for (; j < len; ++j)
            d[j] = Limited(d[j] + ((((static_cast<std::int32_t>(from[j]) - 128) * 256 * f.a) >> 16) >> f.c));
    });
}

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
        // Subtraction that stops at zero leaves one of the two differences at 0, so the OR is the
        // distance from the centre.
        __m128i offset = _mm_or_si128(_mm_subs_epu8(v, centre), _mm_subs_epu8(centre, v));
        unsigned found = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, centre)));
        if (found) {
            int at = __builtin_ctz(found);
            // Only lanes before the first centre sample count: if it is in lane 5, lanes 0 to 4
            // are kept, and if in lane 0, none.
            __m128i before = _mm_cmpgt_epi8(_mm_set1_epi8(static_cast<char>(at)), lanes);
            most = _mm_max_epu8(most, _mm_and_si128(offset, before));
            i += static_cast<DWORD>(at);
            break;
        }
        most = _mm_max_epu8(most, offset);
    }
    // Four folds bring the largest of the sixteen bytes down into the lowest one.
    most = _mm_max_epu8(most, _mm_srli_si128(most, 8));
    most = _mm_max_epu8(most, _mm_srli_si128(most, 4));
    most = _mm_max_epu8(most, _mm_srli_si128(most, 2));
    most = _mm_max_epu8(most, _mm_srli_si128(most, 1));
    top = static_cast<BYTE>(_mm_cvtsi128_si32(most) & 0xFF);
    // Holds after the break, and also when the remainder of fewer than sixteen samples begins with
    // a centre sample; in both cases the peak is final.
    if (i < n && s[i] == SILENCE_LEVEL) {
        *peak = top;
        return i;
    }
#endif
    // Continues from the peak found so far, or does the whole search without SSE2. With no centre
    // sample left it returns n.
    for (; i < n && s[i] != SILENCE_LEVEL; ++i) {
        BYTE v = s[i];
        BYTE b = static_cast<BYTE>(v > SILENCE_LEVEL ? v - SILENCE_LEVEL : SILENCE_LEVEL - v);
        top = b > top ? b : top;
    }
    *peak = top;
    return i;
}
