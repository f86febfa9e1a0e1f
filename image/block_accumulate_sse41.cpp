// Four 32-bit products per step need the SSE4.1 multiply and widening.
#include <immintrin.h>

#include <cstdint>

namespace orvo::detail {

// Weights, samples and accumulators may have any alignment. The caller must have checked for
// SSE4.1, as nothing is tested here.
void accumulateWeightedBlock16Sse41(const uint16_t* src, int64_t srcStep, const int32_t* weights,
                                    int32_t* const* rows, int64_t column) {
    for (int y = 0; y < 32; ++y) {
        const uint16_t* s = reinterpret_cast<const uint16_t*>(reinterpret_cast<const char*>(src) + y * srcStep);
        _mm_prefetch(reinterpret_cast<const char*>(s) + 64, _MM_HINT_T0);
        int32_t* acc = rows[y] + column;
        const int32_t* w = weights + 32 * y;
        for (int x = 0; x < 32; x += 4) {
            // Loads exactly 8 bytes, so the last step ends with sample 31. Zero extension keeps
            // 65535 positive.
            __m128i v = _mm_cvtepu16_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(s + x)));
            // Keeps the low 32 bits of each product, wrapping like the scalar loop.
            __m128i prod = _mm_mullo_epi32(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + x)));
            __m128i* a = reinterpret_cast<__m128i*>(acc + x);
            _mm_storeu_si128(a, _mm_add_epi32(_mm_loadu_si128(a), prod));
        }
    }
}

}  // namespace orvo::detail
