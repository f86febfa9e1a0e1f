// Writing a tile's inner rectangle into the output, the mix switch, and one participant of
// the spatial pass on its own.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "filter/filter_engine.h"
#include "filter/filter_settings.h"
#include "filter/noise_tables.h"
#include "filter/render_fixture.h"
#include "filter/spatial_pass.h"
#include "filter/take_tile.h"
#include "filter/work_buffer_pool.h"
#include "gpu/gpu_session.h"
#include "gpu/gpu_subsystem.h"
#include "image/image.h"
#include "runtime/memory_stack.h"
#include "runtime/tagged_allocator.h"

namespace orvo {
namespace {

TEST(StoreTile, FloatOutputIsAStraightCopyOfTheInnerRectangle) {
    const int64_t tw = 10, th = 8, W = 20, H = 12;
    std::vector<float> tile(tw * th);
    // The quarter makes any rounding on the way visible.
    for (int64_t i = 0; i < tw * th; ++i) tile[i] = float(i) + 0.25f;
    std::vector<float> plane(W * H, -1.0f);
    // Moves the 5 x 4 rectangle at (2, 3) of the tile to (7, 4) of the plane, so plane sample (7,
    // 4) must be tile[3 * 10 + 2] = 32.25. The -1 fill shows writes outside the rectangle.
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
    // 99.8 lies between two byte levels, so dithering may pick either neighbour but nothing
    // further away.
    for (uint8_t b : bytes) EXPECT_TRUE(b == 99 || b == 100) << int(b);
    std::vector<uint16_t> words(W * th, 0);
    storeTile(tile.data(), words.data(), 1, tw, W, 0, 0, 0, 0, tw, th);
    // 16-bit output scales by 257, which maps 255 to 65535; 99.8 becomes 25648.6, so 25648 and
    // 25649 pass.
    for (uint16_t v : words) EXPECT_NEAR(v, 99.8 * 257.0, 1.0);
}

TEST(MixWithOriginal, OnlyWhenEnabledAndSomeFactorDiffersFromOne) {
    FilterSettings s = stillFilterDefaults();
    s.mixWithOriginal = 0;
    EXPECT_FALSE(mixWithOriginalOn(s));
    s.mixWithOriginal = 1;
    EXPECT_TRUE(mixWithOriginalOn(s));  // overall factor 0.75
    // With each factor at 1 the enable byte alone is not enough; lowering a single factor below
    // turns the mix on again.
    for (float& f : s.mixFactors) f = 1.0f;
    EXPECT_FALSE(mixWithOriginalOn(s));
    s.mixFactors[3] = 0.5f;
    EXPECT_TRUE(mixWithOriginalOn(s));
}

}  // namespace
}  // namespace orvo

namespace orvo::test {
namespace {

// A spatial pass run directly on a prepared engine, a pool over the image and a session.
class SpatialPassTest : public ::testing::Test {
protected:
    // Prepares the engine first, since the pool below is sized from its spatialTileSize and
    // spatialMargin, then builds the region tree and opens the session that the worker gets.
    void SetUp() override {
        f.settings.detailRecovery = 0;
        f.buildProfile(10.0f);
        refreshProfileState(f.engine);
        rebuildNoiseTables(f.engine, false);
        applyFilterSettings(f.engine, false);
        const NoisyPlanes planes = noisyPlanes();
        fillImage(input, planes, kW, kH, 0);
        output.allocate(kW, kH, 2, false, false, false);
        for (int c = 0; c < 3; ++c) {
            auto* p = static_cast<float*>(output.planes[c]);
            // -1 marks a sample as unwritten. The clean scene stays within 40..210, so a filtered
            // sample is not expected to land on it.
            for (int64_t i = 0; i < kW * kH; ++i) p[i] = -1.0f;
        }
        const int64_t t = f.engine.spatialTileSize, m = f.engine.spatialMargin;
        pool.frameWidth = pool.areaWidth = kW;
        pool.frameHeight = pool.areaHeight = kH;
        pool.tileWidth = pool.tileHeight = t;
        pool.margin = m;
        // Counts the margin on both sides, because a tile is processed together with its
        // surroundings.
        pool.largestTileArea = (t + 2 * m) * (t + 2 * m);
        pool.unitCount = 1;
        // The rounded-up divisions count the finest tiles and the factor 4 leaves room for the
        // coarser levels of the tree. With a tile size of 96, 300 x 200 gives 4 * 4 * 3 = 48
        // records.
        const int64_t capacity = 4 * ((kW + t - 1) / t) * ((kH + t - 1) / t);
        pool.adoptRecordBlock(static_cast<RegionRecord*>(mallocTagged(capacity * int64_t(sizeof(RegionRecord)), 1)),
                              capacity);
        buildRegionTree(pool);
        // Comes after the tree is built, because the reset places its cursor by the region counts
        // of the levels.
        resetTileHandOut(pool);
        uint8_t failed = 0;
        openGPUSession(session, gpuManager(), nullptr, nullptr, 0, &failed, nullptr);
        f.engine.progress.store(0.0f);
        // A share of 1 lets this pass alone account for the whole progress, so a complete run ends
        // at 1.
        f.engine.progressShare.store(1.0f);
    }
    void TearDown() override { closeGPUSession(session); }

