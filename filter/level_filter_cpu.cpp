#include "filter/level_filter_cpu.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "filter/angle_line_table.h"
#include "filter/channel_params.h"
#include "filter/direction_set_table.h"
#include "filter/terminate_notifier.h"
#include "filter/noise_parameters.h"
#include "filter/line_box_mean.h"
#include "filter/plane_box_mean.h"
#include "filter/pyramid_helpers.h"
#include "filter/pyramid_layout.h"
#include "filter/scratch_frame.h"
#include "runtime/fatal_error.h"
#include "runtime/float_array_ops.h"
#include "image/row_column_filters.h"

namespace orvo {
namespace {

constexpr uint32_t kLevelScratchTag = 0xC0398A4C;

// Roles of the work planes (n floats each).
enum Plane : int {
    kL3,    // 3x3 RMS of U
    kG,     // attenuated band, later the band minus the chosen smoothing (stage A)
    kN,     // the noise estimate
    kS,     // the chosen directional smoothing
    kBmax,  // the strongest directional response
    kE1,    // structure confidence
    kH,     // guide of the pair stages (H, then Gd)
    kXa,    // artifact part kept out of the estimate
    kH2,    // copy of the coarser guide (stage E)
    kT1,    // temporaries
    kT2,
    kT3,
    kT4,
    kPlaneCount
};

// One call's geometry and helpers: the line tables of the set's directions, the
// horizontal and vertical geometries and the box means built on them.
class LevelWork {
public:
    LevelWork(const DirectionRow& row, AngleLineTable* tables, int64_t rw, int64_t rh)
        : row_(row), tables_(tables), n_(rw * rh) {
        initAxisTable(horizontal_, rw, rh, false);
        initAxisTable(vertical_, rw, rh, true);
        for (int64_t d = 0; d < row.count; ++d) buildAngleLineTable(tables_[d], rw, rh, row.angle[d]);
    }

    int64_t n() const { return n_; }

    // Box mean of radius r along direction d (zero padding).
    void dbox(int64_t d, const float* src, float* dst, int64_t r) const {
        lineBoxMean(tables_[d], src, dst, r, true);
    }

    // dbox along d, followed by the pair direction's box of its pair radius when d has one.
    void pbox(int64_t d, const float* src, float* dst, float* tmp, int64_t r) const {
        const int64_t pair = row_.pair[d];
        if (pair < 0) {
            dbox(d, src, dst, r);
            return;
        }
        dbox(d, src, tmp, r);
        dbox(pair, tmp, dst, row_.pairRadius[d]);
    }

    // Separable box mean of radius r, rows then columns (zero padding).
    void box(const float* src, float* dst, float* tmp, int64_t r) const {
        lineBoxMean(horizontal_, src, tmp, r, true);
        lineBoxMean(vertical_, tmp, dst, r, true);
    }

    // 3x3 box mean (zero padding); the result always ends in dst.
    void box1(const float* src, float* dst, float* tmp) const {
        float* d = dst;
        float* t = tmp;
        boxMeanPlane(horizontal_, src, &d, &t, 1, true);
        if (d != dst) std::memcpy(dst, d, sizeof(float) * n_);
    }

    // k * sqrt(3x3 mean of src^2) (zero padding); the result always ends in dst.
    void rms1(const float* src, float* dst, float* tmp, float k) const {
        float* d = dst;
        float* t = tmp;
        boxRmsPlane(horizontal_, src, &d, &t, k, 1, true);
        if (d != dst) std::memcpy(dst, d, sizeof(float) * n_);
    }

