/*
 * Scores one block against a list of displaced blocks and picks the displacements with the lowest
 * SADs, either from the whole list or from the best single direction sector. The plane-wide pass
 * extends the borders, then for each grid block refills one shared SAD array, selects a sector
 * from it and appends the block itself. Both selections find a threshold SAD by rank instead of
 * sorting, then walk the list again to collect offsets. They depend on kInvalidSad being larger
 * than any valid SAD, so that invalid candidates come last in ascending order.
 */
#include "temporal/block_candidate_matching.h"

#include <cstring>

#include "runtime/fatal_error.h"
#include "temporal/numeric_helpers.h"
#include "temporal/pattern_stage_cpu.h"
#include "temporal/sad_filter_statics.h"

namespace orvo {

namespace {

constexpr uint32_t kTagSelection = 0xA4B74C0;
constexpr uint32_t kTagSadArray = 0x26722FD;

// SADs as the signed values the rank selection counts (every SAD is at most 0x7FFFFFFF).
const int32_t* asInts(const uint32_t* sads) { return reinterpret_cast<const int32_t*>(sads); }

void putEntry(int8_t* list, int64_t i, int32_t dx, int32_t dy) {
    list[2 * i] = static_cast<int8_t>(dx);
    list[2 * i + 1] = static_cast<int8_t>(dy);
}

// Writes nothing when from has already reached k, so callers need not test for a full list.
void completeWithSelf(int8_t* list, int64_t from, int64_t k) {
    for (int64_t i = from; i < k; ++i) putEntry(list, i, 0, 0);
}

// The invalid count shifts ranks taken from the top of the list; maxValid is the upper bound of
// the rank searches, which keeps kInvalidSad from being returned as a threshold. With no valid SAD
// maxValid stays 0.
struct ValidStats {
    int64_t invalid = 0;
    uint32_t maxValid = 0;
};

ValidStats validStats(const uint32_t* sads, int64_t count) {
    ValidStats s;
    for (int64_t i = 0; i < count; ++i) {
        if (sads[i] == kInvalidSad) {
            ++s.invalid;
        } else if (sads[i] > s.maxValid) {
            s.maxValid = sads[i];
        }
    }
    return s;
}

// Sum of the a largest valid SADs, the a-th largest standing in for missing ones.
uint32_t worstSum(const uint32_t* sads, int64_t count, int64_t a, const ValidStats& s) {
    if (a <= 0) return 0;
    // Counted from above, the invalid markers come first, so the rank must step over them: with 3
    // invalid entries and a = 4, rank 6 asks for the seventh largest value, which is the fourth
    // largest valid one. With fewer than a valid entries the search returns 0, and the result is
    // the plain sum of the valid SADs.
    const uint32_t u = static_cast<uint32_t>(selectRankValue(asInts(sads), count, static_cast<int32_t>(a - 1 + s.invalid),
                                                             0, static_cast<int32_t>(s.maxValid), true));
    uint32_t sum = 0;
    int64_t above = 0;
    for (int64_t i = 0; i < count; ++i) {
        if (sads[i] != kInvalidSad && sads[i] > u) {
            sum += sads[i];
            ++above;
        }
    }
    // Values equal to u are added by multiplication, so ties cannot add too many: for 9, 7, 7, 7
    // and a = 3, u is 7, one value lies above it, and the sum is 9 + 7 * 2 = 23.
    return sum + static_cast<uint32_t>(static_cast<int64_t>(u) * (a - above));
}

}  // namespace

void blockSadCandidates(const PlaneBuffer& plane, int64_t x, int64_t y, uint32_t* sads, int64_t m, int64_t c,
                        int64_t d, PatternSadKernel sadKernel, PatternSadPairKernel sadPairKernel,
                        const int32_t* dx, const int32_t* dy, int64_t count) {
    const int64_t w = plane.width, h = plane.height;
    ORVO_CHECK(d >= 0 && d <= plane.border && x >= -plane.border && y >= -plane.border &&
                   x + c <= w + plane.border && y + c <= h + plane.border,
               0x26722F1u, static_cast<uint64_t>(x));
    const uint8_t* ref = planeByteAt(plane, x, y);
    const int64_t step = plane.stride;
    // A block's left edge may run from -d to w + d - c, for example -4 to 52 with w = 64, d = 4
    // and c = 16. If the reference position moved by m in each direction stays in range, no offset
    // can leave it. This holds only while m really bounds every |dx| and |dy| in the list.
    const bool allValid = x - m >= -d && x + m <= w + d - c && y - m >= -d && y + m <= h + d - c;
    auto valid = [&](int64_t i) {
        if (allValid) {
            ORVO_DEBUG_ASSERT(dx[i] >= -m && dx[i] <= m && dy[i] >= -m && dy[i] <= m);
            return true;
        }
        const int64_t cx = x + dx[i], cy = y + dy[i];
        return cx >= -d && cx <= w + d - c && cy >= -d && cy <= h + d - c;
    };
    auto candidate = [&](int64_t i) { return ref + dy[i] * step + dx[i]; };
    int64_t i = 0;
    for (; i + 1 < count; i += 2) {
        const bool v0 = valid(i), v1 = valid(i + 1);
        // The pair kernel reads both candidates, so it runs only when both are valid; a mixed pair
        // is scored one at a time to avoid reading outside the extended image.
        if (v0 && v1) {
            sadPairKernel(candidate(i), candidate(i + 1), ref, step, sads + i);
        } else {
            sads[i] = v0 ? sadKernel(candidate(i), ref, step) : kInvalidSad;
            sads[i + 1] = v1 ? sadKernel(candidate(i + 1), ref, step) : kInvalidSad;
        }
    }
    // An odd count leaves one candidate without a partner.
    if (i < count) sads[i] = valid(i) ? sadKernel(candidate(i), ref, step) : kInvalidSad;
}

void selectBestCandidates(PatternStageCpu& stage, const uint32_t* sads, int8_t* list, int64_t k, int64_t a,
                          int64_t b, int64_t e, uint32_t* sumBest, uint32_t* sumWorst, const int32_t* dx,
                          const int32_t* dy, int64_t count) {
    const ValidStats s = validStats(sads, count);
    uint32_t best = 0;
    // Without a spacing rule one rank search is enough. If fewer than k SADs are valid, t becomes
    // the largest valid one, and the entries left over are filled with (0, 0).
    if (e < 2) {
        const uint32_t t = static_cast<uint32_t>(
            selectRankValue(asInts(sads), count, static_cast<int32_t>(k - 1), 0, static_cast<int32_t>(s.maxValid), false));
        int64_t n = 0;
        // Everything below t goes in first, so that ties at t cannot take the place of better
        // matches. The list is therefore not sorted by SAD.
        for (int64_t i = 0; i < count && n < k; ++i) {
            if (sads[i] < t) {
                putEntry(list, n++, dx[i], dy[i]);
                best += sads[i];
            }
        }
        // This must run before the ties are written, while n still counts only the SADs below t.
        // For 5, 9, 9 and k = 2, t is 9, n is 1 and best becomes 5 + 9 = 14.
        if (n < k) best += t * static_cast<uint32_t>(k - n);
        for (int64_t i = 0; i < count && n < k; ++i)
            if (sads[i] == t) putEntry(list, n++, dx[i], dy[i]);
        completeWithSelf(list, n, k);
    } else {
        // The grid covers offsets from -b to b plus a margin of e - 1 on each side, so marking
        // around an outermost pick needs no clipping. With b = 8 and e = 3, E is 21 and centre is
        // 10; a pick at dx = 8 marks columns 16 to 20, the last ones.
        const int64_t E = 2 * b + 2 * e - 1;
        const int64_t centre = b + e - 1;
        // The offsets index the grid directly, so one beyond b could read or mark cells outside
        // it.
        for (int64_t i = 0; i < count; ++i)
            ORVO_CHECK(dx[i] >= -b && dx[i] <= b && dy[i] >= -b && dy[i] <= b, 0xA4B74C1u, static_cast<uint64_t>(i));
        ORVO_CHECK(b >= 0 && E <= 4096 && count > 0, 0xA4B74C2u, static_cast<uint64_t>(E));
        ScopedStackPushes scratch(*stage.stack);
        uint8_t* grid = nullptr;
        scratch.push(kTagSelection, {{grid, E * E}});
        std::memset(grid, 0, static_cast<size_t>(E * E));
        for (int64_t n = 0; n < k; ++n) {
            uint32_t smallest = kInvalidSad;
            int64_t choice = 0;
            for (int64_t i = 0; i < count; ++i) {
                if (grid[(centre + dy[i]) * E + centre + dx[i]] == 0 && sads[i] < smallest) {
                    smallest = sads[i];
                    choice = i;
                }
            }
            putEntry(list, n, dx[choice], dy[choice]);
            best += sads[choice];
            const int64_t cy = centre + dy[choice], cx = centre + dx[choice];
            // Blocks the square of side 2e - 1 around the pick, the pick's own cell included. For
            // e = 2 that is 3 x 3 cells, so the nearest cell still free is 2 away.
            for (int64_t yy = cy - (e - 1); yy <= cy + (e - 1); ++yy)
                std::memset(grid + yy * E + cx - (e - 1), 1, static_cast<size_t>(2 * e - 1));
        }
    }
    *sumBest = best;
    *sumWorst = worstSum(sads, count, a, s);
}

void selectBestSector(PatternStageCpu& stage, const uint32_t* sads, int8_t* list, int32_t* sector, int64_t k,
                      const PatternScaleParams& p) {
    const OrientedSearchOffsets& m = *sadFilterStatics().sets[p.scaleIndex];
    ScopedStackPushes scratch(*stage.stack);
    uint32_t* values = nullptr;
    scratch.push(kTagSelection, {{values, kSectorListCapacity * 4}});
    *sector = -1;
    // As a starting value this also sets a limit: a sector is accepted only if its sum is below
    // kInvalidSad.
    int64_t best = kInvalidSad;
    uint32_t keptT = 0;
    for (int64_t c = 0; c < p.sectorCount; ++c) {
        const int64_t n = m.sectorCounts[c];
        ORVO_CHECK_MSG(n >= 0 && n <= kSectorListCapacity, "direction sector list overflow", 0xA4B74C3u,
                       static_cast<uint64_t>(c));
        const int32_t* entries = m.sectorLists + c * kSectorListCapacity;
        int64_t valid = 0;
        uint32_t maxValid = 0;
        for (int64_t i = 0; i < n; ++i) {
            ORVO_DEBUG_ASSERT(entries[i] >= 0 && entries[i] < m.ring1Count);
            values[i] = sads[entries[i]];
            if (values[i] != kInvalidSad) {
                ++valid;
                if (values[i] > maxValid) maxValid = values[i];
            }
        }
        // With sectorMatchCount 16, k is 15 and a sector needs 30 valid entries. Passing this test
        // also guarantees that t below is a true k-th smallest SAD and not the upper bound of the
        // search.
        if (valid < 2 * k) continue;
        const uint32_t t = static_cast<uint32_t>(
            selectRankValue(asInts(values), n, static_cast<int32_t>(k - 1), 0, static_cast<int32_t>(maxValid), false));
        // Signed 64-bit: ties beyond k make (k - number) negative.
        int64_t sum = 0, number = 0;
        for (int64_t i = 0; i < n; ++i) {
            if (values[i] <= t) {
                sum += values[i];
                ++number;
            }
        }
        // Takes surplus ties out again: for 4, 6, 6, 6 and k = 3, t is 6, sum is 22 and number is
        // 4, so S = 22 - 6 = 16, which is 4 + 6 + 6.
        const int64_t S = sum + static_cast<int64_t>(t) * (k - number);
        if (S < best) {
            best = S;
            *sector = static_cast<int32_t>(c);
            keptT = t;
        }
    }
    // By now values holds the last sector examined, not the winner, so the list is rebuilt from
    // sads with the threshold kept for the winning sector.
    int64_t written = 0;
    if (*sector >= 0) {
        const int64_t n = m.sectorCounts[*sector];
        const int32_t* entries = m.sectorLists + *sector * kSectorListCapacity;
        for (int64_t i = 0; i < n && written < k; ++i)
            if (sads[entries[i]] < keptT) putEntry(list, written++, m.ring1Dx[entries[i]], m.ring1Dy[entries[i]]);
        for (int64_t i = 0; i < n && written < k; ++i)
            if (sads[entries[i]] == keptT) putEntry(list, written++, m.ring1Dx[entries[i]], m.ring1Dy[entries[i]]);
    }
    completeWithSelf(list, written, k);
}

void buildSectorMatchLists(PatternStageCpu& stage, PlaneBuffer& plane, int8_t* const* lists, int32_t* sectors,
                           const PatternScaleParams& p) {
    const int64_t w = stage.width, h = stage.height;
    const int64_t n = p.blockSize, q = n / 4;
    ORVO_CHECK(patternScaleFits(p, w, h) && plane.width == w && plane.height == h && plane.border >= q,
               0x26722F2u, static_cast<uint64_t>(n));
    const OrientedSearchOffsets& m = *sadFilterStatics().sets[p.scaleIndex];
    // Must come before the first SAD, because blocks and candidates reach up to q samples outside
    // the image.
    extendPlaneBorders(&plane, q);
    ScopedStackPushes scratch(*stage.stack);
    uint32_t* sads = nullptr;
    scratch.push(kTagSadArray, {{sads, m.ring1Count * 4}});
    const PatternBlockGrid g = patternBlockGrid(p, w, h);
    // The last entry of each list is reserved for the block itself, so the selection fills one
    // fewer.
    const int64_t k = p.sectorMatchCount - 1;
    for (int64_t Y = 0, b = 0; Y < g.ny; ++Y) {
        const int64_t y0 = patternBlockX0(g, Y, h);
        for (int64_t X = 0; X < g.nx; ++X, ++b) {
            const int64_t x0 = patternBlockX0(g, X, w);
            // The compared N x N block is centred on its N/2 cell, hence the shift by q: for N =
            // 16 the cell at 0 is matched with samples -4 to 11. The kernels must be those for
            // size n, since they take no size argument.
            blockSadCandidates(plane, x0 - q, y0 - q, sads, p.sectorSearchRadius, n, q, p.sadKernel, p.sadPairKernel,
                               m.ring1Dx, m.ring1Dy, m.ring1Count);
            selectBestSector(stage, sads, lists[b], &sectors[b], k, p);
            putEntry(lists[b], k, 0, 0);
        }
    }
}

}  // namespace orvo
