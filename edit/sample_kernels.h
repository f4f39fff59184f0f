// The effects' sample loops: integer forms of a scale factor, and the scale, echo-mix and fade
// loops, each built for any x86-64 and for AVX2 and chosen once by the processor.
#pragma once

#include "include/brelm31.h"

#include <cstdint>

// A double truncated toward zero and limited to 0..255.
inline int LimitedTrunc(double v)
{
    if (v >= 255.0)
        return 255;
    if (v <= 0.0)
        return 0;
    return static_cast<int>(v);
}

// A factor v as an integer scale and shift with floor(x * v) = (x * scale) >> shift for every
// sample offset x (-128..127). Only offered when v is 0 or 2^-20 <= |v| < 2^24: then the double
// sum x * v + y for an integer y below 512 is exact, so truncating that sum and limiting it to
// 0..255 gives the same as y + floor(x * v) limited.
struct FixedFactor {
    std::int32_t scale = 0;
    int shift = 0;
};
bool ToFixed(float v, FixedFactor* fixed);

// The same floor(x * v) as ((x * 256) * a >> 16) >> c with a 16-bit a, where such an a
// reproduces it for all 256 offsets: sixteen samples per SSE2 instruction.
struct NarrowFactor {
    std::int16_t a = 0;
    int c = 0;
};
bool ToNarrow(const FixedFactor& fixed, NarrowFactor* narrow);

// The loops that are built per instruction set.
struct SampleKernels {
    const char* name;
    // s[i] = 128 + floor((s[i] - 128) * v), limited, for the factor v = scale >> shift.
    void (*scale)(BYTE* s, DWORD n, FixedFactor f);
    // dst[q] += floor((src[q] - 128) * v), limited, for q from count - 1 down to 0; src may lie
    // below dst within the same block.
    void (*echo)(BYTE* dst, const BYTE* src, long long count, FixedFactor f);
    // s[j] = trunc((s[j] - 128) * g * (weight0 + step * (j - from)) + 128) for j in [from, to), in
    // double precision, one operation per statement so that nothing is fused.
    void (*fade)(BYTE* s, LONG from, LONG to, float g, LONG weight0, LONG step);
};
// Every variant this processor can run, the plain one first; and the one the effects use (the
// last of them).
const SampleKernels* KernelVariants(int* count);
const SampleKernels& Kernels();

// The narrow-factor forms of the scale and echo loops (SSE2, which every x86-64 has).
void ScaleSamplesNarrow(BYTE* s, DWORD n, NarrowFactor f);
void EchoPassNarrow(BYTE* dst, const BYTE* src, long long count, NarrowFactor f);

// The end of the stretch that starts at s[start] (not a centre sample): the position of the next
// centre sample, or n; *peak gets the largest offset from the centre before it.
DWORD StretchEnd(const BYTE* s, DWORD start, DWORD n, BYTE* peak);
