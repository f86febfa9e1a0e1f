#include "temporal/numeric_helpers.h"

#include <algorithm>

#include "runtime/array_reductions.h"

namespace orvo {

namespace {

// Entry k is the standard normal quantile at k / 100, to three decimals.
constexpr float kNormalQuantiles[101] = {
    -2.5f,   -2.326f, -2.054f, -1.881f, -1.751f, -1.645f, -1.555f, -1.476f, -1.405f, -1.341f,
    -1.282f, -1.227f, -1.175f, -1.126f, -1.080f, -1.036f, -0.994f, -0.954f, -0.915f, -0.878f,
    -0.842f, -0.806f, -0.772f, -0.739f, -0.706f, -0.674f, -0.643f, -0.613f, -0.583f, -0.553f,
    -0.524f, -0.496f, -0.468f, -0.440f, -0.412f, -0.385f, -0.358f, -0.332f, -0.305f, -0.279f,
    -0.253f, -0.228f, -0.202f, -0.176f, -0.151f, -0.126f, -0.100f, -0.075f, -0.050f, -0.025f,
    0.0f,    0.025f,  0.050f,  0.075f,  0.100f,  0.126f,  0.151f,  0.176f,  0.202f,  0.228f,
    0.253f,  0.279f,  0.305f,  0.332f,  0.358f,  0.385f,  0.412f,  0.440f,  0.468f,  0.496f,
    0.524f,  0.553f,  0.583f,  0.613f,  0.643f,  0.674f,  0.706f,  0.739f,  0.772f,  0.806f,
    0.842f,  0.878f,  0.915f,  0.954f,  0.994f,  1.036f,  1.080f,  1.126f,  1.175f,  1.227f,
    1.282f,  1.341f,  1.405f,  1.476f,  1.555f,  1.645f,  1.751f,  1.881f,  2.054f,  2.326f,
    2.5f,
};

// The thresholds of the bisection lie within [lo, hi], so they fit the 32-bit counters.
int64_t countAtMost(const int32_t* v, int64_t n, int64_t t) {
    return countAtMostInts(v, static_cast<int32_t>(t), n);
}

int64_t countAtLeast(const int32_t* v, int64_t n, int64_t t) {
    return countAtLeastInts(v, static_cast<int32_t>(t), n);
}

}  // namespace

float normalQuantile(float p) {
    // The negated test also sends NaN to the lower end.
    if (!(p >= 0.0f)) p = 0.0f;
    if (p > 1.0f) p = 1.0f;
    const int k = static_cast<int>(static_cast<double>(p * 100.0f) + 0.5);
    return kNormalQuantiles[std::clamp(k, 0, 100)];
}

float blendFactor(float a, float b, float c) {
    if (b == 0.0f) return (a * c > 0.0f) ? 1.0f : 0.0f;
    const float v = (0.5f / b / c) * a + (c - 1.0f) * 0.5f / c;
    if (v < 0.0f) return 0.0f;
    if (v > 1.0f) return 1.0f;
    return v;
}

// A bisection on the value itself: the (rank + 1)-th smallest value is the least m with
// at least rank + 1 values at or below m, and the (rank + 1)-th largest is the greatest m
// with at least rank + 1 values at or above it. Searching for that m exactly (rather than
// stopping at the first threshold whose count hits the rank) stays right when ties span
// the rank and at the ends of the range.
int32_t selectRankValue(const int32_t* values, int64_t n, int32_t rank, int32_t lo, int32_t hi,
                        bool fromAbove) {
    const int64_t t = static_cast<int64_t>(rank) + 1;
    int64_t a = lo;
    int64_t b = hi;
    if (b < a) std::swap(a, b);
    if (!fromAbove) {
        if (countAtMost(values, n, b) < t) return static_cast<int32_t>(b);
        while (a < b) {
            const int64_t m = a + (b - a) / 2;
            if (countAtMost(values, n, m) >= t) b = m;
            else a = m + 1;
        }
        return static_cast<int32_t>(a);
    }
    if (countAtLeast(values, n, a) < t) return static_cast<int32_t>(a);
    while (a < b) {
        const int64_t m = b - (b - a) / 2;
        if (countAtLeast(values, n, m) >= t) a = m;
        else b = m - 1;
    }
    return static_cast<int32_t>(a);
}

}  // namespace orvo
