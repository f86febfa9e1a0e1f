/*
 * Instantiates the shared three-plane loop with 8-float AVX lanes, unaligned for the forward
 * transform and aligned for the inverse; samples beyond the last whole step are left to the
 * caller.
 */
#include "image/colour_transform_paths.h"
#include "image/colour_transform_shape.h"

namespace orvo::detail {

int64_t rgbToLumaChromaAvx(const float* r, const float* g, const float* b, float* y, float* u, float* v,
                           int64_t n) {
    return threePlaneBody<LumaChromaForward, AvxLanes, false>(r, g, b, y, u, v, 0, n);
}

int64_t lumaChromaToRgbAvxAligned(const float* y, const float* u, const float* v, float* r, float* g, float* b,
                                  int64_t n) {
    return threePlaneBody<LumaChromaInverse, AvxLanes, true>(y, u, v, r, g, b, 0, n);
}

}  // namespace orvo::detail
