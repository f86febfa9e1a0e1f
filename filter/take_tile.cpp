/*
 * Hands the regions of a pool's tree out to the participants of a pass, which share the taken
 * marks, cursors and counters in the pool under its lock. Marks spread up to the ancestors and,
 * for a GPU, down to the descendants as well, so no inner rectangle is handed out twice.
 * resetTileHandOut has to run before a pass starts.
 */
#include "filter/take_tile.h"

#include "filter/work_buffer_pool.h"
#include "platform/os_lock.h"

namespace orvo {
namespace {

void takeRegion(WorkBufferPool& pool, RegionRecord* r, int64_t* outIndex) {
    for (RegionRecord* p = r; p; p = p->parent) p->taken = 1;
    // The count goes out before the increment, so the first region of a pass gets index 0.
    if (outIndex) *outIndex = pool.handedOutCount;
    ++pool.handedOutCount;
}

inline int64_t area(const RegionRecord& r) { return r.tw * r.th; }

}  // namespace

RegionRecord* takeTile(WorkBufferPool& pool, int64_t request, int64_t minimum, int64_t* outIndex) {
    os::LockGuard guard(pool.lock);
    if (pool.levelCount < 1) return nullptr;
    if (request <= 0) {
        const RegionLevel& finest = pool.levels()[pool.levelCount - 1];
        while (pool.cpuCursor < finest.count && finest.first[pool.cpuCursor].taken == 1) ++pool.cpuCursor;
        if (pool.cpuCursor >= finest.count) return nullptr;
        RegionRecord* tile = &finest.first[pool.cpuCursor];
        takeRegion(pool, tile, outIndex);
        return tile;
    }
    RegionRecord* all = pool.regions();
    RegionRecord* chosen = nullptr;
    // These first two searches leave the GPU cursor where it is, so regions they pass over stay
    // available to later requests. A search that finds nothing still uses up one of the two.
    if (pool.gpuRequestCount < 2) {
        ++pool.gpuRequestCount;
        for (int64_t i = pool.gpuCursor; i < pool.regionCount; ++i) {
            RegionRecord& r = all[i];
            if (r.taken == 1 || area(r) > request) continue;
            if (!chosen || area(r) > area(*chosen)) chosen = &r;
        }
        if (!chosen || area(*chosen) < minimum) return nullptr;
    } else {
        while (pool.gpuCursor < pool.regionCount) {
            RegionRecord& r = all[pool.gpuCursor++];
            if (r.taken == 1 || area(r) > request) continue;
            if (area(r) < minimum) return nullptr;
            chosen = &r;
            break;
        }
        if (!chosen) return nullptr;
    }
    markRegionTaken(chosen, 1);
    takeRegion(pool, chosen, outIndex);
    return chosen;
}

void resetTileHandOut(WorkBufferPool& pool) {
    os::LockGuard guard(pool.lock);
    RegionRecord* all = pool.regions();
    for (int64_t i = 0; i < pool.regionCount; ++i) all[i].taken = 0;
    int64_t cursor = 0;
    const RegionLevel* levels = pool.levels();
    // With a unit count of 3 and levels of 1, 3 and 6 regions, only the root level is skipped and
    // the cursor becomes 1, the first record of the second level.
    for (int64_t l = 0; l + 1 < pool.levelCount && levels[l].count < pool.unitCount; ++l) cursor += levels[l].count;
    pool.gpuCursor = cursor;
    pool.gpuRequestCount = 0;
    pool.cpuCursor = 0;
    pool.handedOutCount = 0;
}

bool untakenTileLeft(WorkBufferPool& pool) {
    os::LockGuard guard(pool.lock);
    if (pool.levelCount < 1) return false;
    const RegionLevel& finest = pool.levels()[pool.levelCount - 1];
    for (int64_t i = finest.count - 1; i >= 0; --i) {
        if (finest.first[i].taken == 0) return true;
    }
    return false;
}

}  // namespace orvo
