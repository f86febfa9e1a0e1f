/*
 * Combines rows of samples element by element, or a byte row with its own neighbours. The
 * vectorised functions carry one index i from the widest loop that applies down to a scalar loop,
 * which finishes what is left, or does the whole row when no vector path applies.
 * multiplyHighU32To16 is scalar throughout. The functions share no state.
 */
#include "image/row_kernels.h"

#include <immintrin.h>

#include "image/kernel_paths.h"
#include "image/sample_convert.h"

namespace orvo {

namespace detail {
// These helpers are declared here and not in a header, so a signature changed in their own files
// must be changed here too or the link fails. Each returns how many elements it wrote, counted
// from 0.
int64_t combine121FloatTo8Avx2(const float* a, const float* b, const float* c, uint8_t* dst, int64_t n);
int64_t multiplyHighU16To8Avx2(const uint16_t* a, const uint16_t* b, uint8_t* dst, int64_t n);
int64_t multiplyRowsFloatAvxStream(const float* a, const float* b, float* dst, int64_t n);
}  // namespace detail

namespace {

bool aligned(const void* p, uintptr_t bytes) { return (reinterpret_cast<uintptr_t>(p) & (bytes - 1)) == 0; }
__m128i loadu(const void* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
void storeu(void* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
// Intrinsics are always-inline and have no address; these wrappers can be passed around.
__m128i unpackLo8(__m128i a, __m128i b) { return _mm_unpacklo_epi8(a, b); }
__m128i unpackHi8(__m128i a, __m128i b) { return _mm_unpackhi_epi8(a, b); }
__m128i unpackLo16(__m128i a, __m128i b) { return _mm_unpacklo_epi16(a, b); }
__m128i unpackHi16(__m128i a, __m128i b) { return _mm_unpackhi_epi16(a, b); }

}  // namespace

void combine121U8(const uint8_t* a, const uint8_t* b, const uint8_t* c, uint8_t* dst, int64_t n) {
    int64_t i = 0;
    if (pathHasSse(simdPath())) {
        const __m128i z = _mm_setzero_si128();
        for (; i + 16 <= n; i += 16) {
            __m128i va = loadu(a + i), vb = loadu(b + i), vc = loadu(c + i);
            auto half = [&](__m128i (*unpack)(__m128i, __m128i)) {
                // Widened to 16 bits because the largest sum, 255 + 510 + 255 = 1020, does not fit
                // a byte. After the shift it is at most 255, so the pack below never saturates.
                __m128i s = _mm_add_epi16(unpack(va, z), unpack(vc, z));
                s = _mm_add_epi16(s, _mm_slli_epi16(unpack(vb, z), 1));
                return _mm_srli_epi16(s, 2);
            };
            storeu(dst + i, _mm_packus_epi16(half(unpackLo8), half(unpackHi8)));
        }
    }
    for (; i < n; ++i) dst[i] = static_cast<uint8_t>((a[i] + 2 * b[i] + c[i]) >> 2);
}

void combine121U16To8(const uint16_t* a, const uint16_t* b, const uint16_t* c, uint8_t* dst, int64_t n) {
    int64_t i = 0;
    if (pathHasSse(simdPath())) {
        const __m128i z = _mm_setzero_si128();
        for (; i + 8 <= n; i += 8) {
            __m128i va = loadu(a + i), vb = loadu(b + i), vc = loadu(c + i);
            auto half = [&](__m128i (*unpack)(__m128i, __m128i)) {
                // The sum can reach 4 * 65535 = 262140, which needs 32-bit lanes; shifted right by
                // 10 it is 255, so neither pack saturates.
                __m128i s = _mm_add_epi32(unpack(va, z), unpack(vc, z));
                return _mm_srli_epi32(_mm_add_epi32(s, _mm_slli_epi32(unpack(vb, z), 1)), 10);
            };
            __m128i w = _mm_packs_epi32(half(unpackLo16), half(unpackHi16));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + i), _mm_packus_epi16(w, w));
        }
    }
    for (; i < n; ++i) dst[i] = static_cast<uint8_t>((uint32_t(a[i]) + 2u * b[i] + c[i]) >> 10);
}

void combine121FloatTo8(const float* a, const float* b, const float* c, uint8_t* dst, int64_t n) {
    if (n <= 0) return;
    SimdPath p = simdPath();
    int64_t i = 0;
    if (pathHasAvx2(p)) i = detail::combine121FloatTo8Avx2(a, b, c, dst, n);
    if (pathHasSse(p)) {
        const __m128 lo = _mm_setzero_ps(), hi = _mm_set1_ps(255.0f), q = _mm_set1_ps(0.25f);
        auto value = [&](int64_t j) {
            __m128 vb = _mm_loadu_ps(b + j);
            __m128 s = _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_loadu_ps(a + j), vb), vb), _mm_loadu_ps(c + j));
            // The clamp comes before the conversion, which turns out-of-range floats into the most
            // negative integer; that would pack to 0 where 255 is due. The value is the first
            // operand of max so that NaN yields lo.
            return _mm_cvtps_epi32(_mm_min_ps(_mm_max_ps(_mm_mul_ps(s, q), lo), hi));
        };
        // With n = 29 and AVX2, the helper does 16, this loop 8 and the scalar loop 5.
        for (; i + 8 <= n; i += 8) {
            __m128i w = _mm_packs_epi32(value(i), value(i + 4));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + i), _mm_packus_epi16(w, w));
        }
    }
    for (; i < n; ++i) dst[i] = floatToByte((2.0f * b[i] + a[i] + c[i]) * 0.25f);
}

