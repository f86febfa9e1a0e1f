// AVX2 forms of the 3 x 3 strips (lane shifts across the whole vector) and of the
// best-match update (gathers).
#include "image/row_column_filter_kernels.h"
#include "image/row_column_filter_paths.h"

namespace orvo {

void boxMean3x3Strip8Avx2(const float* src, float* dst, int64_t stride, int64_t rows, bool zeroPad,
                          bool atLeftEdge, bool atRightEdge) {
    box3x3Strip<VecAvx, 8, false>(src, dst, 1.0f, stride, rows, zeroPad, atLeftEdge, atRightEdge);
}

void boxRms3x3Strip8Avx2(const float* src, float* dst, float k, int64_t stride, int64_t rows, bool zeroPad,
                         bool atLeftEdge, bool atRightEdge) {
    box3x3Strip<VecAvx, 8, true>(src, dst, k, stride, rows, zeroPad, atLeftEdge, atRightEdge);
}

// Returns the largest multiple of 8 not above n, for instance 16 for n = 21, and the caller's
// scalar loop does the other 5.
int64_t bestMatchUpdate8Avx2(const float* a, float* b, const uint8_t* x, uint8_t* y, float* t, float* s,
                             const float* v, const float* w, bool carry, int64_t L, int64_t n) {
    const __m256 one = _mm256_set1_ps(1.0f);
    // The bound on L asserted by the caller keeps row * L + column inside a signed 32-bit lane, so
    // the cast and the index arithmetic below do not overflow.
    const __m256i lv = _mm256_set1_epi32(static_cast<int32_t>(L));
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    int64_t j = 0;
    for (; j + 8 <= n; j += 8) {
        const __m256i column = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int32_t>(j)), lanes);
        const __m256i xi = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(x + j)));
        const __m256i yi = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(y + j)));
        // Lane 3 of the step at j = 8, with x byte 2 and L = 1000, looks up 2 * 1000 + 11 = 2011.
        const __m256i atX = _mm256_add_epi32(_mm256_mullo_epi32(xi, lv), column);
        const __m256i atY = _mm256_add_epi32(_mm256_mullo_epi32(yi, lv), column);
        const __m256 av = _mm256_loadu_ps(a + j), bv = _mm256_loadu_ps(b + j), sv = _mm256_loadu_ps(s + j);
        const __m256 score = _mm256_mul_ps(_mm256_add_ps(_mm256_mul_ps(av, bv), one), _mm256_i32gather_ps(w, atY, 4));
        // The ordered compare is false on NaN, which matches the scalar loop's less-than.
        const __m256 better = _mm256_cmp_ps(sv, score, _CMP_LT_OQ);
        _mm256_storeu_ps(s + j, _mm256_blendv_ps(sv, score, better));
        // Both gathers run for every lane before the blend, so the x row and the y row must both
        // be readable, while the scalar loop reads only the one it picks.
        _mm256_storeu_ps(t + j, _mm256_blendv_ps(_mm256_i32gather_ps(v, atX, 4), _mm256_i32gather_ps(v, atY, 4), better));
        if (carry) {
            _mm256_storeu_ps(b + j, av);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(y + j), _mm_loadl_epi64(reinterpret_cast<const __m128i*>(x + j)));
        }
    }
    return j;
}

}  // namespace orvo
