/*
 * Reduces three planes to one gray plane by a copy, a weighted sum or a mean; a bad mode is
 * reported even for an empty range.
 */
#include <cstdint>

#include "image/colour_transform.h"
#include "runtime/byte_ops.h"
#include "runtime/fatal_error.h"
#include "runtime/float_array_ops.h"

namespace orvo {

void grayPlane(int32_t colourMode, const float* p0, const float* p1, const float* p2, float* dst, int64_t n) {
    ORVO_CHECK_MSG(colourMode >= 0 && colourMode <= 2, "colourMode out of range", 0xC0102E05u, colourMode);
    if (n <= 0) return;
    if (colourMode == 0) {
        if (dst != p1) copyBytes(dst, p1, n * int64_t(sizeof(float)), kCopyNormal);
    } else if (colourMode == 1) {
        weightedSum3Arrays(p0, p1, p2, 0.2989f, 0.5866f, 0.1145f, dst, n);
    } else {
        // The order of the additions matters, since regrouping float sums can change the last bit.
        for (int64_t i = 0; i < n; ++i) dst[i] = (p2[i] + (p1[i] + p0[i])) * 0.33333334f;
    }
}

}  // namespace orvo
