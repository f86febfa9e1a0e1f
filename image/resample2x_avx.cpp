/*
 * Runs the shared halving loop on AVX lanes, leaving any remainder undone.
 */
#include "image/resample2x_shape.h"

namespace orvo::detail {

int64_t downsample2x2RowAvx(const float* r0, const float* r1, float* dst, int64_t half) {
    return downsampleBody<AvxLanes>(r0, r1, dst, half);
}

}  // namespace orvo::detail
