/*
 * Checks the tables of search offsets and weighting windows that sadFilterStatics() hands out as
 * one shared record, and a separate record that is created and destroyed by hand. Offsets sit in
 * parallel dx and dy arrays, and the sector lists refer to them by index, so the order of a ring
 * and its sector lists must change together.
 */
#include "temporal/sad_filter_statics.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace orvo {
namespace {

// Scans ring 1 only, which is enough because the test below requires ring 2 to hold the same
// offsets in the same order.
bool ringHas(const SearchOffsets& s, int dx, int dy) {
    for (int64_t i = 0; i < s.ring1Count; ++i)
        if (s.ring1Dx[i] == dx && s.ring1Dy[i] == dy) return true;
    return false;
}

TEST(SADFilterStatics, RingSizesMembersAndBoundaryOffsets) {
    SADFilterStatics& r = sadFilterStatics();
    EXPECT_EQ(&r, &sadFilterStatics());
    EXPECT_EQ(r.sets[0], &r.scale1);
    EXPECT_EQ(r.sets[1], &r.scale2);
    struct Case {
        const SearchOffsets* set;
        int64_t count, windowSize;
    };
    // For the first set, 225 integer points satisfy dx * dx + dy * dy <= 72, and leaving out (0,
    // 0) gives 224.
    const Case cases[] = {{&r.scale1, 224, 16}, {&r.scale2, 852, 32}, {&r.wide, 1840, 32}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.set->ring1Count, c.count);
        // This has to stop the test on a mismatch, because the loop below reads ring 2 up to the
        // same count.
        ASSERT_EQ(c.set->ring2Count, c.count);
        EXPECT_EQ(c.set->windowSize, c.windowSize);
        EXPECT_FALSE(ringHas(*c.set, 0, 0));
        for (int64_t i = 0; i < c.count; ++i) {
            EXPECT_EQ(c.set->ring1Dx[i], c.set->ring2Dx[i]);
            EXPECT_EQ(c.set->ring1Dy[i], c.set->ring2Dy[i]);
        }
    }
    EXPECT_TRUE(ringHas(r.scale1, 8, 2));   // 68 <= 72
    EXPECT_FALSE(ringHas(r.scale1, 8, 3));  // 73 > 72
    EXPECT_TRUE(ringHas(r.scale1, -1, 0));  // inner radius 1
    EXPECT_FALSE(ringHas(r.scale2, 1, 0));  // inner radius 2
    EXPECT_FALSE(ringHas(r.wide, 2, 2));    // 8 < 16
    EXPECT_TRUE(ringHas(r.wide, 4, 0));
    // Ring order: dy outer, dx inner.
    EXPECT_EQ(r.scale1.ring1Dy[0], -8);
    // In row dy = -8, 72 - 64 = 8 is left for dx * dx, so dx starts at -2.
    EXPECT_EQ(r.scale1.ring1Dx[0], -2);
}

TEST(SADFilterStatics, SectorListsHoldOffsetsWithTheirNegationsAndCoverTheRing) {
    for (const OrientedSearchOffsets* s : sadFilterStatics().sets) {
        std::set<int32_t> covered;
        for (int64_t c = 0; c < s->sectorCount; ++c) {
            const int32_t n = s->sectorCounts[c];
            ASSERT_GT(n, 0);
            ASSERT_LE(n, kSectorListCapacity);
            // All sectors share one flat array with a fixed stride: sector c starts at c *
            // kSectorListCapacity, and only its first n entries are read.
            const int32_t* list = s->sectorLists + c * kSectorListCapacity;
            std::set<std::pair<int, int>> offsets;
            for (int32_t i = 0; i < n; ++i) {
                ASSERT_GE(list[i], 0);
                ASSERT_LT(list[i], s->ring1Count);
                EXPECT_TRUE(offsets.insert({s->ring1Dx[list[i]], s->ring1Dy[list[i]]}).second) << "listed twice";
                covered.insert(list[i]);
            }
            for (const auto& [dx, dy] : offsets) EXPECT_TRUE(offsets.count({-dx, -dy})) << c << ": " << dx << "," << dy;
        }
        // The indices were checked to be in range, so equal sizes mean that each ring offset is in
        // at least one sector; sharing an offset between sectors is allowed.
        EXPECT_EQ(static_cast<int64_t>(covered.size()), s->ring1Count);
    }
    // The horizontal offsets lie in sector 0 of the 16-sample set.
    const OrientedSearchOffsets& s1 = sadFilterStatics().scale1;
    std::set<std::pair<int, int>> sector0;
    for (int32_t i = 0; i < s1.sectorCounts[0]; ++i)
        sector0.insert({s1.ring1Dx[s1.sectorLists[i]], s1.ring1Dy[s1.sectorLists[i]]});
    for (int dx = 1; dx <= 8; ++dx) EXPECT_TRUE(sector0.count({dx, 0}) && sector0.count({-dx, 0})) << dx;
    EXPECT_FALSE(sector0.count({0, 5}));
}

TEST(SADFilterStatics, TentAndConstantWindows) {
    const SADFilterStatics& r = sadFilterStatics();
    const float* tent = r.scale1.tentWindow;
    EXPECT_FLOAT_EQ(tent[8 * 16 + 8], 1.0f);
    // The weight falls by 1/8 per sample from the peak at row 8, column 8, so one step away gives
    // 0.875 and index 0, eight steps away, gives 0. In the 32-sample window the slope is 1/16, so
    // eight steps give 0.5.
    EXPECT_FLOAT_EQ(tent[8 * 16 + 9], 0.875f);
    EXPECT_FLOAT_EQ(tent[9 * 16 + 8], 0.875f);
    EXPECT_FLOAT_EQ(tent[0 * 16 + 5], 0.0f);
    EXPECT_FLOAT_EQ(tent[5 * 16 + 0], 0.0f);
    EXPECT_FLOAT_EQ(r.scale2.tentWindow[16 * 32 + 16], 1.0f);
    EXPECT_FLOAT_EQ(r.scale2.tentWindow[16 * 32 + 24], 0.5f);
    for (int i = 0; i < 16 * 16; ++i) EXPECT_EQ(r.scale1.constantWindow[i], 16.0f);
    for (int i = 0; i < 32 * 32; ++i) {
        EXPECT_EQ(r.scale2.constantWindow[i], 32.0f);
        // The wide set also has a 32-sample window but a constant of 24, so this value cannot be
        // derived from the window size.
        EXPECT_EQ(r.wide.constantWindow[i], 24.0f);
    }
}

TEST(SADFilterStatics, CreateAndDestroyOutsideTheGlobal) {
    SADFilterStatics* record = createSADFilterStatics();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->scale1.ring1Count, 224);
    // The pointers in sets must lead into this same record and not into the shared one.
    EXPECT_EQ(record->sets[1], &record->scale2);
    destroySADFilterStatics(record);  // AddressSanitizer reports leaks or double frees
    destroySADFilterStatics(nullptr);
}

}  // namespace
}  // namespace orvo
