#pragma once
// Element-wise operations on contiguous float arrays: the inner loops of the CPU filter.
//
// Every operation has AVX (16 elements per step), SSE (4, 8 or 16 per step) and scalar
// paths; the path is chosen at every call from simdPath(). The vector paths use the
// processor's reciprocal and reciprocal-square-root approximations (about 12 significant
// bits) without refinement; the last n mod (step) elements are computed exactly, so the
// results of the paths differ in the last bits.
//
// Counts are signed 64-bit element counts; a count of zero or less reads and writes
// nothing. A destination may be one of the sources (same start, not shifted). No pointer
// needs any alignment: the SSE path uses aligned accesses when every array is 16-byte
// aligned and unaligned ones otherwise.
//
// The reductions and searches are in runtime/array_reductions.h, copyBytes and
// fillPattern in runtime/byte_ops.h (both included here).
#include <cstdint>

#include "runtime/array_reductions.h"
#include "runtime/byte_ops.h"

namespace orvo {

// dst = src^2
void squareArray(const float* src, float* dst, int64_t n);
// dst = sqrt(|src|); vector form |x| * rsqrt(|x| + 2^-126), so 0 gives 0
void sqrtAbsArray(const float* src, float* dst, int64_t n);
// dst = k * sqrt(|src|)
void scaledSqrtAbsArray(const float* src, float* dst, float k, int64_t n);
// dst = 1 / (k + src)
void reciprocalOffsetArray(const float* src, float* dst, float k, int64_t n);
// dst = k * src
void scaleArray(const float* src, float* dst, float k, int64_t n);
// dst = a * b
void multiplyArrays(const float* a, const float* b, float* dst, int64_t n);
// dst = k * a * b + c
void productScaleAddArray(const float* a, const float* b, const float* c, float* dst, float k, int64_t n);
// dst = (k1 * a + k0) * b + c
void affineMulAddArray(const float* a, const float* b, const float* c, float* dst, float k1, float k0,
                       int64_t n);
// dst = k1 * src + k0
void affineArray(const float* src, float* dst, float k1, float k0, int64_t n);
// dst = a / (k + b)
void divideOffsetArray(const float* a, const float* b, float* dst, float k, int64_t n);
// dst = k1 * (a / b) + k0; streaming stores when dst is aligned for the vector width
// (the call ends with a store fence, so other threads may read dst afterwards)
void scaledDivideAddArray(const float* a, const float* b, float* dst, float k1, float k0, int64_t n);
// dst = a - b
void subtractArrays(const float* a, const float* b, float* dst, int64_t n);
// dst = a + b
void addArrays(const float* a, const float* b, float* dst, int64_t n);
// dst = a + k1 * b + k0
void addScaledOffsetArray(const float* a, const float* b, float* dst, float k1, float k0, int64_t n);
// dst = a + k * b^2
void addScaledSquareArray(const float* a, const float* b, float* dst, float k, int64_t n);
// dst = ka * a + kb * b
void blendArrays(const float* a, const float* b, float* dst, float ka, float kb, int64_t n);
// dst = (max(a, b) - b) * c
void rectifiedDiffMulArray(const float* a, const float* b, const float* c, float* dst, int64_t n);
// dst = max(a, b)
void maxArrays(const float* a, const float* b, float* dst, int64_t n);
// dst = |src| (sign bit cleared)
void absArray(const float* src, float* dst, int64_t n);
// dst = min(max(k1 * a + k0, lo), hi) * b (fused multiply-add on the AVX+FMA path)
void clampAffineMulArray(const float* a, const float* b, float* dst, float k1, float k0, float lo, float hi,
                         int64_t n);
// Linear map of [in0, in1] onto [out0, out1], clamped to the output range (either order).
// A range with in1 - in0 not above in1 * 0.00001 (or empty) is widened first, see
// remapRangeParams().
void remapRangeArray(const float* src, float* dst, float in0, float in1, float out0, float out1, int64_t n);
// dst = remapped a (as remapRangeArray) * b
void remapRangeMulArray(const float* a, const float* b, float* dst, float in0, float in1, float out0,
                        float out1, int64_t n);
// dst = a / max(|b| / k, 1)
void attenuateArray(const float* a, const float* b, float* dst, float k, int64_t n);
// dst = a / max(|b| / k, 1)^2
void attenuateSquaredArray(const float* a, const float* b, float* dst, float k, int64_t n);
// dst = a / max(|a - b| / k, 1)^2
void attenuateByDifferenceArray(const float* a, const float* b, float* dst, float k, int64_t n);
// dst = k1 * a + k2 * b + k3 * c (vector paths only from n >= 8; fused on AVX+FMA)
void weightedSum3Arrays(const float* a, const float* b, const float* c, float k1, float k2, float k3,
                        float* dst, int64_t n);

// The mapping remapRangeArray applies: y = scale * x + offset clamped to [lo, hi].
struct RemapRangeParams {
    float scale, offset, lo, hi;
};
RemapRangeParams remapRangeParams(float in0, float in1, float out0, float out1);

}  // namespace orvo
