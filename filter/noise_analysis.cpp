#include "filter/noise_analysis.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "filter/angle_line_table.h"
#include "filter/approximate_quantile.h"
#include "filter/direction_set_table.h"
#include "filter/line_box_mean.h"
#include "filter/noise_parameters.h"
#include "filter/plane_box_mean.h"
#include "filter/pyramid_helpers.h"
#include "image/row_column_filters.h"
#include "runtime/array_reductions.h"
#include "runtime/fatal_error.h"
#include "runtime/float_array_ops.h"
#include "runtime/memory_stack.h"
#include "temporal/pattern_stage_cpu.h"
#include "temporal/repeated_pattern_analysis.h"

namespace orvo {

namespace {

constexpr uint32_t kScratchTag = 0x038C94A0;
constexpr int kMaxDirections = 16;

// Carves consecutive buffers out of one block, each starting at a multiple of 64 bytes.
// Run once without a block to measure the total.
class Carver {
public:
    explicit Carver(uint8_t* base) : base_(base) {}
    template <class T>
    T* take(int64_t count) {
        T* p = base_ ? reinterpret_cast<T*>(base_ + used_) : nullptr;
        used_ += (static_cast<int64_t>(sizeof(T)) * count + 63) & ~int64_t{63};
        return p;
    }
    int64_t used() const { return used_; }

private:
    uint8_t* base_;
    int64_t used_ = 0;
};

// The scratch frame of one call, popped on every way out.
class ScratchFrame {
public:
    ScratchFrame(GrowingMemoryStack& stack, int64_t bytes)
        : stack_(stack), block_(static_cast<uint8_t*>(pushSingleBlock(stack, bytes, kScratchTag))) {}
    ~ScratchFrame() { popBlock(stack_); }
    ScratchFrame(const ScratchFrame&) = delete;
    ScratchFrame& operator=(const ScratchFrame&) = delete;
    uint8_t* block() const { return block_; }

private:
    GrowingMemoryStack& stack_;
    uint8_t* block_;
};

float q99(const float* values, int64_t n, int64_t a) {
    return std::max(approximateQuantile(values, 0.99f, nullptr, true, a, n), kMinMeasured);
}

float q50(const float* values, int64_t n, int64_t a) {
    return std::max(approximateQuantile(values, 0.5f, nullptr, true, a, n), kMinMeasured);
}

// All buffers of one analysis; every plane holds P floats (w h rounded up to 16).
struct Scratch {
    int64_t P = 0;
    float* bands[kNoiseBands] = {};
    float* rmsMap = nullptr;
    float* stackA = nullptr;  // directional smoothings, one plane per direction
    float* stackB = nullptr;  // directional local RMS maps
    float* selection = nullptr;
    float* work[4] = {};
    float* residual = nullptr;
    uint8_t* winner = nullptr;
    float* values = nullptr;        // inner-region values, copied row by row
    float* variation = nullptr;     // scratch of variationSeries
    AngleLineTable* tables = nullptr;  // one per direction of the current set
    AngleLineTable* rows = nullptr;    // horizontal geometry of the current band
    AngleLineTable* columns = nullptr; // vertical geometry

    void carve(Carver& c, int64_t w, int64_t h, int64_t bandCount, bool directions) {
        P = (w * h + 15) & ~int64_t{15};
        for (int64_t b = 0; b < bandCount; ++b) bands[b] = c.take<float>(P);
        rmsMap = c.take<float>(P);
        if (directions) {
            stackA = c.take<float>(kMaxDirections * P);
            stackB = c.take<float>(kMaxDirections * P);
            selection = c.take<float>(P);
            residual = c.take<float>(P);
            winner = c.take<uint8_t>(P);
            tables = c.take<AngleLineTable>(kMaxDirections);
        }
        for (float*& p : work) p = c.take<float>(P);
        values = c.take<float>(P);
        variation = c.take<float>(variationScratchFloats(w, h));
        rows = c.take<AngleLineTable>(1);
        columns = c.take<AngleLineTable>(1);
    }
};

class PlaneAnalysis {
public:
    PlaneAnalysis(const float* plane, int64_t w, int64_t h, NoiseParameters& record, int64_t bandCount,
                  Scratch& s, GrowingMemoryStack& stack)
        : plane_(plane), w_(w), h_(h), rec_(record), bandCount_(bandCount), s_(s), stack_(stack) {}

