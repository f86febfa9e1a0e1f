/*
 * Checks the helpers that carry planes between pyramid levels and those that place or pick
 * samples. Doubling and residual are compared, on each SIMD path the test support lists, with a
 * slow reference in double precision; the other tests use small planes that can be worked out by
 * hand. The residual is the fine plane minus the doubled coarse one and needs an output buffer of
 * its own. A residual written over its fine plane, or a region reaching outside its target, ends
 * the process with code 3.
 */
#include "filter/pyramid_helpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "runtime/simd_path.h"
#include "support/simd_test_support.h"

namespace orvo {
namespace {

std::vector<float> randomValues(int64_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(-10.0f, 10.0f);
    // The buffer is 64 values longer than the plane, and these are random too.
    std::vector<float> v(n + 64);
    for (float& x : v) x = u(rng);
    return v;
}

// The doubled plane from its two-pass definition: horizontal doubling of each row, then
// vertical doubling, the edge sample standing in for missing neighbours; odd column and
// row repeat their neighbour.
std::vector<double> referenceUpsample(const float* src, int64_t w, int64_t h, bool oddW, bool oddH) {
    const int64_t W = 2 * w + oddW, H = 2 * h + oddH;
    // Clamping the coordinates is what repeats the edge sample, so the callers may ask for column
    // -1 or w.
    auto at = [&](int64_t y, int64_t x) {
        y = std::clamp<int64_t>(y, 0, h - 1);
        x = std::clamp<int64_t>(x, 0, w - 1);
        return static_cast<double>(src[y * w + x]);
    };
    auto hrow = [&](int64_t y, int64_t ox) {
        const int64_t j = ox / 2;
        // An even output column leans on the left neighbour, an odd one on the right. For 0, 4, 8
        // column 1 is 0.75 * 0 + 0.25 * 4 = 1 and column 2 is 0.75 * 4 + 0.25 * 0 = 3.
        return 0.75 * at(y, j) + 0.25 * at(y, (ox & 1) ? j + 1 : j - 1);
    };
    std::vector<double> out(W * H);
    for (int64_t oy = 0; oy < 2 * h; ++oy)
        for (int64_t ox = 0; ox < 2 * w; ++ox) {
            const int64_t i = oy / 2;
            out[oy * W + ox] = 0.75 * hrow(i, ox) + 0.25 * hrow((oy & 1) ? std::min(i + 1, h - 1) : std::max<int64_t>(i - 1, 0), ox);
        }
    for (int64_t oy = 0; oy < 2 * h; ++oy)
        if (oddW) out[oy * W + 2 * w] = out[oy * W + 2 * w - 1];
    // Runs after the odd column is filled, so copying the full width W also sets the corner
    // sample.
    if (oddH)
        for (int64_t ox = 0; ox < W; ++ox) out[2 * h * W + ox] = out[(2 * h - 1) * W + ox];
    return out;
}

TEST(PyramidHelpers, UpsampleAndResidualMatchTheDefinitionOnBothPaths) {
  for (SimdPath path : test::testSimdPaths()) {
    ScopedSimdPath forced(path);
    SCOPED_TRACE(simdPathName(path));
    // The widths go from a single sample to 17, which leaves a remainder for vectors of 4, 8 or 16
    // floats.
    const int64_t sizes[][2] = {{1, 1}, {3, 1}, {3, 2}, {4, 2}, {5, 3}, {9, 4}, {17, 6}, {12, 12}};
    for (const auto& sz : sizes) {
        for (int odd = 0; odd < 4; ++odd) {
            const int64_t w = sz[0], h = sz[1];
            // Bit 0 of odd adds a column and bit 1 a row, so the four values cover all
            // combinations.
            const bool oddW = odd & 1, oddH = odd & 2;
            const int64_t W = 2 * w + oddW, H = 2 * h + oddH;
            auto src = randomValues(w * h, 11u);
            auto fine = randomValues(W * H, 12u);
            std::vector<float> up(W * H + 64), res(W * H + 64);
            upsamplePlane2x(src.data(), up.data(), w, h, oddW, oddH);
            pyramidResidual(src.data(), fine.data(), res.data(), w, h, oddW, oddH);
            const auto ref = referenceUpsample(src.data(), w, h, oddW, oddH);
            for (int64_t i = 0; i < W * H; ++i) {
                ASSERT_NEAR(up[i], ref[i], 1e-5) << w << "x" << h << " odd " << odd << " at " << i;
                ASSERT_NEAR(res[i], fine[i] - ref[i], 2e-5) << w << "x" << h << " odd " << odd << " at " << i;
            }
        }
    }
  }
}

TEST(PyramidHelpers, DirectPathRepeatsOddColumnAndRow) {
    const float src[] = {0.0f, 4.0f, 8.0f};
    std::vector<float> dst(7 * 3);
    upsamplePlane2x(src, dst.data(), 3, 1, true, true);
    // Column 5 has no right neighbour and stays at 8, and the odd column 6 repeats it. With a
    // single source row, all three output rows are the same.
    const float row[] = {0, 1, 3, 5, 7, 8, 8};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 7; ++x) EXPECT_FLOAT_EQ(dst[y * 7 + x], row[x]) << y << "," << x;
}

// Averaging 2 x 2 blocks and interpolating with 0.75 and 0.25 restores a linear slope. For 3x the
// means are 1.5, 7.5 and so on, and column 2 becomes 0.75 * 7.5 + 0.25 * 1.5 = 6, the original
// value.
TEST(PyramidHelpers, ResidualOfALinearPlaneVanishesInside) {
    const int64_t W = 24, H = 16;
    std::vector<float> fine(W * H), coarse(W * H / 4), res(W * H);
    for (int64_t y = 0; y < H; ++y)
        for (int64_t x = 0; x < W; ++x) fine[y * W + x] = 3.0f * x - 2.0f * y + 5.0f;
    downsamplePlane2x2(fine.data(), coarse.data(), W, H);
    pyramidResidual(coarse.data(), fine.data(), res.data(), W / 2, H / 2, false, false);
    // The border is skipped because a repeated edge sample breaks the slope: column 0 of 3x would
    // come back as 1.5 instead of 0.
    for (int64_t y = 2; y < H - 2; ++y)
        for (int64_t x = 2; x < W - 2; ++x) EXPECT_NEAR(res[y * W + x], 0.0f, 1e-4f) << x << "," << y;
}

TEST(PyramidHelpers, DownsampleIgnoresOddEdges) {
    const float src[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};  // 5 x 3
    float dst[4] = {-1, -1, -1, -1};
    downsamplePlane2x2(src, dst, 5, 3);
    EXPECT_FLOAT_EQ(dst[0], (1 + 2 + 6 + 7) / 4.0f);
    EXPECT_FLOAT_EQ(dst[1], (3 + 4 + 8 + 9) / 4.0f);
    // Only 2 x 1 results exist for a 5 x 3 source, so the third entry keeps its fill value.
    EXPECT_FLOAT_EQ(dst[2], -1.0f);
}

TEST(PyramidHelpers, PlaceRegionAndSelectByIndex) {
    const float src[] = {1, 2, 3, 4, 5, 6};  // 3 x 2 packed
    std::vector<float> dst(5 * 4, 9.0f);
    // The rectangle is given as row, column, width and height, and the last argument is the size
    // of a sample in bytes, 4 for float and 1 for uint8_t.
    placeRegion(src, dst.data(), 5, 4, PlaceRect{1, 2, 3, 2}, 4);
    for (int64_t y = 0; y < 4; ++y)
        for (int64_t x = 0; x < 5; ++x) {
            // The target was filled with 9, so the zeros outside the rectangle show that placing a
            // region also clears the rest.
            const bool in = y >= 1 && y < 3 && x >= 2;
            EXPECT_FLOAT_EQ(dst[y * 5 + x], in ? src[(y - 1) * 3 + (x - 2)] : 0.0f) << x << "," << y;
        }
    std::vector<uint8_t> bytes(12, 7);
    const uint8_t b[] = {1, 2};
    placeRegion(b, bytes.data(), 4, 3, PlaceRect{2, 0, 2, 1}, 1);
    const uint8_t want[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 0, 0};
    EXPECT_EQ(0, std::memcmp(bytes.data(), want, 12));

    const float stack[] = {0, 1, 2, 10, 11, 12, 20, 21, 22};  // three planes of 3
    const uint8_t index[] = {2, 0, 1};
    float out[3];
    // Each position reads its own column from the plane that its index names: position 0 has index
    // 2 and takes stack[2 * 3 + 0] = 20.
    selectByIndex(index, stack, out, 3, 3);
    EXPECT_FLOAT_EQ(out[0], 20);
    EXPECT_FLOAT_EQ(out[1], 1);
    EXPECT_FLOAT_EQ(out[2], 12);
}

TEST(PyramidHelpersDeath, ResidualInPlaceAndRegionOutsideAreFatal) {
    std::vector<float> a(64), b(256);
    // The same buffer serves as fine plane and as output.
    EXPECT_EXIT(pyramidResidual(a.data(), b.data(), b.data(), 4, 4, false, false), testing::ExitedWithCode(3), "");
    // Row 6 plus height 3 gives 9, one more than the 8 rows of the target, and the columns overrun
    // in the same way.
    EXPECT_EXIT(placeRegion(a.data(), b.data(), 8, 8, PlaceRect{6, 6, 3, 3}, 4), testing::ExitedWithCode(3), "");
}

}  // namespace
}  // namespace orvo
