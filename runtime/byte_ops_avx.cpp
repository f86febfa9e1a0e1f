/*
 * Copies or fills whole 64-byte blocks, each as two 32-byte AVX registers. Both functions return
 * the number of bytes handled, a multiple of 64, and leave the remaining 0 to 63 bytes to the
 * caller.
 */
#include <immintrin.h>

#include "runtime/byte_ops_kernels.h"

namespace orvo {

int64_t copyBlocks64Avx(uint8_t* dst, const uint8_t* src, int64_t n, bool stream, bool prefetch) {
    int64_t i = 0;
    for (; i + 64 <= n; i += 64) {
        if (prefetch && n - i > 256) _mm_prefetch(reinterpret_cast<const char*>(src + i + 256), _MM_HINT_NTA);
        __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i + 32));
        if (stream) {
            // This store faults on an address that is not 32-byte aligned. The offset grows by 64,
            // so a dst aligned at the start stays aligned for every block.
            _mm256_stream_si256(reinterpret_cast<__m256i*>(dst + i), a);
            _mm256_stream_si256(reinterpret_cast<__m256i*>(dst + i + 32), b);
        } else {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), a);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i + 32), b);
        }
    }
    return i;
}

int64_t fillBlocks64Avx(uint8_t* dst, uint32_t pattern, int64_t n) {
    const __m256i v = _mm256_set1_epi32(static_cast<int32_t>(pattern));
    int64_t i = 0;
    for (; i + 64 <= n; i += 64) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), v);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i + 32), v);
    }
    return i;
}

}  // namespace orvo
