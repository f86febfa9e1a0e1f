/*
 * Builds, once, the constant table that describes five analysis sets with 0 to 16 directions, and
 * hands out a reference to it. Each row lists its directions together with indices into the same
 * row: a second direction to smooth along and a perpendicular one. Entries a set does not use stay
 * zero, which is also a valid index, so readers have to go by count.
 */
#include "filter/direction_set_table.h"

namespace orvo {

const float bandThresholdFactor[5] = {1.06f, 1.0f, 1.0f, 1.0f, 1.0f};

namespace {

// The horizontal, the directions whose tangent is 1/4, 1/2, 3/4, 1, 4/3, 2 and 4, the
// vertical, and the mirror images of the seven oblique ones.
constexpr float kSixteenAngles[16] = {0.0f,       0.24497867f, 0.4636476f, 0.6435011f,
                                      0.7853982f, 0.9272952f,  1.1071488f, 1.3258177f,
                                      1.5707964f, 1.815775f,   2.0344439f, 2.2142975f,
                                      2.3561945f, 2.4980915f,  2.6779451f, 2.896614f};
constexpr int64_t kSixteenPairs[16] = {0, 0, 0, 4, 4, 4, 8, 8, 8, 8, 8, 12, 12, 12, 0, 0};
constexpr int64_t kSixteenPairRadii[16] = {2, 2, 1, 2, 2, 2, 1, 2, 2, 2, 1, 2, 2, 2, 1, 2};
constexpr int64_t kSixteenPerpendicular[16] = {8, 8, 8, 12, 12, 12, 0, 0, 0, 0, 0, 4, 4, 4, 8, 8};

constexpr DirectionRadiusGroup kGroupB{4, 1, 8, 0.08f};
constexpr DirectionRadiusGroup kGroupD{6, 2, 12, 0.053f};
constexpr DirectionRadiusGroup kGroupE{12, 2, 24, 0.026f};

DirectionRow emptyRow() {
    DirectionRow r{};
    return r;
}

DirectionSetTable buildTable() {
    DirectionSetTable t{};
    t.sets[0] = {2, 0, false, 0, 0, false};
    t.sets[1] = {4, 0, false, 0, 0, false};
    t.sets[2] = {4, 4, false, 16, 4, false};
    t.sets[3] = {8, 4, true, 36, 6, false};
    t.sets[4] = {32, 4, true, 36, 6, true};

    DirectionRow& r0 = t.rows[0] = emptyRow();
    // Index 0 names a real direction, so having no pair must be written as -1. The count stays 0
    // here, so the set uses no direction.
    r0.pair[0] = -1;
    r0.pairRadius[0] = 1;

    DirectionRow& r1 = t.rows[1] = emptyRow();
    r1.coarseDirectionWeight = 1.0f;
    const float four[4] = {0.0f, 1.5707964f, 0.7853982f, 2.3561945f};
    const int64_t perp1[4] = {1, 0, 3, 2};
    for (int d = 0; d < 4; ++d) {
        r1.angle[d] = four[d];
        r1.perpendicular[d] = perp1[d];
        r1.pair[d] = -1;
        r1.pairRadius[d] = 1;
    }
    r1.groupB = kGroupB;
    r1.areaB = 6;
    r1.borderB = 4;
    r1.count = 4;

    DirectionRow& r2 = t.rows[2] = emptyRow();
    r2.coarseDirectionWeight = 1.0f;
    const float eight[8] = {0.0f, 1.5707964f, 0.7853982f, 2.3561945f, 0.4636476f, 2.0344439f, 1.1071488f, 2.6779451f};
    // Directions 4 to 7 pair with an axis. Direction 5 (2.0344 rad) pairs with 1, the vertical,
    // and its perpendicular entry is therefore 0, the horizontal.
    const int64_t pair2[8] = {-1, -1, -1, -1, 0, 1, 1, 0};
    const int64_t perp2[8] = {1, 0, 3, 2, 1, 0, 0, 1};
    for (int d = 0; d < 8; ++d) {
        r2.angle[d] = eight[d];
        r2.perpendicular[d] = perp2[d];
        r2.pair[d] = pair2[d];
        r2.pairRadius[d] = 1;
    }
    r2.groupB = kGroupB;
    r2.areaB = 8;
    r2.borderB = 4;
    r2.count = 8;

    for (int s = 3; s <= 4; ++s) {
        DirectionRow& r = t.rows[s] = emptyRow();
        r.normalizeFirst = 1;
        r.coarseDirectionWeight = 0.5f;
        for (int d = 0; d < 16; ++d) {
            r.angle[d] = kSixteenAngles[d];
            r.perpendicular[d] = kSixteenPerpendicular[d];
            r.pair[d] = kSixteenPairs[d];
            r.pairRadius[d] = kSixteenPairRadii[d];
        }
        r.groupB = kGroupB;
        r.groupD = kGroupD;
        r.areaB = 16;
        r.borderB = 4;
        r.areaD = 24;
        r.borderD = 6;
        r.count = 16;
    }
    // Group E is filled for set 4 alone; in row 3 it remains all zero.
    t.rows[4].groupE = kGroupE;
    t.rows[4].areaE = 48;
    t.rows[4].borderE = 12;
    return t;
}

}  // namespace

const DirectionSetTable& directionSetTable() {
    static const DirectionSetTable table = buildTable();
    return table;
}

}  // namespace orvo
