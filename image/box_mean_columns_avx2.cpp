/*
 * Instantiates the box mean for 32 columns with unaligned loads and stores.
 */
#include "image/box_mean_columns_shape.h"

namespace orvo::detail {

void boxMeanColumns8x32Avx2(const uint8_t* src, uint8_t* dst, int64_t step, int64_t rows, int r) {
    boxMeanColumnsBody<Avx2Bytes, false>(src, dst, step, rows, r);
}

}  // namespace orvo::detail
