#pragma once
// The per-sample formulas of the colour transforms, written once over lanes and run with
// the vector lanes for whole steps and with ScalarLanes for the rest.
#include <cstdint>

#include "image/float_lanes.h"

namespace orvo {
namespace {

struct LumaChromaForward {
    template <class L, class V> static void apply(V r, V g, V b, V& y, V& u, V& v) {
        y = L::add(L::add(L::mul(L::set1(0.2989f), r), L::mul(L::set1(0.5866f), g)), L::mul(L::set1(0.1145f), b));
        u = L::mul(L::sub(r, y), L::set1(0.713165f));
        v = L::mul(L::sub(b, y), L::set1(0.5646527f));
    }
};

struct LumaChromaInverse {
    template <class L, class V> static void apply(V y, V u, V v, V& r, V& g, V& b) {
        r = L::add(y, L::mul(L::set1(1.4022f), u));
        g = L::sub(L::sub(y, L::mul(L::set1(0.3456f), v)), L::mul(L::set1(0.7145f), u));
        b = L::add(y, L::mul(L::set1(1.771f), v));
    }
};

// Not inlined, so that the aligned and unaligned instantiations never share loads.
template <class Form, class L, bool A>
[[gnu::noinline]] int64_t threePlaneBody(const float* s0, const float* s1, const float* s2, float* d0, float* d1, float* d2,
                       int64_t i, int64_t n) {
    using V = typename L::V;
    for (; i + L::N <= n; i += L::N) {
        V o0, o1, o2;
        Form::template apply<L, V>(L::template load<A>(s0 + i), L::template load<A>(s1 + i),
                                   L::template load<A>(s2 + i), o0, o1, o2);
        L::template store<A>(d0 + i, o0);
        L::template store<A>(d1 + i, o1);
        L::template store<A>(d2 + i, o2);
    }
    return i;
}

}  // namespace
}  // namespace orvo