void multiplyHighU16To8(const uint16_t* a, const uint16_t* b, uint8_t* dst, int64_t n) {
    if (n <= 0) return;
    SimdPath p = simdPath();
    int64_t i = 0;
    if (pathHasAvx2(p)) i = detail::multiplyHighU16To8Avx2(a, b, dst, n);
    if (pathHasSse(p)) {
        // Aligned and unaligned reads give the same products; the unaligned form serves both.
        for (; i + 8 <= n; i += 8) {
            __m128i h = _mm_mulhi_epi16(loadu(a + i), loadu(b + i));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + i), _mm_packus_epi16(h, h));
        }
    }
    // Without the cast both factors promote to int, and 65535 * 65535 would overflow it.
    for (; i < n; ++i) dst[i] = static_cast<uint8_t>((uint32_t(a[i]) * b[i]) >> 16);
}

void multiplyHighU32To16(const uint32_t* a, const uint32_t* b, uint16_t* dst, int64_t n) {
    // Widened before multiplying, as a 32-bit product would lose the half that is kept: 65536 *
    // 196608 is 3 * 2^32 and gives 3.
    for (int64_t i = 0; i < n; ++i) dst[i] = static_cast<uint16_t>((uint64_t(a[i]) * b[i]) >> 32);
}

void multiplyRowsFloat(const float* a, const float* b, float* dst, int64_t n) {
    if (n <= 0) return;
    SimdPath p = simdPath();
    int64_t i = 0;
    bool streamed = false;
    if (pathHasAvx(p) && aligned(dst, 32)) {
        i = detail::multiplyRowsFloatAvxStream(a, b, dst, n);
        streamed = true;
    } else if (pathHasSse(p)) {
        // A dst on a 16-byte but not a 32-byte boundary lands here even with AVX and can still
        // stream. _mm_stream_ps faults on an unaligned address; steps of 4 floats keep the
        // boundary.
        bool stream = p != SimdPath::SseUnaligned && aligned(dst, 16);
        for (; i + 4 <= n; i += 4) {
            __m128 v = _mm_mul_ps(_mm_loadu_ps(a + i), _mm_loadu_ps(b + i));
            if (stream) _mm_stream_ps(dst + i, v);
            else _mm_storeu_ps(dst + i, v);
        }
        streamed = stream;
    }
    // Streaming stores are weakly ordered; the fence puts them before any later store, such as a
    // flag telling another thread the row is ready.
    if (streamed) _mm_sfence();
    for (; i < n; ++i) dst[i] = a[i] * b[i];
}

void meanRow3U8(const uint8_t* src, uint8_t* dst, int64_t n) {
    int64_t i = 0;
    if (pathHasSse(simdPath())) {
        const __m128i z = _mm_setzero_si128(), k = _mm_set1_epi16(21845);
        for (; i + 16 <= n; i += 16) {
            // dst must not be src: sample i - 1 is read again after output i - 1 has been stored.
            __m128i l = loadu(src + i - 1), m = loadu(src + i), r = loadu(src + i + 1);
            auto half = [&](__m128i (*unpack)(__m128i, __m128i)) {
                __m128i s = _mm_add_epi16(_mm_add_epi16(unpack(l, z), unpack(m, z)), unpack(r, z));
                return _mm_mulhi_epu16(s, k);
            };
            storeu(dst + i, _mm_packus_epi16(half(unpackLo8), half(unpackHi8)));
        }
    }
    // 21845 * 3 is 65535, just under 65536, so this is not interchangeable with a division by 3:
    // three samples of 10 give 655350 >> 16 = 9.
    for (; i < n; ++i) dst[i] = static_cast<uint8_t>(((src[i - 1] + src[i] + src[i + 1]) * 21845) >> 16);
}

}  // namespace orvo
