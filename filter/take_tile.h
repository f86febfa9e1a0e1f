#pragma once
// The tile hand-out of a pass: every participant takes regions from the pool's region
// tree under the pool's lock, CPU workers the finest tiles one by one, GPU workers the
// largest untaken regions that fit their capacity.
#include <cstdint>

namespace orvo {

class WorkBufferPool;
struct RegionRecord;

// request 0: the next untaken finest tile from the CPU cursor (the cursor moves past
// taken tiles). request > 0: a region of area tw * th at most request and at least
// minimum for a GPU; the first two GPU requests of a pass look for the largest such
// region from the GPU cursor on, later ones take the first one from the cursor on. A
// region taken for a GPU also takes its whole subtree. A taken region marks its ancestors
// taken; the handed-out count is written to outIndex (when given) and incremented.
// Returns null when there is nothing (more) to take.
RegionRecord* takeTile(WorkBufferPool& pool, int64_t request, int64_t minimum, int64_t* outIndex);

// Resets the hand-out state before a pass: every taken mark cleared, the GPU cursor past
// the leading levels whose region count is below the unit count (the last level never
// counts), the GPU request count, CPU cursor and handed-out count 0.
void resetTileHandOut(WorkBufferPool& pool);

// Whether the finest level of the pool still holds an untaken tile (under the lock).
bool untakenTileLeft(WorkBufferPool& pool);

}  // namespace orvo
