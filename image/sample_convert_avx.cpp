/*
 * Instantiates the plain narrowing body with AVX lanes, producing 16 bytes per step.
 */
#include "image/sample_convert_paths.h"
#include "image/sample_convert_shape.h"

namespace orvo::detail {

int64_t floatToBytesAvx(const float* src, uint8_t* dst, int64_t n) {
    return narrowBody<AvxLanes, NarrowForm::Plain>(src, 1.0f, 0.0f, nullptr, 0, dst, n);
}

}  // namespace orvo::detail
