// The tile hand-out: every finest tile exactly once over concurrent CPU takers, GPU
// requests by area, subtree and ancestor marks, and the reset before a pass.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "filter/take_tile.h"
#include "filter/work_buffer_pool.h"
#include "runtime/tagged_allocator.h"

namespace orvo {
namespace {

// Owns a pool with its region tree built and its hand-out reset, so a test can call takeTile right
// away.
class TilePool {
public:
    TilePool(int64_t w, int64_t h, int64_t tile, int64_t margin, int64_t units) {
        pool.frameWidth = pool.areaWidth = w;
        pool.frameHeight = pool.areaHeight = h;
        pool.tileWidth = pool.tileHeight = tile;
        pool.margin = margin;
        pool.minimumExtent = 48;
        pool.largestTileArea = (tile + 2 * margin) * (tile + 2 * margin);
        pool.unitCount = units;
        // Four records per finest tile, to hold the coarser levels too: 1000 x 700 with tiles of
        // 96 gives 4 * 11 * 8 = 352.
        const int64_t capacity = 4 * ((w + tile - 1) / tile) * ((h + tile - 1) / tile);
        pool.adoptRecordBlock(static_cast<RegionRecord*>(mallocTagged(capacity * int64_t(sizeof(RegionRecord)), 1)),
                              capacity);
        buildRegionTree(pool);
        resetTileHandOut(pool);
    }
    // Levels run from coarse to fine, so the last one holds the tiles that CPU requests take.
    const RegionLevel& finest() { return pool.levels()[pool.levelCount - 1]; }
    EngineWorkBufferPool pool;
};

TEST(TakeTile, HandsOutEveryFinestTileExactlyOnceAcrossThreads) {
    TilePool p(1000, 700, 96, 32, 3);
    const int64_t tiles = p.finest().count;
    ASSERT_GT(tiles, 40);
    // Sized once up front, because atomics cannot be moved. A record's distance from the first
    // finest record is its index, as a level's records are contiguous.
    std::vector<std::atomic<int>> seen(tiles);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            while (RegionRecord* r = takeTile(p.pool, 0, 0, nullptr)) seen[r - p.finest().first].fetch_add(1);
        });
    }
    // The joins make the plain reads of the counters and marks below free of races.
    for (auto& t : threads) t.join();
    for (int64_t i = 0; i < tiles; ++i) EXPECT_EQ(seen[i].load(), 1) << i;
    EXPECT_EQ(p.pool.handedOutCount, tiles);
    // Coarser regions are marked as well, since taking a tile also marks its ancestors.
    for (int64_t i = 0; i < p.pool.regionCount; ++i) EXPECT_EQ(p.pool.regions()[i].taken, 1) << i;
    EXPECT_FALSE(untakenTileLeft(p.pool));
}

TEST(TakeTile, IndexesFollowTheHandOutOrder) {
    TilePool p(300, 200, 96, 16, 1);
    int64_t index = -1;
    for (int64_t expected = 0; expected < 3; ++expected) {
        ASSERT_NE(takeTile(p.pool, 0, 0, &index), nullptr);
        EXPECT_EQ(index, expected);
    }
}

TEST(TakeTile, GpuRequestTakesTheLargestFittingRegionWithItsSubtree) {
    TilePool p(800, 600, 96, 32, 2);
    RegionRecord* root = p.pool.regions();
    // The root does not fit a request of half its area; the largest region that does is taken.
    const int64_t request = root->tw * root->th / 2 + 1;
    RegionRecord* r = takeTile(p.pool, request, 48 * 48, nullptr);
    // The minimum of 48 * 48 = 2304 is low enough for a region to qualify.
    ASSERT_NE(r, nullptr);
    EXPECT_LE(r->tw * r->th, request);
    for (int64_t i = 0; i < p.pool.regionCount; ++i) {
        const RegionRecord& o = p.pool.regions()[i];
        if (o.taken == 0) {
            // No region still free may be larger than r and yet fit the request. Taken ones are
            // skipped, because they include r's own ancestors and subtree.
            EXPECT_FALSE(o.tw * o.th > r->tw * r->th && o.tw * o.th <= request) << i;
        }
    }
    // Its finest descendants are gone for the CPU; its ancestors are marked.
    for (RegionRecord* a = r; a; a = a->parent) EXPECT_EQ(a->taken, 1);
    int64_t cpuTiles = 0;
    while (takeTile(p.pool, 0, 0, nullptr)) ++cpuTiles;
    int64_t covered = 0;
    for (int64_t i = 0; i < p.finest().count; ++i) {
        const RegionRecord& t = p.finest().first[i];
        // Testing the top-left corner is enough, since finest tiles nest inside their coarser
        // region. The inner size iw x ih is used, because the margins overlap neighbouring
        // regions.
        if (t.x >= r->x && t.x < r->x + r->iw && t.y >= r->y && t.y < r->y + r->ih) ++covered;
    }
    // Each finest tile is either inside r or went to a CPU request, never both and never neither.
    EXPECT_EQ(cpuTiles + covered, p.finest().count);
}

TEST(TakeTile, GpuRequestBelowTheMinimumGetsNothing) {
    TilePool p(400, 300, 96, 16, 1);
    // The largest area allowed, 10000, is below the minimum of 10201, so no region can satisfy
    // both.
    EXPECT_EQ(takeTile(p.pool, 100 * 100, 101 * 101, nullptr), nullptr);
    EXPECT_EQ(takeTile(p.pool, 10, 0, nullptr), nullptr);  // nothing is that small
    EXPECT_EQ(p.pool.handedOutCount, 0);
}

TEST(TakeTile, ResetClearsMarksAndSkipsLevelsWithFewerRegionsThanUnits) {
    TilePool p(1000, 1000, 96, 32, 4);
    while (takeTile(p.pool, 0, 0, nullptr)) {
    }
    resetTileHandOut(p.pool);
    // Adds up the coarse levels that have fewer regions than the 4 units; the finest level is
    // never skipped. Level counts of 1, 2 and 4 would put the cursor at 3.
    int64_t expectedCursor = 0;
    for (int64_t l = 0; l + 1 < p.pool.levelCount && p.pool.levels()[l].count < 4; ++l)
        expectedCursor += p.pool.levels()[l].count;
    // Guards the test itself: without a skipped level, a cursor simply reset to 0 would pass.
    EXPECT_GT(expectedCursor, 0);
    EXPECT_EQ(p.pool.gpuCursor, expectedCursor);
    EXPECT_EQ(p.pool.cpuCursor, 0);
    EXPECT_EQ(p.pool.handedOutCount, 0);
    EXPECT_TRUE(untakenTileLeft(p.pool));
    for (int64_t i = 0; i < p.pool.regionCount; ++i) EXPECT_EQ(p.pool.regions()[i].taken, 0);
}

}  // namespace
}  // namespace orvo