    void run(int64_t set) {
        buildPyramid();
        for (int64_t b = 0; b < bandCount_; ++b) {
            setBand(b);
            baseStatistics(b);
            const int64_t first = set < 0 ? 0 : set;
            const int64_t last = set < 0 ? kDirectionSets - 1 : set;
            for (int64_t st = first; st <= last; ++st) analyseSet(b, st);
        }
    }

private:
    // --- geometry and smoothing helpers of the current band -------------------------------

    void setBand(int64_t b) {
        wb_ = bw_[b];
        hb_ = bh_[b];
        nb_ = wb_ * hb_;
        band_ = s_.bands[b];
        tablesFor_ = -1;
        initAxisTable(*s_.rows, wb_, hb_, false);
        initAxisTable(*s_.columns, wb_, hb_, true);
    }

    // box(x, R) of src into dst (rows, then columns); src, dst and tmp are distinct.
    void box(const float* src, float* dst, float* tmp, int64_t R, bool zeroPad) {
        float* d = dst;
        float* t = tmp;
        boxMeanPlane(*s_.rows, src, &d, &t, R, zeroPad);
    }

    // sqrt(|box(src^2, R)|) into dst, zero padding.
    void localRms(const float* src, float* dst, float* tmp, int64_t R) {
        float* d = dst;
        float* t = tmp;
        boxRmsPlane(*s_.rows, src, &d, &t, 1.0f, R, true);
    }

    // The same with the box applied twice in each direction.
    void localRms2(const float* src, float* dst, float* tmpA, float* tmpB, int64_t R) {
        squareArray(src, dst, nb_);
        box(dst, tmpA, tmpB, R, true);
        box(tmpA, dst, tmpB, R, true);
        sqrtAbsArray(dst, dst, nb_);
    }

    void buildTables(int64_t set) {
        if (tablesFor_ == set) return;
        const DirectionRow& row = directionSetTable().rows[set];
        for (int64_t d = 0; d < row.count; ++d) {
            AngleLineTable* t = new (&s_.tables[d]) AngleLineTable;
            buildAngleLineTable(*t, wb_, hb_, row.angle[d]);
        }
        tablesFor_ = set;
    }

    // dirBox along direction d with radius R, followed by the pair smoothing when the
    // direction has a pair; zero padding. src, dst and tmp are distinct.
    void dirSmooth(const DirectionRow& row, int64_t d, const float* src, float* dst, float* tmp, int64_t R) {
        if (row.pair[d] >= 0) {
            lineBoxMean(s_.tables[d], src, tmp, R, true);
            lineBoxMean(s_.tables[row.pair[d]], tmp, dst, row.pairRadius[d], true);
        } else {
            lineBoxMean(s_.tables[d], src, dst, R, true);
        }
    }

    // Copies the region of a band-sized plane into the values buffer; returns the count.
    int64_t inner(const float* src, const BandRegion& r) {
        for (int64_t y = 0; y < r.height; ++y)
            std::memcpy(s_.values + y * r.width, src + (r.y0 + y) * wb_ + r.x0,
                        static_cast<size_t>(r.width) * sizeof(float));
        return r.width * r.height;
    }

    float estimate(float finer) const {
        return finer == kNotMeasured ? kNotMeasured : -ratio_ * std::fabs(finer);
    }

    bool stageRuns(int64_t R, const BandRegion& r) const {
        return R >= 1 && 2 * R < hb_ && 2 * R < wb_ && !r.degraded;
    }

    // --- the band pyramid ---------------------------------------------------------------

    void buildPyramid() {
        const float* current = plane_;
        int64_t cw = w_, ch = h_;
        for (int64_t b = 0; b < bandCount_; ++b) {
            bw_[b] = cw;
            bh_[b] = ch;
            const int64_t nw = cw / 2, nh = ch / 2;
            // Levels alternate between two work planes, so next never overwrites current.
            float* next = s_.work[2 + (b & 1)];
            if (nw > 0 && nh > 0) {
                AngleLineTable& geom = *s_.rows;
                initAxisTable(geom, cw, ch, false);
                float* sm = s_.work[0];
                float* tmp = s_.work[1];
                boxMeanPlane(geom, current, &sm, &tmp, 1, false);
                downsamplePlane2x2(sm, next, cw, ch);
                pyramidResidual(next, current, s_.bands[b], nw, nh, (cw & 1) != 0, (ch & 1) != 0);
            } else if (cw * ch > 0) {
                // Too small to halve: no band content (every statistic of it is degraded).
                std::memset(s_.bands[b], 0, static_cast<size_t>(cw * ch) * sizeof(float));
            }
            current = next;
            cw = nw;
            ch = nh;
        }
    }

