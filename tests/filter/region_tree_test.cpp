/*
 * Builds region trees for work buffer pools of many shapes and checks how each area is cut. A test
 * fills in the pool's geometry, hands it a record block, runs buildRegionTree and reads the result
 * back through levels() and regions(), where level 0 is the root and the last level holds the
 * finest tiles. treeFault walks a finished tree and names the first broken rule, so the size sweep
 * and the offset test share one set of checks. Changes to the geometry have to come before the
 * build.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "filter/work_buffer_pool.h"
#include "runtime/tagged_allocator.h"

namespace orvo {
namespace {

// A frame-sized pool with a record block sized generously for the geometry.
void setUpPool(WorkBufferPool& pool, int64_t w, int64_t h, int64_t tile, int64_t margin, int64_t units,
               int64_t capacity = -1) {
    pool.frameWidth = pool.areaWidth = w;
    pool.frameHeight = pool.areaHeight = h;
    pool.tileWidth = pool.tileHeight = tile;
    pool.margin = margin;
    pool.minimumExtent = 48;
    pool.unitCount = units;
    // A negative capacity asks for the roomy default: 1000 x 100 with tile 96 gives 4 * 11 * 2 +
    // 64 = 152 records. The overflow test passes 5 instead to force a shortage.
    if (capacity < 0) capacity = 4 * ((w + tile - 1) / tile) * ((h + tile - 1) / tile) + 64;
    pool.adoptRecordBlock(static_cast<RegionRecord*>(mallocTagged(capacity * sizeof(RegionRecord), 0x7E57B10Cu)),
                          capacity);
}

TEST(RegionMargins, FrameEdgesAndMinimumExtent) {
    int64_t x0, tw, ox;
    regionMargins(1000, 16, 48, 0, 1000, &x0, &tw, &ox);  // frame-sized: no margins
    EXPECT_EQ(x0, 0);
    EXPECT_EQ(tw, 1000);
    // The span 904..1000 ends at the frame edge, so only the left margin is added: 904 - 16 = 888
    // and 16 + 96 = 112.
    regionMargins(1000, 16, 48, 904, 96, &x0, &tw, &ox);  // right edge: left 16, right 0
    EXPECT_EQ(ox, 16);
    EXPECT_EQ(tw, 112);
    EXPECT_EQ(x0, 888);
    // With its left margin the span is 4 + 20 = 24 wide, short of 48. It cannot grow past column
    // 1000, so it starts at 1000 - 48 = 952.
    regionMargins(1000, 4, 48, 980, 20, &x0, &tw, &ox);   // widened to the minimum extent
    EXPECT_EQ(tw, 48);
    EXPECT_EQ(x0, 952);
    regionMargins(30, 4, 48, 0, 30, &x0, &tw, &ox);       // a frame below the extent stays inside
    EXPECT_EQ(x0, 0);
    EXPECT_EQ(tw, 30);
}

TEST(RegionTree, AreaThatFitsIsOneLevel) {
    EngineWorkBufferPool pool;
    setUpPool(pool, 96, 60, 96, 16, 4);
    EXPECT_EQ(buildRegionTree(pool), 0);
    EXPECT_EQ(pool.levelCount, 1);
    EXPECT_EQ(pool.regionCount, 1);
    EXPECT_EQ(pool.regions()[0].childCount, 0);
    EXPECT_EQ(pool.levels()[0].count, 1);
}

TEST(RegionTree, ThousandByHundredFirstCutAt576) {
    FrameWorkBufferPool pool;
    setUpPool(pool, 1000, 100, 96, 16, 4);
    buildRegionTree(pool);
    // The 1000 columns span 11 tiles of 96, and the cut falls after six of them: 6 * 96 = 576,
    // leaving 424. Rows stay uncut here although 100 exceeds 96, so a deeper level has to split
    // them.
    const RegionLevel first = pool.levels()[1];
    ASSERT_EQ(first.count, 2);
    EXPECT_EQ(first.first[0].x, 0);
    EXPECT_EQ(first.first[0].iw, 576);
    EXPECT_EQ(first.first[1].x, 576);
    EXPECT_EQ(first.first[1].iw, 424);
    EXPECT_EQ(first.first[0].ih, 100);
    const RegionLevel finest = pool.levels()[pool.levelCount - 1];
    for (int64_t i = 0; i < finest.count; ++i) {
        EXPECT_LE(finest.first[i].iw, 96);
        EXPECT_LE(finest.first[i].ih, 96);
    }
}

TEST(RegionTree, PartsWithCoincidingEndsAreSkipped) {
    // 150 columns cut into three with unit 96: 0..96, 96..150 and an empty third part.
    EngineWorkBufferPool pool;
    setUpPool(pool, 150, 60, 96, 8, 3);
    buildRegionTree(pool);
    ASSERT_GE(pool.levelCount, 2);
    // The empty part must leave neither a record in the level nor a count in the root.
    EXPECT_EQ(pool.levels()[1].count, 2);
    EXPECT_EQ(pool.regions()[0].childCount, 2);
}

TEST(RegionTree, MarkTakenReachesEveryDescendant) {
    EngineWorkBufferPool pool;
    setUpPool(pool, 700, 500, 96, 16, 2);
    buildRegionTree(pool);
    RegionRecord* second = pool.levels()[1].first + 1;
    markRegionTaken(second, 1);
    int64_t marked = 0;
    for (int64_t i = 0; i < pool.regionCount; ++i) {
        const RegionRecord& r = pool.regions()[i];
        bool under = false;
        // The climb starts at the record itself, so second counts as marked too, while the root
        // above it and its sibling's subtree must stay 0.
        for (const RegionRecord* a = &r; a; a = a->parent) under |= a == second;
        EXPECT_EQ(r.taken, under ? 1 : 0) << i;
        marked += r.taken;
    }
    // Keeps the check meaningful: the marked part must have a real subtree below it.
    EXPECT_GT(marked, 2);
    markRegionTaken(pool.regions(), 0);
    for (int64_t i = 0; i < pool.regionCount; ++i) ASSERT_EQ(pool.regions()[i].taken, 0);
}

// Checks the tree invariants of a built pool; returns a description of the first fault.
std::string treeFault(WorkBufferPool& pool) {
    const RegionRecord* block = pool.regions();
    // Limits come first, because the loops below index levels and records by these counts.
    if (pool.regionCount > pool.capacity || pool.levelCount > kMaxRegionLevels) return "limits";
    int64_t stored = 0;
    for (int64_t l = 0; l < pool.levelCount; ++l) {
        const RegionLevel lv = pool.levels()[l];
        // Levels lie back to back in one block, coarse to fine, so the number of records passed so
        // far gives the start of the next level.
        if (lv.first != block + stored) return "levels not contiguous";
        stored += lv.count;
        for (int64_t i = 0; i < lv.count; ++i) {
            const RegionRecord& r = lv.first[i];
            if (r.x0 < 0 || r.y0 < 0 || r.x0 + r.tw > pool.frameWidth || r.y0 + r.th > pool.frameHeight)
                return "tile outside the frame";
            if (r.x - r.x0 != r.ox || r.y - r.y0 != r.oy || r.ox < 0 || r.oy < 0 || r.ox + r.iw > r.tw ||
                r.oy + r.ih > r.th)
                return "inner rectangle outside its tile";
            // A left margin may exceed the pool's margin when the tile was widened to 48 or
            // touches its right end, as with the span 980..1000 whose tile starts at 952. Only the
            // remaining tiles are held to the limit.
            if (r.ox > pool.margin && r.tw > 48 && r.ox + r.iw < r.tw) return "margin too wide";
            const bool last = l == pool.levelCount - 1;
            // Leaves belong on the finest level alone, so a region that is small enough early is
            // carried down as a single child.
            if (last != (r.childCount == 0)) return "children on the wrong level";
            if (last && (r.iw > pool.tileWidth || r.ih > pool.tileHeight)) return "finest tile too large";
            if (r.childCount == 0) continue;
            // Children partition the parent along one axis, in order, without gaps.
            const RegionRecord* c = r.firstChild;
            // The axis is inferred from the children: side by side they share the parent's top and
            // height. A lone child must cover the parent, so either axis would do.
            const bool alongX = c[0].ih == r.ih && (r.childCount > 1 ? c[1].y == r.y : c[0].iw == r.iw);
            int64_t pos = alongX ? r.x : r.y;
            for (int64_t k = 0; k < r.childCount; ++k) {
                if (c[k].parent != &r) return "wrong parent";
                if (alongX ? (c[k].x != pos || c[k].y != r.y || c[k].ih != r.ih)
                           : (c[k].y != pos || c[k].x != r.x || c[k].iw != r.iw))
                    return "children do not tile the parent";
                pos += alongX ? c[k].iw : c[k].ih;
                // Offsets are taken from the parent's corner, not the frame's, so the rule also
                // holds for an area that starts off the frame's tile grid.
                if (r.childCount > 1 && (alongX ? (c[k].x - r.x) % pool.tileWidth : (c[k].y - r.y) % pool.tileHeight))
                    return "cut off the tile grid";
            }
            if (pos != (alongX ? r.x + r.iw : r.y + r.ih)) return "children do not reach the parent's end";
            if (l == 0 && r.childCount > firstSplitCount(pool.unitCount)) return "too many first parts";
            if (l > 0 && r.childCount > 2) return "more than two parts";
        }
    }
    if (stored != pool.regionCount) return "region count";
    const RegionRecord& root = block[0];
    if (root.x != pool.originX || root.y != pool.originY || root.iw != pool.areaWidth || root.ih != pool.areaHeight)
        return "root is not the area";
    return "";
}

TEST(RegionTree, InvariantsOverSizesAndUnitCounts) {
    const int64_t sizes[][2] = {{48, 48},     {49, 1000},  {1000, 100}, {1920, 1080},
                                {10000, 48},  {48, 10000}, {777, 333},  {4000, 3000}};
    const int64_t tiles[][2] = {{96, 16}, {128, 96}, {192, 128}};
    for (const auto& s : sizes) {
        for (const auto& t : tiles) {
            // Together with both band settings this makes 8 * 3 * 6 * 2 = 288 trees, including
            // strips 48 wide or high that can only be cut one way.
            for (int64_t units = 1; units <= 6; ++units) {
                for (int whole = 0; whole <= 1; ++whole) {
                    EngineWorkBufferPool pool;
                    setUpPool(pool, s[0], s[1], t[0], t[1], units);
                    pool.wholeRowBands = static_cast<uint8_t>(whole);
                    buildRegionTree(pool);
                    EXPECT_EQ(treeFault(pool), "") << s[0] << "x" << s[1] << " tile " << t[0] << " units "
                                                   << units << " bands " << whole;
                }
            }
        }
    }
}

TEST(RegionTree, OffsetAreaInsideLargerFrame) {
    EngineWorkBufferPool pool;
    setUpPool(pool, 2000, 1500, 96, 32, 5);
    // setUpPool made the area equal to the frame; these lines shrink and shift it afterwards, so
    // the record block stays sized for the larger frame.
    pool.originX = 300;
    pool.originY = 200;
    pool.areaWidth = 1000;
    pool.areaHeight = 1000;
    buildRegionTree(pool);
    EXPECT_EQ(treeFault(pool), "");
    EXPECT_EQ(pool.regions()[0].ox, 32);  // the frame allows margins around the area
    // Margins fit on both sides: 32 + 1000 + 32.
    EXPECT_EQ(pool.regions()[0].tw, 1064);
    EXPECT_EQ(pool.levels()[1].count, 3);
}

TEST(RegionTreeDeathTest, OverflowsAndBadAreasAreFatal) {
    // EXPECT_EXIT runs the block in a child process and matches the message on its stderr. Five
    // records cannot hold the 11 * 11 finest tiles, and a build that returned normally would fail
    // the test.
    EXPECT_EXIT(
        {
            EngineWorkBufferPool pool;
            setUpPool(pool, 1000, 1000, 96, 16, 2, 5);
            buildRegionTree(pool);
        },
        ::testing::ExitedWithCode(3), "region tree exceeds its record block");
    EXPECT_EXIT(
        {
            EngineWorkBufferPool pool;
            setUpPool(pool, 1000, 1000, 96, 16, 2);
            pool.areaWidth = 1001;
            buildRegionTree(pool);
        },
        ::testing::ExitedWithCode(3), "outside its frame");
}

}  // namespace
}  // namespace orvo
