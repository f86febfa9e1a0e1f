#pragma once
// Loop shapes of the sample row conversions, written once over the float lanes of
// float_lanes.h and instantiated per instruction set. Each body runs whole vector steps
// from index 0 and returns the index it reached; the caller finishes with narrower lanes
// and the scalar tail.
#include <cstdint>

#include "image/float_lanes.h"
#include "image/sample_convert.h"

namespace orvo {
namespace {

enum class AffineForm { Plain, Scale, AddA, MulAddAB };

template <class Src> struct SourceLoad;
template <> struct SourceLoad<uint8_t> {
    template <class L> static typename L::V load(const uint8_t* p) { return L::fromBytes(p); }
};
template <> struct SourceLoad<uint16_t> {
    template <class L> static typename L::V load(const uint16_t* p) { return L::fromWords(p); }
};

// Plain: dst = x; AddA: dst = k1 x + k0 + a; MulAddAB: dst = (k1 x + k0) a + b.
template <class L, AffineForm F, class Src>
int64_t affineWidenBody(const Src* src, float k1, float k0, const float* a, const float* b, float* dst,
                        int64_t n) {
    using V = typename L::V;
    const V vk1 = L::set1(k1), vk0 = L::set1(k0);
    int64_t i = 0;
    for (; i + L::N <= n; i += L::N) {
        V x = SourceLoad<Src>::template load<L>(src + i);
        V y;
        if constexpr (F == AffineForm::Plain) {
            y = x;
        } else if constexpr (F == AffineForm::Scale) {
            y = L::mul(vk1, x);
        } else {
            V t = L::add(L::mul(vk1, x), vk0);
            if constexpr (F == AffineForm::AddA) y = L::add(t, L::template load<false>(a + i));
            else y = L::add(L::mul(t, L::template load<false>(a + i)), L::template load<false>(b + i));
        }
        L::template store<false>(dst + i, y);
    }
    return i;
}

template <AffineForm F, class Src>
void affineWidenTail(const Src* src, float k1, float k0, const float* a, const float* b, float* dst, int64_t i,
                     int64_t n) {
    for (; i < n; ++i) {
        double x = src[i];
        if constexpr (F == AffineForm::Plain) dst[i] = static_cast<float>(x);
        else if constexpr (F == AffineForm::Scale) dst[i] = static_cast<float>(double(k1) * x);
        else if constexpr (F == AffineForm::AddA) dst[i] = static_cast<float>(double(k1) * x + k0 + a[i]);
        else dst[i] = static_cast<float>((double(k1) * x + k0) * a[i] + b[i]);
    }
}

// Narrowing of 2N floats to bytes: clamp in float (NaN becomes 0 because max returns its
// second operand on NaN), convert with rounding to nearest even, pack with saturation.
inline void packBytes8(uint8_t* dst, __m128 a, __m128 b) {
    __m128i w = _mm_packs_epi32(_mm_cvtps_epi32(a), _mm_cvtps_epi32(b));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(dst), _mm_packus_epi16(w, w));
}
#if defined(__AVX__)
inline void packBytes16(uint8_t* dst, __m256 a, __m256 b) {
    __m256i ia = _mm256_cvtps_epi32(a), ib = _mm256_cvtps_epi32(b);
    __m128i wa = _mm_packs_epi32(_mm256_castsi256_si128(ia), _mm256_extractf128_si256(ia, 1));
    __m128i wb = _mm_packs_epi32(_mm256_castsi256_si128(ib), _mm256_extractf128_si256(ib, 1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_packus_epi16(wa, wb));
}
#endif
template <class L> void packBytes(uint8_t* dst, typename L::V a, typename L::V b) {
    if constexpr (L::N == 4) packBytes8(dst, a, b);
#if defined(__AVX__)
    else packBytes16(dst, a, b);
#endif
}

enum class NarrowForm { Plain, Affine, Dither };

// Plain: x; Affine: k1 x + k0 (L::madd, fused on FMA lanes); Dither: x + dither[(phase + i) & 255].
// The dither form needs ditherRow 16-byte aligned and phase a multiple of 8.
template <class L, NarrowForm F>
int64_t narrowBody(const float* src, float k1, float k0, const float* ditherRow, int phase, uint8_t* dst,
                   int64_t n) {
    using V = typename L::V;
    const V lo = L::zero(), hi = L::set1(255.0f), vk1 = L::set1(k1), vk0 = L::set1(k0);
    auto value = [&](int64_t i) {
        V x = L::template load<false>(src + i);
        if constexpr (F == NarrowForm::Affine) x = L::madd(vk1, x, vk0);
        if constexpr (F == NarrowForm::Dither) {
            // 8-aligned phase: N and 2N consecutive entries never wrap inside one load.
            x = L::add(x, L::template load<true>(ditherRow + ((phase + i) & 255)));
        }
        return L::min(L::max(x, lo), hi);
    };
    int64_t i = 0;
    for (; i + 2 * L::N <= n; i += 2 * L::N) packBytes<L>(dst + i, value(i), value(i + L::N));
    return i;
}

template <NarrowForm F>
void narrowTail(const float* src, float k1, float k0, const float* ditherRow, int phase, uint8_t* dst, int64_t i,
                int64_t n) {
    for (; i < n; ++i) {
        if constexpr (F == NarrowForm::Affine) {
            // Rounded once, from the exact double value.
            double x = double(k1) * src[i] + k0;
            dst[i] = !(x > 0.0) ? 0 : x >= 255.0 ? 255 : static_cast<uint8_t>(__builtin_lrint(x));
        } else {
            float x = src[i];
            if constexpr (F == NarrowForm::Dither) x = x + ditherRow[(phase + i) & 255];
            dst[i] = floatToByte(x);
        }
    }
}

}  // namespace
}  // namespace orvo
