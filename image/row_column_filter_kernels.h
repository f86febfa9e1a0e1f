#pragma once
// Row, column and strip filters written once over the vector traits of runtime/simd_vec.h.
// VecScalar instantiations are the scalar paths (same operations in the same order, one
// lane at a time); the instruction-set files instantiate the wider traits.
#include <cstdint>
#include <xmmintrin.h>

#include "runtime/simd_vec.h"

namespace orvo {
namespace {

constexpr float kThird = 0.33333334f;  // bits 0x3EAAAAAB
constexpr float kNinth = 0.11111111f;  // bits 0x3DE38E39

// Box mean of radius r down C adjacent columns, one running single-precision sum per
// column. Samples above the top and below the bottom are 0 (zeroPad) or the column's first
// and last sample. Any rows >= 1 works; the padding also covers windows taller than the
// column.
template <class VT, int C>
void boxVertColumns(const float* src, float* dst, int64_t stride, int64_t rows, int r, bool zeroPad) {
    constexpr int NV = C / VT::W;
    static_assert(NV >= 1 && C % VT::W == 0);
    using V = typename VT::V;
    if (rows <= 0) return;
    const V f = VT::set1(1.0f / static_cast<float>(2 * r + 1));
    const V rv = VT::set1(static_cast<float>(r));
    V top[NV], bottom[NV], sum[NV];
    const float* last = src + (rows - 1) * stride;
    for (int v = 0; v < NV; ++v) {
        top[v] = zeroPad ? VT::zero() : VT::load(src + v * VT::W);
        bottom[v] = zeroPad ? VT::zero() : VT::load(last + v * VT::W);
        sum[v] = VT::mul(rv, top[v]);
    }
    auto row = [&](int64_t y, int v) {
        if (y < 0) return top[v];
        if (y >= rows) return bottom[v];
        return VT::load(src + y * stride + v * VT::W);
    };
    for (int64_t k = 0; k <= r; ++k)
        for (int v = 0; v < NV; ++v) sum[v] = VT::add(sum[v], row(k, v));
    for (int64_t y = 0; y < rows; ++y) {
        for (int v = 0; v < NV; ++v) {
            VT::store(dst + y * stride + v * VT::W, VT::mul(sum[v], f));
            sum[v] = VT::add(VT::sub(sum[v], row(y - r, v)), row(y + r + 1, v));
        }
    }
}

// Box mean of radius r along one row as a running mean: out[x] = out[x - 1] +
// (in[x + r] - in[x - r - 1]) * f. The middle part, where no padding is involved, runs W
// outputs per step: the W differences are scaled, summed up within the vector and added to
// the last output.
template <class VT>
void boxRow(const float* src, float* dst, int64_t length, int r, bool zeroPad) {
    if (length <= 0) return;
    const float f = 1.0f / static_cast<float>(2 * r + 1);
    const float padL = zeroPad ? 0.0f : src[0], padR = zeroPad ? 0.0f : src[length - 1];
    auto at = [&](int64_t x) { return x < 0 ? padL : (x >= length ? padR : src[x]); };
    float sum = static_cast<float>(r) * padL;
    for (int64_t k = 0; k <= r; ++k) sum += at(k);
    dst[0] = sum * f;
    const int64_t middleEnd = length - r;  // x + r <= length - 1
    int64_t x = 1;
    for (; x < length && (x <= r || x >= middleEnd); ++x) dst[x] = dst[x - 1] + (at(x + r) - at(x - r - 1)) * f;
    if (x < middleEnd) {
        const auto fv = VT::set1(f);
        auto lastv = VT::set1(dst[x - 1]);
        for (; x + VT::W <= middleEnd; x += VT::W) {
            auto d = VT::mul(VT::sub(VT::loadu(src + x + r), VT::loadu(src + x - r - 1)), fv);
            VT::storeu(dst + x, VT::runningSum(d, lastv));
        }
    }
    for (; x < length; ++x) dst[x] = dst[x - 1] + (at(x + r) - at(x - r - 1)) * f;
}

// (left + centre + right) * 0.33333334 along each of rows consecutive rows of width
// floats. The vector steps cover the inside of the row; the last step is moved back to end
// at the row's last inside sample, so it may recompute a few outputs (same values). Rows
// narrower than a vector plus its two neighbours are done one sample at a time.
template <class VT>
void average3Rows(const float* src, float* dst, int64_t width, int64_t rows, bool zeroPad) {
    if (width <= 0) return;
    const auto third = VT::set1(kThird);
    for (int64_t y = 0; y < rows; ++y, src += width, dst += width) {
        const float padL = zeroPad ? 0.0f : src[0], padR = zeroPad ? 0.0f : src[width - 1];
        auto at = [&](int64_t x) { return x < 0 ? padL : (x >= width ? padR : src[x]); };
        auto one = [&](int64_t x) { dst[x] = ((at(x - 1) + at(x)) + at(x + 1)) * kThird; };
        if (width < VT::W + 2) {
            for (int64_t x = 0; x < width; ++x) one(x);
            continue;
        }
        one(0);
        auto step = [&](int64_t x) {
            VT::storeu(dst + x, VT::mul(VT::add(VT::add(VT::loadu(src + x - 1), VT::loadu(src + x)),
                                                VT::loadu(src + x + 1)),
                                        third));
        };
        int64_t x = 1;
        for (; x + VT::W <= width - 1; x += VT::W) step(x);
        if (x < width - 1) step(width - 1 - VT::W);
        one(width - 1);
    }
}

// 3 x 3 box mean (Rms false) or k * sqrt(mean of squares) by rsqrt (Rms true) over a strip
// of C columns and all rows. Each row's horizontal sum H is formed once; the vertical sum
// runs, gaining the new row's H and losing the oldest.
template <class VT, int C, bool Rms>
void box3x3Strip(const float* src, float* dst, float k, int64_t stride, int64_t rows, bool zeroPad,
                 bool atLeftEdge, bool atRightEdge) {
    constexpr int NV = C / VT::W;
    static_assert(NV >= 1 && C % VT::W == 0);
    using V = typename VT::V;
    if (rows <= 0) return;
    auto term = [](V x) { return Rms ? VT::mul(x, x) : x; };
    auto horizontal = [&](int64_t y, V* h) {
        const float* row = src + y * stride;
        for (int v = 0; v < NV; ++v) {
            const V c = VT::loadu(row + v * VT::W);
            const V l = (v == 0 && atLeftEdge) ? VT::shiftInLeft(c, zeroPad ? 0.0f : row[0])
                                               : VT::loadu(row + v * VT::W - 1);
            const V r = (v == NV - 1 && atRightEdge) ? VT::shiftInRight(c, zeroPad ? 0.0f : row[C - 1])
                                                     : VT::loadu(row + v * VT::W + 1);
            h[v] = VT::add(VT::add(term(l), term(c)), term(r));
        }
    };
    V prev[NV], cur[NV], next[NV], sum[NV];
    horizontal(0, cur);
    if (rows > 1) horizontal(1, next);
    for (int v = 0; v < NV; ++v) {
        prev[v] = zeroPad ? VT::zero() : cur[v];
        if (rows == 1) next[v] = prev[v];
        sum[v] = VT::add(VT::add(prev[v], cur[v]), next[v]);
    }
    const V scale = VT::set1(Rms ? (kNinth * k) * k : kNinth);
    const V tiny = VT::set1(kMinNormal);
    for (int64_t y = 0; y < rows; ++y) {
        for (int v = 0; v < NV; ++v) {
            V q = VT::mul(sum[v], scale);
            if (Rms) q = VT::mul(q, VT::rsqrt(VT::add(VT::abs(q), tiny)));
            VT::storeu(dst + y * stride + v * VT::W, q);
        }
        if (y + 1 >= rows) break;
        V incoming[NV];
        if (y + 2 < rows) {
            horizontal(y + 2, incoming);
        } else {
            for (int v = 0; v < NV; ++v) incoming[v] = zeroPad ? VT::zero() : next[v];
        }
        for (int v = 0; v < NV; ++v) {
            sum[v] = VT::add(VT::sub(sum[v], prev[v]), incoming[v]);
            prev[v] = cur[v];
            cur[v] = next[v];
            next[v] = incoming[v];
        }
    }
}

// Per column, the greatest value over planes stacked stride floats apart and the number
// of the plane holding it (ties go to the later plane), in groups of G columns; returns
// the number of columns done.
template <class VT, int G>
int64_t columnArgMaxGroups(const float* src, uint8_t* indexOut, float* maxOut, int64_t columns, int64_t stride,
                           int planes) {
    constexpr int NV = G / VT::W;
    using V = typename VT::V;
    int64_t x = 0;
    for (; x + G <= columns; x += G) {
        V best[NV], index[NV];
        for (int v = 0; v < NV; ++v) best[v] = VT::loadu(src + x + v * VT::W), index[v] = VT::zero();
        for (int p = 1; p < planes; ++p) {
            const float* row = src + p * stride + x;
            if (p + 1 < planes) _mm_prefetch(reinterpret_cast<const char*>(row + stride + 16), _MM_HINT_T0);
            const V pv = VT::set1(static_cast<float>(p));
            for (int v = 0; v < NV; ++v) {
                const V val = VT::loadu(row + v * VT::W);
                const auto ge = VT::cmpge(val, best[v]);
                best[v] = VT::select(ge, val, best[v]);
                index[v] = VT::select(ge, pv, index[v]);
            }
        }
        for (int v = 0; v < NV; ++v) {
            VT::storeu(maxOut + x + v * VT::W, best[v]);
            float idx[VT::W];
            VT::storeu(idx, index[v]);
            for (int l = 0; l < VT::W; ++l) indexOut[x + v * VT::W + l] = static_cast<uint8_t>(idx[l]);
        }
    }
    return x;
}

}  // namespace
}  // namespace orvo