    // --- base statistics ----------------------------------------------------------------

    void baseStatistics(int64_t b) {
        if (nb_ > 0) localRms(band_, s_.rmsMap, s_.work[0], 1);
        base_ = bandRegion(wb_, hb_, 4, 32);
        if (base_.degraded) {
            if (b >= 1) {
                rec_.bandMeanRms[b] = estimate(rec_.bandMeanRms[b - 1]);
                rec_.bandRmsQ99[b] = estimate(rec_.bandRmsQ99[b - 1]);
                rec_.bandRmsMedian[b] = estimate(rec_.bandRmsMedian[b - 1]);
                std::memcpy(rec_.bandRmsVariation[b], rec_.bandRmsVariation[b - 1], sizeof(rec_.bandRmsVariation[b]));
            }
            return;
        }
        const int64_t n = inner(s_.rmsMap, base_);
        float mean = 0.0f;
        meanArray(s_.values, &mean, n);
        rec_.bandMeanRms[b] = std::max(mean, kMinMeasured);
        rec_.bandRmsQ99[b] = q99(s_.values, n, 4);
        rec_.bandRmsMedian[b] = q50(s_.values, n, 4);
        variationSeries(s_.values, s_.variation, rec_.bandRmsVariation[b], base_.width, base_.height);
        if (b >= 1)
            ratio_ = std::clamp(std::fabs(rec_.bandRmsQ99[b] / rec_.bandRmsQ99[b - 1]), 0.5f, 1.0f);
    }

    // --- the stages of one direction set ------------------------------------------------

    void analyseSet(int64_t b, int64_t set) {
        const DirectionRow& row = directionSetTable().rows[set];
        const DirectionSetInfo& info = directionSetTable().sets[set];
        sumReady_ = false;
        stagesBCA(b, set, row, info);
        stageD(b, set, row);
        stageE(b, set, row, info);
    }

    // Stages B, C and A; returns whether they ran.
    bool stagesBCA(int64_t b, int64_t set, const DirectionRow& row, const DirectionSetInfo& info) {
        const int64_t R = row.groupB.radius;
        const int64_t e = row.groupB.smoothingRadius;
        const int64_t count = row.count;
        const BandRegion regB = bandRegion(wb_, hb_, row.borderB, 8 * row.areaB);
        if (!stageRuns(R, regB)) {
            if (b >= 1 && R >= 1) {
                for (int64_t d = 0; d < count; ++d)
                    rec_.directionalQ99[set][b][d] = estimate(rec_.directionalQ99[set][b - 1][d]);
                rec_.residualQ99[set][b] = estimate(rec_.residualQ99[set][b - 1]);
                rec_.smoothResidualQ99[set][b] = estimate(rec_.smoothResidualQ99[set][b - 1]);
            }
            return false;
        }
        buildTables(set);
        float* const* w = s_.work;
        const bool normalizeFirst = row.normalizeFirst != 0;
        const float f = normalizeFirst ? 0.75f : 1.0f;
        const float k = bandThresholdFactor[b] * std::fabs(rec_.bandRmsQ99[b]) * 1.1f * f;

        // Stage B: per direction the smoothing of the band attenuated where it differs from
        // its own directional smoothing, and the local RMS of that smoothing.
        for (int64_t d = 0; d < count; ++d) {
            float* A = s_.stackA + d * s_.P;
            float* B = s_.stackB + d * s_.P;
            lineBoxMean(s_.tables[d], band_, w[0], R, true);
            subtractArrays(band_, w[0], w[0], nb_);
            const float* t = w[0];
            if (normalizeFirst) {
                localRms(w[0], w[1], w[2], 1);
                t = w[1];
            }
            attenuateSquaredArray(band_, t, w[3], k, nb_);
            dirSmooth(row, d, w[3], A, w[0], R);
            if (normalizeFirst) localRms2(A, B, w[0], w[1], e);
            else localRms(A, B, w[0], e);
            if (normalizeFirst) {
                subtractArrays(w[3], A, w[1], nb_);
                dirSmooth(row, d, w[1], w[2], w[0], R);
                addArrays(A, w[2], A, nb_);
            }
            const float q = q99(s_.values, inner(B, regB), row.areaB);
            rec_.directionalQ99[set][b][d] = q;
            scaleArray(B, B, 1.0f / q, nb_);
        }

        // The winning direction per pixel and the residual of its smoothing.
        columnArgMax(s_.stackB, s_.winner, w[0], nb_, s_.P, count);
        selectByIndex(s_.winner, s_.stackA, s_.selection, s_.P, nb_);
        subtractArrays(band_, s_.selection, s_.residual, nb_);

        // Stage C.
        localRms2(s_.residual, w[1], w[0], w[2], 1);
        rec_.residualQ99[set][b] = q99(s_.values, inner(w[1], base_), 4);

        // Stage A: the residual attenuated by the band's local RMS, smoothed.
        const int64_t RA = info.radiusA;
        const BandRegion regA = bandRegion(wb_, hb_, info.borderA, 8 * info.areaA);
        if (!stageRuns(RA, regA)) {
            if (b >= 1) rec_.smoothResidualQ99[set][b] = estimate(rec_.smoothResidualQ99[set][b - 1]);
            return true;
        }
        const float kA = bandThresholdFactor[b] * std::fabs(rec_.bandRmsQ99[b]) * 1.25f;
        attenuateSquaredArray(s_.residual, s_.rmsMap, w[3], kA, nb_);
        squareArray(w[3], w[0], nb_);
        box(w[0], w[1], w[2], RA, true);
        float* m = w[1];
        if (info.twoPassA) {
            box(w[1], w[0], w[2], RA, true);
            m = w[0];
        }
        sqrtAbsArray(m, m, nb_);
        rec_.smoothResidualQ99[set][b] = q99(s_.values, inner(m, regA), info.areaA);
        return true;
    }

