#pragma once
// Float lanes of the image kernels: the vector traits of runtime/simd_vec.h with the few
// members the image kernels add (alignment as a template flag, widening of bytes and words,
// interleaving and pair sums). A kernel's loop is written once over the lanes and
// instantiated in the source file compiled for that instruction set; like simd_vec.h,
// everything here has internal linkage so that copies built with different -m flags are
// never merged.
#include <immintrin.h>

#include <cstdint>

#include "runtime/simd_vec.h"

namespace orvo {
namespace {

// One float at a time: the scalar form and the tails apply the very same operations.
struct ScalarLanes : VecScalar {
    static constexpr int N = 1;
    template <bool A> static V load(const float* p) { return *p; }
    template <bool A> static void store(float* p, V v) { *p = v; }
    static V madd(V a, V b, V c) { return a * b + c; }
};

struct SseLanes : VecSse<false> {
    static constexpr int N = 4;
    template <bool A> static V load(const float* p) { return VecSse<A>::load(p); }
    template <bool A> static void store(float* p, V v) { VecSse<A>::store(p, v); }
    static V madd(V a, V b, V c) { return fmaddOpt(a, b, c); }
    // N bytes / N unsigned 16-bit words widened to floats.
    static V fromBytes(const uint8_t* p) {
        int32_t four;
        __builtin_memcpy(&four, p, 4);
        __m128i w = _mm_unpacklo_epi8(_mm_cvtsi32_si128(four), _mm_setzero_si128());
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
};

#if defined(__AVX__)
// The AVX members shared by the plain and the fused lanes (Base: VecAvx or VecAvxFma).
template <class Base> struct AvxLanesOf : Base {
    using V = __m256;
    static constexpr int N = 8;
    template <bool A> static V load(const float* p) {
        if constexpr (A) return _mm256_load_ps(p);
        else return _mm256_loadu_ps(p);
    }
    template <bool A> static void store(float* p, V v) {
        if constexpr (A) _mm256_store_ps(p, v);
        else _mm256_storeu_ps(p, v);
    }
    static V madd(V a, V b, V c) { return Base::fmaddOpt(a, b, c); }
    static V fromBytes(const uint8_t* p) {
        __m128i w = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), _mm_setzero_si128());
        return widen(w);
    }
    static V fromWords(const uint16_t* p) { return widen(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))); }
    static void interleave(V e, V o, V& first, V& second) {
        V lo = _mm256_unpacklo_ps(e, o), hi = _mm256_unpackhi_ps(e, o);
        first = _mm256_permute2f128_ps(lo, hi, 0x20);
        second = _mm256_permute2f128_ps(lo, hi, 0x31);
    }
    static V pairSums(V a, V b) {
        V lo = _mm256_permute2f128_ps(a, b, 0x20), hi = _mm256_permute2f128_ps(a, b, 0x31);
        return _mm256_add_ps(_mm256_shuffle_ps(lo, hi, 0x88), _mm256_shuffle_ps(lo, hi, 0xDD));
    }

private:
    // Eight unsigned 16-bit words to floats.
    static V widen(__m128i w) {
        __m128i lo = _mm_unpacklo_epi16(w, _mm_setzero_si128());
        __m128i hi = _mm_unpackhi_epi16(w, _mm_setzero_si128());
        return _mm256_cvtepi32_ps(_mm256_insertf128_si256(_mm256_castsi128_si256(lo), hi, 1));
    }
};
using AvxLanes = AvxLanesOf<VecAvx>;
#endif

#if defined(__FMA__)
// AVX lanes whose a * b + c is one fused multiply-add.
using AvxFmaLanes = AvxLanesOf<VecAvxFma>;
#endif

}  // namespace
}  // namespace orvo
