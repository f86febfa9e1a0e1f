// The 8-column forms: AVX lanes with fused multiply-adds.
#include "image/resample2x.h"
#include "image/resample2x_shape.h"
#include "runtime/fatal_error.h"

namespace orvo {

void upsample2xAvx(const float* src, float* dst, int64_t srcStride, int64_t rows, int64_t dstStride,
                   bool atLeftEdge, bool atRightEdge) {
    // The null other skips the subtraction; the lane type alone sets the strip width, so each
    // output row receives sixteen floats.
    upsampleStrip<AvxFmaLanes>(src, nullptr, dst, srcStride, rows, dstStride, atLeftEdge, atRightEdge);
}

void upsampleResidualAvx(const float* src, const float* other, float* dst, int64_t srcStride, int64_t rows,
                         int64_t stride, bool atLeftEdge, bool atRightEdge) {
    // Only the start pointers are compared, so the caller must also keep the two buffers from
    // partly overlapping.
    ORVO_CHECK_MSG(other != dst, "upsampleResidual: dst must not be other", 0x2E5A0002u, 0);
    upsampleStrip<AvxFmaLanes>(src, other, dst, srcStride, rows, stride, atLeftEdge, atRightEdge);
}

}  // namespace orvo