    // sum = band b + up2(band b + 1) into work[3] (the last band adds nothing); src of the
    // pair stages: sum for b >= 1, 0.5 (sum + box(sum, 1)) for b = 0 (in the residual plane).
    const float* pairSource(int64_t b) {
        float* sum = s_.work[3];
        if (!sumReady_) {
            if (b + 1 < bandCount_ && bw_[b + 1] > 0 && bh_[b + 1] > 0) {
                upsamplePlane2x(s_.bands[b + 1], sum, bw_[b + 1], bh_[b + 1], (wb_ & 1) != 0, (hb_ & 1) != 0);
                addArrays(band_, sum, sum, nb_);
            } else {
                std::memcpy(sum, band_, static_cast<size_t>(nb_) * sizeof(float));
            }
            if (b == 0) {
                box(sum, s_.work[0], s_.work[1], 1, true);
                blendArrays(sum, s_.work[0], s_.residual, 0.5f, 0.5f, nb_);
            }
            sumReady_ = true;
        }
        return b == 0 ? s_.residual : sum;
    }

    // Stage D (wide = false) and the measuring part of stage E (wide = true).
    bool pairStage(int64_t b, int64_t set, const DirectionRow& row, bool wide) {
        const DirectionRadiusGroup& g = wide ? row.groupE : row.groupD;
        const int64_t area = wide ? row.areaE : row.areaD;
        const BandRegion reg = bandRegion(wb_, hb_, wide ? row.borderE : row.borderD, 8 * area);
        float(&out)[kNoiseSets][kNoiseBands][kNoiseDirections] =
            wide ? rec_.pairWideDirectionalQ99 : rec_.pairDirectionalQ99;
        const int64_t R = g.radius;
        if (!stageRuns(R, reg)) {
            if (b >= 1 && R >= 1 && row.count >= 1) {
                for (int64_t d = 0; d < row.count; ++d) out[set][b][d] = estimate(out[set][b - 1][d]);
            }
            return false;
        }
        buildTables(set);
        const float* src = pairSource(b);
        for (int64_t d = 0; d < row.count; ++d) {
            float* A = s_.stackA + d * s_.P;
            float* B = s_.stackB + d * s_.P;
            dirSmooth(row, d, src, A, s_.work[0], R);
            localRms2(A, B, s_.work[0], s_.work[1], g.smoothingRadius);
            out[set][b][d] = q99(s_.values, inner(B, reg), area);
        }
        return true;
    }

    void stageD(int64_t b, int64_t set, const DirectionRow& row) { pairStage(b, set, row, false); }

    void stageE(int64_t b, int64_t set, const DirectionRow& row, const DirectionSetInfo& info) {
        if (!pairStage(b, set, row, true) || !info.patternPass) return;
        // The guide of the repeated-pattern pass: per pixel the half-radius smoothing of sum
        // along the direction whose stage-E response is strongest, x = band + sum + that.
        const float* sum = s_.work[3];
        const int64_t half = row.groupE.radius / 2;
        for (int64_t d = 0; d < row.count; ++d)
            dirSmooth(row, d, sum, s_.stackA + d * s_.P, s_.work[0], half);
        columnArgMax(s_.stackB, s_.winner, s_.work[0], nb_, s_.P, row.count);
        selectByIndex(s_.winner, s_.stackA, s_.selection, s_.P, nb_);
        float* guide = s_.work[2];
        addArrays(band_, sum, guide, nb_);
        addArrays(guide, s_.selection, guide, nb_);
        // The repeated-pattern analysis of (band, guide) fills the band's pattern words.
        ScopedPatternStage stage(wb_, hb_, stack_);
        analyzeRepeatedPattern(*stage, band_, guide, wb_, hb_, b, rec_);
    }

