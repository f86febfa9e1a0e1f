/*
 * Checks block matching from single SADs up to complete match lists. The first test compares
 * candidate SADs with a plain double loop; the next ones feed hand-made SAD arrays to the
 * selection functions, so ties, invalid entries and exclusion can be set up exactly. The last test
 * runs the whole search on a plane whose best matches are known in advance. The tests share a
 * fixture with a 64 x 64 stage on its own memory stack, and two of them check that no scratch
 * frame is left behind.
 */
#include "temporal/block_candidate_matching.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

#include "image/block_sad.h"
#include "pattern_test_planes.h"
#include "runtime/memory_stack.h"
#include "temporal/pattern_stage_cpu.h"
#include "temporal/sad_filter_statics.h"

namespace orvo {
namespace {

using test::OwnedPlane;

class BlockMatching : public ::testing::Test {
protected:
    GrowingMemoryStack stack;
    // Declared after the stack it uses, so it is destroyed first and can still hand its frames
    // back.
    ScopedPatternStage stage{64, 64, stack};
};

uint32_t directSad(const PlaneBuffer& p, int64_t ax, int64_t ay, int64_t bx, int64_t by, int64_t c) {
    uint32_t s = 0;
    for (int64_t y = 0; y < c; ++y)
        for (int64_t x = 0; x < c; ++x) s += std::abs(int(*planeByteAt(p, ax + x, ay + y)) - int(*planeByteAt(p, bx + x, by + y)));
    return s;
}

TEST_F(BlockMatching, CandidateSadsAndTheValidityEdge) {
    const int64_t w = 40, h = 36, d = 4, c = 16;
    OwnedPlane plane(w, h, d, 1);
    std::mt19937 rng(3);
    // The border is filled with random values too, because valid candidates may reach up to d
    // samples outside the image.
    for (int64_t y = -d; y < h + d; ++y)
        for (int64_t x = -d; x < w + d; ++x) plane.b(x, y) = static_cast<uint8_t>(rng());
    const PatternScaleParams& p = patternScaleParams[0];
    // From the reference at (0, 0): dx = -4 reaches x = -d (valid), dx = -5 is one past it;
    // x + dx = w + d - c = 28 is the last valid column, 29 the first invalid one.
    const int32_t dx[] = {-4, -5, 3, 28, 29, 0, 2};
    // In y, -4 is the last valid step into the border and -5 the first invalid one; 20 ends at row
    // 35, still inside the image.
    const int32_t dy[] = {0, 0, -4, 1, 1, -5, 20};
    const int64_t n = 7;
    uint32_t sads[n];
    blockSadCandidates(plane.plane, 0, 0, sads, 29, c, d, p.sadKernel, p.sadPairKernel, dx, dy, n);
    const bool valid[] = {true, false, true, true, false, false, true};
    for (int64_t i = 0; i < n; ++i) {
        if (valid[i]) {
            EXPECT_EQ(sads[i], directSad(plane.plane, dx[i], dy[i], 0, 0, c)) << i;
        } else {
            EXPECT_EQ(sads[i], kInvalidSad) << i;
        }
    }
    // Inside the fast square every candidate is measured.
    const int32_t ndx[] = {-3, 3, 0};
    const int32_t ndy[] = {2, -3, 3};
    // From (10, 10), displacements of at most 3 keep the 16-sample block within samples 7 to 28,
    // so no entry can be invalid.
    blockSadCandidates(plane.plane, 10, 10, sads, 3, c, d, p.sadKernel, p.sadPairKernel, ndx, ndy, 3);
    for (int64_t i = 0; i < 3; ++i) EXPECT_EQ(sads[i], directSad(plane.plane, 10 + ndx[i], 10 + ndy[i], 10, 10, c));
}

TEST_F(BlockMatching, SelectBestCandidatesWithoutExclusion) {
    const int32_t dx[] = {1, 2, 3, 4, 5};
    const int32_t dy[] = {-1, -2, -3, -4, -5};
    struct Case {
        std::vector<uint32_t> sads;
        int64_t k, a;
        std::vector<int> picks;  // candidate indices, -1 for the completing (0, 0)
        uint32_t sumBest, sumWorst;
    };
    // In the first case the two smallest SADs give 3 + 3 = 6 and the two largest 9 + 5 = 14. Picks
    // come in ascending order of SAD, and equal SADs keep their index order. A completing entry
    // counts as much as the largest valid SAD, which is the second 7 in 7 + 2 + 7; without any
    // valid SAD both sums are 0.
    const Case cases[] = {
        {{5, 3, 3, 9}, 2, 2, {1, 2}, 6, 14},
        {{5, 3, 3, 9}, 1, 1, {1}, 3, 9},
        {{5, 3, 3, 9}, 3, 4, {1, 2, 0}, 11, 20},
        // Fewer valid candidates than k: the list is completed with the block itself.
        {{7, kInvalidSad, 2, kInvalidSad}, 3, 2, {2, 0, -1}, 7 + 2 + 7, 9},
        {{kInvalidSad, kInvalidSad}, 2, 1, {-1, -1}, 0, 0},
    };
    for (const Case& c : cases) {
        int8_t list[16];
        // 99 is not among the displacements, so a slot that was not written, or one written past
        // the end, shows up.
        std::fill(std::begin(list), std::end(list), int8_t(99));
        // Starting at 1 makes the case that expects 0 prove that both sums are really stored.
        uint32_t best = 1, worst = 1;
        selectBestCandidates(*stage, c.sads.data(), list, c.k, c.a, 8, 0, &best, &worst, dx, dy,
                             static_cast<int64_t>(c.sads.size()));
        for (size_t i = 0; i < c.picks.size(); ++i) {
            const int pick = c.picks[i];
            EXPECT_EQ(list[2 * i], pick < 0 ? 0 : dx[pick]) << i;
            EXPECT_EQ(list[2 * i + 1], pick < 0 ? 0 : dy[pick]) << i;
        }
        EXPECT_EQ(list[2 * c.picks.size()], 99);  // nothing past k entries
        EXPECT_EQ(best, c.sumBest);
        EXPECT_EQ(worst, c.sumWorst);
    }
}

TEST_F(BlockMatching, ExclusionNeverPicksNeighbouringCells) {
    const SearchOffsets& wide = sadFilterStatics().wide;
    std::mt19937 rng(11);
    std::vector<uint32_t> sads(static_cast<size_t>(wide.ring1Count));
    for (int trial = 0; trial < 20; ++trial) {
        // Smooth SADs put the best candidates next to each other.
        const double cx = int(rng() % 41) - 20, cy = int(rng() % 41) - 20;
        // The distance to (cx, cy) is scaled by 10 and the noise is at most 4, so the noise only
        // reorders cells at equal distance and the SADs keep their single valley.
        for (int64_t i = 0; i < wide.ring1Count; ++i)
            sads[static_cast<size_t>(i)] =
                static_cast<uint32_t>(std::abs(wide.ring1Dx[i] - cx) + std::abs(wide.ring1Dy[i] - cy)) * 10 + rng() % 5;
        for (int64_t e : {2, 3}) {
            int8_t list[24];
            uint32_t best = 0, worst = 0;
            selectBestCandidates(*stage, sads.data(), list, 12, 12, 24, e, &best, &worst, wide.ring1Dx, wide.ring1Dy,
                                 wide.ring1Count);
            uint32_t sum = 0;
            for (int i = 0; i < 12; ++i) {
                for (int j = 0; j < i; ++j) {
                    // The distance is the larger of the two axis differences: with e = 2 the cells
                    // (0, 0) and (1, 1) exclude each other, while (0, 0) and (2, 0) may both be
                    // picked.
                    const int dist = std::max(std::abs(list[2 * i] - list[2 * j]), std::abs(list[2 * i + 1] - list[2 * j + 1]));
                    EXPECT_GE(dist, e) << "picks " << j << " and " << i;
                }
                // Maps each pick back to its SAD through the ring tables; a displacement that is
                // not in the ring would add nothing and make the sums differ.
                for (int64_t r = 0; r < wide.ring1Count; ++r)
                    if (wide.ring1Dx[r] == list[2 * i] && wide.ring1Dy[r] == list[2 * i + 1]) sum += sads[static_cast<size_t>(r)];
            }
            EXPECT_EQ(best, sum);
        }
    }
    // The two frames are the stage's own, so the selections must have popped whatever they pushed.
    EXPECT_EQ(stack.frameCount, 2);
}

// SADs over ring 1 of the 16-sample set with every entry invalid except the given sectors'.
struct SectorSads {
    // Has to come before sads, whose initializer reads m.ring1Count.
    const OrientedSearchOffsets& m = *sadFilterStatics().sets[0];
    std::vector<uint32_t> sads = std::vector<uint32_t>(static_cast<size_t>(m.ring1Count), kInvalidSad);
    // Values for the first count entries of sector c that are not set yet.
    void fill(int64_t c, int64_t count, uint32_t value) {
        // The sector lists lie in one flat array with a fixed stride; only the first
        // sectorCounts[c] slots of a sector are meaningful, and they hold indices into ring 1.
        const int32_t* list = m.sectorLists + c * kSectorListCapacity;
        for (int32_t i = 0; i < m.sectorCounts[c] && count > 0; ++i) {
            uint32_t& s = sads[static_cast<size_t>(list[i])];
            // Entries already set do not use up count, so a later call continues where an earlier
            // one stopped: 9 entries and then 1 more make 10.
            if (s == kInvalidSad) {
                s = value;
                --count;
            }
        }
    }
    bool inSector(int64_t c, int dx, int dy) const {
        const int32_t* list = m.sectorLists + c * kSectorListCapacity;
        for (int32_t i = 0; i < m.sectorCounts[c]; ++i)
            if (m.ring1Dx[list[i]] == dx && m.ring1Dy[list[i]] == dy) return true;
        return false;
    }
};

TEST_F(BlockMatching, SelectBestSectorSkipsSectorsWithTooFewValidEntries) {
    const PatternScaleParams& p = patternScaleParams[0];
    const int64_t k = 5;
    {
        SectorSads s;
        s.fill(4, 2 * k - 1, 1);  // one short of 2k: skipped
        int8_t list[2 * k];
        // A start value other than -1 shows that the function itself reports that no sector was
        // found.
        int32_t sector = 7;
        selectBestSector(*stage, s.sads.data(), list, &sector, k, p);
        EXPECT_EQ(sector, -1);
        for (int8_t v : list) EXPECT_EQ(v, 0);  // completed with the block itself
        s.fill(4, 1, 1);                        // now 2k
        selectBestSector(*stage, s.sads.data(), list, &sector, k, p);
        EXPECT_EQ(sector, 4);
        for (int64_t i = 0; i < k; ++i) EXPECT_TRUE(s.inSector(4, list[2 * i], list[2 * i + 1])) << i;
    }
    {
        // Equal sums: the lower sector wins.
        SectorSads s;
        s.fill(6, 2 * k, 3);
        s.fill(2, 2 * k, 3);
        int8_t list[2 * k];
        int32_t sector = -1;
        selectBestSector(*stage, s.sads.data(), list, &sector, k, p);
        EXPECT_EQ(sector, 2);
    }
    {
        // Many ties at t: more than k entries at or below t must not make the sum wrap.
        SectorSads s;
        // Fifteen zeros compete for five places here. An unsigned sum that wrapped below zero
        // would look huge and hand the win to sector 5.
        s.fill(1, 3 * k, 0);
        s.fill(5, 2 * k, 1);
        int8_t list[2 * k];
        int32_t sector = -1;
        selectBestSector(*stage, s.sads.data(), list, &sector, k, p);
        EXPECT_EQ(sector, 1);
    }
}

TEST_F(BlockMatching, SectorMatchListsFollowTheStructure) {
    // Rows of random values, constant along each row: horizontal displacements match exactly.
    const int64_t w = 64, h = 64;
    const PatternScaleParams& p = patternScaleParams[0];
    OwnedPlane plane(w, h, 8, 1);
    std::mt19937 rng(5);
    for (int64_t y = 0; y < h; ++y) {
        const uint8_t v = static_cast<uint8_t>(rng());
        for (int64_t x = 0; x < w; ++x) plane.b(x, y) = v;
    }
    const PatternBlockGrid g = patternBlockGrid(p, w, h);
    // Each list takes two bytes per match, dx then dy, and the lists lie back to back in one
    // store. The fill values 55 and -9 reveal entries that were never written.
    std::vector<int8_t> store(static_cast<size_t>(g.count * 2 * p.sectorMatchCount), 55);
    std::vector<int8_t*> lists;
    for (int64_t b = 0; b < g.count; ++b) lists.push_back(store.data() + b * 2 * p.sectorMatchCount);
    std::vector<int32_t> sectors(static_cast<size_t>(g.count), -9);
    buildSectorMatchLists(*stage, plane.plane, lists.data(), sectors.data(), p);
    for (int64_t b = 0; b < g.count; ++b) {
        const int8_t* list = lists[static_cast<size_t>(b)];
        // The last entry is the block itself, for edge blocks as well; only the entries before it
        // come from the search.
        EXPECT_EQ(list[2 * (p.sectorMatchCount - 1)], 0);
        EXPECT_EQ(list[2 * (p.sectorMatchCount - 1) + 1], 0);
        // Blocks away from the edges see every displacement of the ring.
        const int64_t X = b % g.nx, Y = b / g.nx;
        if (X < 1 || Y < 1 || X > g.nx - 2 || Y > g.ny - 2) continue;
        EXPECT_EQ(sectors[static_cast<size_t>(b)], 0) << b;
        // Since rows differ and columns do not, matches must have dy = 0, and dx = 0 may not
        // appear because the block already has its own entry.
        for (int64_t i = 0; i < p.sectorMatchCount - 1; ++i) {
            EXPECT_EQ(list[2 * i + 1], 0) << b << ": " << i;
            EXPECT_NE(list[2 * i], 0) << b << ": " << i;
        }
    }
    EXPECT_EQ(stack.frameCount, 2);
}

}  // namespace
}  // namespace orvo
