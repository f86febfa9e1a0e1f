/*
 * Adds up all samples of a square block, with one function per sample type and size. Integer sums
 * are exact on every path, whereas float sums depend in their last bits on how the chosen vector
 * width groups the additions.
 */
#include "image/block_sum.h"

#include <type_traits>

#include "image/block_sum_shape.h"
#include "image/byte_lanes.h"
#include "image/kernel_paths.h"

namespace orvo {

namespace detail {
float blockSum16x16FloatAvx(const float* block, int64_t step);
}

namespace {

// Integers are summed in 32 bits: 256 samples of 65535 give 16776960, which fits easily.
template <class T> auto scalarSum(const T* block, int64_t step, int size) {
    using Acc = std::conditional_t<std::is_same_v<T, float>, float, uint32_t>;
    Acc s = 0;
    for (int y = 0; y < size; ++y) {
        const T* row = reinterpret_cast<const T*>(reinterpret_cast<const char*>(block) + y * step);
        for (int x = 0; x < size; ++x) s += row[x];
    }
    return s;
}

}  // namespace

uint16_t blockSum16x16U8(const uint8_t* block, int64_t step) {
    if (!pathHasSse(simdPath())) return static_cast<uint16_t>(scalarSum(block, step, 16));
    __m128i acc = _mm_setzero_si128();
    // The absolute difference from zero is the byte itself, so each SAD adds eight bytes into a
    // 64-bit lane and no widening is needed.
    for (int y = 0; y < 16; ++y)
        acc = _mm_add_epi64(acc, _mm_sad_epu8(SseBytes::load<false>(block + y * step), _mm_setzero_si128()));
    return static_cast<uint16_t>(SseBytes::reduce64(acc));
}

uint32_t blockSum16x16U16(const uint16_t* block, int64_t step) { return scalarSum(block, step, 16); }

float blockSum16x16Float(const float* block, int64_t step) {
    SimdPath p = simdPath();
    // With 16 columns, AVX feeds one vector per row to each of the two accumulators, SSE two.
    if (pathHasAvx(p)) return detail::blockSum16x16FloatAvx(block, step);
    if (pathHasSse(p)) return blockSumBody<SseLanes, 16, 2>(block, step);
    return scalarSum(block, step, 16);
}

// Eight SSE vectors per row are spread over four accumulators.
float blockSum32x32Float(const float* block, int64_t step) {
    if (pathHasSse(simdPath())) return blockSumBody<SseLanes, 32, 4>(block, step);
    return scalarSum(block, step, 32);
}

}  // namespace orvo
