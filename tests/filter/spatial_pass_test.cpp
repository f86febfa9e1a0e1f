// Writing a tile's inner rectangle into the output, and the mix switch.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "filter/filter_settings.h"
#include "filter/spatial_pass.h"

namespace orvo {
namespace {

TEST(StoreTile, FloatOutputIsAStraightCopyOfTheInnerRectangle) {
    const int64_t tw = 10, th = 8, W = 20, H = 12;
    std::vector<float> tile(tw * th);
    for (int64_t i = 0; i < tw * th; ++i) tile[i] = float(i) + 0.25f;
    std::vector<float> plane(W * H, -1.0f);
    storeTile(tile.data(), plane.data(), 2, tw, W, 2, 3, 7, 4, 5, 4);
    for (int64_t y = 0; y < H; ++y) {
        for (int64_t x = 0; x < W; ++x) {
            const bool inside = x >= 7 && x < 12 && y >= 4 && y < 8;
            const float expected = inside ? tile[(y - 4 + 3) * tw + (x - 7 + 2)] : -1.0f;
            EXPECT_EQ(plane[y * W + x], expected) << x << "," << y;
        }
    }
}

TEST(StoreTile, IntegerOutputsAreDitheredToTheNearestLevels) {
    const int64_t tw = 16, th = 4, W = 16;
    std::vector<float> tile(tw * th, 99.8f);
    std::vector<uint8_t> bytes(W * th, 0);
    storeTile(tile.data(), bytes.data(), 0, tw, W, 0, 0, 0, 0, tw, th);
    for (uint8_t b : bytes) EXPECT_TRUE(b == 99 || b == 100) << int(b);
    std::vector<uint16_t> words(W * th, 0);
    storeTile(tile.data(), words.data(), 1, tw, W, 0, 0, 0, 0, tw, th);
    for (uint16_t v : words) EXPECT_NEAR(v, 99.8 * 257.0, 1.0);
}

TEST(MixWithOriginal, OnlyWhenEnabledAndSomeFactorDiffersFromOne) {
    FilterSettings s = stillFilterDefaults();
    s.mixWithOriginal = 0;
    EXPECT_FALSE(mixWithOriginalOn(s));
    s.mixWithOriginal = 1;
    EXPECT_TRUE(mixWithOriginalOn(s));  // overall factor 0.75
    for (float& f : s.mixFactors) f = 1.0f;
    EXPECT_FALSE(mixWithOriginalOn(s));
    s.mixFactors[3] = 0.5f;
    EXPECT_TRUE(mixWithOriginalOn(s));
}

}  // namespace
}  // namespace orvo
