#include <immintrin.h>

#include <cstdint>

namespace orvo::detail {

// 8 per step with streaming stores; dst is 32-byte aligned.
int64_t multiplyRowsFloatAvxStream(const float* a, const float* b, float* dst, int64_t n) {
    int64_t i = 0;
    for (; i + 8 <= n; i += 8) _mm256_stream_ps(dst + i, _mm256_mul_ps(_mm256_loadu_ps(a + i), _mm256_loadu_ps(b + i)));
    return i;
}

}  // namespace orvo::detail
