/*
 * Filters one channel by splitting it into pyramid bands, filtering these from the coarsest to the
 * finest and adding the summed corrections to the source. Each band is normalised by its noise map
 * before filterLevelCpu and scaled back afterwards. The correction and the helper planes Q, P, V
 * and Y are enlarged after each level to serve the next finer one. levelRegions limits the
 * filtering to the inner rectangle plus a margin.
 */
#include "filter/channel_filter_cpu.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "filter/angle_line_table.h"
#include "filter/channel_params.h"
#include "filter/direction_set_table.h"
#include "filter/level_filter_cpu.h"
#include "filter/terminate_notifier.h"
#include "filter/noise_parameters.h"
#include "filter/line_box_mean.h"
#include "filter/plane_box_mean.h"
#include "filter/pyramid_helpers.h"
#include "filter/pyramid_layout.h"
#include "filter/scratch_frame.h"
#include "runtime/fatal_error.h"
#include "runtime/float_array_ops.h"

namespace orvo {
namespace {

constexpr uint32_t kChannelScratchTag = 0x471A021D;

// Doubles a w x h byte plane by repetition into (2w + oddW) x (2h + oddH): each byte fills a
// 2 x 2 block; an extra last column or row repeats the one before it.
void doubleBytes(const uint8_t* src, uint8_t* dst, int64_t w, int64_t h, int oddW, int oddH) {
    const int64_t W = 2 * w + oddW;
    const int64_t H = 2 * h + oddH;
    for (int64_t y = 0; y < H; ++y) {
        // The clamp serves the extra row: with h = 3 and oddH = 1, y = 6 would read row 3 and
        // takes row 2 instead.
        const uint8_t* s = src + std::min(y / 2, h - 1) * w;
        uint8_t* d = dst + y * W;
        for (int64_t x = 0; x < 2 * w; x += 2) d[x] = d[x + 1] = s[x / 2];
        if (oddW) d[2 * w] = d[2 * w - 1];
    }
}

// Looks at the levels in use only, so a non-zero amount beyond levelCount does not prevent the
// plain copy.
bool quickExit(const ChannelParams& p, int64_t levels) {
    if (p.temporalResidualFactor > 0.0f) return false;
    for (int64_t k = 0; k < levels; ++k) {
        if (p.levelAmounts[k] != 0.0f || p.sharpeningAmounts[k] != 0.0f) return false;
    }
    return true;
}

}  // namespace

// The rectangle's bounds are halved per level, but the margin m is added anew in samples of that
// level, so it reaches further in image terms at coarse levels. In a large plane, oy = 100, ih =
// 50 and m = 8 give rows 92 to 157 at level 0 and rows 42 to 82 at level 1.
void levelRegions(LevelRegion regions[5], const PyramidLayout& layout, const InnerRect& inner, int64_t m) {
    int64_t y = inner.oy;
    int64_t x = inner.ox;
    int64_t yl = inner.oy + inner.ih - 1;
    int64_t xl = inner.ox + inner.iw - 1;
    for (int k = 0; k < 5; ++k) {
        LevelRegion& r = regions[k];
        const int64_t wk = layout.width[k];
        const int64_t hk = layout.height[k];
        r.y0 = std::max<int64_t>(y - m, 0);
        r.x0 = std::max<int64_t>(x - m, 0);
        r.width = std::min(xl + m, wk - 1) - r.x0 + 1;
        r.height = std::min(yl + m, hk - 1) - r.y0 + 1;
        const bool whole = y - m <= 0 && x - m <= 0 && xl + m >= wk - 1 && yl + m >= hk - 1;
        r.partial = whole ? 0 : 1;
        y /= 2;
        x /= 2;
        yl /= 2;
        xl /= 2;
    }
}

// src and dst must not overlap: dst serves as a working buffer while src is still needed for the
// final sum. noiseMaps holds one map per level, laid out with the same offsets as the bands.
void filterChannelCpu(TerminateNotifier* notifier, const float* src, float* dst, const float* noiseMaps, int64_t w,
                      int64_t h, const InnerRect& inner, const ChannelParams& params,
                      const NoiseParameters& noiseParams, GrowingMemoryStack& stack) {
    const int64_t n = w * h;
    const int64_t L = params.levelCount;
    ORVO_CHECK(L >= 1 && L <= 5, 0x5C1E7701u, L);
    if (quickExit(params, L)) {
        std::memcpy(dst, src, sizeof(float) * n);
        return;
    }
    const int64_t set = params.directionSet;
    ORVO_CHECK(set >= 0 && set < kDirectionSets, 0x5C1E7702u, set);
    const DirectionSetTable& table = directionSetTable();
    const DirectionRow& row = table.rows[set];
    const DirectionSetInfo& info = table.sets[set];
    const float weight = row.coarseDirectionWeight;
    bool patternOn = false;
    for (int64_t k = 0; k < L; ++k) patternOn |= params.detailRecoveryAmounts[k] > 0.0f && info.patternPass;

    PyramidLayout layout;
    initPyramidLayout(layout, w, h);
    // Level L lies below the last filtered band but is still the target of the last downsampling,
    // so it needs at least one sample each way.
    ORVO_CHECK(layout.width[L] >= 1 && layout.height[L] >= 1, 0x5C1E7703u, n);
    const int64_t bandFloats = std::max(2 * n, layout.offset[L]);

    float* workA = nullptr;
    float* workB = nullptr;
    float* bands = nullptr;
    float* Q = nullptr;
    float* P = nullptr;
    float* V = nullptr;
    uint8_t* Y = nullptr;
    uint8_t* Yspare = nullptr;
    ScratchFrame frame(stack, kChannelScratchTag);
    frame.add(&workA, sizeof(float) * n);
    frame.add(&workB, sizeof(float) * n);
    frame.add(&bands, sizeof(float) * bandFloats);
    // Q and P are tested for null further down to tell whether they are in use, so a request of 0
    // bytes has to leave the pointer null.
    frame.add(&Q, row.normalizeFirst ? int64_t(sizeof(float)) * n : 0);
    frame.add(&P, patternOn ? int64_t(sizeof(float)) * n : 0);
    frame.add(&V, sizeof(float) * n);
    frame.add(&Y, n);
    frame.add(&Yspare, n);
    frame.push();

    // The Laplacian pyramid: three level-sized buffers take turns for the box mean, its
    // scratch and the next level; the one left holding level L becomes the correction C.
    float* bufs[3] = {workA, workB, dst};
    const float* current = src;
    int cur = -1;
    for (int64_t k = 0; k < L; ++k) {
        AngleLineTable geometry;
        initAxisTable(geometry, layout.width[k], layout.height[k], false);
        // The three indices sum to 3, so b is the buffer that is neither a nor cur: cur = 1 gives
        // a = 0 and b = 2. The current level must stay intact until its residual is formed. At the
        // first level the input is src, cur counts as 2, and a and b are 0 and 1.
        const int a = cur == 0 ? 1 : 0;
        const int b = 3 - a - (cur < 0 ? 2 : cur);
        float* s = bufs[a];
        float* t = bufs[b];
        boxMeanPlane(geometry, current, &s, &t, 1, false);
        // boxMeanPlane receives the addresses of both pointers, so the mean may end in either
        // buffer; the comparison finds the one that is free for the next level.
        float* next = s == bufs[a] ? bufs[b] : bufs[a];
        downsamplePlane2x2(s, next, layout.width[k], layout.height[k]);
        pyramidResidual(next, current, bands + layout.offset[k], layout.width[k + 1], layout.height[k + 1],
                        layout.oddWidth[k], layout.oddHeight[k]);
        current = next;
        cur = next == bufs[a] ? a : b;
    }
    float* C = bufs[cur];
    float* R = bufs[cur == 0 ? 1 : 0];
    float* Ub = bufs[3 - cur - (cur == 0 ? 1 : 0)];

    const int64_t top = layout.size[L - 1];
    // The base level's samples are dropped here. They are not lost to the result, because the
    // output is src plus the correction.
    std::memset(C, 0, sizeof(float) * top);
    if (Q) std::memset(Q, 0, sizeof(float) * top);
    if (P) std::memset(P, 0, sizeof(float) * top);
    const float one = 1.0f;
    fillPattern(V, &one, sizeof(float) * top);
    std::memset(Y, 0, top);

    LevelRegion regions[5];
    levelRegions(regions, layout, inner, info.regionMargin);

    for (int64_t lv = L - 1; lv >= 0; --lv) {
        const int64_t W = layout.width[lv];
        const int64_t H = layout.height[lv];
        const float* band = bands + layout.offset[lv];
        const float* nm = noiseMaps + layout.offset[lv];
        const LevelRegion& reg = regions[lv];
        const int64_t rw = reg.width;
        const int64_t rh = reg.height;
        if (reg.partial) {
            // Packs the region's rows to the front of each plane, in place. Going upwards is
            // essential: a row's target never lies behind its source, so no unread row is
            // overwritten. With W = 100, rw = 60, y0 = 10 and x0 = 20, row 1 moves from 1120 to
            // 60.
            for (int64_t i = 0; i < rh; ++i) {
                const int64_t si = (reg.y0 + i) * W + reg.x0;
                const int64_t di = i * rw;
                reciprocalOffsetArray(nm + si, R + di, 1e-4f, rw);
                multiplyArrays(band + si, R + di, Ub + di, rw);
                if (Q) std::memmove(Q + di, Q + si, sizeof(float) * rw);
                if (P) std::memmove(P + di, P + si, sizeof(float) * rw);
                std::memmove(V + di, V + si, sizeof(float) * rw);
                std::memmove(Y + di, Y + si, rw);
            }
        } else {
            reciprocalOffsetArray(nm, R, 1e-4f, W * H);
            multiplyArrays(band, R, Ub, W * H);
        }
        affineArray(V, V, -weight, weight, rw * rh);

        filterLevelCpu(notifier, Ub, R, R, rw, rh, static_cast<int>(lv), params, noiseParams, Q, P, V, Y, stack);
        // On cancellation dst is left with working data, since the final sum is skipped.
        if (notifier && notifier->cancelRequested(0)) return;

        if (reg.partial) {
            // Outside the region C keeps what the coarser levels contributed.
            for (int64_t i = 0; i < rh; ++i) {
                const int64_t si = (reg.y0 + i) * W + reg.x0;
                productScaleAddArray(R + i * rw, nm + si, C + si, C + si, 1.0f, rw);
            }
        } else {
            productScaleAddArray(R, nm, C, C, 1.0f, W * H);
        }

        if (lv > 0) {
            const int oddW = layout.oddWidth[lv - 1];
            const int oddH = layout.oddHeight[lv - 1];
            upsamplePlane2x(C, R, W, H, oddW, oddH);
            // R is free once its result has been added to C, so it takes the enlarged plane and
            // the two trade roles.
            std::swap(C, R);
            const PlaceRect rect{reg.y0, reg.x0, rw, rh};
            // Ub is free after the level is filtered and serves as the second buffer. A packed
            // plane is first put back at its position in Ub and then enlarged into its own buffer,
            // so its pointer stays; a whole plane is enlarged into Ub and has to be swapped.
            auto carry = [&](float*& plane) {
                if (reg.partial) {
                    placeRegion(plane, Ub, W, H, rect, 4);
                    upsamplePlane2x(Ub, plane, W, H, oddW, oddH);
                } else {
                    upsamplePlane2x(plane, Ub, W, H, oddW, oddH);
                    std::swap(plane, Ub);
                }
            };
            if (Q) carry(Q);
            if (P) carry(P);
            carry(V);
            if (reg.partial) {
                placeRegion(Y, Yspare, W, H, rect, 1);
                doubleBytes(Yspare, Y, W, H, oddW, oddH);
            } else {
                doubleBytes(Y, Yspare, W, H, oddW, oddH);
                std::swap(Y, Yspare);
            }
        }
    }
    // After the swaps C may be dst itself or a scratch buffer; the sum goes to dst either way.
    addArrays(src, C, dst, n);
}

}  // namespace orvo
