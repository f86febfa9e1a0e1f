#pragma once
// Small vector-traits types over which the vectorised kernels are written once.
//
// Each instruction-set source file (compiled with its own -m flags) includes this header
// and instantiates the shared kernel templates with the traits its flags allow:
//   VecScalar       1 lane, exact reciprocal and square root (the scalar reference shape)
//   VecSse<A>       4 lanes, SSE2; A selects aligned (true) or unaligned loads and stores
//   VecAvx          8 lanes, AVX (in files built with -mavx or wider)
//   VecAvxFma       VecAvx whose fmaddOpt() is a fused multiply-add (files built with -mfma)
//   VecISse2/VecISse41/VecIAvx2  signed 32-bit integer lanes for the integer searches
//
// Everything here has internal linkage (anonymous namespace) and calls only compiler
// builtins and intrinsics: an inline function shared between files built with different
// flags could otherwise be merged by the linker into the baseline code with wider
// instructions in it.
#include <cstdint>
#include <immintrin.h>

#include "runtime/fatal_error.h"

namespace orvo {
namespace {

inline bool isAligned(const void* p, uintptr_t bytes) {
    return (reinterpret_cast<uintptr_t>(p) & (bytes - 1)) == 0;
}

// Scalar float helpers for kernels and tails (builtins only, see above).
inline float absf(float x) { return __builtin_fabsf(x); }
inline float maxf(float a, float b) { return a > b ? a : b; }
inline float minf(float a, float b) { return a < b ? a : b; }
inline double absd(double x) { return __builtin_fabs(x); }
inline double sqrtd(double x) { return __builtin_sqrt(x); }
inline float sqrtf1(float x) { return __builtin_sqrtf(x); }

// The smallest normal float: added under a reciprocal square root so that x = 0 gives
// x * rsqrt(m) = 0 and not 0 * infinity.
constexpr float kMinNormal = 1.17549435e-38f;

struct VecScalar {
    using V = float;
    static constexpr int W = 1;
    static constexpr bool kAligned = false;
    static constexpr uintptr_t kStreamAlign = 4;
    static V load(const float* p) { return *p; }
    static V loadu(const float* p) { return *p; }
    static void store(float* p, V v) { *p = v; }
    static void storeu(float* p, V v) { *p = v; }
    static void stream(float* p, V v) { *p = v; }
    static V set1(float x) { return x; }
    static V zero() { return 0.0f; }
    static V add(V a, V b) { return a + b; }
    static V sub(V a, V b) { return a - b; }
    static V mul(V a, V b) { return a * b; }
    static V min(V a, V b) { return a < b ? a : b; }  // as minps/maxps: b when unordered
    static V max(V a, V b) { return a > b ? a : b; }
    static V abs(V a) { return absf(a); }
    static V rcp(V a) { return 1.0f / a; }
    static V rsqrt(V a) { return 1.0f / sqrtf1(a); }
    static V fmaddOpt(V a, V b, V c) { return a * b + c; }
    static V select(bool m, V a, V b) { return m ? a : b; }
    static bool cmpge(V a, V b) { return a >= b; }
    static V shiftInLeft(V, float s) { return s; }
    static V shiftInRight(V, float s) { return s; }
    static V runningSum(V d, V& last) { return last = last + d; }
    static float lane(V v, int) { return v; }
};

template <bool Aligned>
struct VecSse {
    using V = __m128;
    static constexpr int W = 4;
    static constexpr bool kAligned = Aligned;
    static constexpr uintptr_t kStreamAlign = 16;
    static V load(const float* p) {
        if constexpr (Aligned) return _mm_load_ps(p);
        else return _mm_loadu_ps(p);
    }
    static V loadu(const float* p) { return _mm_loadu_ps(p); }
    static void store(float* p, V v) {
        if constexpr (Aligned) _mm_store_ps(p, v);
        else _mm_storeu_ps(p, v);
    }
    static void storeu(float* p, V v) { _mm_storeu_ps(p, v); }
    static void stream(float* p, V v) { _mm_stream_ps(p, v); }
    static V set1(float x) { return _mm_set1_ps(x); }
    static V zero() { return _mm_setzero_ps(); }
    static V add(V a, V b) { return _mm_add_ps(a, b); }
    static V sub(V a, V b) { return _mm_sub_ps(a, b); }
    static V mul(V a, V b) { return _mm_mul_ps(a, b); }
    static V min(V a, V b) { return _mm_min_ps(a, b); }
    static V max(V a, V b) { return _mm_max_ps(a, b); }
    static V abs(V a) { return _mm_andnot_ps(_mm_set1_ps(-0.0f), a); }
    static V rcp(V a) { return _mm_rcp_ps(a); }
    static V rsqrt(V a) { return _mm_rsqrt_ps(a); }
    static V fmaddOpt(V a, V b, V c) { return _mm_add_ps(_mm_mul_ps(a, b), c); }
    static V cmpge(V a, V b) { return _mm_cmpge_ps(a, b); }
    static V cmple(V a, V b) { return _mm_cmple_ps(a, b); }
    static V select(V m, V a, V b) { return _mm_or_ps(_mm_and_ps(m, a), _mm_andnot_ps(m, b)); }
    static int movemask(V m) { return _mm_movemask_ps(m); }
    // [s, v0, v1, v2] and [v1, v2, v3, s]
    static V shiftInLeft(V v, float s) {
        V sh = _mm_castsi128_ps(_mm_slli_si128(_mm_castps_si128(v), 4));
        return _mm_move_ss(sh, _mm_set_ss(s));
    }
    static V shiftInRight(V v, float s) {
        V sh = _mm_castsi128_ps(_mm_srli_si128(_mm_castps_si128(v), 4));
        return _mm_or_ps(sh, _mm_castsi128_ps(_mm_slli_si128(_mm_castps_si128(_mm_set_ss(s)), 12)));
    }
    // Running sums within the vector: [v0, v0+v1, v0+v1+v2, v0+v1+v2+v3].
    static V prefixSum(V v) {
        v = _mm_add_ps(v, _mm_castsi128_ps(_mm_slli_si128(_mm_castps_si128(v), 4)));
        return _mm_add_ps(v, _mm_castsi128_ps(_mm_slli_si128(_mm_castps_si128(v), 8)));
    }
    static V broadcastLast(V v) { return _mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 3, 3, 3)); }
    // last (a broadcast value) plus the running sums of d; last becomes the final one. The
    // new last is formed from the sums alone, off the loop-carried chain (same value).
    static V runningSum(V d, V& last) {
        const V p = prefixSum(d);
        const V out = _mm_add_ps(p, last);
        last = _mm_add_ps(last, broadcastLast(p));
        return out;
    }
    static float lane(V v, int i) {
        alignas(16) float t[4];
        _mm_store_ps(t, v);
        return t[i];
    }
};

