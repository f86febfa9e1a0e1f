#include "filter/approximate_quantile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace orvo {
namespace {

// Aligned storage, as the engine's buffers are.
struct Values {
    std::vector<float> storage;
    float* p;
    explicit Values(const std::vector<float>& v) : storage(v.size() + 16) {
        p = storage.data();
        while (reinterpret_cast<uintptr_t>(p) & 15) ++p;
        for (size_t i = 0; i < v.size(); ++i) p[i] = v[i];
    }
};

std::vector<float> normalSamples(int64_t n, float mu, float sigma, unsigned seed) {
    std::mt19937 rng(seed);
    std::normal_distribution<float> d(mu, sigma);
    std::vector<float> v(n);
    for (float& x : v) x = d(rng);
    return v;
}

TEST(ApproximateQuantile, ConstantArraysEmptyArraysAndMaximum) {
    float g = -123.0f;
    Values c(std::vector<float>(50, 2.5f));
    for (float x : {0.5f, 0.66f, 0.99f}) {
        EXPECT_FLOAT_EQ(approximateQuantile(c.p, x, &g, true, 4, 50), 2.5f) << x;
        EXPECT_FLOAT_EQ(g, -123.0f);
    }
    Values z(std::vector<float>(20, 0.0f));
    EXPECT_FLOAT_EQ(approximateQuantile(z.p, 0.99f, &g, true, 1, 20), 0.0f);
    EXPECT_FLOAT_EQ(approximateQuantile(c.p, 1.0f, nullptr, true, 4, 50), 2.5f);
    Values v({3.0f, -1.0f, 7.5f, 2.0f});
    EXPECT_FLOAT_EQ(approximateQuantile(v.p, 1.0f, nullptr, false, 1, 4), 7.5f);
    EXPECT_FLOAT_EQ(approximateQuantile(v.p, 0.5f, &g, true, 1, 0), 0.0f);
    EXPECT_FLOAT_EQ(g, -123.0f);
    // samplesPerIndependent 0 counts as 1 (no division by zero).
    EXPECT_TRUE(std::isfinite(approximateQuantile(v.p, 0.5f, nullptr, true, 0, 4)));
}

TEST(ApproximateQuantile, LargeNormalSampleWithinSigmaOver64) {
    const float sigma = 3.0f;
    auto s = normalSamples(100000, 20.0f, sigma, 42u);
    Values v(s);
    std::vector<float> sorted = s;
    std::sort(sorted.begin(), sorted.end());
    for (float x : {0.5f, 0.99f}) {
        const float exact = sorted[static_cast<size_t>(x * 100000) - 1];
        const float q = approximateQuantile(v.p, x, nullptr, true, 1, 100000);
        EXPECT_NEAR(q, exact, sigma / 64) << x;
    }
}

// When n x is a whole number k, k values at or below the threshold meet the target: with
// 99 % of the values at most k and the rest far above, the 0.99 quantile stays below them
// (0.99f is a little above 0.99, and n x in a wider precision would ask for k + 1 values).
TEST(ApproximateQuantile, WholeTargetIsMetByItsOrderStatistic) {
    for (int n : {100, 200, 1600}) {
        const int k = n * 99 / 100;
        std::vector<float> values(n);
        for (int i = 0; i < n; ++i) values[i] = i < k ? static_cast<float>(i + 1) : 1000.0f * (i - k + 1);
        Values v(values);
        const float q = approximateQuantile(v.p, 0.99f, nullptr, false, 1, n);
        EXPECT_GE(q, k - 1.0f) << n;
        EXPECT_LT(q, 500.0f + k) << n;
    }
}

TEST(ApproximateQuantile, SmallArraysInterpolateBetweenNeighbouringOrderStatistics) {
    for (unsigned seed = 1; seed <= 40; ++seed) {
        const int64_t n = 5 + seed % 45;  // 5..49
        auto s = normalSamples(n, 0.0f, 1.0f, seed);
        Values v(s);
        std::vector<float> sorted = s;
        std::sort(sorted.begin(), sorted.end());
        for (float x : {0.5f, 0.66f, 0.9f}) {
            const float q = approximateQuantile(v.p, x, nullptr, false, 1, n);
            // The result lies between two consecutive order statistics around n x.
            auto it = std::upper_bound(sorted.begin(), sorted.end(), q);
            ASSERT_TRUE(it != sorted.begin() || q == sorted.front()) << seed;
            const float below = it == sorted.begin() ? sorted.front() : *(it - 1);
            const float above = it == sorted.end() ? sorted.back() : *it;
            EXPECT_LE(below, q);
            EXPECT_GE(above, q);
            const int64_t rankBelow = it - sorted.begin();
            EXPECT_NEAR(static_cast<double>(rankBelow), n * x, 1.0 + 1e-9) << seed << " x " << x;
        }
    }
    // Evenly spaced samples 1..40 (shuffled): the interpolation gives n x itself, which is
    // no sample value and not the search threshold.
    std::vector<float> even(40);
    for (int i = 0; i < 40; ++i) even[i] = static_cast<float>((i * 17) % 40 + 1);
    Values e(even);
    EXPECT_NEAR(approximateQuantile(e.p, 0.66f, nullptr, false, 1, 40), 26.4f, 1e-4f);
    EXPECT_NEAR(approximateQuantile(e.p, 0.5f, nullptr, false, 1, 40), 20.0f, 1e-4f);
}

TEST(ApproximateQuantile, GaussianFloorAndGaussOut) {
    auto s = normalSamples(300, 10.0f, 2.0f, 7u);
    Values v(s);
    double mu = 0, var = 0;
    for (float x : s) mu += x;
    mu /= 300;
    for (float x : s) var += (x - mu) * (x - mu);
    const double sigma = std::sqrt(var / 300);
    float g = 0.0f;
    const float floored = approximateQuantile(v.p, 0.99f, &g, true, 4, 300);  // m = 75 < 100
    EXPECT_NEAR(g, mu + 2.326 * 1.008 * sigma, 1e-3);
    EXPECT_GE(floored, g);
    float g2 = 0.0f;
    const float plain = approximateQuantile(v.p, 0.99f, &g2, false, 4, 300);
    EXPECT_FLOAT_EQ(g2, g);  // still stored without the floor
    EXPECT_EQ(floored, std::max(plain, g));
    // Enough independent samples: the floor does not apply.
    auto big = normalSamples(5000, 0.0f, 1.0f, 8u);
    Values b(big);
    EXPECT_EQ(approximateQuantile(b.p, 0.5f, nullptr, true, 1, 5000),
              approximateQuantile(b.p, 0.5f, nullptr, false, 1, 5000));
}

}  // namespace
}  // namespace orvo
