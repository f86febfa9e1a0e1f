#pragma once
// The search offsets of the SAD filter: which displacements a block is compared at, how they
// are grouped into direction sectors, and the tent and constant windows of each block size.
// Built once per process into SADFilterStatics, held by a lazily created global, and read
// without locks afterwards by the CPU and GPU repeated-pattern stages.
#include <cstdint>

#include "runtime/sq_static.h"

namespace orvo {

// Entries of one direction sector's list of ring-1 indices.
constexpr int64_t kSectorListCapacity = 136;

// One offset set: two rings of (dx, dy) offsets and two N x N windows.
struct SearchOffsets {
    int32_t* ring1Storage = nullptr;  // capacity dx values, then capacity dy values
    int32_t* ring2Storage = nullptr;
    int32_t* ring1Dx = nullptr;
    int32_t* ring1Dy = nullptr;
    int32_t* ring2Dx = nullptr;
    int32_t* ring2Dy = nullptr;
    int64_t ring1Count = 0;
    int64_t ring2Count = 0;
    int64_t radius1 = 0;
    int64_t radius2 = 0;
    int64_t windowSize = 0;  // N
    int64_t capacity = 0;    // room for offsets per ring
    float* tentWindow = nullptr;      // N x N, row-major, peak 1.0 at (N/2, N/2)
    float* constantWindow = nullptr;  // N x N values of the set's constant
};

// An offset set whose ring 1 is also sorted into direction sectors (modulo pi, so an offset
// and its negation always share their sectors).
struct OrientedSearchOffsets : SearchOffsets {
    int32_t* sectorLists = nullptr;   // sectorCount lists of kSectorListCapacity ring-1 indices
    int32_t* sectorCounts = nullptr;  // valid entries of each list
    int64_t sectorCount = 0;
    int64_t stripRadius = 0;  // outer radius of the strip rule (radius1)
};

struct SADFilterStatics {
    OrientedSearchOffsets scale1;  // 16-sample blocks: radii 1..8, 8 sectors
    OrientedSearchOffsets scale2;  // 32-sample blocks: radii 2..16, 16 sectors
    SearchOffsets wide;            // the pattern analysis: radii 4..24
    OrientedSearchOffsets* sets[2] = {nullptr, nullptr};  // scale1, scale2 by scale index
};

// Rings: every (dx, dy) with innerRadius^2 <= dx^2 + dy^2 <= R (R + 1), rows of dy outer and
// dx inner, from -R to R. More offsets than capacity is a fatal check.
void initSearchOffsets(SearchOffsets& set, int64_t innerRadius, int64_t radius1, int64_t radius2,
                       int64_t constant, int64_t windowSize, int64_t capacity);
// initSearchOffsets with capacity 896, then the sector lists (overlap: each offset also
// joins the neighbouring sector on the side of its angle within its own sector).
void initOrientedSearchOffsets(OrientedSearchOffsets& set, int64_t innerRadius, int64_t radius1,
                               int64_t radius2, int64_t sectorCount, bool overlap, int64_t constant,
                               int64_t windowSize);
void destroySearchOffsets(SearchOffsets& set);
void destroyOrientedSearchOffsets(OrientedSearchOffsets& set);

// Builds the three members in order and sets sets[]; when a later member fails, the ones
// built are destroyed (newest first) and the exception continues.
void initSADFilterStatics(SADFilterStatics& record);

// The create and destroy operations of the global holder: a new built record (its memory
// freed again when building throws), and its teardown (wide member, scale 2, scale 1, the
// record itself); null is ignored.
SADFilterStatics* createSADFilterStatics();
void destroySADFilterStatics(SADFilterStatics* record);

template <>
void* SQStatic<SADFilterStatics>::create();
template <>
void SQStatic<SADFilterStatics>::destroy();

// The process-wide record (key 1000), built on first use.
SADFilterStatics& sadFilterStatics();

}  // namespace orvo