#ifdef __AVX__
struct VecAvx {
    using V = __m256;
    static constexpr int W = 8;
    static constexpr bool kAligned = false;
    static constexpr uintptr_t kStreamAlign = 32;
    static V load(const float* p) { return _mm256_loadu_ps(p); }
    static V loadu(const float* p) { return _mm256_loadu_ps(p); }
    static void store(float* p, V v) { _mm256_storeu_ps(p, v); }
    static void storeu(float* p, V v) { _mm256_storeu_ps(p, v); }
    static void stream(float* p, V v) { _mm256_stream_ps(p, v); }
    static V set1(float x) { return _mm256_set1_ps(x); }
    static V zero() { return _mm256_setzero_ps(); }
    static V add(V a, V b) { return _mm256_add_ps(a, b); }
    static V sub(V a, V b) { return _mm256_sub_ps(a, b); }
    static V mul(V a, V b) { return _mm256_mul_ps(a, b); }
    static V min(V a, V b) { return _mm256_min_ps(a, b); }
    static V max(V a, V b) { return _mm256_max_ps(a, b); }
    static V abs(V a) { return _mm256_andnot_ps(_mm256_set1_ps(-0.0f), a); }
    static V rcp(V a) { return _mm256_rcp_ps(a); }
    static V rsqrt(V a) { return _mm256_rsqrt_ps(a); }
    static V fmaddOpt(V a, V b, V c) { return _mm256_add_ps(_mm256_mul_ps(a, b), c); }
    static V cmpge(V a, V b) { return _mm256_cmp_ps(a, b, _CMP_GE_OQ); }
    static V cmple(V a, V b) { return _mm256_cmp_ps(a, b, _CMP_LE_OQ); }
    static V select(V m, V a, V b) { return _mm256_blendv_ps(b, a, m); }
    static int movemask(V m) { return _mm256_movemask_ps(m); }
    // As VecSse::runningSum, one half after the other: lane permutes across the halves
    // are slow on some processors, and the chain stays one add per half.
    static V runningSum(V d, V& last) {
        __m128 l = _mm256_castps256_ps128(last);
        const __m128 lo = VecSse<false>::prefixSum(_mm256_castps256_ps128(d));
        const __m128 hi = VecSse<false>::prefixSum(_mm256_extractf128_ps(d, 1));
        const __m128 outLo = _mm_add_ps(lo, l);
        l = _mm_add_ps(l, VecSse<false>::broadcastLast(lo));
        const __m128 outHi = _mm_add_ps(hi, l);
        l = _mm_add_ps(l, VecSse<false>::broadcastLast(hi));
        last = _mm256_castps128_ps256(l);
        return _mm256_insertf128_ps(_mm256_castps128_ps256(outLo), outHi, 1);
    }
#ifdef __AVX2__
    // [s, v0 .. v6] and [v1 .. v7, s]
    static V shiftInLeft(V v, float s) {
        V p = _mm256_permutevar8x32_ps(v, _mm256_setr_epi32(0, 0, 1, 2, 3, 4, 5, 6));
        return _mm256_blend_ps(p, _mm256_set1_ps(s), 0x01);
    }
    static V shiftInRight(V v, float s) {
        V p = _mm256_permutevar8x32_ps(v, _mm256_setr_epi32(1, 2, 3, 4, 5, 6, 7, 7));
        return _mm256_blend_ps(p, _mm256_set1_ps(s), 0x80);
    }
#endif
    static float lane(V v, int i) {
        alignas(32) float t[8];
        _mm256_store_ps(t, v);
        return t[i];
    }
};
#endif

