#pragma once
// Constant dimensions of the noise analysis and of the channel filter: five analysis sets
// (set 0 to set 4) with their direction counts, angles, smoothing radii and region sizes.
#include <cstdint>

namespace orvo {

constexpr int kDirectionSets = 5;

// One smoothing radius group of a direction row (groups B, D and E).
struct DirectionRadiusGroup {
    int64_t radius;
    int64_t smoothingRadius;
    int64_t densityRadius;
    float densityFactor;
};
static_assert(sizeof(DirectionRadiusGroup) == 32);

// The 608-byte direction row of one set.
struct DirectionRow {
    uint8_t normalizeFirst;  // 1 for sets 3 and 4
    uint8_t zero[3];
    float coarseDirectionWeight;  // 1.0 for sets 0..2, 0.5 for sets 3 and 4
    float angle[16];              // radians
    int64_t perpendicular[16];    // direction perpendicular to pair[d] (or to d itself)
    int64_t pair[16];             // second direction to smooth along after d, -1 for none
    int64_t pairRadius[16];
    DirectionRadiusGroup groupB, groupD, groupE;
    int64_t areaB, borderB, areaD, borderD, areaE, borderE;
    int64_t count;  // directions 0..count-1 are used
};
static_assert(sizeof(DirectionRow) == 608);

// The per-set values outside the direction row.
struct DirectionSetInfo {
    int64_t regionMargin;  // margin by which the channel filter widens a level's region
    int64_t radiusA;
    bool twoPassA;
    int64_t areaA;
    int64_t borderA;
    bool patternPass;  // only set 4 runs the repeated-pattern pass
};

struct DirectionSetTable {
    DirectionSetInfo sets[kDirectionSets];
    DirectionRow rows[kDirectionSets];
};

const DirectionSetTable& directionSetTable();

// Per-band threshold factor of the noise analysis: 1.06 for band 0, 1 for the others.
extern const float bandThresholdFactor[5];

}  // namespace orvo
