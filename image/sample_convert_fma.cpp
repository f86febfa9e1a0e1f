/*
 * Instantiates the affine narrowing body with lanes whose madd is fused, leaving the remainder to
 * the caller.
 */
#include "image/sample_convert_paths.h"
#include "image/sample_convert_shape.h"

namespace orvo::detail {

int64_t affineFloatToBytesFma(const float* src, float k1, float k0, uint8_t* dst, int64_t n) {
    return narrowBody<AvxFmaLanes, NarrowForm::Affine>(src, k1, k0, nullptr, 0, dst, n);
}

}  // namespace orvo::detail
