// The CPU channel filter and its level filter on single float planes: the level regions,
// the quick exit, the set-0 rule, zero amounts, flat input and a real noise reduction.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "filter/channel_filter_cpu.h"
#include "filter/channel_params.h"
#include "filter/filter_settings.h"
#include "filter/level_filter_cpu.h"
#include "filter/noise_analysis.h"
#include "filter/noise_parameters.h"
#include "filter/pyramid_layout.h"
#include "filter/render_test_images.h"
#include "filter/terminate_notifier.h"
#include "runtime/cpu_info.h"
#include "runtime/memory_stack.h"
#include "runtime/simd_path.h"

namespace orvo::test {
namespace {

struct RegionCase {
    int64_t w, h;
    InnerRect inner;
    int64_t margin;
    int level;
    int64_t y0, x0, width, height;
    uint8_t partial;
};

TEST(LevelRegions, WidenClipAndHalveTheInnerRectangle) {
    const RegionCase cases[] = {
        // The whole tile kept with margin 32: no level is partial.
        {448, 448, {0, 0, 448, 448}, 32, 0, 0, 0, 448, 448, 0},
        {448, 448, {0, 0, 448, 448}, 32, 4, 0, 0, 28, 28, 0},
        // A 192 x 192 inner rectangle at (128, 128) of a 448 tile, margin 32.
        {448, 448, {128, 128, 192, 192}, 32, 0, 96, 96, 256, 256, 1},
        {448, 448, {128, 128, 192, 192}, 32, 2, 0, 0, 112, 112, 0},
        // First and last coordinates halve separately: 5..10 -> 2..5 -> 1..2.
        {64, 64, {5, 5, 6, 6}, 0, 0, 5, 5, 6, 6, 1},
        {64, 64, {5, 5, 6, 6}, 0, 1, 2, 2, 4, 4, 1},
        {64, 64, {5, 5, 6, 6}, 0, 2, 1, 1, 2, 2, 1},
    };
    for (const RegionCase& c : cases) {
        PyramidLayout layout;
        initPyramidLayout(layout, c.w, c.h);
        LevelRegion r[5];
        levelRegions(r, layout, c.inner, c.margin);
        const LevelRegion& g = r[c.level];
        EXPECT_EQ(g.y0, c.y0) << "level " << c.level;
        EXPECT_EQ(g.x0, c.x0) << "level " << c.level;
        EXPECT_EQ(g.width, c.width) << "level " << c.level;
        EXPECT_EQ(g.height, c.height) << "level " << c.level;
        EXPECT_EQ(g.partial, c.partial) << "level " << c.level;
    }
}

// Noise statistics measured on white Gaussian noise, shared by the tests below.
const NoiseParameters& measuredNoise() {
    static const NoiseParameters params = [] {
        detectCPU();  // the instruction-set flags the program runs with
        NoiseParameters p;
        GrowingMemoryStack stack;
        const Plane noise = addGaussianNoise(Plane(256 * 256, 128.0f), 10.0f, 77);
        analyzeNoisePlane(noise.data(), 256, 256, p, 5, -1, stack);
        return p;
    }();
    return params;
}

ChannelParams stillParams(int channel) {
    return deriveFilterParameters(stillFilterDefaults(), channelParamsTemplate(), 1, false).channels[channel];
}

class ChannelFilterTest : public ::testing::Test {
protected:
    void SetUp() override { measuredNoise(); }
    // Runs the channel filter over a whole w x h tile with noise maps of 1.
    Plane run(const Plane& src, int64_t w, int64_t h, const ChannelParams& p, TerminateNotifier* notifier = nullptr) {
        PyramidLayout layout;
        initPyramidLayout(layout, w, h);
        std::vector<float> maps(3 * w * h, 1.0f);
        Plane dst(w * h, -7.0f);
        filterChannelCpu(notifier, src.data(), dst.data(), maps.data(), w, h, InnerRect{0, 0, w, h}, p,
                         measuredNoise(), stack);
        EXPECT_EQ(stack.frameCount, 0);
        return dst;
    }
    GrowingMemoryStack stack;
};

TEST_F(ChannelFilterTest, ZeroAmountsReturnACopyUnlessTheTemporalResidualRuns) {
    ChannelParams p = stillParams(0);
    for (float& a : p.levelAmounts) a = 0.0f;
    for (float& a : p.sharpeningAmounts) a = 0.0f;
    p.temporalResidualFactor = 0.0f;
    const Plane src = addGaussianNoise(piecewiseSmoothScene(96, 80, 0), 10.0f, 1);
    EXPECT_EQ(run(src, 96, 80, p), src);
    p.temporalResidualFactor = 0.4472136f;
    EXPECT_NE(run(src, 96, 80, p), src);
}

TEST_F(ChannelFilterTest, FlatTileStaysFlat) {
    for (int64_t set : {0, 1, 2, 3}) {
        ChannelParams p = stillParams(0);
        p.directionSet = set;
        const Plane out = run(Plane(100 * 90, 117.0f), 100, 90, p);
        for (float v : out) ASSERT_NEAR(v, 117.0f, 1e-3f) << "set " << set;
    }
}

TEST_F(ChannelFilterTest, ReducesNoiseAndKeepsStepEdgesOnEverySet) {
    const int64_t w = 200, h = 160;
    const Plane clean = piecewiseSmoothScene(w, h, 0);
    const Plane noisy = addGaussianNoise(clean, 10.0f, 99);
    for (int64_t set : {1, 2, 3}) {
        ChannelParams p = stillParams(0);
        p.directionSet = set;
        const Plane out = run(noisy, w, h, p);
        const double gain = psnr(out, clean, w, h, 8) - psnr(noisy, clean, w, h, 8);
        EXPECT_GT(gain, 5.0) << "set " << set;
        EXPECT_GT(edgeContrastKept(out, clean, w, h), 0.9) << "set " << set;
    }
}

// Levels filtered on a part of the tile work on packed rows that start at any offset: every
// vector path (the aligned SSE one included) takes them and all filter alike.
TEST_F(ChannelFilterTest, EveryVectorPathFiltersPartialRegionsAlike) {
    const int64_t w = 150, h = 130;
    const Plane clean = piecewiseSmoothScene(w, h, 0);
    const Plane noisy = addGaussianNoise(clean, 10.0f, 21);
    const InnerRect inner{37, 41, 61, 53};
    PyramidLayout layout;
    initPyramidLayout(layout, w, h);
    std::vector<float> maps(3 * w * h, 1.0f);
    auto innerGain = [&](const Plane& out) {
        double se = 0.0, sn = 0.0;
        for (int64_t y = inner.oy; y < inner.oy + inner.ih; ++y) {
            for (int64_t x = inner.ox; x < inner.ox + inner.iw; ++x) {
                se += std::pow(double(out[y * w + x]) - clean[y * w + x], 2);
                sn += std::pow(double(noisy[y * w + x]) - clean[y * w + x], 2);
            }
        }
        return 10.0 * std::log10(sn / se);
    };
    SimdPath paths[5];
    const int count = availableSimdPaths(paths);
    double first = 0.0;
    for (int i = 0; i < count; ++i) {
        ScopedSimdPath forced(paths[i]);
        Plane out(w * h);
        filterChannelCpu(nullptr, noisy.data(), out.data(), maps.data(), w, h, inner, stillParams(0), measuredNoise(),
                         stack);
        const double gain = innerGain(out);
        if (i == 0) first = gain;
        EXPECT_GT(gain, 5.0) << simdPathName(paths[i]);
        EXPECT_NEAR(gain, first, 0.2) << simdPathName(paths[i]);
    }
}

class CancelAt final : public TerminateNotifier {
public:
    explicit CancelAt(int calls) : left_(calls) {}
    bool cancelRequested(uint64_t) override { return --left_ < 0; }
    int left_;
};

TEST_F(ChannelFilterTest, CancellationPopsEveryFrame) {
    const Plane noisy = addGaussianNoise(piecewiseSmoothScene(128, 128, 0), 10.0f, 3);
    for (int calls : {0, 1, 5}) {
        CancelAt cancel(calls);
        run(noisy, 128, 128, stillParams(0), &cancel);  // run() checks the stack is balanced
        EXPECT_LT(cancel.left_, 0) << calls;
    }
}

// Set 0 has no directions: the estimate is U * ramp(L3; T -> 1, 2T -> 0) with L3 the 3x3 RMS
// of U (zero padding) and T = 1.1 |q99| a, and the correction removes a share o of it.
TEST(LevelFilter, SetZeroRemovesTheShareOfSamplesBelowTheThreshold) {
    detectCPU();
    const int64_t w = 40, h = 30, n = w * h;
    NoiseParameters np;
    np.bandRmsQ99[1] = 2.0f;
    ChannelParams p = stillParams(0);
    p.directionSet = 0;
    p.temporalResidualFactor = 0.0f;
    for (float& s : p.sharpeningAmounts) s = 0.0f;
    p.levelAmounts[1] = 0.5f;
    const float a = p.levelWeightsA[1] + 1e-6f;
    const float T = 1.1f * 2.0f * a;
    Plane U(n);
    for (int64_t i = 0; i < n; ++i) U[i] = 4.0f * std::sin(0.37f * float(i % w)) * std::cos(0.21f * float(i / w));
    Plane rin(n, 1.0f), V(n, 0.0f);
    std::vector<uint8_t> Y(n, 0);
    GrowingMemoryStack stack;
    filterLevelCpu(nullptr, U.data(), rin.data(), rin.data(), w, h, 1, p, np, nullptr, nullptr, V.data(), Y.data(),
                   stack);
    for (int64_t y = 0; y < h; ++y) {
        for (int64_t x = 0; x < w; ++x) {
            double s2 = 0.0;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const int64_t yy = y + dy, xx = x + dx;
                    if (yy < 0 || yy >= h || xx < 0 || xx >= w) continue;
                    s2 += double(U[yy * w + xx]) * U[yy * w + xx];
                }
            }
            const double l3 = std::sqrt(s2 / 9.0);
            const double ramp = std::clamp((2.0 * T - l3) / T, 0.0, 1.0);
            const double expected = -0.5 * U[y * w + x] * ramp;
            ASSERT_NEAR(rin[y * w + x], expected, 2e-3 * (1.0 + std::fabs(expected))) << x << "," << y;
        }
    }
    EXPECT_EQ(stack.frameCount, 0);
}

