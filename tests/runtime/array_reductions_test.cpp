// Reductions and searches on every vector path against plain loops, over counts 0..70 and
// large ones at every 4-byte offset.
#include "runtime/array_reductions.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <random>
#include <vector>

#include "support/simd_test_support.h"

namespace orvo {
namespace {

using test::GuardedBuffer;
using test::GuardedFloats;

// Counts up to 70 leave every possible remainder after blocks of 4, 8, 16 or 32 elements, and 2047
// to 2049 straddle a power of two.
std::vector<int64_t> testCounts() {
    std::vector<int64_t> counts;
    for (int64_t n = 0; n <= 70; ++n) counts.push_back(n);
    for (int64_t n : {2047, 2048, 2049, 5000}) counts.push_back(n);
    return counts;
}

std::vector<float> randomFloats(int64_t n, std::mt19937& rng, float lo, float hi) {
    std::vector<float> v(static_cast<size_t>(n));
    for (float& x : v) x = std::uniform_real_distribution<float>(lo, hi)(rng);
    return v;
}

TEST(FloatReductions, MatchPlainLoopsOnEveryPathCountAndOffset) {
    std::mt19937 rng(7);
    for (SimdPath path : test::testSimdPaths()) {
        ScopedSimdPath forced(path);
        for (int64_t n : testCounts()) {
            // Steps of one float up to 28 place the first element at each float position inside a
            // 32-byte vector.
            for (size_t off = 0; off < 32; off += 4) {
                SCOPED_TRACE(testing::Message() << simdPathName(path) << ", n " << n << ", offset " << off);
                std::vector<float> v = randomFloats(n, rng, -3.0f, 5.0f);
                GuardedFloats src(n, off, v.data());
                float mn, mx;
                minMaxArray(src.data(), &mn, &mx, n);
                // The largest finite float and its negative are the starting values, so the same
                // comparison also holds for n = 0, where no element replaces them.
                float emn = 3.4028235e38f, emx = -3.4028235e38f;
                double sum = 0, sumAbs = 0;
                for (float x : v) emn = std::min(emn, x), emx = std::max(emx, x), sum += x, sumAbs += std::fabs(x);
                EXPECT_EQ(mn, emn);
                EXPECT_EQ(mx, emx);

                const double meanRef = n > 0 ? sum / n : 0.0;
                // The mean absolute value sets the tolerance because rounding error follows the
                // size of the terms, not of their sum. Values from -3 to 5 partly cancel, and a
                // tolerance relative to a mean near zero would be too tight.
                const double scale = n > 0 ? sumAbs / n : 0.0;
                float mean = -1.0f;
                // The result is both returned and stored through the pointer. This call has to
                // come before the check of the stored value, which would otherwise still be -1.
                EXPECT_NEAR(meanArray(src.data(), &mean, n), meanRef, 1e-5 * scale + 1e-7);
                EXPECT_NEAR(mean, meanRef, 1e-5 * scale + 1e-7);

                const float about = 0.75f;
                double sq = 0;
                // The deviation is taken about a given value, not about the mean, and divided by
                // n. Widening x before the subtraction keeps single-precision rounding out of the
                // reference.
                for (float x : v) sq += (double(x) - about) * (double(x) - about);
                const double devRef = n > 0 ? std::sqrt(sq / n) : 0.0;
                float dev = -1.0f;
                EXPECT_NEAR(stdDevAbout(src.data(), about, &dev, n), devRef, 1e-5 * devRef + 1e-7);
                EXPECT_NEAR(dev, devRef, 1e-5 * devRef + 1e-7);

                const float t = 1.0f;
                int64_t count = -1, countRef = 0;
                for (float x : v) countRef += x <= t;
                countAtMostArray(src.data(), t, &count, n);
                EXPECT_EQ(count, countRef);
                EXPECT_TRUE(src.guardsIntact());
            }
        }
    }
}

TEST(FloatReductions, EmptyArraysGiveTheStartValuesAndZero) {
    for (SimdPath path : test::testSimdPaths()) {
        ScopedSimdPath forced(path);
        // x lies under the bound 2 used below, so a count of 1 would show that an element was read
        // although n is 0.
        float x = 1.0f, mn = 0, mx = 0, mean = 5, dev = 5;
        int64_t count = 9;
        minMaxArray(&x, &mn, &mx, 0);
        EXPECT_EQ(mn, 3.4028235e38f);
        EXPECT_EQ(mx, -3.4028235e38f);
        EXPECT_EQ(meanArray(&x, &mean, 0), 0.0f);
        EXPECT_EQ(mean, 0.0f);
        // A negative count behaves like an empty array and still stores a zero result.
        EXPECT_EQ(stdDevAbout(&x, 1.0f, &dev, -3), 0.0f);
        EXPECT_EQ(dev, 0.0f);
        countAtMostArray(&x, 2.0f, &count, 0);
        EXPECT_EQ(count, 0);
    }
}

TEST(FloatReductions, MinMaxSkipsNaN) {
    std::vector<float> v(40, 2.0f);
    // A NaN must neither become the result nor wipe out what was found before it: -1 follows the
    // first NaN, and 9 lies between the other two.
    v[3] = v[20] = v[39] = std::nanf("");
    v[7] = -1.0f;
    v[30] = 9.0f;
    for (SimdPath path : test::testSimdPaths()) {
        ScopedSimdPath forced(path);
        float mn, mx;
        minMaxArray(v.data(), &mn, &mx, 40);
        EXPECT_EQ(mn, -1.0f) << simdPathName(path);
        EXPECT_EQ(mx, 9.0f) << simdPathName(path);
    }
}

TEST(FloatReductions, RmsBlock32MatchesPlainLoop) {
    std::mt19937 rng(3);
    for (SimdPath path : test::testSimdPaths()) {
        ScopedSimdPath forced(path);
        for (int64_t stride : {32, 37, 64}) {
            for (size_t off : {0, 4, 12}) {
                // The plane stops at the last element of row 31 instead of filling a whole stride:
                // 31 * 37 + 32 = 1179 floats for stride 37.
                std::vector<float> v = randomFloats(31 * stride + 32, rng, -2.0f, 6.0f);
                GuardedFloats plane(static_cast<int64_t>(v.size()), off, v.data());
                double sq = 0;
                for (int y = 0; y < 32; ++y)
                    for (int x = 0; x < 32; ++x) sq += std::pow(double(v[y * stride + x]) - 1.5, 2);
                // The stride is passed in bytes, so 37 floats become 148. That is no multiple of
                // 16, and successive rows therefore start at different alignments.
                float got = rmsBlock32(plane.data(), stride * 4, 1.5f);
                EXPECT_NEAR(got, std::sqrt(sq / 1024), 2e-6 * std::sqrt(sq / 1024))
                    << simdPathName(path) << " stride " << stride;
                EXPECT_TRUE(plane.guardsIntact());
            }
        }
    }
}

// Integer arrays with duplicates, the extremes of int32 and values on both sides of the
// bounds.
std::vector<int32_t> randomInts(int64_t n, std::mt19937& rng) {
    std::vector<int32_t> v(static_cast<size_t>(n));
    for (int32_t& x : v) {
        switch (rng() % 8) {
            case 0: x = INT_MIN; break;
            case 1: x = INT_MAX; break;
            // The generator is unsigned, so the cast has to precede the subtraction: a remainder
            // of 5 becomes -15. The small range of -20 to 20 produces the duplicates.
            default: x = static_cast<int32_t>(rng() % 41) - 20;
        }
    }
    return v;
}

TEST(IntSearches, MatchPlainLoopsOnEveryPathCountAndOffset) {
    std::mt19937 rng(11);
    for (SimdPath path : test::testSimdPaths()) {
        ScopedSimdPath forced(path);
        for (int64_t n : testCounts()) {
            for (size_t off = 0; off < 32; off += 4) {
                std::vector<int32_t> v = randomInts(n, rng);
                // GuardedBuffer is sized in bytes, hence the factor of 4.
                GuardedBuffer buf(static_cast<size_t>(n) * 4, off);
                std::copy(v.begin(), v.end(), buf.ints());
                for (int32_t t : {-5, 0, 7, INT_MIN, INT_MAX}) {
                    SCOPED_TRACE(testing::Message() << simdPathName(path) << ", n " << n << ", offset " << off
                                                    << ", bound " << t);
                    int32_t atMost = 0, atLeast = 0;
                    // The results for "nothing found" are t + 1 and t - 1. They are computed
                    // unsigned because signed overflow is undefined: INT_MAX + 1 gives 0x80000000,
                    // read back as INT_MIN.
                    uint32_t maxBelow = static_cast<uint32_t>(t) + 1u, minAbove = static_cast<uint32_t>(t) - 1u;
                    bool anyBelow = false, anyAbove = false;
                    for (int32_t x : v) {
                        atMost += x <= t;
                        atLeast += x >= t;
                        // The flag is needed because the start value t + 1 normally exceeds every
                        // qualifying element. With t = 7 the start is 8; the first match, say 3,
                        // replaces it unconditionally, and a later 5 then wins by comparison.
                        if (x <= t && (!anyBelow || x > static_cast<int32_t>(maxBelow))) maxBelow = x, anyBelow = true;
                        if (x >= t && (!anyAbove || x < static_cast<int32_t>(minAbove))) minAbove = x, anyAbove = true;
                    }
                    EXPECT_EQ(countAtMostInts(buf.ints(), t, n), atMost);
                    EXPECT_EQ(countAtLeastInts(buf.ints(), t, n), atLeast);
                    EXPECT_EQ(maxAtMostArray(buf.ints(), t, n), static_cast<int32_t>(maxBelow));
                    EXPECT_EQ(minAtLeastArray(buf.ints(), t, n), static_cast<int32_t>(minAbove));
                }
                EXPECT_TRUE(buf.guardsIntact());
            }
        }
    }
}

// A result beyond the bound, such as 51 for bound 50, tells the caller that nothing qualified. At
// the ends of the range this breaks down: for bound INT_MAX the wrapped INT_MIN could also be a
// real element.
TEST(IntSearches, NoQualifyingElementGivesTheBoundPlusOrMinusOne) {
    std::vector<int32_t> high(45, 100), low(45, -100);
    for (SimdPath path : test::testSimdPaths()) {
        ScopedSimdPath forced(path);
        EXPECT_EQ(maxAtMostArray(high.data(), 50, 45), 51) << simdPathName(path);
        EXPECT_EQ(minAtLeastArray(low.data(), -50, 45), -51) << simdPathName(path);
        // The result wraps at the ends of the range.
        std::vector<int32_t> none(45, INT_MIN);
        EXPECT_EQ(minAtLeastArray(none.data(), INT_MIN + 1, 45), INT_MIN) << simdPathName(path);
        EXPECT_EQ(maxAtMostArray(high.data(), INT_MAX, 0), INT_MIN) << simdPathName(path);
        EXPECT_EQ(minAtLeastArray(high.data(), INT_MIN, 0), INT_MAX) << simdPathName(path);
    }
}

}  // namespace
}  // namespace orvo
