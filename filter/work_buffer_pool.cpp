/*
 * Builds the region tree for the tile hand-out inside one record block that the pool owns.
 * buildRegionTree places the root and then lets splitRegionLevel divide the newest level until
 * every region in it fits the tile size. Each new level is appended behind the last and covers the
 * whole area again. The pool's geometry fields and the record block must be set first.
 */
#include "filter/work_buffer_pool.h"

#include <algorithm>

#include "runtime/fatal_error.h"
#include "runtime/tagged_allocator.h"

namespace orvo {

WorkBufferPool::~WorkBufferPool() { adoptRecordBlock(nullptr, 0); }

// Parent and child pointers lead into the block itself, so replacing it ends the old tree; the
// counts drop to 0 and buildRegionTree has to run again before the levels are used.
void WorkBufferPool::adoptRecordBlock(RegionRecord* block, int64_t cap) {
    if (recordBlock) freeTagged(recordBlock);
    recordBlock = block;
    capacity = block ? cap : 0;
    regionCount = 0;
    levelCount = 0;
}

void regionMargins(int64_t W, int64_t g, int64_t e, int64_t x, int64_t iw, int64_t* x0, int64_t* tw,
                   int64_t* ox) {
    const int64_t right = std::min(g, W - (x + iw));
    int64_t left = std::min(x, g);
    // Only the low side grows. With W 1920, g 8, e 48, x 100 and iw 20 the margins of 8 give 36,
    // so left becomes 20 and the tile runs from 80 with extent 48. Close to the low edge x limits
    // left, and the tile may stay smaller than e.
    if (left + iw + right < e) left = std::min(x, e - (iw + right));
    *x0 = x - left;
    *tw = left + iw + right;
    *ox = left;
}

namespace {

void setRectangles(const WorkBufferPool& pool, RegionRecord& r, int64_t x, int64_t y, int64_t iw, int64_t ih) {
    r.x = x;
    r.y = y;
    r.iw = iw;
    r.ih = ih;
    regionMargins(pool.frameWidth, pool.margin, pool.minimumExtent, x, iw, &r.x0, &r.tw, &r.ox);
    regionMargins(pool.frameHeight, pool.margin, pool.minimumExtent, y, ih, &r.y0, &r.th, &r.oy);
}

bool fits(const WorkBufferPool& pool, const RegionRecord& r) {
    return r.iw <= pool.tileWidth && r.ih <= pool.tileHeight;
}

int64_t roundUp(int64_t v, int64_t u) { return (v + u - 1) / u * u; }

}  // namespace

int64_t firstSplitCount(int64_t unitCount) {
    switch (unitCount) {
        case 3:
        case 5:
        case 6:
            return 3;
        default:
            return 2;
    }
}

int64_t splitRegionLevel(WorkBufferPool& pool, RegionRecord* records, int64_t count, int64_t n,
                         RegionRecord* out) {
    bool allFit = true;
    for (int64_t i = 0; i < count && allFit; ++i) allFit = fits(pool, records[i]);
    // Leaving before any write keeps firstChild null and childCount 0 in the finest records, which
    // is where markRegionTaken stops descending.
    if (allFit) return 0;

    ORVO_CHECK(n >= 1, 0x7EE5B100u, static_cast<uint64_t>(n));
    RegionRecord* const start = out;
    auto nextRecord = [&]() -> RegionRecord& {
        // The index counts from the start of the whole block, so out must point into it. The check
        // comes before the record is written.
        const int64_t index = out - pool.recordBlock;
        ORVO_CHECK_MSG(index >= 0 && index < pool.capacity, "region tree exceeds its record block", 0x7EE5B101u,
                       static_cast<uint64_t>(pool.capacity));
        RegionRecord& r = *out++;
        r = RegionRecord{};
        return r;
    };

    for (int64_t i = 0; i < count; ++i) {
        RegionRecord& p = records[i];
        RegionRecord* firstChild = out;
        // A region that already fits is carried down as a single child of the same size. Without
        // it the next level would have a hole, and workers that take only finest tiles would miss
        // that part of the area.
        if (fits(pool, p)) {
            RegionRecord& c = nextRecord();
            setRectangles(pool, c, p.x, p.y, p.iw, p.ih);
            c.parent = &p;
        } else {
            // A full-width region may be cut into rows although it is wider than tall: with n 3 it
            // needs at least 768 rows, so 1920 by 1080 qualifies.
            const bool rowBand = pool.wholeRowBands && p.ih >= 256 * n && p.iw == pool.frameWidth;
            const bool cutRows = (p.ih >= p.iw || rowBand) && pool.tileHeight < p.ih;
            const int64_t L = cutRows ? p.ih : p.iw;
            const int64_t u = cutRows ? pool.tileHeight : pool.tileWidth;
            ORVO_CHECK(u > 0, 0x7EE5B102u, static_cast<uint64_t>(u));
            for (int64_t j = 1; j <= n; ++j) {
                // Cuts fall on multiples of the tile size, and each part starts where the previous
                // one ended. For L 1000, u 256 and n 3 the parts are 0 to 512, 512 to 768 and 768
                // to 1000. For L 300 the second part would run from 256 to 256 and is dropped.
                const int64_t a = std::min(roundUp((j - 1) * L / n, u), L);
                const int64_t b = std::min(roundUp(j * L / n, u), L);
                if (a == b) continue;
                RegionRecord& c = nextRecord();
                if (cutRows) {
                    setRectangles(pool, c, p.x, p.y + a, p.iw, b - a);
                } else {
                    setRectangles(pool, c, p.x + a, p.y, b - a, p.ih);
                }
                c.parent = &p;
            }
        }
        p.firstChild = firstChild;
        p.childCount = out - firstChild;
    }
    return out - start;
}

int64_t buildRegionTree(WorkBufferPool& pool) {
    ORVO_CHECK_MSG(pool.recordBlock && pool.capacity >= 1, "tile pool has no record block", 0x7EE5B103u, 0);
    ORVO_CHECK_MSG(pool.originX >= 0 && pool.originY >= 0 && pool.areaWidth >= 1 && pool.areaHeight >= 1 &&
                       pool.originX + pool.areaWidth <= pool.frameWidth &&
                       pool.originY + pool.areaHeight <= pool.frameHeight,
                   "tile pool area outside its frame", 0x7EE5B104u, 0);
    ORVO_CHECK_MSG(pool.tileWidth >= 1 && pool.tileHeight >= 1 && pool.margin >= 0,
                   "tile pool without a tile size", 0x7EE5B105u, 0);

    RegionRecord& root = pool.recordBlock[0];
    root = RegionRecord{};
    setRectangles(pool, root, pool.originX, pool.originY, pool.areaWidth, pool.areaHeight);
    pool.regionCount = 1;
    pool.levelCount = 1;
    pool.levelList[0] = {&root, 1};

    int64_t n = firstSplitCount(pool.unitCount);
    for (;;) {
        const RegionLevel last = pool.levelList[pool.levelCount - 1];
        RegionRecord* out = pool.recordBlock + pool.regionCount;
        const int64_t made = splitRegionLevel(pool, last.first, last.count, n, out);
        if (made == 0) break;
        // Tested before the entry is stored, because levelCount is the index of the next free slot
        // in levelList.
        ORVO_CHECK_MSG(pool.levelCount < kMaxRegionLevels, "region tree exceeds 32 levels", 0x7EE5B106u,
                       static_cast<uint64_t>(pool.levelCount));
        pool.levelList[pool.levelCount] = {out, made};
        pool.levelCount += 1;
        pool.regionCount += made;
        n = 2;
    }
    return 0;
}

void markRegionTaken(RegionRecord* region, int32_t value) {
    region->taken = value;
    for (int64_t i = region->childCount - 1; i >= 0; --i) markRegionTaken(region->firstChild + i, value);
}

}  // namespace orvo
