/*
 * Instantiates the shared SAD loops with 32-byte vectors, one per row.
 */
#include "image/block_sad_shape.h"

namespace orvo::detail {

// The false alignment argument lets b start anywhere, so callers test only for AVX2.
uint32_t blockSad32x32Avx2(const uint8_t* a, const uint8_t* b, int64_t step) {
    return sadBlock<Avx2Bytes, 32, false, false>(a, b, step);
}
uint32_t blockSad32x32PrefetchAvx2(const uint8_t* a, const uint8_t* b, int64_t step) {
    return sadBlock<Avx2Bytes, 32, false, true>(a, b, step);
}
int blockSad32x32PairAvx2(const uint8_t* c1, const uint8_t* c2, const uint8_t* ref, int64_t step, uint32_t* out) {
    return sadPair<Avx2Bytes, 32>(c1, c2, ref, step, out);
}

}  // namespace orvo::detail
