/*
 * Handles 16 elements per step for two of the row kernels and returns the index reached, always a
 * multiple of 16, so that the caller can finish the row with narrower loops. For n below 16
 * nothing is written and 0 is returned.
 */
#include <immintrin.h>

#include <cstdint>

namespace orvo::detail {

// 16 per step: ((a + b) + b + c) * 0.25, clamped in float, rounded, packed to bytes.
int64_t combine121FloatTo8Avx2(const float* a, const float* b, const float* c, uint8_t* dst, int64_t n) {
    const __m256 lo = _mm256_setzero_ps(), hi = _mm256_set1_ps(255.0f), q = _mm256_set1_ps(0.25f);
    auto value = [&](int64_t i) {
        __m256 vb = _mm256_loadu_ps(b + i);
        __m256 s = _mm256_add_ps(_mm256_add_ps(_mm256_add_ps(_mm256_loadu_ps(a + i), vb), vb), _mm256_loadu_ps(c + i));
        return _mm256_cvtps_epi32(_mm256_min_ps(_mm256_max_ps(_mm256_mul_ps(s, q), lo), hi));
    };
    int64_t i = 0;
    for (; i + 16 <= n; i += 16) {
        // The pack works within each 128-bit half and leaves the elements in the order 0-3, 8-11,
        // 4-7, 12-15; 0xD8 swaps the middle two quarters back.
        __m256i w = _mm256_permute4x64_epi64(_mm256_packs_epi32(value(i), value(i + 8)), 0xD8);
        __m128i bytes = _mm_packus_epi16(_mm256_castsi256_si128(w), _mm256_extracti128_si256(w, 1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), bytes);
    }
    return i;
}

// 16 per step with the signed high product, saturated to bytes.
int64_t multiplyHighU16To8Avx2(const uint16_t* a, const uint16_t* b, uint8_t* dst, int64_t n) {
    int64_t i = 0;
    for (; i + 16 <= n; i += 16) {
        __m256i p = _mm256_mulhi_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i)),
                                       _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i)));
        // The product keeps the elements in order, so no permute is needed before the halves are
        // packed.
        __m128i bytes = _mm_packus_epi16(_mm256_castsi256_si128(p), _mm256_extracti128_si256(p, 1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), bytes);
    }
    return i;
}

}  // namespace orvo::detail
