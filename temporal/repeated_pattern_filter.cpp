/*
 * Removes the self-similar component of a band by repeatedly subtracting a weighted average of its
 * matching blocks. Plane S carries the remainder through both block scales, so the second scale
 * works on what the first has left. Within a scale, T is S averaged along the matches found on the
 * guide, the weights and ring lists are computed once from T, and U is the weighted average of T
 * that is taken off S. Output is written in the final blend, or by the early copy for a band
 * without analysis.
 */
#include "temporal/repeated_pattern_filter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "filter/noise_parameters.h"
#include "filter/terminate_notifier.h"
#include "runtime/fatal_error.h"
#include "runtime/float_array_ops.h"
#include "temporal/block_candidate_matching.h"
#include "temporal/pattern_plane_helpers.h"
#include "temporal/pattern_stage_cpu.h"
#include "temporal/sad_filter_statics.h"

namespace orvo {

namespace {

constexpr uint32_t kTagFilter = 0x26733FD;
constexpr uint32_t kTagWeights = 0x26722FD;
constexpr int64_t kListBytes = 64;  // 32 entries: room for the lists of either scale

bool stopRequested(const PatternStageCpu& stage) {
    return stage.terminateNotifier != nullptr && stage.terminateNotifier->cancelRequested(0);
}

// Below 1 the distance to 1 is halved, from 1 on the value passes through: 0.4 gives 0.7 and 3
// gives 3. An input of -1 or less gives 0 or less, which computeMatchWeights treats as full
// weight.
float strengthDivisor(float a) {
    if (a < 1.0f) return 1.0f + 0.5f * (a - 1.0f);
    if (a > 1.0f) return (a - 1.0f) + 1.0f;
    return a;
}

// a = a - b over the image rows of two planes of one geometry.
void subtractPlanes(PlaneBuffer& a, const PlaneBuffer& b) {
    for (int64_t y = 0; y < a.height; ++y) {
        // The borders are not touched, so those of a are out of date afterwards and must be
        // extended again before a serves as a source of displaced blocks.
        float* row = planeFloatAt(a, 0, y);
        subtractArrays(row, planeFloatAt(b, 0, y), row, a.width);
    }
}

// The neighbourhood confirmation of the block weights.
void confirmWeights(const PatternBlockGrid& g, float* weights, const int32_t* sectors, float* A, float* B, float* C,
                    const PatternScaleParams& p) {
    const int64_t rn = p.neighbourRadius;
    const float tolerance = static_cast<float>(p.sectorTolerance);
    for (int64_t Y = 0; Y < g.ny; ++Y) {
        for (int64_t X = 0; X < g.nx; ++X) {
            const int64_t i = Y * g.nx + X;
            float sum = A[i];
            float agreement = 0.0f;
            int64_t n = 0;
            for (int64_t y = std::max<int64_t>(0, Y - rn); y <= std::min(g.ny - 1, Y + rn); ++y) {
                for (int64_t x = std::max<int64_t>(0, X - rn); x <= std::min(g.nx - 1, X + rn); ++x) {
                    const int64_t j = y * g.nx + x;
                    if (j == i) continue;
                    sum += A[j];
                    // A neighbour of the same sector counts with its full weight, one that is
                    // tolerance or more sectors away with none. With tolerance 4, sectors 3 and 5
                    // differ by 0.5 and half of A[j] is added.
                    const float diff = static_cast<float>(std::abs(sectors[i] - sectors[j])) / tolerance;
                    agreement += (1.0f - std::min(diff, 1.0f)) * A[j];
                    ++n;
                }
            }
            C[i] = sum / static_cast<float>(n + 1);
            // A block without neighbours has no agreement.
            B[i] = n > 0 ? agreement / static_cast<float>(n) : 0.0f;
        }
    }
    // D is the neighbour count of a full window, 8 for radius 1. Dividing by it turns the
    // agreement limits from a number of neighbours into a mean: a limit of 2 becomes 0.25.
    const float D = static_cast<float>((2 * rn + 1) * (2 * rn + 1) - 1);
    // A is overwritten here, which has to wait until the loop above has read the raw weights of
    // all neighbours.
    remapRangeArray(C, A, 0.5f * p.neighbourLevel, p.neighbourLevel, 0.0f, 1.0f, g.count);
    remapRangeArray(B, B, static_cast<float>(p.agreementLow) / D, static_cast<float>(p.agreementHigh) / D, 0.0f, 1.0f,
                    g.count);
    // Either a high mean weight nearby or agreeing sectors is enough to confirm a block.
    for (int64_t i = 0; i < g.count; ++i) weights[i] *= std::max(A[i], B[i]);
}

}  // namespace

void computeMatchWeights(PatternStageCpu& stage, PlaneBuffer& r, int8_t* const* lists, float* weights,
                         const int32_t* sectors, float lo, float hi, float aPrime, const PatternScaleParams& p) {
    const int64_t w = stage.width, h = stage.height;
    const int64_t N = p.blockSize, q = N / 4;
    ORVO_CHECK(patternScaleFits(p, w, h) && r.width == w && r.height == h && r.border >= q, 0x26722F3u,
               static_cast<uint64_t>(N));
    const OrientedSearchOffsets& m = *sadFilterStatics().sets[p.scaleIndex];
    const PatternBlockGrid g = patternBlockGrid(p, w, h);
    extendPlaneBorders(&r, q);
    ScopedStackPushes frames(*stage.stack);
    uint32_t* sads = nullptr;
    float *A = nullptr, *B = nullptr, *C = nullptr;
    frames.push(kTagWeights, {{sads, m.ring2Count * 4}, {A, g.count * 4}, {B, g.count * 4}, {C, g.count * 4}});
    const int64_t k = p.ringMatchCount - 1;
    for (int64_t Y = 0, i = 0; Y < g.ny; ++Y) {
        const int64_t y0 = patternBlockX0(g, Y, h);
        for (int64_t X = 0; X < g.nx; ++X, ++i) {
            const int64_t x0 = patternBlockX0(g, X, w);
            blockSadCandidates(r, x0 - q, y0 - q, sads, p.ringSearchRadius, N, q, p.sadKernel, p.sadPairKernel,
                               m.ring2Dx, m.ring2Dy, m.ring2Count);
            uint32_t sumBest = 0, sumWorst = 0;
            selectBestCandidates(stage, sads, lists[i], k, p.worstCount, p.ringSearchRadius, 0, &sumBest, &sumWorst,
                                 m.ring2Dx, m.ring2Dy, m.ring2Count);
            // The undisplaced block closes the list, so it takes part in its own average and the
            // list has ringMatchCount entries.
            lists[i][2 * k] = 0;
            lists[i][2 * k + 1] = 0;
            // An empty range would divide by zero below. The block's list is already complete, so
            // callers can still use it with weight 0.
            if (lo == hi) {
                weights[i] = 0.0f;
                A[i] = 0.0f;
                continue;
            }
            float x = 1.0f;  // aPrime <= 0: the ratio grows without bound
            if (aPrime > 0.0f) {
                // A larger aPrime lowers the ratio and with it the weight. With lo = 2 and hi = 4,
                // a ratio of 3 gives 0.5 and 5 gives 1. If all SADs are 0 the ratio is 0, so for 0
                // <= lo < hi a featureless block gets weight 0.
                const float ratio = static_cast<float>(k) * static_cast<float>(sumWorst) /
                                    (static_cast<float>(sumBest) + 0.00001f) / static_cast<float>(p.worstCount) /
                                    aPrime;
                x = (std::min(std::max(ratio, lo), hi) - lo) / (hi - lo);
            }
            A[i] = x;
            weights[i] = x;
        }
    }
    if (p.neighbourLevel > 0.0f) confirmWeights(g, weights, sectors, A, B, C, p);
}

void filterRepeatedPattern(PatternStageCpu& stage, const float* input, const float* guide, float* output, int64_t b,
                           const NoiseParameters& words, float a, float beta) {
    const int64_t w = stage.width, h = stage.height, n = w * h;
    ORVO_CHECK(b >= 0 && b < kNoiseBands, 0x26733F0u, static_cast<uint64_t>(b));
    if (words.patternScores[b][0] < 0.0f) {
        if (output != input) std::memcpy(output, input, static_cast<size_t>(n) * sizeof(float));
        return;
    }
    PlaneBuffer Q, R, S, T, U;
    for (PlaneBuffer* plane : {&Q, &R, &S, &T, &U}) clearPlaneBuffer(plane);
    initPlaneGeometry(&Q, w, h, 8, 1, 32);
    initPlaneGeometry(&R, w, h, 8, 1, 32);
    initPlaneGeometry(&S, w, h, 8, 4, 32);
    initPlaneGeometry(&T, w, h, 8, 4, 32);
    initPlaneGeometry(&U, w, h, 8, 4, 32);
    const int64_t c = ((w + 7) / 8) * ((h + 7) / 8);
    uint8_t *qMem = nullptr, *rMem = nullptr, *sMem = nullptr, *tMem = nullptr, *uMem = nullptr;
    float *packedA = nullptr, *packedB = nullptr, *weights = nullptr;
    int8_t *store1 = nullptr, *store2 = nullptr;
    int8_t **lists1 = nullptr, **lists2 = nullptr;
    int32_t* sectors = nullptr;
    const int64_t pointerBytes = c * static_cast<int64_t>(sizeof(int8_t*));
    ScopedStackPushes frames(*stage.stack);
    frames.push(kTagFilter, {{qMem, Q.byteSize},
                             {rMem, R.byteSize},
                             {sMem, S.byteSize},
                             {tMem, T.byteSize},
                             {uMem, U.byteSize},
                             {packedA, n * 4},
                             {packedB, n * 4},
                             {store1, c * kListBytes},
                             {lists1, pointerBytes},
                             {store2, c * kListBytes},
                             {lists2, pointerBytes},
                             {weights, c * 4},
                             {sectors, c * 4}});
    attachPlaneMemory(&Q, qMem);
    attachPlaneMemory(&R, rMem);
    attachPlaneMemory(&S, sMem);
    attachPlaneMemory(&T, tMem);
    attachPlaneMemory(&U, uMem);
    for (int64_t i = 0; i < c; ++i) {
        lists1[i] = store1 + i * kListBytes;
        lists2[i] = store2 + i * kListBytes;
    }

    addBoxMean3x3(stage, guide, packedB, packedA);
    stretchPlaneToBytes(packedB, Q);
    copyPlaneFromPacked(&S, input);
    const float aPrime = strengthDivisor(a);

    for (int k = 0; k < 2; ++k) {
        const PatternScaleParams& p = patternScaleParams[k];
        if (p.enabled == 0 || !patternScaleFits(p, w, h)) continue;
        const int64_t q = p.blockSize / 4;
        buildSectorMatchLists(stage, Q, lists1, sectors, p);
        // Returning at any of these checks leaves output as it was, since the loop works on
        // scratch planes alone.
        if (stopRequested(stage)) return;
        extendPlaneBorders(&S, q);
        accumulateMatchedBlocks(stage, S, T, stage.normPlane[k], lists1, p.sectorMatchCount, nullptr, p);
        copyPlaneToPacked(&T, packedA);
        stretchPlaneToBytes(packedA, R);
        const float K = words.patternMeasures[k][b];
        const float L = words.patternMeasures[2 + k][b];
        // The factors place the limits between the stored measures: K = 2, L = 6 and factors 0.25
        // and 0.75 give 3 and 5. Equal measures give lo = hi and thus zero weights.
        const float lo = K + p.lowFactor[b] * (L - K);
        const float hi = K + p.highFactor[b] * (L - K);
        computeMatchWeights(stage, R, lists2, weights, sectors, lo, hi, aPrime, p);
        if (stopRequested(stage)) return;
        // Round 0 uses the T computed above; round 1 averages the reduced S anew but keeps the
        // lists and weights.
        for (int round = 0; round < 2; ++round) {
            if (round == 1) {
                extendPlaneBorders(&S, q);
                accumulateMatchedBlocks(stage, S, T, stage.normPlane[k], lists1, p.sectorMatchCount, nullptr, p);
                if (stopRequested(stage)) return;
            }
            // The accumulation left unnormalised sums in T's borders, which must be replaced
            // before T is read as a source.
            extendPlaneBorders(&T, q);
            // The scaled plane accounts for ringMatchCount copies per block instead of
            // sectorMatchCount. It does not divide by the weights, so a weight of 0.5 everywhere
            // yields half the average, and less is subtracted.
            accumulateMatchedBlocks(stage, T, U, stage.scaledNormPlane[k], lists2, p.ringMatchCount, weights, p);
            if (stopRequested(stage)) return;
            subtractPlanes(S, U);
        }
    }
    copyPlaneToPacked(&S, packedA);
    blendArrays(input, packedA, output, 1.0f - beta, beta, n);
}

}  // namespace orvo