    const float* plane_;
    int64_t w_, h_;
    NoiseParameters& rec_;
    int64_t bandCount_;
    Scratch& s_;
    GrowingMemoryStack& stack_;

    int64_t bw_[kNoiseBands] = {};
    int64_t bh_[kNoiseBands] = {};
    int64_t wb_ = 0, hb_ = 0, nb_ = 0;
    float* band_ = nullptr;
    BandRegion base_{};
    float ratio_ = 0.5f;      // band ratio r of the estimates
    int64_t tablesFor_ = -1;  // set whose line tables are built for the current band
    bool sumReady_ = false;   // work[3] holds the pair sum of the current band and set
};

}  // namespace

BandRegion bandRegion(int64_t wb, int64_t hb, int64_t cap, int64_t minArea) {
    if (wb <= 0 || hb <= 0) return {0, 0, 0, 0, true};
    int64_t bx = std::min((wb - 1) / 2, cap);
    int64_t by = std::min((hb - 1) / 2, cap);
    bool degraded = bx < cap || by < cap;
    while ((wb - 2 * bx) * (hb - 2 * by) < minArea && (bx != 0 || by != 0)) {
        if (bx > 0) --bx;
        if (by > 0) --by;
        degraded = true;
    }
    return {bx, by, wb - 2 * bx, hb - 2 * by, degraded};
}

int64_t variationScratchFloats(int64_t w, int64_t h) {
    int64_t total = 0;
    for (int i = 0; i < 8; ++i) {
        w /= 2;
        h /= 2;
        total += (w * h + 3) & ~int64_t{3};
    }
    return total + 4;
}

void variationSeries(const float* map, float* scratch, float out[8], int64_t w, int64_t h) {
    if (w * h <= 0) return;
    float mu = 0.0f;
    meanArray(map, &mu, w * h);
    for (int i = 0; i < 8 && w * h > 3 && mu != 0.0f; ++i) {
        float dev = 0.0f;
        stdDevAbout(map, mu, &dev, w * h);
        out[i] = dev / mu;
        // The 2 x 2 reduction becomes the map of the next step.
        const int64_t rw = w / 2, rh = h / 2;
        downsamplePlane2x2(map, scratch, w, h);
        map = scratch;
        scratch += (rw * rh + 3) & ~int64_t{3};
        w = rw;
        h = rh;
    }
}

void analyzeNoisePlane(const float* plane, int64_t w, int64_t h, NoiseParameters& record,
                       int64_t bandCount, int64_t set, GrowingMemoryStack& stack) {
    ORVO_CHECK_MSG(w >= 1 && h >= 1 && w <= (int64_t{1} << 20) && h <= (int64_t{1} << 20),
                   "analyzeNoisePlane: plane size", 0x5D2C0A01u, static_cast<uint64_t>(w * h));
    ORVO_CHECK_MSG(bandCount >= 1 && bandCount <= kNoiseBands, "analyzeNoisePlane: band count",
                   0x5D2C0A02u, static_cast<uint64_t>(bandCount));
    ORVO_CHECK_MSG(set >= -1 && set < kDirectionSets, "analyzeNoisePlane: set selector", 0x5D2C0A03u,
                   static_cast<uint64_t>(set));
    const bool directions = set != 0;
    ORVO_CHECK_MSG(!directions || (w <= kMaxAnalysisSide && h <= kMaxAnalysisSide),
                   "analyzeNoisePlane: plane too large for the line tables", 0x5D2C0A04u,
                   static_cast<uint64_t>(std::max(w, h)));

    Scratch scratch;
    Carver measure(nullptr);
    scratch.carve(measure, w, h, bandCount, directions);
    ScratchFrame frame(stack, measure.used());
    Carver carver(frame.block());
    scratch.carve(carver, w, h, bandCount, directions);

    resetNoiseParameters(record);
    PlaneAnalysis analysis(plane, w, h, record, bandCount, scratch, stack);
    analysis.run(set);
}

}  // namespace orvo
