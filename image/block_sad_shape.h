#pragma once
// The SAD loops, written once over byte lanes: Size x Size blocks, every row in
// Size / N vector steps, fully unrolled; AB says whether b is read with aligned loads.
#include <cstdint>

#include "image/byte_lanes.h"

namespace orvo {
namespace {

// Each instantiation stays a function of its own: inlined next to its twin, the compiler
// may merge an aligned and an unaligned load of the same address into the aligned one.
template <class B, int Size, bool AB, bool Prefetch>
[[gnu::noinline]] uint32_t sadBlock(const uint8_t* a, const uint8_t* b, int64_t step) {
    typename B::V acc = B::zero();
#pragma GCC unroll 32
    for (int y = 0; y < Size; ++y) {
        const uint8_t* ra = a + y * step;
        const uint8_t* rb = b + y * step;
        if constexpr (Prefetch) _mm_prefetch(reinterpret_cast<const char*>(ra + Size), _MM_HINT_T0);
#pragma GCC unroll 4
        for (int x = 0; x < Size; x += B::N)
            acc = B::add64(acc, B::sad(B::template load<false>(ra + x), B::template load<AB>(rb + x)));
    }
    return static_cast<uint32_t>(B::reduce64(acc));
}

template <class B, int Size>
int sadPair(const uint8_t* c1, const uint8_t* c2, const uint8_t* ref, int64_t step, uint32_t* out) {
    typename B::V acc1 = B::zero(), acc2 = B::zero();
#pragma GCC unroll 32
    for (int y = 0; y < Size; ++y) {
#pragma GCC unroll 4
        for (int x = 0; x < Size; x += B::N) {
            typename B::V r = B::template load<false>(ref + y * step + x);
            acc1 = B::add64(acc1, B::sad(B::template load<false>(c1 + y * step + x), r));
            acc2 = B::add64(acc2, B::sad(B::template load<false>(c2 + y * step + x), r));
        }
    }
    out[0] = static_cast<uint32_t>(B::reduce64(acc1));
    out[1] = static_cast<uint32_t>(B::reduce64(acc2));
    return out[1] < out[0] ? 1 : 0;
}

}  // namespace
}  // namespace orvo