    using NoisyPlanes = std::vector<Plane>;
    static NoisyPlanes noisyPlanes() {
        NoisyPlanes p;
        // A seed per channel keeps the noise of the three planes independent.
        for (int c = 0; c < 3; ++c) p.push_back(addGaussianNoise(piecewiseSmoothScene(kW, kH, c), 10.0f, 40 + c));
        return p;
    }
    bool outputUntouched() const {
        for (int c = 0; c < 3; ++c) {
            const auto* p = static_cast<const float*>(output.planes[c]);
            for (int64_t i = 0; i < kW * kH; ++i) {
                if (p[i] != -1.0f) return false;
            }
        }
        return true;
    }

    static constexpr int64_t kW = 300, kH = 200;
    RenderFixture f;
    Image input, output;
    EngineWorkBufferPool pool;
    GPUSession session;
    GrowingMemoryStack stack;
};

TEST_F(SpatialPassTest, FiltersEveryTileOnceAndCountsTheWholeProgress) {
    ASSERT_TRUE(spatialPassWorker(f.engine, input, input, output, nullptr, pool, session, stack));
    // The last level holds the finest tiles; equality means that none was skipped or handed out
    // twice.
    EXPECT_EQ(pool.handedOutCount, pool.levels()[pool.levelCount - 1].count);
    EXPECT_NEAR(f.engine.progress.load(), 1.0f, 1e-4f);
    EXPECT_EQ(f.engine.activeWorkerCount.load(), 0);
    // The worker must release each stack frame that it opened, since the caller owns the stack and
    // may use it again.
    EXPECT_EQ(stack.frameCount, 0);
    for (int c = 0; c < 3; ++c) {
        const auto* p = static_cast<const float*>(output.planes[c]);
        // ASSERT stops at the first unwritten sample instead of reporting up to 60000 per plane.
        for (int64_t i = 0; i < kW * kH; ++i) ASSERT_NE(p[i], -1.0f) << "plane " << c << " sample " << i;
    }
}

TEST_F(SpatialPassTest, AParticipantAfterADeviceFailureReturnsFalseAtOnce) {
    // Set before the worker starts, as if another participant had already met the failure.
    f.engine.deviceRetry.store(1);
    EXPECT_FALSE(spatialPassWorker(f.engine, input, input, output, nullptr, pool, session, stack));
    // No tile may be taken on this path: a tile is handed out once, so one taken and dropped would
    // stay unfiltered.
    EXPECT_EQ(pool.handedOutCount, 0);
    EXPECT_TRUE(outputUntouched());
}

TEST_F(SpatialPassTest, NothingLeftToTakeIsASuccessThatWritesNothing) {
    // Drains the pool with plain CPU requests, so the worker finds nothing on its first try. That
    // must return true, as false is the result of a device failure.
    while (takeTile(pool, 0, 0, nullptr)) {
    }
    EXPECT_TRUE(spatialPassWorker(f.engine, input, input, output, nullptr, pool, session, stack));
    EXPECT_TRUE(outputUntouched());
    EXPECT_EQ(f.engine.progress.load(), 0.0f);
}

}  // namespace
}  // namespace orvo::test
