/*
 * Checks three small numeric functions against hand-computed values and general properties. The
 * quantile lookup is tested at single points and then for symmetry and order over its whole grid,
 * the blend ramp at its ends, middle and zero denominators, and the rank selection on edge cases
 * and against std::sort.
 */
#include "temporal/numeric_helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace orvo {
namespace {

TEST(NormalQuantile, TableLookupWithClampAndRounding) {
    struct Case { float p, q; };
    // The argument is rounded to the nearest hundredth: 0.004 goes to 0 and gives -2.5, 0.006 goes
    // to 0.01 and gives -2.326. Arguments outside 0 to 1 take the end values.
    const Case cases[] = {
        {0.99f, 2.326f}, {0.5f, 0.0f},     {0.66f, 0.412f},  {-1.0f, -2.5f},  {2.0f, 2.5f},
        {0.004f, -2.5f}, {0.006f, -2.326f}, {0.05f, -1.645f}, {0.01f, -2.326f}, {1.0f, 2.5f},
        {0.0f, -2.5f},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(normalQuantile(c.p), c.q) << "p = " << c.p;
}

TEST(NormalQuantile, TableIsAntisymmetricAndIncreasing) {
    for (int k = 0; k <= 100; ++k) {
        EXPECT_FLOAT_EQ(normalQuantile(k / 100.0f), -normalQuantile((100 - k) / 100.0f)) << k;
        if (k > 0) {
            EXPECT_LT(normalQuantile((k - 1) / 100.0f), normalQuantile(k / 100.0f)) << k;
        }
    }
}

TEST(BlendFactor, RampsAndZeroDenominator) {
    struct Case { float a, b, c, expected; };
    // The result climbs from 0 to 1 while the ratio goes from 0.75 to 1.25, so 1.125 gives 0.5 +
    // 0.125 / 0.5 = 0.75. A negative third number turns the ramp round. With a zero denominator
    // the numerator's sign picks the end, and 0 / 0 gives 0.
    const Case cases[] = {
        {1.0f, 1.0f, 0.25f, 0.5f},  {1.25f, 1.0f, 0.25f, 1.0f}, {0.75f, 1.0f, 0.25f, 0.0f},
        {2.0f, 1.0f, 0.25f, 1.0f},  {0.1f, 1.0f, 0.25f, 0.0f},  {1.0f, 1.0f, -0.25f, 0.5f},
        {0.7f, 1.0f, -0.25f, 1.0f}, {1.3f, 1.0f, -0.25f, 0.0f}, {1.125f, 1.0f, 0.25f, 0.75f},
        {3.0f, 0.0f, 0.25f, 1.0f},  {-3.0f, 0.0f, 0.25f, 0.0f}, {3.0f, 0.0f, -0.25f, 0.0f},
        {0.0f, 0.0f, 0.25f, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(blendFactor(c.a, c.b, c.c), c.expected, 1e-6f)
            << c.a << " / " << c.b << " c " << c.c;
}

TEST(SelectRankValue, ExamplesAndRangeBounds) {
    const int32_t v[] = {5, 1, 9, 3};
    // Ranks count from 0: in 1, 3, 5, 9 rank 1 is 3 from below and 5 from above.
    EXPECT_EQ(selectRankValue(v, 4, 1, 0, 16, false), 3);
    EXPECT_EQ(selectRankValue(v, 4, 1, 0, 16, true), 5);
    // Ties across the rank at the bottom of the range: the third largest of (3, 0, 0) is 0.
    const int32_t t[] = {3, 0, 0};
    EXPECT_EQ(selectRankValue(t, 3, 2, 0, 4, true), 0);
    EXPECT_EQ(selectRankValue(t, 3, 2, 0, 3, true), 0);
    EXPECT_EQ(selectRankValue(t, 3, 0, 0, 3, true), 3);
    EXPECT_EQ(selectRankValue(t, 3, 1, 0, 3, false), 0);
    EXPECT_EQ(selectRankValue(t, 3, 2, 0, 3, false), 3);
    // A range of width below 2.
    EXPECT_EQ(selectRankValue(t, 3, 0, 0, 1, false), 0);
    EXPECT_EQ(selectRankValue(t, 3, 0, 0, 1, true), 1);  // 3 lies above the range
    // Fewer values than the rank asks for.
    EXPECT_EQ(selectRankValue(t, 3, 5, 0, 8, false), 8);
    EXPECT_EQ(selectRankValue(t, 3, 5, 0, 8, true), 0);
}

TEST(SelectRankValue, MatchesSortingOnRandomSmallArrays) {
    std::mt19937 rng(12345);
    for (int trial = 0; trial < 3000; ++trial) {
        const int n = 1 + static_cast<int>(rng() % 12);
        const int spread = 1 + static_cast<int>(rng() % 20);
        const int base = static_cast<int>(rng() % 41) - 20;
        std::vector<int32_t> v(n);
        for (int32_t& x : v) x = base + static_cast<int>(rng() % spread);
        std::vector<int32_t> sorted = v;
        std::sort(sorted.begin(), sorted.end());
        // The range always encloses the values, with 0 to 2 to spare on each side, so it may have
        // zero width when all values are equal.
        const int32_t lo = sorted.front() - static_cast<int>(rng() % 3);
        const int32_t hi = sorted.back() + static_cast<int>(rng() % 3);
        const int rank = static_cast<int>(rng() % n);
        EXPECT_EQ(selectRankValue(v.data(), n, rank, lo, hi, false), sorted[rank]);
        EXPECT_EQ(selectRankValue(v.data(), n, rank, lo, hi, true), sorted[n - 1 - rank]);
    }
}

}  // namespace
}  // namespace orvo