TEST(LevelFilter, ZeroAmountWithoutResidualGivesNoCorrection) {
    const int64_t w = 64, h = 64, n = w * h;
    ChannelParams p = stillParams(0);
    p.directionSet = 3;
    p.temporalResidualFactor = 0.0f;
    for (float& s : p.sharpeningAmounts) s = 0.0f;
    p.levelAmounts[0] = 0.0f;
    const Plane U = addGaussianNoise(Plane(n, 0.0f), 1.0f, 5);
    Plane out(n, 1.0f), V(n, 1.0f), Q(n, 0.0f);
    std::vector<uint8_t> Y(n, 0);
    GrowingMemoryStack stack;
    filterLevelCpu(nullptr, U.data(), out.data(), out.data(), w, h, 0, p, measuredNoise(), Q.data(), nullptr, V.data(),
                   Y.data(), stack);
    for (float v : out) ASSERT_EQ(v, 0.0f);
}

}  // namespace
}  // namespace orvo::test

namespace orvo::test {
namespace {

// Set 4 with detail recovery needs the repeated-pattern filter, which this build lacks: the
// level filter stops with a message that names it rather than filtering without it.
TEST(LevelFilterDeathTest, PatternPassWithoutThePatternFilterStopsClearly) {
    ChannelParams p = stillParams(0);
    p.directionSet = 4;
    p.detailRecoveryAmounts[0] = 1.0f;
    const int64_t w = 64, h = 64, n = w * h;
    const Plane U = addGaussianNoise(Plane(n, 0.0f), 1.0f, 5);
    auto run = [&] {
        Plane out(n, 1.0f), V(n, 1.0f), Q(n, 0.0f), P(n, 0.0f);
        std::vector<uint8_t> Y(n, 0);
        GrowingMemoryStack stack;
        filterLevelCpu(nullptr, U.data(), out.data(), out.data(), w, h, 0, p, measuredNoise(), Q.data(), P.data(),
                       V.data(), Y.data(), stack);
    };
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(3), "repeated-pattern filter");
}

}  // namespace
}  // namespace orvo::test
