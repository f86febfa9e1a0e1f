#pragma once
// Loop shapes of the two-times resampling, written once over the lanes of float_lanes.h.
#include <cstdint>
#include <cstring>

#include "image/float_lanes.h"

namespace orvo {
namespace {

template <class L> int64_t downsampleBody(const float* r0, const float* r1, float* dst, int64_t half) {
    using V = typename L::V;
    const V quarter = L::set1(0.25f);
    int64_t j = 0;
    for (; j + L::N <= half; j += L::N) {
        V a = L::add(L::template load<false>(r0 + 2 * j), L::template load<false>(r1 + 2 * j));
        V b = L::add(L::template load<false>(r0 + 2 * j + L::N), L::template load<false>(r1 + 2 * j + L::N));
        L::template store<false>(dst + j, L::mul(L::pairSums(a, b), quarter));
    }
    return j;
}

// One horizontally doubled source row, kept as its even and odd outputs.
template <class L> struct DoubledRow {
    typename L::V even, odd;
};

template <class L>
DoubledRow<L> doubleRow(const float* row, bool atLeftEdge, bool atRightEdge) {
    constexpr int c = L::N;
    const auto k75 = L::set1(0.75f), k25 = L::set1(0.25f);
    const auto centre = L::template load<false>(row);
    typename L::V left, right;
    if (atLeftEdge || atRightEdge) {
        // At a plane edge the edge sample stands in for the missing neighbour (nothing
        // outside the plane is read).
        float x[c + 2];
        std::memcpy(x + 1, row, sizeof(float) * c);
        x[0] = atLeftEdge ? row[0] : row[-1];
        x[c + 1] = atRightEdge ? row[c - 1] : row[c];
        left = L::template load<false>(x);
        right = L::template load<false>(x + 2);
    } else {
        left = L::template load<false>(row - 1);
        right = L::template load<false>(row + 1);
    }
    return {L::madd(k75, centre, L::mul(k25, left)), L::madd(k75, centre, L::mul(k25, right))};
}

// near * 0.75 + far * 0.25, formed as one multiply-add over the far product.
template <class L> DoubledRow<L> blendRows(const DoubledRow<L>& nearRow, const DoubledRow<L>& farRow) {
    const auto k75 = L::set1(0.75f), k25 = L::set1(0.25f);
    return {L::madd(k75, nearRow.even, L::mul(k25, farRow.even)), L::madd(k75, nearRow.odd, L::mul(k25, farRow.odd))};
}

// Writes a doubled row to out (2N floats), or other - the doubled row when other is given.
template <class L> void storeDoubled(const DoubledRow<L>& h, const float* other, float* out) {
    typename L::V first, second;
    L::interleave(h.even, h.odd, first, second);
    if (other) {
        first = L::sub(L::template load<false>(other), first);
        second = L::sub(L::template load<false>(other + L::N), second);
    }
    L::template store<false>(out, first);
    L::template store<false>(out + L::N, second);
}

template <class L>
void upsampleStrip(const float* src, const float* other, float* dst, int64_t srcStride, int64_t rows,
                   int64_t dstStride, bool atLeftEdge, bool atRightEdge) {
    if (rows <= 0) return;
    auto row = [&](int64_t k) { return dst + 2 * k * dstStride; };
    auto otherRow = [&](int64_t k) { return other ? other + 2 * k * dstStride : nullptr; };
    DoubledRow<L> prev = doubleRow<L>(src, atLeftEdge, atRightEdge);
    storeDoubled<L>(prev, otherRow(0), row(0));
    for (int64_t k = 1; k < rows; ++k) {
        DoubledRow<L> cur = doubleRow<L>(src + k * srcStride, atLeftEdge, atRightEdge);
        // Output rows 2k - 1 and 2k lie between source rows k - 1 and k.
        storeDoubled<L>(blendRows<L>(prev, cur), other ? other + (2 * k - 1) * dstStride : nullptr,
                        dst + (2 * k - 1) * dstStride);
        storeDoubled<L>(blendRows<L>(cur, prev), otherRow(k), row(k));
        prev = cur;
    }
    storeDoubled<L>(prev, other ? other + (2 * rows - 1) * dstStride : nullptr, dst + (2 * rows - 1) * dstStride);
}

}  // namespace
}  // namespace orvo
