/*
 * Converts three float planes into a chosen colour representation and back, and hands out the
 * matrices that carry noise variances through those conversions. colourForward and colourInverse
 * check the mode, return on an empty range and dispatch to a transform or to plain copies. The
 * luma/chroma pair runs a vector loop over whole steps, takes back the index reached and finishes
 * with the scalar lanes of the same formula; the mean/difference pair is a plain loop.
 */
#include "image/colour_transform.h"

#include <cstdint>
#include <cstring>

#include "image/colour_transform_paths.h"
#include "image/colour_transform_shape.h"
#include "image/kernel_paths.h"
#include "runtime/fatal_error.h"

namespace orvo {

namespace {

// ORs the six addresses so that one test covers them all: a single plane with a bit set under the
// mask gives false. Testing the start is enough, since a vector step advances 16 or 32 bytes.
bool allAligned(uintptr_t mask, const float* a, const float* b, const float* c, const float* d, const float* e,
                const float* f) {
    auto bits = [](const float* p) { return reinterpret_cast<uintptr_t>(p); };
    return ((bits(a) | bits(b) | bits(c) | bits(d) | bits(e) | bits(f)) & mask) == 0;
}

void copyPlane(const float* src, float* dst, int64_t n) {
    if (src != dst) std::memmove(dst, src, static_cast<size_t>(n) * sizeof(float));
}

void checkMode(int32_t colourMode, uint32_t site) {
    ORVO_CHECK_MSG(colourMode >= 0 && colourMode <= 2, "colourMode out of range", site, colourMode);
}

}  // namespace

void rgbToLumaChroma(const float* r, const float* g, const float* b, float* y, float* u, float* v, int64_t n) {
    if (n <= 0) return;
    SimdPath p = simdPath();
    int64_t i = 0;
    // An AVX step takes 8 samples, so shorter runs go on to the SSE test. With n = 13, AVX does
    // samples 0 to 7 and returns 8, and the scalar call does 8 to 12.
    if (pathHasAvx(p) && n > 7) {
        i = detail::rgbToLumaChromaAvx(r, g, b, y, u, v, n);
    } else if (pathHasSse(p)) {
        if (p != SimdPath::SseUnaligned && allAligned(15, r, g, b, y, u, v))
            i = threePlaneBody<LumaChromaForward, SseLanes, true>(r, g, b, y, u, v, 0, n);
        else
            i = threePlaneBody<LumaChromaForward, SseLanes, false>(r, g, b, y, u, v, 0, n);
    }
    threePlaneBody<LumaChromaForward, ScalarLanes, false>(r, g, b, y, u, v, i, n);
}

void lumaChromaToRgb(const float* y, const float* u, const float* v, float* r, float* g, float* b, int64_t n) {
    if (n <= 0) return;
    SimdPath p = simdPath();
    int64_t i = 0;
    // The callers pass aligned planes; unaligned ones take the unaligned SSE form.
    if (pathHasAvx(p) && allAligned(31, y, u, v, r, g, b)) {
        // Aligned AVX loads fault on an address that is not a multiple of 32, so planes aligned
        // only to 16 go to SSE. With n = 5 this returns 0 and the scalar call does everything.
        i = detail::lumaChromaToRgbAvxAligned(y, u, v, r, g, b, n);
    } else if (pathHasSse(p)) {
        if (p != SimdPath::SseUnaligned && allAligned(15, y, u, v, r, g, b))
            i = threePlaneBody<LumaChromaInverse, SseLanes, true>(y, u, v, r, g, b, 0, n);
        else
            i = threePlaneBody<LumaChromaInverse, SseLanes, false>(y, u, v, r, g, b, 0, n);
    }
    threePlaneBody<LumaChromaInverse, ScalarLanes, false>(y, u, v, r, g, b, i, n);
}

void rgbToMeanDiff(const float* r, const float* g, const float* b, float* m, float* u, float* v, int64_t n) {
    for (int64_t i = 0; i < n; ++i) {
        float mean = (g[i] + r[i] + b[i]) / 3.0f;
        // The difference of G is not stored, because the three differences sum to 0. R, G, B = 90,
        // 60, 30 give mean 60 and U, V = 22.5, -22.5, from which meanDiffToRgb restores the same
        // three values.
        float rd = r[i] - mean, bd = b[i] - mean;
        m[i] = mean;
        u[i] = rd * 0.75f;
        v[i] = bd * 0.75f;
    }
}

void meanDiffToRgb(const float* m, const float* u, const float* v, float* r, float* g, float* b, int64_t n) {
    for (int64_t i = 0; i < n; ++i) {
        // All three inputs are read before the first write, so the outputs may be the input planes
        // themselves.
        float mean = m[i], du = u[i], dv = v[i];
        r[i] = mean + 4.0f * du / 3.0f;
        g[i] = mean - 4.0f * (du + dv) / 3.0f;
        b[i] = mean + 4.0f * dv / 3.0f;
    }
}

void colourForward(int32_t colourMode, const float* s0, const float* s1, const float* s2, float* d0, float* d1,
                   float* d2, int64_t n) {
    checkMode(colourMode, 0xC0102E01u);
    if (n <= 0) return;
    if (colourMode == 1) {
        rgbToLumaChroma(s0, s1, s2, d0, d1, d2, n);
    } else if (colourMode == 2) {
        rgbToMeanDiff(s0, s1, s2, d0, d1, d2, n);
    } else {
        // The planes are copied one after another: a destination may be its own source, but not a
        // source still waiting to be copied.
        copyPlane(s0, d0, n);
        copyPlane(s1, d1, n);
        copyPlane(s2, d2, n);
    }
}

void colourInverse(int32_t colourMode, const float* s0, const float* s1, const float* s2, float* d0, float* d1,
                   float* d2, int64_t n) {
    checkMode(colourMode, 0xC0102E02u);
    if (n <= 0) return;
    if (colourMode == 1) {
        lumaChromaToRgb(s0, s1, s2, d0, d1, d2, n);
    } else if (colourMode == 2) {
        meanDiffToRgb(s0, s1, s2, d0, d1, d2, n);
    } else {
        copyPlane(s0, d0, n);
        copyPlane(s1, d1, n);
        copyPlane(s2, d2, n);
    }
}

namespace {

// The forward matrices are the element-wise squares of the transforms; the inverse ones are
// kept as they have always been used (close to, not exactly, the squares of the inverses).
constexpr float kForwardVariance[3][9] = {
    {1, 0, 0, 0, 1, 0, 0, 0, 1},
    {0.0893f, 0.344f, 0.0131f, 0.25f, 0.175f, 0.0066f, 0.0284f, 0.1096f, 0.25f},
    {0.111f, 0.111f, 0.111f, 0.25f, 0.0625f, 0.0625f, 0.0625f, 0.0625f, 0.25f},
};
// Signs vanish in the squares: in mode 2, G = M - 4U/3 - 4V/3 gives the row 1, 16/9, 16/9.
constexpr float kInverseVariance[3][9] = {
    {1, 0, 0, 0, 1, 0, 0, 0, 1},
    {0.99972f, 1.96544f, 0.000001f, 1.00022f, 0.51026f, 0.1191444f, 0.999646f, 0.00000002f, 3.136512f},
    {1, 1.77777f, 0, 1, 1.77777f, 1.77777f, 1, 0, 1.77777f},
};

void writeMatrix(const float (&m)[9], float* m00, float* m01, float* m02, float* m10, float* m11, float* m12,
                 float* m20, float* m21, float* m22) {
    *m00 = m[0], *m01 = m[1], *m02 = m[2];
    *m10 = m[3], *m11 = m[4], *m12 = m[5];
    *m20 = m[6], *m21 = m[7], *m22 = m[8];
}

}  // namespace

void forwardVarianceMatrix(int32_t colourMode, float* m00, float* m01, float* m02, float* m10, float* m11,
                           float* m12, float* m20, float* m21, float* m22) {
    // Has to come before the lookup, because the mode indexes a table of three matrices.
    checkMode(colourMode, 0xC0102E03u);
    writeMatrix(kForwardVariance[colourMode], m00, m01, m02, m10, m11, m12, m20, m21, m22);
}

void inverseVarianceMatrix(int32_t colourMode, float* m00, float* m01, float* m02, float* m10, float* m11,
                           float* m12, float* m20, float* m21, float* m22) {
    checkMode(colourMode, 0xC0102E04u);
    writeMatrix(kInverseVariance[colourMode], m00, m01, m02, m10, m11, m12, m20, m21, m22);
}

}  // namespace orvo
