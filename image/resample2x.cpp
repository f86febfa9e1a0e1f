/*
 * Picks the widest available lanes for halving a row pair, and provides the four-column forms of
 * doubling a strip.
 */
#include "image/resample2x.h"

#include "image/kernel_paths.h"
#include "image/resample2x_shape.h"
#include "runtime/fatal_error.h"

namespace orvo {

namespace detail {
int64_t downsample2x2RowAvx(const float* r0, const float* r1, float* dst, int64_t half);
}

void downsample2x2Row(const float* src, float* dst, int64_t n) {
    const int64_t half = n / 2;
    if (half <= 0) return;
    const float* r0 = src;
    const float* r1 = src + n;
    SimdPath p = simdPath();
    int64_t j = 0;
    // Each stage resumes at output j, which is source column 2j. When both tests pass, n = 30
    // gives half = 15: AVX does 8, SSE 4 and the scalar loop 3.
    if (pathHasAvx(p)) j = detail::downsample2x2RowAvx(r0, r1, dst, half);
    if (pathHasSse(p)) j += downsampleBody<SseLanes>(r0 + 2 * j, r1 + 2 * j, dst + j, half - j);
    // Adds each column's two rows first, as the vector body does, to keep the bits equal.
    for (; j < half; ++j) dst[j] = ((r0[2 * j] + r1[2 * j]) + (r0[2 * j + 1] + r1[2 * j + 1])) * 0.25f;
}

void upsample2xSse(const float* src, float* dst, int64_t srcStride, int64_t rows, int64_t dstStride,
                   bool atLeftEdge, bool atRightEdge) {
    // A null other stores the doubled strip itself instead of a difference.
    upsampleStrip<SseLanes>(src, nullptr, dst, srcStride, rows, dstStride, atLeftEdge, atRightEdge);
}

void upsampleResidualSse(const float* src, const float* other, float* dst, int64_t srcStride, int64_t rows,
                         int64_t stride, bool atLeftEdge, bool atRightEdge) {
    ORVO_CHECK_MSG(other != dst, "upsampleResidual: dst must not be other", 0x2E5A0001u, 0);
    upsampleStrip<SseLanes>(src, other, dst, srcStride, rows, stride, atLeftEdge, atRightEdge);
}

}  // namespace orvo