    // sqrt|box_r(box_r(src^2))| * k, with r = 1 through the 3x3 kernels.
    void smoothedRms(const float* src, float* dst, float* t1, float* t2, int64_t r, float k) const {
        squareArray(src, t1, n_);
        if (r == 1) {
            box1(t1, t2, dst);
            box1(t2, t1, dst);
        } else {
            box(t1, t2, dst, r);
            box(t2, t1, dst, r);
        }
        scaledSqrtAbsArray(t1, dst, k, n_);
    }

private:
    const DirectionRow& row_;
    AngleLineTable* tables_;
    int64_t n_;
    AngleLineTable horizontal_;
    AngleLineTable vertical_;
};

// ramp(x; x0 -> y0, x1 -> y1): linear, clamped to the range of y0 and y1.
inline void ramp(const float* x, float* dst, float x0, float y0, float x1, float y1, int64_t n) {
    remapRangeArray(x, dst, x0, x1, y0, y1, n);
}
inline void rampMul(const float* x, const float* b, float* dst, float x0, float y0, float x1, float y1, int64_t n) {
    remapRangeMulArray(x, b, dst, x0, x1, y0, y1, n);
}

// E1 := E1 * ramp(box_r(E1); c -> 0, 2c -> 1): structure without enough structure around it
// is discarded.
void discardIsolated(const LevelWork& w, float* E1, float* t1, float* t2, int64_t r, float c) {
    w.box(E1, t1, t2, r);
    rampMul(t1, E1, E1, c, 0.0f, 2.0f * c, 1.0f, w.n());
}

// The per-pixel direction choice against the coarser level's choice: score = (N1 V + 1) B_y;
// when Bmax < score the coarser direction wins. With carry, V and Y take this level's values.
void chooseAgainstCoarser(const float* N1, float* V, const uint8_t* X, uint8_t* Y, float* S, float* Bmax,
                          const float* Astack, const float* Bstack, int64_t step, bool carry, int64_t n) {
    bestMatchUpdate8(N1, V, X, Y, S, Bmax, Astack, Bstack, carry, step, n);
}

inline bool cancelled(TerminateNotifier* notifier) { return notifier && notifier->cancelRequested(0); }

}  // namespace

void filterLevelCpu(TerminateNotifier* notifier, const float* U, const float* Rin, float* out, int64_t rw,
                    int64_t rh, int lv, const ChannelParams& params, const NoiseParameters& noiseParams, float* Q,
                    float* P, float* V, uint8_t* Y, GrowingMemoryStack& stack) {
    ORVO_CHECK(lv >= 0 && lv < 5 && rw > 0 && rh > 0, 0x7A3C0B11u, lv);
    const int64_t set = params.directionSet;
    ORVO_CHECK(set >= 0 && set < kDirectionSets, 0x7A3C0B12u, set);
    const DirectionSetTable& table = directionSetTable();
    const DirectionRow& row = table.rows[set];
    const DirectionSetInfo& info = table.sets[set];
    const int64_t count = row.count;
    const int64_t n = rw * rh;
    const int64_t step = roundUpFloats16(n);

    const float a = params.levelWeightsA[lv] + 1e-6f;
    const float o = params.levelAmounts[lv];
    const float es = params.edgeSmoothingValues[lv];
    const float a0 = params.artifactAmounts0[lv];
    const float a1 = params.artifactAmounts1[lv];
    const float dr = params.detailRecoveryAmounts[lv];
    const float sh = params.sharpeningAmounts[lv];
    const int32_t sm = params.sharpeningModes[lv];
    const float tf = params.temporalResidualFactor;

    const float q99 = noiseParams.bandRmsQ99[lv];
    const float qA = noiseParams.smoothResidualQ99[set][lv];
    const float qC = noiseParams.residualQ99[set][lv];
    const float* qB = noiseParams.directionalQ99[set][lv];
    const float* qD = noiseParams.pairDirectionalQ99[set][lv];
    const float* qE = noiseParams.pairWideDirectionalQ99[set][lv];

    // A band without its basic statistic has nothing to compare with: no correction.
    if (q99 == kNotMeasured) {
        std::memset(out, 0, sizeof(float) * n);
        return;
    }

    float* pl[kPlaneCount] = {};
    float* Astack = nullptr;
    float* Bstack = nullptr;
    uint8_t* X = nullptr;
    AngleLineTable* tables = nullptr;
    ScratchFrame frame(stack, kLevelScratchTag);
    for (int i = 0; i < kPlaneCount; ++i) frame.add(&pl[i], sizeof(float) * step);
    frame.add(&Astack, sizeof(float) * step * count);
    frame.add(&Bstack, sizeof(float) * step * count);
    frame.add(&X, step);
    frame.add(&tables, sizeof(AngleLineTable) * count);
    frame.push();

    LevelWork w(row, tables, rw, rh);
    float* const L3 = pl[kL3];
    float* const G = pl[kG];
    float* const N = pl[kN];
    float* const S = pl[kS];
    float* const Bmax = pl[kBmax];
    float* const E1 = pl[kE1];
    float* const H = pl[kH];
    float* const Xa = pl[kXa];
    float* const H2 = pl[kH2];
    float* const T1 = pl[kT1];
    float* const T2 = pl[kT2];
    float* const T3 = pl[kT3];
    float* const T4 = pl[kT4];

    const DirectionRadiusGroup& gB = row.groupB;
    const DirectionRadiusGroup& gD = row.groupD;
    const DirectionRadiusGroup& gE = row.groupE;
    const bool flagD = gD.radius > 0 && 2 * gD.radius < rw && 2 * gD.radius < rh && qD[0] != kNotMeasured;
    const bool flagE = gE.radius > 0 && 2 * gE.radius < rw && 2 * gE.radius < rh && qE[0] > 0.0f;
    const bool normalizeFirst = row.normalizeFirst != 0;

    w.rms1(U, L3, T1, 1.0f);
    const float T = 1.1f * std::fabs(q99) * a;
    const bool xaValid = a0 > 0.0f;
    const bool directions =
        count > 0 && 2 * gB.radius < rw && 2 * gB.radius < rh && qB[0] != kNotMeasured;

    if (!directions) {
        rampMul(L3, U, N, T, 1.0f, 2.0f * T, 0.0f, n);
        if (V && row.coarseDirectionWeight > 0.0f) {
            const float one = 1.0f;
            fillPattern(V, &one, sizeof(float) * n);
        }
        if (P) std::memset(P, 0, sizeof(float) * n);
    } else {
        // Stage B: the primary directions.
        attenuateArray(U, L3, G, 4.5f * T, n);
        float* const S1 = T1;
        float* const Gp = T2;
        for (int64_t d = 0; d < count; ++d) {
            float* const Ad = Astack + d * step;
            float* const Bd = Bstack + d * step;
            w.dbox(d, G, S1, gB.radius);
            if (normalizeFirst) {
                subtractArrays(G, S1, T3, n);
                w.rms1(T3, T4, S1, 1.0f);
                attenuateSquaredArray(G, T4, Gp, 0.75f * T, n);
            } else {
                attenuateByDifferenceArray(G, S1, Gp, T, n);
            }
            w.pbox(d, Gp, Ad, T3, gB.radius);
            const float k = 1.0f / std::fabs(qB[d]);
            if (normalizeFirst) {
                w.smoothedRms(Ad, Bd, T3, T4, gB.smoothingRadius, k);
                subtractArrays(Gp, Ad, T3, n);
                w.pbox(d, T3, T4, S1, gB.radius);
                addArrays(Ad, T4, Ad, n);
            } else {
                w.rms1(Ad, Bd, T3, k);
            }
        }
        columnArgMax(Bstack, X, Bmax, n, step, count);

        if (row.coarseDirectionWeight > 0.0f) {
            float* const N1 = T1;
            ramp(Bmax, N1, 1.05f * a, 1.0f, 2.1f * a, 0.0f, n);
            chooseAgainstCoarser(N1, V, X, Y, S, Bmax, Astack, Bstack, step, lv > 0, n);
        } else {
            selectByIndex(X, Astack, S, step, n);
        }

        const float t = 1.0f + (flagD ? 0.25f * es : 0.0f) + (flagE ? 0.25f * es : 0.0f);
        const float m = flagE ? 1.0f + 0.25f * es : 1.0f;
        ramp(Bmax, E1, 1.05f * a * t, 0.0f, 2.1f * a * t, 1.0f, n);
        if (a1 > 0.0f) discardIsolated(w, E1, T1, T2, gB.densityRadius, 0.5f * gB.densityFactor * a1);
        productScaleAddArray(E1, S, G, N, -1.0f, n);
        const bool guided = flagD || normalizeFirst;
        if (guided) {
            rampMul(Bmax, S, T1, 1.75f * 1.05f * a, 0.0f, 3.5f * 1.05f * a, -1.0f, n);
            addArrays(G, T1, H, n);
        }
        subtractArrays(G, S, G, n);

        float* const L5 = T1;
        w.smoothedRms(N, L5, T2, T3, 1, 1.0f);
        if (es > 0.0f) {
            affineArray(E1, T2, -es, 1.0f, n);
            multiplyArrays(L5, T2, L5, n);
        }
        float* const K1 = L5;
        ramp(L5, K1, 1.1f * a * std::fabs(qC), 1.0f, 2.2f * a * std::fabs(qC), 0.0f, n);
        if (xaValid) {
            w.box(K1, T2, T3, 5);
            ramp(T2, Xa, 1.0f - 0.1f * a0, 0.0f, 1.0f - 0.05f * a0, 1.0f, n);
            affineArray(E1, T2, -1.0f, 1.0f, n);
            multiplyArrays(Xa, T2, Xa, n);
            rectifiedDiffMulArray(Xa, K1, N, Xa, n);
        }
        multiplyArrays(K1, N, N, n);
        float* const Gd = H;
        if (guided && Q) {
            productScaleAddArray(K1, H, Q, Gd, 1.0f, n);
            if (flagE) std::memcpy(H2, Q, sizeof(float) * n);
            attenuateSquaredArray(S, Bmax, Q, 1.75f * 1.05f * a, n);
        } else if (guided) {
            multiplyArrays(K1, H, Gd, n);
            if (flagE) std::memset(H2, 0, sizeof(float) * n);
        }
        if (cancelled(notifier)) return;

        // The pair stages D and E: directional strengths of the guide Gd (smoothed once more at
        // the finest level) against the stage's statistics choose per pixel the direction along
        // which the estimate N is smoothed into S.
        auto chooseOnGuide = [&](const DirectionRadiusGroup& g, const float* q, int64_t nRadius, bool secondPass) {
            if (lv == 0) {
                w.box1(Gd, T1, T2);
                blendArrays(Gd, T1, Gd, 0.5f, 0.5f, n);
            }
            for (int64_t d = 0; d < count; ++d) {
                float* const Ad = Astack + d * step;
                float* const Bd = Bstack + d * step;
                w.pbox(d, Gd, Ad, T1, g.radius);
                w.smoothedRms(Ad, Bd, T1, T2, g.smoothingRadius, 1.0f / std::fabs(q[d]));
                w.pbox(d, N, Ad, T1, nRadius);
                if (secondPass) {
                    subtractArrays(N, Ad, T1, n);
                    w.pbox(d, T1, T2, T3, g.radius / 2);
                    addArrays(Ad, T2, Ad, n);
                }
            }
            columnArgMax(Bstack, X, Bmax, n, step, count);
            selectByIndex(X, Astack, S, step, n);
        };
        // N := N - E1 S with the structure confidence E1 = ramp(Bmax; 1.05 a k -> 0, 2.1 a k -> 1).
        auto removeStructure = [&](const DirectionRadiusGroup& g, float k) {
            ramp(Bmax, E1, 1.05f * a * k, 0.0f, 2.1f * a * k, 1.0f, n);
            if (a1 > 0.0f) discardIsolated(w, E1, T1, T2, g.densityRadius, 0.5f * g.densityFactor * a1);
            productScaleAddArray(E1, S, N, N, -1.0f, n);
        };

        if (flagD) {
            chooseOnGuide(gD, qD, gD.radius, true);
            if (flagE) {
                rampMul(Bmax, S, T1, 1.75f * 1.05f * a, 0.0f, 3.5f * 1.05f * a, -1.0f, n);
                weightedSum3Arrays(T1, N, H2, 1.0f, 1.0f, 1.0f, Gd, n);
            }
            removeStructure(gD, m);
            if (cancelled(notifier)) return;
        }

        if (flagE) {
            chooseOnGuide(gE, qE, gE.radius / 2, false);
            removeStructure(gE, 1.0f);
            // The repeated-pattern pass keeps self-similar texture out of the estimate. Its
            // stages are not part of this build yet; running without them would silently
            // give a different filter, so this is a hard stop (renderImage refuses such
            // settings before any tile is filtered).
            ORVO_CHECK_MSG(!(info.patternPass && dr > 0.0f),
                           "The repeated-pattern filter (spatial quality 2 with detail recovery) is not built yet",
                           0x7A3C0B13u, set);
        } else if (P) {
            std::memset(P, 0, sizeof(float) * n);
        }

        if (cancelled(notifier)) return;

        // Stage A: keep structure that stands out of the local noise.
        const int64_t rA = info.radiusA;
        if (rA > 0 && 2 * rA < rw && 2 * rA < rh && qA != kNotMeasured) {
            float* const Z = T1;
            attenuateSquaredArray(G, L3, Z, 1.25f * T, n);
            squareArray(Z, Z, n);
            w.box(Z, T2, T3, rA);
            if (info.twoPassA) {
                w.box(T2, Z, T3, rA);
            } else {
                std::memcpy(Z, T2, sizeof(float) * n);
            }
            sqrtAbsArray(Z, Z, n);
            rampMul(Z, N, N, a * std::fabs(qA), 1.0f, 1.5f * a * std::fabs(qA), 0.0f, n);
        }
        if (xaValid) addArrays(N, Xa, N, n);
    }

    // Correction from the estimate E = N.
    const float* E = N;
    if (tf > 0.0f && o != 1.0f) {
        clampAffineMulArray(Rin, E, out, tf * (1.0f - o), -1.0f, -1.0f, -o, n);
    } else if (tf > 0.0f) {
        scaleArray(E, out, -1.0f, n);
    } else {
        scaleArray(E, out, -o, n);
    }
    if (cancelled(notifier)) return;

    // Sharpening of the oscillating detail of the denoised band.
    if (sh != 0.0f) {
        float* const Dn = T1;
        float* const Lp = T2;
        float* const Hp = T3;
        float* const Rho = T4;
        subtractArrays(U, N, Dn, n);
        const int passes = sm <= 0 ? 1 : (sm == 1 ? 2 : 4);
        // Lp = box1^k(Dn), ping-ponging between Lp and S (free by now), tmp in Hp.
        const float* src = Dn;
        float* bufs[2] = {Lp, S};
        int which = (passes % 2 == 1) ? 0 : 1;
        for (int p = 0; p < passes; ++p) {
            w.box1(src, bufs[which], Hp);
            src = bufs[which];
            which ^= 1;
        }
        absArray(Dn, G, n);
        src = G;
        bufs[0] = Rho;
        bufs[1] = E1;
        which = (passes % 2 == 1) ? 0 : 1;
        for (int p = 0; p < passes; ++p) {
            w.box1(src, bufs[which], Hp);
            src = bufs[which];
            which ^= 1;
        }
        absArray(Lp, Bmax, n);
        divideOffsetArray(Rho, Bmax, Rho, 0.001f, n);
        subtractArrays(Dn, Lp, Hp, n);
        rampMul(Rho, Hp, Hp, 1.0f, 0.0f, 2.0f, 1.0f, n);
        if (params.sharpeningVariant != 0) {
            divideOffsetArray(Hp, L3, Rho, 1e-4f, n);
            attenuateArray(Hp, Rho, Hp, 1.33f / (sh + 1.0f), n);
        }
        addScaledOffsetArray(out, Hp, out, sh, 0.0f, n);
    }
}

}  // namespace orvo
