/*
 * Tests analyzeNoisePlane through properties its results must have: floor values on a constant
 * plane, scaling with the input, indifference to an offset, estimates in bands that are too small,
 * and agreement between vector paths. The analyse helper runs each case on fresh parameters, and
 * the result is often read as a flat array of float words so that whole groups of statistics can
 * be compared. A measured level is positive, an estimated one is negative, and kNotMeasured marks
 * a word that was not filled. The last two tests call the helpers variationSeries and bandRegion
 * directly.
 */
#include "filter/noise_analysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "filter/noise_parameters.h"
#include "runtime/memory_stack.h"
#include "runtime/simd_path.h"
#include "support/simd_test_support.h"

namespace orvo {
namespace {

// The offset is added after the draw, so two planes with the same seed hold the same noise and
// differ only by the offset and its rounding.
std::vector<float> gaussianPlane(int64_t w, int64_t h, float sigma, unsigned seed, float offset = 0.0f) {
    std::mt19937 rng(seed);
    std::normal_distribution<float> d(0.0f, sigma);
    std::vector<float> v(w * h);
    for (float& x : v) x = d(rng) + offset;
    return v;
}

// Each call starts from newly constructed parameters and its own memory stack, so words the
// analysis does not write keep their initial values and nothing passes from one call to the next.
std::unique_ptr<NoiseParameters> analyse(const std::vector<float>& plane, int64_t w, int64_t h,
                                         int64_t bands, int64_t set) {
    auto p = std::make_unique<NoiseParameters>();
    GrowingMemoryStack stack;
    analyzeNoisePlane(plane.data(), w, h, *p, bands, set, stack);
    return p;
}

const float* words(const NoiseParameters& p) { return reinterpret_cast<const float*>(&p); }
constexpr int kStatisticWords = 1305;           // words 0..1304 are statistics
// Words 15 to 54 hold five bands of eight coefficients. They are ratios, so they need other
// expectations than the levels around them.
constexpr int kVariationFirst = 15, kVariationEnd = 55;  // bandRmsVariation

bool isVariationWord(int i) { return i >= kVariationFirst && i < kVariationEnd; }

// Compares every statistic word of a and b by pred(a, b); both must agree on which words
// are not measured.
void compareStatistics(const NoiseParameters& a, const NoiseParameters& b,
                       const std::function<void(int, float, float)>& check) {
    for (int i = 0; i < kStatisticWords; ++i) {
        const float x = words(a)[i], y = words(b)[i];
        // ASSERT_EQ returns from this helper only; the calling test goes on after it.
        ASSERT_EQ(x == kNotMeasured, y == kNotMeasured) << "word " << i;
        if (x != kNotMeasured) check(i, x, y);
    }
}

TEST(NoiseAnalysis, ConstantPlaneGivesFloorStatistics) {
    const std::vector<float> plane(64 * 64, 37.0f);
    auto p = analyse(plane, 64, 64, 5, -1);
    int measured = 0;
    for (int i = 0; i < kStatisticWords; ++i) {
        const float v = words(*p)[i];
        if (v == kNotMeasured) continue;
        // The bands of a constant plane are zero, so the mean that the coefficients would be
        // divided by is zero as well.
        ASSERT_FALSE(isVariationWord(i)) << "variation of a zero map is not measured, word " << i;
        EXPECT_FLOAT_EQ(std::fabs(v), 1e-6f) << "word " << i;
        // Counts positive words only, leaving out the estimates, which sit at -1e-6.
        measured += v > 0;
    }
    EXPECT_GT(measured, 100);
    EXPECT_FLOAT_EQ(p->bandRmsQ99[0], 1e-6f);
    EXPECT_FLOAT_EQ(p->bandRmsQ99[3], -1e-6f);  // band 3 (8 x 8) estimated, ratio 1
}

TEST(NoiseAnalysis, ScalingScalesEveryLevelStatistic) {
    const int64_t w = 96, h = 80;
    const auto x = gaussianPlane(w, h, 5.0f, 1u);
    auto base = analyse(x, w, h, 5, -1);
    for (float alpha : {4.0f, 3.0f}) {
        std::vector<float> y(x);
        for (float& v : y) v *= alpha;
        auto scaled = analyse(y, w, h, 5, -1);
        // Multiplying by 4 changes only the exponent of a float, so the results must match almost
        // exactly. Multiplying by 3 rounds the samples and gets a wider tolerance.
        const double tol = alpha == 4.0f ? 1e-5 : 2e-2;
        compareStatistics(*base, *scaled, [&](int i, float a, float b) {
            // Coefficients of variation are ratios: unchanged by scaling.
            const double want = isVariationWord(i) ? a : a * alpha;
            EXPECT_NEAR(b, want, tol * std::fabs(want)) << "alpha " << alpha << " word " << i;
        });
    }
}

// A constant cancels when a band is formed as the difference between a level and its smoothed
// copy; the tolerance covers the rounding caused by the larger samples.
TEST(NoiseAnalysis, OffsetDoesNotChangeTheStatistics) {
    const int64_t w = 96, h = 80;
    const auto x = gaussianPlane(w, h, 5.0f, 2u);
    const auto y = gaussianPlane(w, h, 5.0f, 2u, 100.0f);
    auto a = analyse(x, w, h, 5, -1);
    auto b = analyse(y, w, h, 5, -1);
    compareStatistics(*a, *b, [](int i, float u, float v) {
        EXPECT_NEAR(v, u, 2e-2 * std::fabs(u)) << "word " << i;
    });
}

TEST(NoiseAnalysis, WhiteNoiseMeasuresAllBandsAndDoublesWithSigma) {
    const auto one = gaussianPlane(256, 256, 4.0f, 3u);
    // The same noise doubled sample by sample, which allows the tight check on the ratio below.
    std::vector<float> two(one);
    for (float& v : two) v *= 2.0f;
    const auto other = gaussianPlane(256, 256, 8.0f, 4u);  // another noise of 2 sigma
    // At 256 x 256 the fifth band is still 16 x 16. A border of 4 leaves 64 samples there, so all
    // five bands are measured and not estimated.
    auto a = analyse(one, 256, 256, 5, 2);
    auto b = analyse(two, 256, 256, 5, 2);
    auto c = analyse(other, 256, 256, 5, 2);
    for (int band = 0; band < 5; ++band) {
        EXPECT_GT(a->bandMeanRms[band], 0.0f) << band;
        EXPECT_GT(a->bandRmsQ99[band], a->bandRmsMedian[band]) << band;
        EXPECT_GT(a->bandRmsMedian[band], 0.0f) << band;
        EXPECT_GT(a->bandRmsVariation[band][0], 0.0f) << band;
        EXPECT_NEAR(b->bandRmsQ99[band] / a->bandRmsQ99[band], 2.0, 1e-5) << band;
        // An independent realisation: the coarse bands hold few independent samples.
        EXPECT_NEAR(c->bandRmsQ99[band] / a->bandRmsQ99[band], 2.0, band < 2 ? 0.08 : 0.35) << band;
    }
    // The finest band of white noise holds most of its energy.
    EXPECT_GT(a->bandMeanRms[0], a->bandMeanRms[1]);
}

TEST(NoiseAnalysis, TileWithTwoBandsAndSetTwo) {
    const auto tile = gaussianPlane(32, 32, 6.0f, 5u);
    auto p = analyse(tile, 32, 32, 2, 2);
    for (int b = 0; b < 2; ++b) {
        EXPECT_GT(p->bandRmsQ99[b], 0.0f) << b;
        EXPECT_GT(p->residualQ99[2][b], 0.0f) << b;
        for (int d = 0; d < 16; ++d) {
            // Set 2 has eight directions; the remaining slots of the array must stay unmeasured.
            if (d < 8) EXPECT_GT(p->directionalQ99[2][b][d], 0.0f) << b << " " << d;
            else EXPECT_EQ(p->directionalQ99[2][b][d], kNotMeasured) << b << " " << d;
            EXPECT_EQ(p->pairDirectionalQ99[2][b][d], kNotMeasured);
            EXPECT_EQ(p->pairWideDirectionalQ99[2][b][d], kNotMeasured);
        }
    }
    EXPECT_GT(p->smoothResidualQ99[2][0], 0.0f);
    // The factor for carried values is the ratio of the two bands' quantiles, kept between 0.5 and
    // 1. In band 1, 16 x 16, the smoothed residual is not measured and takes the band 0 value
    // times this factor, with the sign turned.
    const float r = std::clamp(p->bandRmsQ99[1] / p->bandRmsQ99[0], 0.5f, 1.0f);
    EXPECT_FLOAT_EQ(p->smoothResidualQ99[2][1], -r * p->smoothResidualQ99[2][0]);
    // Nothing of the other sets and nothing beyond band 1.
    for (int s : {0, 1, 3, 4}) {
        EXPECT_EQ(p->residualQ99[s][0], kNotMeasured) << s;
        EXPECT_EQ(p->directionalQ99[s][0][0], kNotMeasured) << s;
    }
    EXPECT_EQ(p->bandRmsQ99[2], kNotMeasured);
}

TEST(NoiseAnalysis, DegradedBandsCarryEstimates) {
    // 128 x 128: band 4 is 8 x 8 and too small, so it is estimated from band 3.
    const auto plane = gaussianPlane(128, 128, 5.0f, 6u);
    auto p = analyse(plane, 128, 128, 5, -1);
    // Bands 2 and 3 are the last two measured, so their ratio is the one applied to band 4.
    const float r = std::clamp(p->bandRmsQ99[3] / p->bandRmsQ99[2], 0.5f, 1.0f);
    EXPECT_GT(p->bandRmsQ99[3], 0.0f);
    EXPECT_FLOAT_EQ(p->bandMeanRms[4], -r * p->bandMeanRms[3]);
    EXPECT_FLOAT_EQ(p->bandRmsQ99[4], -r * p->bandRmsQ99[3]);
    EXPECT_FLOAT_EQ(p->bandRmsMedian[4], -r * p->bandRmsMedian[3]);
    // The coefficients are carried over bit for bit, with neither ratio nor sign change.
    EXPECT_EQ(0, std::memcmp(p->bandRmsVariation[4], p->bandRmsVariation[3], sizeof(p->bandRmsVariation[3])));

    // A plane narrower than 9 samples measures nothing at all.
    const auto narrow = gaussianPlane(8, 40, 5.0f, 7u);
    // With 8 samples across, a border of 4 on each side leaves nothing, so even band 0 is degraded
    // and there is no finer band to estimate from.
    auto q = analyse(narrow, 8, 40, 5, -1);
    for (int b = 0; b < 5; ++b) {
        EXPECT_EQ(q->bandMeanRms[b], kNotMeasured) << b;
        EXPECT_EQ(q->bandRmsQ99[b], kNotMeasured) << b;
        EXPECT_EQ(q->bandRmsMedian[b], kNotMeasured) << b;
    }
}

TEST(NoiseAnalysis, SetZeroMeasuresOnlyTheBaseStatistics) {
    const auto plane = gaussianPlane(64, 48, 5.0f, 8u);
    auto p = analyse(plane, 64, 48, 5, 0);
    EXPECT_GT(p->bandRmsQ99[0], 0.0f);
    // Word 55 is the first one after the variation coefficients, where the statistics of the
    // direction sets begin.
    for (int i = 55; i < kStatisticWords; ++i) ASSERT_EQ(words(*p)[i], kNotMeasured) << i;
}

TEST(NoiseAnalysis, RepeatableAndPatternWordsOfSetFour) {
    const auto plane = gaussianPlane(80, 72, 5.0f, 9u);
    auto a = analyse(plane, 80, 72, 5, -1);
    auto b = analyse(plane, 80, 72, 5, -1);
    // Compares the whole struct byte by byte, including the pattern words that compareStatistics
    // does not reach.
    EXPECT_EQ(0, std::memcmp(a.get(), b.get(), sizeof(NoiseParameters)));
    EXPECT_GT(a->pairWideDirectionalQ99[4][0][0], 0.0f);  // set 4 stage E ran
    // Its repeated-pattern pass measured band 0 (80 x 72, analysed as its 3 x 3 tiling); the
    // bands below 28 samples keep their initial words.
    EXPECT_GE(a->patternScores[0][0], 0.0f);
    // The measure index comes first and the band second, unlike patternScores, where the band
    // comes first.
    for (int k = 0; k < 4; ++k) EXPECT_GT(a->patternMeasures[k][0], 0.0f) << k;
    // A default object supplies the expected initial values, so they need not be written out here.
    NoiseParameters fresh;
    EXPECT_EQ(a->patternScores[2][0], fresh.patternScores[2][0]);
    EXPECT_EQ(0, std::memcmp(a->patternOffsets[2], fresh.patternOffsets[2], sizeof(fresh.patternOffsets[2])));
    // Other sets leave the pattern words untouched.
    auto c = analyse(plane, 80, 72, 5, 3);
    // Covers everything from patternScores to the end of the struct, so a member added after it is
    // compared too.
    EXPECT_EQ(0, std::memcmp(c->patternScores, fresh.patternScores,
                             sizeof(NoiseParameters) - offsetof(NoiseParameters, patternScores)));
}

// The vector paths differ from each other only by rounding and the reciprocal square root
// approximations: every statistic agrees closely on every path.
TEST(NoiseAnalysis, EveryVectorPathAgrees) {
    const auto plane = gaussianPlane(72, 64, 5.0f, 10u);
    const std::vector<SimdPath> paths = test::testSimdPaths();
    std::unique_ptr<NoiseParameters> reference;
    for (SimdPath path : paths) {
        // Has to stay in scope while analyse runs, since the analysis is meant to use this path.
        ScopedSimdPath forced(path);
        auto p = analyse(plane, 72, 64, 5, -1);
        // The first path becomes the yardstick for the rest; with a single available path nothing
        // is compared.
        if (!reference) {
            reference = std::move(p);
            continue;
        }
        compareStatistics(*reference, *p, [&](int i, float a, float b) {
            EXPECT_NEAR(b, a, 2e-2 * std::fabs(a)) << simdPathName(path) << " word " << i;
        });
    }
}

TEST(NoiseAnalysisDeath, SizePreconditionsAreFatal) {
    // Large enough for the biggest size requested below. EXPECT_EXIT runs each call in a child
    // process, so the exit with code 3 does not end the test program.
    const std::vector<float> plane(600 * 600, 1.0f);
    EXPECT_EXIT(analyse(plane, 16, 16, 0, -1), testing::ExitedWithCode(3), "");
    EXPECT_EXIT(analyse(plane, 16, 16, 6, -1), testing::ExitedWithCode(3), "");
    EXPECT_EXIT(analyse(plane, 16, 16, 2, 5), testing::ExitedWithCode(3), "");
    EXPECT_EXIT(analyse(plane, 600, 600, 1, 2), testing::ExitedWithCode(3), "");
}

TEST(VariationSeries, CoefficientsOfVariationOverReductions) {
    // 4 x 4 map: two levels (16 and 4 samples), the third (1 sample) is not computed.
    alignas(16) float map[16];
    for (int i = 0; i < 16; ++i) map[i] = static_cast<float>(1 + (i % 4) + 4 * (i / 8));
    std::vector<float> scratch(variationScratchFloats(4, 4) + 16);
    float out[8];
    // Marks all eight entries beforehand, so the final loop can tell which ones variationSeries
    // left alone.
    std::fill(out, out + 8, kNotMeasured);
    variationSeries(map, scratch.data(), out, 4, 4);
    // The map holds 1 to 8 twice each, so the mean is 4.5, the variance is 84 / 16 = 5.25 and the
    // first coefficient is about 0.509.
    double mu = 0, dev = 0;
    for (float v : map) mu += v;
    mu /= 16;
    for (float v : map) dev += (v - mu) * (v - mu);
    EXPECT_NEAR(out[0], std::sqrt(dev / 16) / mu, 1e-6);
    // The 2 x 2 means: rows (1,2,1,2 / 3,4...) reduce to 1.5, 3.5, 5.5, 7.5.
    const double red[4] = {1.5, 3.5, 5.5, 7.5};
    double d2 = 0;
    // Deviations are still taken about the mean of the full map: 20 / 4 = 5, which gives about
    // 0.497.
    for (double v : red) d2 += (v - mu) * (v - mu);
    EXPECT_NEAR(out[1], std::sqrt(d2 / 4) / mu, 1e-6);
    for (int i = 2; i < 8; ++i) EXPECT_EQ(out[i], kNotMeasured);
}

TEST(BandRegion, BordersShrinkToTheMinimumArea) {
    // A border of 4 on both sides turns 32 into 24, far above the minimum area.
    const BandRegion a = bandRegion(32, 32, 4, 32);
    EXPECT_FALSE(a.degraded);
    EXPECT_EQ(a.width, 24);
    // The full border would leave 8 x 8 = 64 samples, short of 128, so the border has to shrink
    // and the region counts as degraded.
    const BandRegion b = bandRegion(16, 16, 4, 128);
    EXPECT_TRUE(b.degraded);
    EXPECT_GE(b.width * b.height, 128);
    // A border of 4 fits into 9 samples but leaves a single one, so here the area forces the
    // shrinking.
    const BandRegion c = bandRegion(9, 9, 4, 32);
    EXPECT_TRUE(c.degraded);
    EXPECT_TRUE(bandRegion(0, 5, 4, 1).degraded);
    // 8 x 8 is exactly 64: reaching the minimum is enough.
    EXPECT_FALSE(bandRegion(16, 16, 4, 64).degraded);
}

}  // namespace
}  // namespace orvo
