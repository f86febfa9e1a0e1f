#pragma once
// The running column box mean, written once over byte lanes (B::N columns at a time).
#include <cstdint>

#include "image/byte_lanes.h"

namespace orvo {
namespace {

// Not inlined, so that the aligned and unaligned instantiations never share loads.
template <class B, bool A>
[[gnu::noinline]] void boxMeanColumnsBody(const uint8_t* src, uint8_t* dst, int64_t step, int64_t rows, int r) {
    using V = typename B::V;
    if (rows <= 0) return;
    const V recip = B::set1Word(static_cast<int16_t>(65536 / (2 * r + 1)));
    const V bias = B::set1Word(128);
    V lo = B::zero(), hi = B::zero();
    for (int k = -r; k <= r; ++k) {
        V row = B::template load<A>(src + k * step);
        lo = B::addWords(lo, B::lowWords(row));
        hi = B::addWords(hi, B::highWords(row));
    }
    for (int64_t y = 0; y < rows; ++y) {
        uint8_t* d = dst + y * step;
        V old = B::template load<A>(d);
        V outLo = B::subWords(B::addWords(B::mulHighWords(lo, recip), bias), B::lowWords(old));
        V outHi = B::subWords(B::addWords(B::mulHighWords(hi, recip), bias), B::highWords(old));
        B::template store<A>(d, B::packWords(outLo, outHi));
        // Move the window down, but read nothing below row rows - 1 + r.
        if (y + 1 == rows) break;
        V leaving = B::template load<A>(src + (y - r) * step);
        V entering = B::template load<A>(src + (y + r + 1) * step);
        lo = B::addWords(B::subWords(lo, B::lowWords(leaving)), B::lowWords(entering));
        hi = B::addWords(B::subWords(hi, B::highWords(leaving)), B::highWords(entering));
    }
}

}  // namespace
}  // namespace orvo
