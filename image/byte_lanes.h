/*
 * Gives two register widths the same set of operation names, so a kernel templated on the lane
 * type compiles for either. SAD loops use load, sad, add64 and reduce64; the box mean widens bytes
 * to words, calculates and packs them back. The wider type exists only where the compiler targets
 * AVX2.
 */
#pragma once
// Byte-vector lanes of the block kernels (16 bytes with SSE2, 32 with AVX2), with internal
// linkage for the same reason as float_lanes.h.
#include <immintrin.h>

#include <cstdint>

namespace orvo {
namespace {

struct SseBytes {
    using V = __m128i;
    static constexpr int N = 16;
    // With A true the address must be a multiple of 16, or the load faults.
    template <bool A> static V load(const uint8_t* p) {
        return A ? _mm_load_si128(reinterpret_cast<const V*>(p)) : _mm_loadu_si128(reinterpret_cast<const V*>(p));
    }
    static V zero() { return _mm_setzero_si128(); }
    // Sums of absolute byte differences in 64-bit lanes.
    static V sad(V a, V b) { return _mm_sad_epu8(a, b); }
    static V add64(V a, V b) { return _mm_add_epi64(a, b); }
    // Moves the upper 64-bit lane down, then adds both lanes as integers.
    static uint64_t reduce64(V a) {
        return static_cast<uint64_t>(_mm_cvtsi128_si64(a)) + static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(a, a)));
    }
    template <bool A> static void store(uint8_t* p, V v) {
        if (A) _mm_store_si128(reinterpret_cast<V*>(p), v);
        else _mm_storeu_si128(reinterpret_cast<V*>(p), v);
    }
    // 16-bit words: bytes widened in two halves (within 128-bit lanes) and packed back with
    // unsigned saturation in the same order.
    static V lowWords(V b) { return _mm_unpacklo_epi8(b, _mm_setzero_si128()); }
    static V highWords(V b) { return _mm_unpackhi_epi8(b, _mm_setzero_si128()); }
    // Words are taken as signed and clamped: -5 becomes 0 and 300 becomes 255. This is the clamp
    // of the box mean.
    static V packWords(V lo, V hi) { return _mm_packus_epi16(lo, hi); }
    static V set1Word(int16_t x) { return _mm_set1_epi16(x); }
    static V addWords(V a, V b) { return _mm_add_epi16(a, b); }
    static V subWords(V a, V b) { return _mm_sub_epi16(a, b); }
    // Signed product shifted right by 16, so both factors must stay below 32768 to count as
    // positive.
    static V mulHighWords(V a, V b) { return _mm_mulhi_epi16(a, b); }
};

#if defined(__AVX2__)
struct Avx2Bytes {
    using V = __m256i;
    static constexpr int N = 32;
    // The aligned form needs a multiple of 32 here, so a 16-byte test is not enough.
    template <bool A> static V load(const uint8_t* p) {
        return A ? _mm256_load_si256(reinterpret_cast<const V*>(p)) : _mm256_loadu_si256(reinterpret_cast<const V*>(p));
    }
    static V zero() { return _mm256_setzero_si256(); }
    static V sad(V a, V b) { return _mm256_sad_epu8(a, b); }
    static V add64(V a, V b) { return _mm256_add_epi64(a, b); }
    // Folds the two 128-bit halves together, then reduces as SSE does.
    static uint64_t reduce64(V a) {
        return SseBytes::reduce64(_mm_add_epi64(_mm256_castsi256_si128(a), _mm256_extracti128_si256(a, 1)));
    }
    template <bool A> static void store(uint8_t* p, V v) {
        if (A) _mm256_store_si256(reinterpret_cast<V*>(p), v);
        else _mm256_storeu_si256(reinterpret_cast<V*>(p), v);
    }
    // Works within each 128-bit half, giving bytes 0..7 and 16..23; highWords gives 8..15 and
    // 24..31.
    static V lowWords(V b) { return _mm256_unpacklo_epi8(b, _mm256_setzero_si256()); }
    static V highWords(V b) { return _mm256_unpackhi_epi8(b, _mm256_setzero_si256()); }
    // Also packs per half, which undoes the split order and restores columns 0..31.
    static V packWords(V lo, V hi) { return _mm256_packus_epi16(lo, hi); }
    static V set1Word(int16_t x) { return _mm256_set1_epi16(x); }
    static V addWords(V a, V b) { return _mm256_add_epi16(a, b); }
    static V subWords(V a, V b) { return _mm256_sub_epi16(a, b); }
    static V mulHighWords(V a, V b) { return _mm256_mulhi_epi16(a, b); }
};
#endif

}  // namespace
}  // namespace orvo
