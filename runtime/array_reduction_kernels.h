/*
 * Runs the array loops a vector at a time and packs pointers to them into tables. The functions
 * named Blocks cover whole vectors only: they merge into the result passed by pointer and return
 * how many elements they handled, and the caller must finish the rest from that index. The chunk
 * sum and the block RMS return complete results. The unnamed namespace gives each including source
 * its own copies, which the linker cannot merge across instruction sets.
 */
#pragma once
// Reductions and searches over float and int32 arrays, written once over the traits of
// runtime/simd_vec.h and instantiated per instruction set into the tables of
// runtime/float_array_tables.h.
#include <cstdint>

#include "runtime/float_array_tables.h"
#include "runtime/simd_vec.h"

namespace orvo {
namespace {

// Checks for 16 bytes at every vector width, and compiles to nothing when kAligned is false.
template <class VT>
void assertAlignedFor(const void* p) {
    if constexpr (VT::kAligned) ORVO_DEBUG_ASSERT(isAligned(p, 16));
    (void)p;
}

// Sum of the lanes, pairwise.
template <class VT>
float laneSum(typename VT::V v) {
    float t[VT::W];
    for (int i = 0; i < VT::W; ++i) t[i] = VT::lane(v, i);
    // Halves the width each round: four lanes become t0+t2 and t1+t3, then their sum. Another
    // order could round differently.
    for (int w = VT::W / 2; w >= 1; w /= 2)
        for (int i = 0; i < w; ++i) t[i] = t[i] + t[i + w];
    return t[0];
}

// Widens the range in *mn and *mx. Fewer than kBlock elements return 0 with both untouched, before
// the alignment check.
template <class VT>
int64_t minMaxBlocks(const float* src, int64_t n, float* mn, float* mx) {
    constexpr int kSteps = VT::W == 8 ? 2 : 1;  // AVX 16 per step, SSE 4
    constexpr int kBlock = kSteps * VT::W;
    if (n < kBlock) return 0;
    assertAlignedFor<VT>(src);
    typename VT::V lo[kSteps], hi[kSteps];
    // Seeding each lane with the incoming range lets results carry over from earlier calls.
    for (int s = 0; s < kSteps; ++s) lo[s] = VT::set1(*mn), hi[s] = VT::set1(*mx);
    int64_t i = 0;
    for (; i + kBlock <= n; i += kBlock) {
        for (int s = 0; s < kSteps; ++s) {
            auto x = VT::load(src + i + s * VT::W);
            // x first: an unordered comparison keeps the accumulator, so NaNs are skipped.
            lo[s] = VT::min(x, lo[s]);
            hi[s] = VT::max(x, hi[s]);
        }
    }
    for (int s = 0; s < kSteps; ++s)
        for (int l = 0; l < VT::W; ++l) {
            *mn = minf(VT::lane(lo[s], l), *mn);
            *mx = maxf(VT::lane(hi[s], l), *mx);
        }
    return i;
}

// Sums the elements, or their squared distances from mean; mean is ignored without squares. For 1
// and 3 with mean 2 that gives 4 or 2. Here the tail is included, and n = 0 gives 0.
template <class VT>
float chunkSumKernel(const float* src, int64_t n, float mean, bool squares) {
    assertAlignedFor<VT>(src);
    const auto m = VT::set1(mean);
    auto term = [&](auto x) {
        if (!squares) return x;
        auto d = VT::sub(x, m);
        return VT::mul(d, d);
    };
    // Two accumulators let the additions overlap instead of each waiting for the last. Their split
    // also fixes the rounding of the sum.
    auto acc0 = VT::zero(), acc1 = VT::zero();
    int64_t i = 0;
    for (; i + 2 * VT::W <= n; i += 2 * VT::W) {
        acc0 = VT::add(acc0, term(VT::load(src + i)));
        acc1 = VT::add(acc1, term(VT::load(src + i + VT::W)));
    }
    float sum = laneSum<VT>(VT::add(acc0, acc1));
    for (; i < n; ++i) {
        float d = squares ? src[i] - mean : src[i];
        sum += squares ? d * d : d;
    }
    return sum;
}

// Adds to *count rather than replacing it. With four lanes and n = 23, the first loop takes 16,
// the second 4, and 20 is returned.
template <class VT>
int64_t countAtMostBlocks(const float* src, float t, int64_t n, int64_t* count) {
    assertAlignedFor<VT>(src);
    const auto tv = VT::set1(t);
    constexpr int kBlock = 16;
    int64_t i = 0, c = 0;
    for (; i + kBlock <= n; i += kBlock)
        for (int s = 0; s < kBlock / VT::W; ++s)
            c += maskBitCount(VT::movemask(VT::cmple(VT::load(src + i + s * VT::W), tv)));
    for (; i + VT::W <= n; i += VT::W) c += maskBitCount(VT::movemask(VT::cmple(VT::load(src + i), tv)));
    *count += c;
    return i;
}

// Root mean square deviation from mean over 32 by 32 floats. The row step is in bytes, so rows may
// have padding between them, and the loads need no alignment.
template <class VT>
float rmsBlock32Kernel(const float* block, int64_t rowStepBytes, float mean) {
    const auto m = VT::set1(mean);
    typename VT::V acc[2] = {VT::zero(), VT::zero()};
    const char* row = reinterpret_cast<const char*>(block);
    for (int y = 0; y < 32; ++y, row += rowStepBytes) {
        const float* p = reinterpret_cast<const float*>(row);
        // Columns 0-7 and 16-23 go to one accumulator, 8-15 and 24-31 to the other.
        for (int seg = 0; seg < 4; ++seg)
            for (int v = 0; v < 8 / VT::W; ++v) {
                auto d = VT::sub(VT::loadu(p + seg * 8 + v * VT::W), m);
                acc[seg & 1] = VT::add(acc[seg & 1], VT::mul(d, d));
            }
    }
    // 1/1024 divides by the 32 * 32 elements; as a power of two it adds no rounding error in the
    // normal range.
    const auto scale = VT::set1(1.0f / 1024.0f);
    float s = laneSum<VT>(VT::add(VT::mul(acc[0], scale), VT::mul(acc[1], scale)));
    return sqrtf1(s);
}

template <class VT>
ReductionTable makeReductionTable() {
    // The pointers are matched by position, so their order must follow the table's members.
    return ReductionTable{&minMaxBlocks<VT>, &chunkSumKernel<VT>, &countAtMostBlocks<VT>,
                          &rmsBlock32Kernel<VT>};
}

// Integer searches. Above: x > t; Below: x < t (counted through the comparison mask).
template <class VI, bool Above>
int64_t countBeyondBlocks(const int32_t* src, int32_t t, int64_t n, int64_t* count) {
    const auto tv = VI::set1(t);
    // Swapping the operands turns the one greater-than comparison into less-than. Elements equal
    // to t count in neither direction.
    auto beyond = [&](auto x) { return Above ? VI::cmpgt(x, tv) : VI::cmpgt(tv, x); };
    int64_t i = 0, c = 0;
    for (; i + 2 * VI::W <= n; i += 2 * VI::W)
        c += maskBitCount(VI::movemask(beyond(VI::loadu(src + i)))) +
             maskBitCount(VI::movemask(beyond(VI::loadu(src + i + VI::W))));
    for (; i + VI::W <= n; i += VI::W) c += maskBitCount(VI::movemask(beyond(VI::loadu(src + i))));
    *count += c;
    return i;
}

// Distance to the bound as an unsigned value: bound - x for AtMost (x <= bound qualifies),
// x - bound for AtLeast; all ones for an element on the wrong side (signed comparison).
template <class VI, bool AtMost>
int64_t minDistanceBlocks(const int32_t* src, int32_t bound, int64_t n, uint32_t* minDistance) {
    // With AtMost and bound 10, x = 7 gives 3, while x = 12 gives -2 OR all ones, which is
    // 0xFFFFFFFF. The subtraction may wrap: bound 2000000000 and x = -2000000000 still give
    // 4000000000 as an unsigned value.
    const auto bv = VI::set1(bound);
    auto distance = [&](auto x) {
        return AtMost ? VI::bor(VI::sub(bv, x), VI::cmpgt(x, bv)) : VI::bor(VI::sub(x, bv), VI::cmpgt(bv, x));
    };
    // All ones is the largest unsigned value, so any real distance replaces it.
    auto acc0 = VI::set1(-1), acc1 = VI::set1(-1);
    int64_t i = 0;
    for (; i + 2 * VI::W <= n; i += 2 * VI::W) {
        acc0 = VI::minu(acc0, distance(VI::loadu(src + i)));
        acc1 = VI::minu(acc1, distance(VI::loadu(src + i + VI::W)));
    }
    for (; i + VI::W <= n; i += VI::W) acc0 = VI::minu(acc0, distance(VI::loadu(src + i)));
    acc0 = VI::minu(acc0, acc1);
    // Starts from the caller's value, so a smaller distance found earlier survives.
    uint32_t m = *minDistance;
    for (int l = 0; l < VI::W; ++l) m = VI::lane(acc0, l) < m ? VI::lane(acc0, l) : m;
    *minDistance = m;
    return i;
}

// Leaves the distance entries null and minDistanceBlocks uninstantiated, so VI needs no unsigned
// minimum.
template <class VI>
IntSearchTable makeIntCountTable() {
    return IntSearchTable{&countBeyondBlocks<VI, true>, &countBeyondBlocks<VI, false>, nullptr, nullptr};
}

// Adds the two distance searches to the counting table; VI must provide minu for this.
template <class VI>
IntSearchTable makeIntSearchTable() {
    IntSearchTable t = makeIntCountTable<VI>();
    t.minDistanceAtMost = &minDistanceBlocks<VI, true>;
    t.minDistanceAtLeast = &minDistanceBlocks<VI, false>;
    return t;
}

}  // namespace
}  // namespace orvo
