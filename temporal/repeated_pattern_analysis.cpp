/*
 * Finds the displacement patterns that repeat across a band's guide plane, then measures how
 * self-similar the band is without them. Each pass scores search positions on a working copy of
 * the guide, stores the offsets of the best one in the noise parameters and subtracts that pattern
 * before the next pass. The band is then cleaned with the stored patterns, and both cleaned planes
 * go to the measurement, once per block scale. The helpers take the plane size from the shared
 * stage, so it must match the planes handed to them.
 */
#include "temporal/repeated_pattern_analysis.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "filter/approximate_quantile.h"
#include "filter/noise_parameters.h"
#include "image/block_sum.h"
#include "runtime/fatal_error.h"
#include "runtime/float_array_ops.h"
#include "temporal/block_candidate_matching.h"
#include "temporal/pattern_plane_helpers.h"
#include "temporal/pattern_stage_cpu.h"
#include "temporal/repeated_pattern_removal.h"
#include "temporal/sad_filter_statics.h"

namespace orvo {

namespace {

constexpr uint32_t kTagTiled = 0x82BE02;
constexpr uint32_t kTagAnalysis = 0x83A801;
constexpr uint32_t kTagMeasure = 0x84A8F2;
constexpr int64_t kPatternBlock = 32;
constexpr int64_t kPatternOffsets = 24;
constexpr int64_t kPatternPicks = 12;

// The 3 x 3 tiling of a packed w x h plane into a packed 3w x 3h plane.
void tile3x3(const float* src, float* dst, int64_t w, int64_t h) {
    const size_t row = static_cast<size_t>(w) * sizeof(float);
    for (int64_t y = 0; y < h; ++y)
        for (int64_t t = 0; t < 3; ++t) std::memcpy(dst + y * 3 * w + t * w, src + y * w, row);
    const size_t block = static_cast<size_t>(3 * w * h) * sizeof(float);
    std::memcpy(dst + 3 * w * h, dst, block);
    std::memcpy(dst + 6 * w * h, dst, block);
}

// Search positions along one side: ny = floor((h - 81) / 24) | 3, step floor((h - 81) / (ny - 1)).
struct SearchAxis {
    int64_t count, step;
};
// For the sides of 84 and more that reach it, setting the two low bits makes count at least 3, so
// count - 1 is never 0. Side 89 gives count 3 and step 4: positions 24, 28 and 32. No position
// exceeds side - 57, so a 32-sample block displaced by up to 24 stays inside the plane.
SearchAxis searchAxis(int64_t side) {
    const int64_t count = ((side - 81) / 24) | 3;
    return {count, (side - 81) / (count - 1)};
}

// The score of the 24 blocks of g displaced from (x, y), or a negative value when the blocks
// have (almost) no spread. a is a 32 x 32 accumulator.
float positionScore(const float* g, int64_t w, int64_t x, int64_t y, const int8_t* offsets, float* a) {
    const int64_t step = w * 4;
    float spread = 0.0f;
    for (int64_t i = 0; i < kPatternOffsets; ++i) {
        const float* block = g + (y + offsets[2 * i + 1]) * w + x + offsets[2 * i];
        const float m = blockSum32x32Float(block, step) * 0.0009765625f;
        const float v = rmsBlock32(block, step, m);
        spread += v * v;
    }
    // u is the spread that the mean of 24 unrelated blocks would have: with deviation d in each
    // block it is sqrt(24 d^2) / 24 = d / sqrt(24).
    const double u = std::sqrt(static_cast<double>(spread)) / 24.0;
    // Nearly flat blocks would make the division below unstable; the negative result cannot beat
    // the starting score of 0.
    if (u < 0.001) return -1.0f;
    std::memset(a, 0, kPatternBlock * kPatternBlock * sizeof(float));
    for (int64_t i = 0; i < kPatternOffsets; ++i) {
        const float* block = g + (y + offsets[2 * i + 1]) * w + x + offsets[2 * i];
        for (int64_t r = 0; r < kPatternBlock; ++r)
            addArrays(a + r * kPatternBlock, block + r * w, a + r * kPatternBlock, kPatternBlock);
    }
    scaleArray(a, a, 0.041666668f, kPatternBlock * kPatternBlock);
    // W is the spread of the actual mean block. Unrelated blocks give W near u and a score near 0;
    // 24 identical blocks give W = d, a ratio of sqrt(24) - 1 = 3.899 and a score of 1.
    const float W = stdDevAbout(a, meanArray(a, nullptr, 1024), nullptr, 1024);
    const float ratio = W / static_cast<float>(u) - 1.0f;
    return static_cast<float>(static_cast<double>(ratio) / 3.8989794855663558);
}

}  // namespace

// The smallest side accepted is 28, since 3 * 27 = 81 misses 83. One short side is enough to
// triple both: 100 x 60 is analysed as 300 x 180.
PatternAnalysisLayout patternAnalysisLayout(int64_t w, int64_t h) {
    PatternAnalysisLayout l{3 * std::min(w, h) >= 83, w < 89 || h < 89, w, h, 0.1f};
    if (l.tiled) {
        l.width = 3 * w;
        l.height = 3 * h;
        l.threshold = 0.15f;
    }
    return l;
}

void analyzeRepeatedPattern(PatternStageCpu& stage, const float* band, const float* guide, int64_t w, int64_t h,
                            int64_t b, NoiseParameters& words) {
    ORVO_CHECK(b >= 0 && b < kNoiseBands, 0x83A802u, static_cast<uint64_t>(b));
    // The caller has just sized the stage to the band.
    if (!patternAnalysisLayout(stage.width, stage.height).analysed) return;
    resizePatternStage(stage, w, h);
    const PatternAnalysisLayout layout = patternAnalysisLayout(w, h);
    ScopedStackPushes frames(*stage.stack);
    if (layout.tiled) {
        // This has to precede the pushes below, because resizing pops and renews the normalisation
        // planes' frames on the same stack.
        resizePatternStage(stage, layout.width, layout.height);
        float* tiledBand = nullptr;
        float* tiledGuide = nullptr;
        frames.push(kTagTiled, {{tiledBand, 9 * w * h * 4}, {tiledGuide, 9 * w * h * 4}});
        tile3x3(band, tiledBand, w, h);
        tile3x3(guide, tiledGuide, w, h);
        band = tiledBand;
        guide = tiledGuide;
        w = layout.width;
        h = layout.height;
    }
    const float threshold = layout.threshold;
    const SearchOffsets& wide = sadFilterStatics().wide;
    const int64_t n = w * h;
    PlaneBuffer q;
    clearPlaneBuffer(&q);
    initPlaneGeometry(&q, w, h, 8, 1, 32);
    float* G = nullptr;
    float* X = nullptr;
    float* Y = nullptr;
    float* acc = nullptr;
    uint8_t* qMemory = nullptr;
    uint32_t* sads = nullptr;
    int8_t* offsets = nullptr;
    frames.push(kTagAnalysis, {{G, n * 4},
                               {X, n * 4},
                               {Y, n * 4},
                               {acc, kPatternBlock * kPatternBlock * 4},
                               {qMemory, q.byteSize},
                               {sads, wide.ring1Count * 4},
                               {offsets, 2 * kPatternOffsets}});
    attachPlaneMemory(&q, qMemory);

    const SearchAxis ax = searchAxis(w), ay = searchAxis(h);
    addBoxMean3x3(stage, guide, G, X);
    const PatternScaleParams& big = patternScaleParams[1];
    float* scores = words.patternScores[b];
    for (int p = 0; p < 5; ++p) {
        stretchPlaneToBytes(G, q);
        extendPlaneBorders(&q, 8);
        // A position must score above 0 to be recorded; if none does, the pass ends below and its
        // offsets stay unwritten.
        scores[p] = 0.0f;
        for (int64_t iy = 0; iy < ay.count; ++iy) {
            const int64_t y = 24 + iy * ay.step;
            for (int64_t ix = 0; ix < ax.count; ++ix) {
                const int64_t x = 24 + ix * ax.step;
                blockSadCandidates(q, x, y, sads, 24, kPatternBlock, 8, big.sadKernel, big.sadPairKernel, wide.ring1Dx,
                                   wide.ring1Dy, wide.ring1Count);
                std::memset(offsets, 0, 2 * kPatternOffsets);
                uint32_t sumBest = 0, sumWorst = 0;
                selectBestCandidates(stage, sads, offsets, kPatternPicks, kPatternPicks, 24, 2, &sumBest, &sumWorst,
                                     wide.ring1Dx, wide.ring1Dy, wide.ring1Count);
                // The 12 picks are completed by their negatives, entry i + 12 mirroring entry i:
                // (5, -3) gives (-5, 3).
                for (int64_t i = 0; i < 2 * kPatternPicks; ++i)
                    offsets[2 * kPatternPicks + i] = static_cast<int8_t>(-offsets[i]);
                const float score = positionScore(G, w, x, y, offsets, acc);
                if (score > scores[p]) {
                    scores[p] = score;
                    std::memcpy(words.patternOffsets[b][p], offsets, 2 * kPatternOffsets);
                }
            }
        }
        const float s = scores[p];
        // Scores may not rise from pass to pass. With 0.4, 0.25 and 0.3 the third is dropped and
        // two patterns remain; the 0 written here ends the pass loop of removeRepeatedPattern.
        if (s < threshold || (p > 0 && s > scores[p - 1])) {
            scores[p] = 0.0f;
            break;
        }
        // A pass needs distinct source and target, so the cleaned guide goes to Y and the swap
        // makes it the next input.
        removePatternPass(stage, G, Y, nullptr, words.patternOffsets[b][p], kPatternOffsets);
        std::swap(G, Y);
    }
    // Y is free after the loop and serves as scratch. G already lacks these patterns, so band and
    // guide agree for the measurement.
    if (scores[0] > 0.0f) {
        removeRepeatedPattern(stage, band, X, b, nullptr, Y, words);
        band = X;
    }
    for (int k = 0; k < 2; ++k)
        measureSelfSimilarity(stage, band, G, &words.patternMeasures[k][b], &words.patternMeasures[2 + k][b],
                              patternScaleParams[k]);
}

void measureSelfSimilarity(PatternStageCpu& stage, const float* band, const float* guide, float* lowOut,
                           float* highOut, const PatternScaleParams& p) {
    const int64_t w = stage.width, h = stage.height;
    const int64_t N = p.blockSize, q = N / 4;
    ORVO_CHECK(patternScaleFits(p, w, h), 0x84A8F3u, static_cast<uint64_t>(w));
    const OrientedSearchOffsets& m = *sadFilterStatics().sets[p.scaleIndex];
    PlaneBuffer R, S, T;
    for (PlaneBuffer* plane : {&R, &S, &T}) clearPlaneBuffer(plane);
    initPlaneGeometry(&R, w, h, q, 1, 32);
    initPlaneGeometry(&S, w, h, q, 4, 32);
    initPlaneGeometry(&T, w, h, q, 4, 32);
    // One ratio is taken per 8 x 8 cell, partial cells included: w = 100 gives 13 columns. The
    // match lists share this count, which covers the block grid as long as its step N / 2 is at
    // least 8.
    const int64_t cw = (w + 7) / 8, ch = (h + 7) / 8, c = cw * ch;
    uint8_t *rMem = nullptr, *sMem = nullptr, *tMem = nullptr;
    float* packed = nullptr;
    uint32_t* sads = nullptr;
    int8_t* ringList = nullptr;
    float* ratios = nullptr;
    int8_t* store = nullptr;
    int8_t** lists = nullptr;
    int32_t* sectors = nullptr;
    ScopedStackPushes frames(*stage.stack);
    frames.push(kTagMeasure, {{rMem, R.byteSize},
                              {sMem, S.byteSize},
                              {tMem, T.byteSize},
                              {packed, w * h * 4},
                              {sads, m.ring2Count * 4},
                              {ringList, p.ringMatchCount * 2},
                              {ratios, c * 4},
                              {store, c * p.sectorMatchCount * 2},
                              {lists, c * static_cast<int64_t>(sizeof(int8_t*))},
                              {sectors, c * 4}});
    attachPlaneMemory(&R, rMem);
    attachPlaneMemory(&S, sMem);
    attachPlaneMemory(&T, tMem);
    for (int64_t i = 0; i < c; ++i) lists[i] = store + i * p.sectorMatchCount * 2;

    stretchPlaneToBytes(guide, R);
    buildSectorMatchLists(stage, R, lists, sectors, p);
    copyPlaneFromPacked(&S, band);
    extendPlaneBorders(&S, q);
    accumulateMatchedBlocks(stage, S, T, stage.normPlane[p.scaleIndex], lists, p.sectorMatchCount, nullptr, p);
    copyPlaneToPacked(&T, packed);
    // R held the guide while the matches were chosen; from here it holds the averaged band, on
    // which the ratios are measured.
    stretchPlaneToBytes(packed, R);
    extendPlaneBorders(&R, q);

    for (int64_t J = 0, i = 0; J < ch; ++J) {
        // The last cells are pulled back so that their blocks end within the N/4 border. With N =
        // 16 and h = 100, cell 12 moves from 96 to 92 and its block covers rows 88 to 103.
        const int64_t y = (h - 8 * J >= N / 2) ? 8 * J : h - N / 2;
        for (int64_t I = 0; I < cw; ++I, ++i) {
            const int64_t x = (w - 8 * I >= N / 2) ? 8 * I : w - N / 2;
            blockSadCandidates(R, x - q, y - q, sads, p.ringSearchRadius, N, q, p.sadKernel, p.sadPairKernel, m.ring2Dx,
                               m.ring2Dy, m.ring2Count);
            uint32_t sumBest = 0, sumWorst = 0;
            selectBestCandidates(stage, sads, ringList, p.ringMatchCount - 1, p.worstCount, p.ringSearchRadius, 0,
                                 &sumBest, &sumWorst, m.ring2Dx, m.ring2Dy, m.ring2Count);
            // Mean of the worst SADs over mean of the best: 7 best summing to 700 and 14 worst
            // summing to 5600 give 7 * 5600 / 700 / 14 = 4. The small addend prevents a division
            // by zero when the best matches are perfect.
            ratios[i] = static_cast<float>(p.ringMatchCount - 1) * static_cast<float>(sumWorst) /
                        (static_cast<float>(sumBest) + 0.00001f) / static_cast<float>(p.worstCount);
        }
    }
    *lowOut = approximateQuantile(ratios, p.medianLevel, nullptr, true, 1, c);
    *highOut = approximateQuantile(ratios, p.upperLevel, nullptr, true, 1, c);
}

}  // namespace orvo
