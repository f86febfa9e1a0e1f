#pragma once
// The float block sum, written once over lanes: vector j of a row (columns jN .. jN + N - 1)
// goes into accumulator j mod K, so with SSE on 32 columns and K = 4 the columns c and c + 16
// share one; the accumulators are added at the end.
#include <cstdint>

#include "image/float_lanes.h"

namespace orvo {
namespace {

inline float horizontalSum(__m128 v) {
    __m128 s = _mm_add_ps(v, _mm_movehl_ps(v, v));
    return _mm_cvtss_f32(_mm_add_ss(s, _mm_shuffle_ps(s, s, 1)));
}
#if defined(__AVX__)
inline float horizontalSum(__m256 v) {
    return horizontalSum(_mm_add_ps(_mm256_castps256_ps128(v), _mm256_extractf128_ps(v, 1)));
}
#endif

template <class L, int Size, int K> float blockSumBody(const float* block, int64_t step) {
    typename L::V acc[K];
    for (auto& a : acc) a = L::zero();
    for (int y = 0; y < Size; ++y) {
        const float* row = reinterpret_cast<const float*>(reinterpret_cast<const char*>(block) + y * step);
#pragma GCC unroll 8
        for (int j = 0; j < Size / L::N; ++j) acc[j % K] = L::add(acc[j % K], L::template load<false>(row + j * L::N));
    }
    for (int k = 1; k < K; ++k) acc[0] = L::add(acc[0], acc[k]);
    return horizontalSum(acc[0]);
}

}  // namespace
}  // namespace orvo
