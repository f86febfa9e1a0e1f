/*
 * Subtracts stored displacement patterns from a plane, one pass per pattern. A pass averages the
 * displaced copies of its source, fades that estimate out where it is weak against its
 * surroundings and subtracts the rest. removeRepeatedPattern chains the passes, alternating
 * between two buffers, and makes sure that the result ends in dst.
 */
#include "temporal/repeated_pattern_removal.h"

#include <cmath>
#include <cstring>

#include "filter/noise_parameters.h"
#include "runtime/fatal_error.h"
#include "runtime/float_array_ops.h"
#include "temporal/pattern_stage_cpu.h"

namespace orvo {

namespace {

constexpr uint32_t kTagRemoval = 0x268439E;

}  // namespace

void removePatternPass(PatternStageCpu& stage, const float* src, float* dst, float* acc, const int8_t* offsets,
                       int64_t count) {
    const int64_t w = stage.width, h = stage.height, n = w * h;
    const int64_t e = kPatternReach;
    ORVO_CHECK(src != dst && count >= 1 && count <= 64, 0x268439Fu, static_cast<uint64_t>(count));
    // The inner columns are read without a bounds test, which relies on no displacement exceeding
    // e.
    for (int64_t i = 0; i < 2 * count; ++i)
        ORVO_CHECK_MSG(offsets[i] >= -e && offsets[i] <= e, "pattern displacement out of range", 0x26843A0u,
                       static_cast<uint64_t>(i));
    ScopedStackPushes scratch(*stage.stack);
    float* r1 = nullptr;
    float* r2 = nullptr;
    scratch.push(kTagRemoval, {{r1, n * 4}, {r2, n * 4}});
    std::memset(dst, 0, static_cast<size_t>(n) * sizeof(float));
    auto dxOf = [&](int64_t i) { return static_cast<int64_t>(offsets[2 * i]); };
    auto dyOf = [&](int64_t i) { return static_cast<int64_t>(offsets[2 * i + 1]); };

    // Inner columns of a row, over the offsets whose source row lies inside the plane.
    const int64_t innerW = w - 2 * e;
    auto innerRow = [&](int64_t y, bool allRowsInside) {
        // A plane no wider than 2e has no inner columns; the edge loops below then cover the whole
        // row.
        if (innerW <= 0) return;
        float* d = dst + y * w + e;
        int64_t used = 0;
        for (int64_t i = 0; i < count; ++i) {
            const int64_t sy = y + dyOf(i);
            if (!allRowsInside && (sy < 0 || sy >= h)) continue;
            addArrays(d, src + sy * w + e + dxOf(i), d, innerW);
            ++used;
        }
        if (used > 0) scaleArray(d, d, 1.0f / static_cast<float>(used), innerW);
    };
    for (int64_t y = e; y < h - e; ++y) innerRow(y, true);
    for (int64_t y = 0; y < std::min(e, h); ++y) innerRow(y, false);
    for (int64_t y = std::max(e, h - e); y < h; ++y) innerRow(y, false);

    // Edge columns of every row: the mean over the shifted samples inside the plane.
    auto edgeSample = [&](int64_t x, int64_t y) {
        float sum = 0.0f;
        int64_t used = 0;
        for (int64_t i = 0; i < count; ++i) {
            const int64_t sx = x + dxOf(i), sy = y + dyOf(i);
            if (sx < 0 || sx >= w || sy < 0 || sy >= h) continue;
            sum += src[sy * w + sx];
            ++used;
        }
        dst[y * w + x] = used > 0 ? sum / static_cast<float>(used) : 0.0f;
    };
    for (int64_t y = 0; y < h; ++y) {
        for (int64_t x = 0; x < std::min(e, w); ++x) edgeSample(x, y);
        // Starting at max(e, w - e) keeps the two column ranges apart on narrow planes: e = 10 and
        // w = 15 give 0 to 9 and 10 to 14.
        for (int64_t x = std::max(e, w - e); x < w; ++x) edgeSample(x, y);
    }

    // Keep the estimate only where the content around it (radius 16) is not much stronger.
    localRmsPlane(stage, src, r1, 16);
    localRmsPlane(stage, dst, r2, 2);
    divideOffsetArray(r1, r2, r1, 0.0001f, n);
    // Averaging 24 unrelated samples shrinks their level by sqrt(24) = 4.9, so pure noise gives a
    // ratio near 4.9. The factor falls from 1 at 0.64 * 4.9 = 3.14 to 0 at 4.70, which discards
    // such an estimate, while a true repetition stays near 1 and is kept.
    const float c0 = static_cast<float>(std::sqrt(static_cast<double>(count)) * 0.6399999856948853);
    remapRangeMulArray(r1, dst, dst, c0, 1.5f * c0, 1.0f, 0.0f, n);
    // The estimate must be added to acc first, because the next step replaces it in dst with the
    // remainder.
    if (acc != nullptr) addArrays(acc, dst, acc, n);
    subtractArrays(src, dst, dst, n);
}

void removeRepeatedPattern(PatternStageCpu& stage, const float* src, float* dst, int64_t b, float* acc,
                           float* scratch, const NoiseParameters& words) {
    const int64_t n = stage.width * stage.height;
    ORVO_CHECK(b >= 0 && b < kNoiseBands && scratch != src && scratch != dst, 0x26843A1u, static_cast<uint64_t>(b));
    if (acc != nullptr) std::memset(acc, 0, static_cast<size_t>(n) * sizeof(float));
    const float* in = src;
    bool lastWroteScratch = false;
    int p = 0;
    for (; p < kPatternPasses && words.patternScores[b][p] > 0.0f; ++p) {
        // The first pass writes scratch, so src and dst may be the same plane. An odd number of
        // passes ends in scratch and needs the copy below: three passes write scratch, dst,
        // scratch.
        float* out = (p % 2 == 0) ? scratch : dst;
        removePatternPass(stage, in, out, acc, words.patternOffsets[b][p], 24);
        in = out;
        lastWroteScratch = (out == scratch);
    }
    if (lastWroteScratch) {
        std::memcpy(dst, scratch, static_cast<size_t>(n) * sizeof(float));
    } else if (p == 0 && src != dst) {
        std::memcpy(dst, src, static_cast<size_t>(n) * sizeof(float));
    }
}

}  // namespace orvo
