// The per-pixel noise-level maps of a tile: neutral tables give 1 everywhere, and each
// transformed channel mixes the channels' tables by the colour model's variance weights
// and the profile's band noise, level by level of the pyramid layout.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "filter/filter_engine.h"
#include "filter/noise_level_maps.h"
#include "filter/pyramid_layout.h"
#include "image/colour_transform.h"
#include "runtime/cpu_info.h"
#include "runtime/memory_stack.h"
#include "runtime/simd_path.h"

namespace orvo {
namespace {

// Each test starts from an engine whose noise tables all hold 1 and whose band noise differs from
// channel to channel, so a test only has to overwrite the tables it studies.
class NoiseLevelMapsTest : public ::testing::Test {
protected:
    void SetUp() override {
        detectCPU();
        NoiseProfile& p = engine.workingProfile().noiseProfile;
        p.colourMode = 1;
        // Band 0 gets 2, 4 and 6 for channels 0 to 2, which enter the expected mix squared, as 4,
        // 16 and 36. With equal values a mix that left out the band noise would still pass.
        for (int c = 0; c < 3; ++c) {
            for (int b = 0; b < 5; ++b) p.planeNoise[c].bandRmsQ99[b] = (c + 1) * 2.0f / float(b + 1);
        }
        for (int c = 0; c < 3; ++c) {
            for (int b = 0; b < 5; ++b) {
                for (int j = 0; j < 257; ++j) engine.noiseTables[c][b][j] = 1.0f;
            }
        }
    }
    FilterEngine engine;
    GrowingMemoryStack stack;
};

TEST_F(NoiseLevelMapsTest, NeutralTablesGiveOneEverywhereOnEveryLevel) {
    const int64_t w = 61, h = 47;
    std::vector<float> c0(w * h), c1(w * h), c2(w * h);
    // Channel 1 runs from -20 to 279, so levels below 0 and above 255 are looked up too.
    for (int64_t i = 0; i < w * h; ++i) {
        c0[i] = float(i % 256);
        c1[i] = float((i * 7) % 300) - 20.0f;
        c2[i] = 128.0f;
    }
    // The fill of -1 makes an entry that was not written fail the comparison with 1.
    std::vector<float> m0(3 * w * h, -1.0f), m1(2 * w * h, -1.0f), m2(2 * w * h, -1.0f);
    noiseLevelMaps(engine, c0.data(), c1.data(), c2.data(), w, h, nullptr, m0.data(), m1.data(), m2.data(), 0, 5,
                   stack);
    // Each map holds its levels in one buffer, and the test finds them with the same layout that w
    // and h give.
    PyramidLayout layout;
    initPyramidLayout(layout, w, h);
    for (int lv = 0; lv < 5; ++lv) {
        for (int64_t j = 0; j < layout.size[lv]; ++j) {
            ASSERT_NEAR(m0[layout.offset[lv] + j], 1.0f, 1e-3f) << lv;
            ASSERT_NEAR(m1[layout.offset[lv] + j], 1.0f, 1e-3f) << lv;
            ASSERT_NEAR(m2[layout.offset[lv] + j], 1.0f, 1e-3f) << lv;
        }
    }
    // Frames taken from the memory stack during the call must be given back before it returns.
    EXPECT_EQ(stack.frameCount, 0);
}

// The expected value is the square root of a weighted mean of table entries. If all three tables
// held 2, the map would be sqrt(2), about 1.414, whatever the weights, so the tables hold variance
// ratios and the map a ratio of deviations.
TEST_F(NoiseLevelMapsTest, MixesTheChannelTablesByVarianceWeightsAndBandNoise) {
    for (int j = 0; j < 257; ++j) {
        // Table 0 rises from 0.5 to 2.5 and table 2 cycles through 1, 2 and 3, so a lookup that is
        // one level off gives a different mix.
        engine.noiseTables[0][0][j] = 0.5f + j / 128.0f;
        engine.noiseTables[1][0][j] = 2.0f;
        engine.noiseTables[2][0][j] = 1.0f + (j % 3);
    }
    const int64_t w = 48, h = 48;
    std::vector<float> c0(w * h), c1(w * h, 90.0f), c2(w * h);
    for (int64_t i = 0; i < w * h; ++i) {
        // The 0.3 forces rounding: 13.3 must read entry 13, and 255.3 is clamped to 255 first.
        c0[i] = float((i * 13) % 256) + 0.3f;
        c2[i] = float(i % 200);
    }
    float vw[9];
    // The mode 1 has to match the colourMode set in the fixture. The three weights of output
    // channel k start at vw[3 * k].
    forwardVarianceMatrix(1, &vw[0], &vw[1], &vw[2], &vw[3], &vw[4], &vw[5], &vw[6], &vw[7], &vw[8]);
    const NoiseProfile& p = engine.workingProfile().noiseProfile;
    SimdPath paths[5];
    const int count = availableSimdPaths(paths);
    for (int pi = 0; pi < count; ++pi) {
        ScopedSimdPath forced(paths[pi]);
        std::vector<float> m[3] = {std::vector<float>(3 * w * h), std::vector<float>(2 * w * h),
                                   std::vector<float>(2 * w * h)};
        noiseLevelMaps(engine, c0.data(), c1.data(), c2.data(), w, h, nullptr, m[0].data(), m[1].data(), m[2].data(),
                       0, 1, stack);
        for (int64_t i = 0; i < w * h; ++i) {
            const float* planes[3] = {c0.data(), c1.data(), c2.data()};
            for (int k = 0; k < 3; ++k) {
                double num = 0.0, den = 0.0;
                for (int c = 0; c < 3; ++c) {
                    const double q2 = std::pow(double(p.planeNoise[c].bandRmsQ99[0]), 2);
                    const int v = int(std::lrint(std::clamp(planes[c][i], 0.0f, 255.0f)));
                    num += vw[3 * k + c] * q2 * engine.noiseTables[c][0][v];
                    den += vw[3 * k + c] * q2;
                }
                // The tolerance is relative, 0.2 percent of the expected value, since the maps do
                // not all have the same size of result.
                ASSERT_NEAR(m[k][i], std::sqrt(num / den), 2e-3 * std::sqrt(num / den))
                    << simdPathName(paths[pi]) << " channel " << k << " pixel " << i;
            }
        }
    }
}

// With all tables at 1 the unscaled map is 1, so the output should equal the factor itself. The
// second and third maps are passed as null and are not produced.
TEST_F(NoiseLevelMapsTest, FactorMapScalesEveryOutput) {
    const int64_t w = 50, h = 50;
    std::vector<float> c(w * h, 100.0f), factor(w * h);
    for (int64_t i = 0; i < w * h; ++i) factor[i] = 0.5f + float(i % 5);
    std::vector<float> m0(3 * w * h);
    noiseLevelMaps(engine, c.data(), c.data(), c.data(), w, h, factor.data(), m0.data(), nullptr, nullptr, 0, 2, stack);
    for (int64_t i = 0; i < w * h; ++i) ASSERT_NEAR(m0[i], factor[i], 2e-3f * factor[i]);
    PyramidLayout layout;
    initPyramidLayout(layout, w, h);
    // Level 1 is scaled by the 2 x 2 means of the factor.
    for (int64_t y = 0; y < layout.height[1]; ++y) {
        for (int64_t x = 0; x < layout.width[1]; ++x) {
            // For x = 0 the block holds 0.5 and 1.5 twice, as the width 50 is a multiple of the
            // cycle of 5, and f is 1. Picking one sample instead of the mean would give 0.5 or
            // 1.5.
            const float f = 0.25f * (factor[2 * y * w + 2 * x] + factor[2 * y * w + 2 * x + 1] +
                                     factor[(2 * y + 1) * w + 2 * x] + factor[(2 * y + 1) * w + 2 * x + 1]);
            ASSERT_NEAR(m0[layout.offset[1] + y * layout.width[1] + x], f, 2e-3f * f);
        }
    }
}

}  // namespace
}  // namespace orvo
