/*
 * Instantiates the float block sum with AVX lanes for 16 columns.
 */
#include "image/block_sum_shape.h"

namespace orvo::detail {

float blockSum16x16FloatAvx(const float* block, int64_t step) { return blockSumBody<AvxLanes, 16, 2>(block, step); }

}  // namespace orvo::detail
