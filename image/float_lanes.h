#pragma once
#include <cstring>
// Float vector lanes for the image kernels: one small struct per instruction set with the
// same member names, so that a kernel's loop is written once as a template over the lanes
// and instantiated in the source file compiled for that instruction set.
//
// Everything here has internal linkage on purpose: the same template compiled with
// different -m flags in two files must never be merged by the linker into one copy.
#include <immintrin.h>

#include <cstdint>

namespace orvo {
namespace {

// One float at a time, with the same members: the scalar form and the tails of a kernel
// written over lanes use it, so that they apply the very same operations in the same order.
struct ScalarLanes {
    using V = float;
    static constexpr int N = 1;
    template <bool A> static V load(const float* p) { return *p; }
    template <bool A> static void store(float* p, V v) { *p = v; }
    static V set1(float x) { return x; }
    static V zero() { return 0.0f; }
    static V add(V a, V b) { return a + b; }
    static V sub(V a, V b) { return a - b; }
    static V mul(V a, V b) { return a * b; }
    static V min(V a, V b) { return b < a ? b : a; }
    static V max(V a, V b) { return a > b ? a : b; }  // NaN gives b, as the vector max
    static V madd(V a, V b, V c) { return a * b + c; }
};

// Loads and stores take the alignment as a template flag (true: aligned access).
struct SseLanes {
    using V = __m128;
    static constexpr int N = 4;
    template <bool A> static V load(const float* p) { return A ? _mm_load_ps(p) : _mm_loadu_ps(p); }
    template <bool A> static void store(float* p, V v) {
        if (A) _mm_store_ps(p, v);
        else _mm_storeu_ps(p, v);
    }
    static V set1(float x) { return _mm_set1_ps(x); }
    static V zero() { return _mm_setzero_ps(); }
    static V add(V a, V b) { return _mm_add_ps(a, b); }
    static V sub(V a, V b) { return _mm_sub_ps(a, b); }
    static V mul(V a, V b) { return _mm_mul_ps(a, b); }
    static V min(V a, V b) { return _mm_min_ps(a, b); }
    // max(x, lo) returns lo when x is NaN (the second operand wins on NaN).
    static V max(V a, V b) { return _mm_max_ps(a, b); }
    // a * b + c; the plain lanes multiply and add separately.
    static V madd(V a, V b, V c) { return _mm_add_ps(_mm_mul_ps(a, b), c); }
    static V rsqrt(V a) { return _mm_rsqrt_ps(a); }
    // N bytes / N unsigned 16-bit words widened to floats.
    static V fromBytes(const uint8_t* p) {
        int32_t four;
        std::memcpy(&four, p, sizeof four);  // row pointers may sit at any byte offset
        __m128i b = _mm_cvtsi32_si128(four);
        __m128i w = _mm_unpacklo_epi8(b, _mm_setzero_si128());
        return _mm_cvtepi32_ps(_mm_unpacklo_epi16(w, _mm_setzero_si128()));
    }
    static V fromWords(const uint16_t* p) {
        __m128i w = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
        return _mm_cvtepi32_ps(_mm_unpacklo_epi16(w, _mm_setzero_si128()));
    }
    // (e0, o0, e1, o1, ...) as two vectors: the first and the second N outputs.
    static void interleave(V e, V o, V& first, V& second) {
        first = _mm_unpacklo_ps(e, o);
        second = _mm_unpackhi_ps(e, o);
    }
    // Sums of adjacent pairs of the 2N floats (a, b): (a0 + a1, a2 + a3, ..., b_{N-2} + b_{N-1}).
    static V pairSums(V a, V b) {
        return _mm_add_ps(_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)), _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
    }
    // Rounds to nearest even (the current rounding mode) into 32-bit integers.
    using I = __m128i;
    static I toInt(V a) { return _mm_cvtps_epi32(a); }
};

#if defined(__AVX__)
struct AvxLanes {
    using V = __m256;
    static constexpr int N = 8;
    template <bool A> static V load(const float* p) { return A ? _mm256_load_ps(p) : _mm256_loadu_ps(p); }
    template <bool A> static void store(float* p, V v) {
        if (A) _mm256_store_ps(p, v);
        else _mm256_storeu_ps(p, v);
    }
    static V set1(float x) { return _mm256_set1_ps(x); }
    static V zero() { return _mm256_setzero_ps(); }
    static V add(V a, V b) { return _mm256_add_ps(a, b); }
    static V sub(V a, V b) { return _mm256_sub_ps(a, b); }
    static V mul(V a, V b) { return _mm256_mul_ps(a, b); }
    static V min(V a, V b) { return _mm256_min_ps(a, b); }
    static V max(V a, V b) { return _mm256_max_ps(a, b); }
    static V madd(V a, V b, V c) { return _mm256_add_ps(_mm256_mul_ps(a, b), c); }
    static V rsqrt(V a) { return _mm256_rsqrt_ps(a); }
    static V fromBytes(const uint8_t* p) {
        __m128i b = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
        __m128i w = _mm_unpacklo_epi8(b, _mm_setzero_si128());
        __m128i lo = _mm_unpacklo_epi16(w, _mm_setzero_si128());
        __m128i hi = _mm_unpackhi_epi16(w, _mm_setzero_si128());
        return _mm256_cvtepi32_ps(_mm256_insertf128_si256(_mm256_castsi128_si256(lo), hi, 1));
    }
    static V fromWords(const uint16_t* p) {
        __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        __m128i lo = _mm_unpacklo_epi16(w, _mm_setzero_si128());
        __m128i hi = _mm_unpackhi_epi16(w, _mm_setzero_si128());
        return _mm256_cvtepi32_ps(_mm256_insertf128_si256(_mm256_castsi128_si256(lo), hi, 1));
    }
    static void interleave(V e, V o, V& first, V& second) {
        V lo = _mm256_unpacklo_ps(e, o), hi = _mm256_unpackhi_ps(e, o);
        first = _mm256_permute2f128_ps(lo, hi, 0x20);
        second = _mm256_permute2f128_ps(lo, hi, 0x31);
    }
    static V pairSums(V a, V b) {
        V lo = _mm256_permute2f128_ps(a, b, 0x20), hi = _mm256_permute2f128_ps(a, b, 0x31);
        return _mm256_add_ps(_mm256_shuffle_ps(lo, hi, 0x88), _mm256_shuffle_ps(lo, hi, 0xDD));
    }
    using I = __m256i;
    static I toInt(V a) { return _mm256_cvtps_epi32(a); }
};
#endif

#if defined(__FMA__)
// AVX lanes whose a * b + c is one fused multiply-add.
struct AvxFmaLanes : AvxLanes {
    static V madd(V a, V b, V c) { return _mm256_fmadd_ps(a, b, c); }
};
#endif

}  // namespace
}  // namespace orvo
