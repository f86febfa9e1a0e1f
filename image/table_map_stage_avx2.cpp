// Gathers need AVX2 and the weighted sums are fused: this file adds FMA to its AVX2 flags.
#pragma GCC target("fma")
#include <immintrin.h>

#include <cstdint>

namespace orvo::detail {

void tableMapStageAvx2(const float* const in[3], const float* const table[3], float* const out[3],
                       const float* matrix, int64_t n) {
    const __m256 lo = _mm256_setzero_ps(), hi = _mm256_set1_ps(255.0f);
    const __m256 tiny = _mm256_castsi256_ps(_mm256_set1_epi32(0x00800000));
    __m256 m[9];
    for (int k = 0; k < 9; ++k) m[k] = _mm256_set1_ps(matrix[k]);
    for (int64_t j = 0;; j += 8) {
        if (j + 8 > n) j = n - 8;  // the last step covers the last 8 samples again
        __m256 v[3];
        for (int c = 0; c < 3; ++c) {
            __m256 x = _mm256_min_ps(_mm256_max_ps(_mm256_loadu_ps(in[c] + j), lo), hi);
            v[c] = _mm256_i32gather_ps(table[c], _mm256_cvtps_epi32(x), 4);
        }
        for (int r = 0; r < 3; ++r) {
            __m256 s = _mm256_mul_ps(m[3 * r], v[0]);
            s = _mm256_fmadd_ps(m[3 * r + 1], v[1], s);
            s = _mm256_fmadd_ps(m[3 * r + 2], v[2], s);
            _mm256_storeu_ps(out[r] + j, _mm256_mul_ps(s, _mm256_rsqrt_ps(_mm256_add_ps(s, tiny))));
        }
        if (j + 8 >= n) break;
    }
}

}  // namespace orvo::detail
