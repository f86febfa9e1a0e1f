#pragma once
// Small numeric helpers of the video filter's statistics: the standard normal quantile by
// table lookup, a clamped linear soft step that turns a ratio into a blend factor, and an
// exact rank selection over a bounded value range that replaces sorting where only one
// order statistic of a list (of SADs, for example) is needed.
#include <cstdint>

namespace orvo {

// Quantile of the standard normal distribution at probability p, from a 101-entry table
// (three decimals; the two ends hold -2.5 and +2.5). p is clamped to [0, 1] and rounded to
// the nearest hundredth.
float normalQuantile(float p);

// Linear soft step of the ratio a / b: for c > 0 it rises from 0 at a/b = 1 - c to 1 at
// a/b = 1 + c; for c < 0 it falls from 1 at a/b = 1 + c to 0 at a/b = 1 - c. For b = 0 the
// result is 1 when a * c > 0, else 0.
float blendFactor(float a, float b, float c);

// The (rank + 1)-th smallest of the n values (fromAbove false) or the (rank + 1)-th
// largest (fromAbove true), found by bisection over the value range [lo, hi] with one
// counting pass per step and no allocation. A result outside [lo, hi] is clamped to the
// nearer bound; when fewer than rank + 1 values exist the result is hi (fromAbove false)
// or lo (fromAbove true).
int32_t selectRankValue(const int32_t* values, int64_t n, int32_t rank, int32_t lo, int32_t hi,
                        bool fromAbove);

}  // namespace orvo
