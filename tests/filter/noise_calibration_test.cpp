#include "filter/noise_calibration.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "filter/noise_analysis.h"
#include "filter/noise_parameters.h"
#include "filter/noise_profile.h"
#include "runtime/memory_stack.h"

namespace orvo {
namespace {

std::vector<float> gaussianPlane(int64_t w, int64_t h, float sigma, unsigned seed) {
    std::mt19937 rng(seed);
    std::normal_distribution<float> d(100.0f, sigma);
    std::vector<float> v(w * h);
    for (float& x : v) x = d(rng);
    return v;
}

bool deviationEntry(int i) {
    return i == 0 || (i >= 1 && i <= 8) || (i >= 17 && i <= 24) || (i >= 33 && i <= 48) || i == 49 || i == 50;
}

// The deviation entries a 32 x 32 tile can fill: its band-0 inner map (24 x 24) has four
// reductions with more than 3 samples (k = 0..3), its band-1 map (8 x 8) three (k = 0..2).
bool tileMeasuresEntry(int i) { return deviationEntry(i) && !(i >= 37 && i <= 40) && !(i >= 44 && i <= 48); }

// Runs first in this binary's calibration tests: eight threads ask for the calibration at
// once and it is computed a single time.
TEST(NoiseCalibration, ComputedOnceForConcurrentFirstCallers) {
    // Each test runs in a process of its own under ctest, so the calibration is fresh here.
    EXPECT_LE(calibrationRunCount(), 1);
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) threads.emplace_back([] { calibrateNoiseModel(); });
    for (auto& t : threads) t.join();
    EXPECT_EQ(calibrationRunCount(), 1);
    calibrateNoiseModel();
    EXPECT_EQ(calibrationRunCount(), 1);
    // The calibration noise is close to Gaussian with standard deviation about 26: its
    // analysis measures every band and positive scatter in every deviation entry.
    const NoiseParameters& p = calibrationNoiseParameters();
    for (int b = 0; b < 5; ++b) EXPECT_GT(p.bandRmsQ99[b], 0.0f) << b;
    const AFT_NoiseParams& d = calibrationDeviations();
    for (int i = 0; i < 51; ++i) {
        if (tileMeasuresEntry(i)) EXPECT_GT(d.values[i], 0.0f) << "entry " << i;
        else EXPECT_EQ(d.values[i], 0.0f) << i;
    }
}

TEST(TileDeviations, TileCountsUseATrueFloor) {
    struct Case { int64_t w, h, tiles; };
    const Case cases[] = {{48, 48, 4}, {47, 47, 1}, {32, 32, 1}, {31, 300, 0}, {17, 40, 0}, {20, 20, 0}, {64, 33, 3}, {256, 256, 225}};
    for (const Case& c : cases) EXPECT_EQ(deviationTileCount(c.w, c.h), c.tiles) << c.w << "x" << c.h;
}

TEST(TileDeviations, EqualRatiosContributeNothingAndNarrowPlanesTakeTheFloor) {
    GrowingMemoryStack stack;
    // One 32 x 32 tile analysed against its own analysis with set 2: every ratio agrees.
    const auto tile = gaussianPlane(32, 32, 5.0f, 1u);
    NoiseParameters self;
    analyzeNoisePlane(tile.data(), 32, 32, self, 2, 2, stack);
    AFT_NoiseParams out;
    measureTileDeviations(tile.data(), 32, 32, self, out, false, stack);
    for (int i = 0; i < 51; ++i) EXPECT_FLOAT_EQ(out.values[i], 0.0f) << i;

    // Widths 17..31 give no tile: without the floor every entry is 0, with it the
    // calibration's.
    const auto narrow = gaussianPlane(20, 300, 5.0f, 2u);
    NoiseParameters planeNoise;
    analyzeNoisePlane(narrow.data(), 20, 300, planeNoise, 5, -1, stack);
    measureTileDeviations(narrow.data(), 20, 300, planeNoise, out, false, stack);
    for (int i = 0; i < 51; ++i) EXPECT_EQ(out.values[i], 0.0f) << i;
    measureTileDeviations(narrow.data(), 20, 300, planeNoise, out, true, stack);
    const AFT_NoiseParams& floor = calibrationDeviations();
    for (int i = 0; i < 51; ++i) EXPECT_EQ(out.values[i], floor.values[i]) << i;
    EXPECT_EQ(stack.frameCount, 0);
}

TEST(TileDeviations, ZeroRatioAndUnmeasuredValues) {
    GrowingMemoryStack stack;
    const auto tile = gaussianPlane(32, 32, 5.0f, 3u);
    NoiseParameters q;
    analyzeNoisePlane(tile.data(), 32, 32, q, 2, 2, stack);
    q.bandRmsVariation[0][0] = 0.0f;         // a zero plane value: dev 10000 on each tile
    q.directionalQ99[2][0][3] = kNotMeasured;  // skipped: entry 4 stays 0
    AFT_NoiseParams out;
    measureTileDeviations(tile.data(), 32, 32, q, out, false, stack);
    EXPECT_FLOAT_EQ(out.values[33], 10000.0f);
    EXPECT_EQ(out.values[4], 0.0f);
}

TEST(TileDeviations, WhiteNoiseScatterIsModest) {
    GrowingMemoryStack stack;
    const auto plane = gaussianPlane(96, 96, 8.0f, 4u);
    NoiseParameters q;
    analyzeNoisePlane(plane.data(), 96, 96, q, 5, -1, stack);
    AFT_NoiseParams out;
    measureTileDeviations(plane.data(), 96, 96, q, out, false, stack);
    for (int i = 0; i < 51; ++i) {
        if (!tileMeasuresEntry(i)) {
            EXPECT_EQ(out.values[i], 0.0f) << i;
            continue;
        }
        EXPECT_GT(out.values[i], 0.0f) << i;
        // White noise tiles resemble the plane in their level ratios.
        if (i < 33 || i > 48) {
            EXPECT_LT(out.values[i], 1.0f) << i;
        }
    }
}

}  // namespace
}  // namespace orvo
