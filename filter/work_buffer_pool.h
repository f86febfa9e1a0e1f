#pragma once
// Tile pools: a tree of rectangular regions covering the area of a frame, coarse regions
// at the top and the finest tiles at the bottom, from which every participant of a pass
// takes untaken tiles (CPU) or large untaken regions (GPU) under the pool's lock.
#include <cstdint>

#include "platform/os_lock.h"

namespace orvo {

// One region: its tile (inner rectangle plus margins, clipped to the frame) and its inner
// rectangle. Records are stored level after level, each level contiguous, and the
// children of one record are contiguous.
struct RegionRecord {
    int64_t x0, y0;   // tile origin
    int64_t tw, th;   // tile size including margins
    int64_t x, y;     // inner origin
    int64_t iw, ih;   // inner size
    int64_t ox, oy;   // inner offset within the tile
    RegionRecord* parent;      // null for the root
    RegionRecord* firstChild;  // null for the finest tiles
    int64_t childCount;
    int32_t taken;
};

struct RegionLevel {
    RegionRecord* first;
    int64_t count;
};

constexpr int kMaxRegionLevels = 32;

class WorkBufferPool {
public:
    WorkBufferPool() = default;
    WorkBufferPool(const WorkBufferPool&) = delete;
    WorkBufferPool& operator=(const WorkBufferPool&) = delete;
    // Frees the record block (freeTagged) when there is one.
    virtual ~WorkBufferPool();

    virtual RegionRecord* regions() = 0;  // the first region record (the root)
    virtual RegionLevel* levels() = 0;    // the level list; levels[0] is the root

    // Hands the pool a record block from mallocTagged that holds capacity records; the
    // pool owns it from then on and frees any block it held before.
    void adoptRecordBlock(RegionRecord* block, int64_t capacity);

    int64_t frameWidth = 0, frameHeight = 0;  // margins never reach beyond these
    int64_t originX = 0, originY = 0;         // top-left corner of the area to cover
    int64_t areaWidth = 0, areaHeight = 0;
    int64_t tileWidth = 0, tileHeight = 0;    // largest inner size of a finest tile
    int64_t margin = 0;                       // border added around an inner rectangle
    int64_t minimumExtent = 48;               // smallest tile size including margins
    int64_t largestTileArea = 0;              // (tile edge + 2 margin)^2, set by the caller
    uint8_t wholeRowBands = 0;                // GPU regions may be full-width bands
    int64_t regionCount = 0;
    int64_t capacity = 0;
    int64_t levelCount = 0;
    os::CriticalSection lock;                 // guards the tile hand-out
    int64_t gpuCursor = 0, gpuRequestCount = 0, cpuCursor = 0, handedOutCount = 0;
    int64_t unitCount = 0;                    // number of parts of the first split
    RegionRecord* recordBlock = nullptr;
    RegionLevel levelList[kMaxRegionLevels] = {};
};

// The pool of the temporal pass, made by the first video render.
class FrameWorkBufferPool final : public WorkBufferPool {
public:
    RegionRecord* regions() override { return recordBlock; }
    RegionLevel* levels() override { return levelList; }
};

// The pool of the spatial pass and the still-image render, held inside the engine.
class EngineWorkBufferPool final : public WorkBufferPool {
public:
    RegionRecord* regions() override { return recordBlock; }
    RegionLevel* levels() override { return levelList; }
};

// Computes the tile of an inner rectangle on one axis: the margin on each side where the
// frame allows, the low side widened so that the tile reaches the minimum extent.
void regionMargins(int64_t frameExtent, int64_t margin, int64_t minimumExtent, int64_t inner0,
                   int64_t innerExtent, int64_t* tile0, int64_t* tileExtent, int64_t* innerOffset);

// Builds the whole region tree from the pool's fields into its record block; returns 0.
// A tree that would overflow the record block or the 32 levels is a fatal check.
int64_t buildRegionTree(WorkBufferPool& pool);

// Splits every record of one level into at most n parts (2 per region below the first
// level) written at out; returns the number of records made, 0 when the level already
// holds the finest tiles.
int64_t splitRegionLevel(WorkBufferPool& pool, RegionRecord* records, int64_t count, int64_t n,
                         RegionRecord* out);

// Sets the taken mark of region and of all its descendants.
void markRegionTaken(RegionRecord* region, int32_t value);

// Number of parts of the first split for a unit count.
int64_t firstSplitCount(int64_t unitCount);

}  // namespace orvo