#ifdef __FMA__
struct VecAvxFma : VecAvx {
    static V fmaddOpt(V a, V b, V c) { return _mm256_fmadd_ps(a, b, c); }
};
#endif

// Signed 32-bit integer lanes. minu is the unsigned minimum (needs SSE4.1 or AVX2).
struct VecISse2 {
    using V = __m128i;
    static constexpr int W = 4;
    static V loadu(const int32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    static V set1(int32_t x) { return _mm_set1_epi32(x); }
    static V sub(V a, V b) { return _mm_sub_epi32(a, b); }
    static V bor(V a, V b) { return _mm_or_si128(a, b); }
    static V cmpgt(V a, V b) { return _mm_cmpgt_epi32(a, b); }
    static int movemask(V m) { return _mm_movemask_ps(_mm_castsi128_ps(m)); }
    static uint32_t lane(V v, int i) {
        alignas(16) uint32_t t[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(t), v);
        return t[i];
    }
};

#ifdef __SSE4_1__
struct VecISse41 : VecISse2 {
    static V minu(V a, V b) { return _mm_min_epu32(a, b); }
};
#endif

#ifdef __AVX2__
struct VecIAvx2 {
    using V = __m256i;
    static constexpr int W = 8;
    static V loadu(const int32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
    static V set1(int32_t x) { return _mm256_set1_epi32(x); }
    static V sub(V a, V b) { return _mm256_sub_epi32(a, b); }
    static V bor(V a, V b) { return _mm256_or_si256(a, b); }
    static V cmpgt(V a, V b) { return _mm256_cmpgt_epi32(a, b); }
    static V minu(V a, V b) { return _mm256_min_epu32(a, b); }
    static int movemask(V m) { return _mm256_movemask_ps(_mm256_castsi256_ps(m)); }
    static uint32_t lane(V v, int i) {
        alignas(32) uint32_t t[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(t), v);
        return t[i];
    }
};
#endif

// Number of set bits of a 4-bit comparison mask.
constexpr uint8_t kNibbleBitCount[16] = {0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4};
inline int maskBitCount(int mask) { return kNibbleBitCount[mask & 15] + kNibbleBitCount[(mask >> 4) & 15]; }

}  // namespace
}  // namespace orvo
