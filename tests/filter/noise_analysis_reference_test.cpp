// The plane analysis against a direct double-precision evaluation of its definition: the
// band pyramid, the base statistics with the region rule and the carried estimates, and
// stages B, C, A, D and E of every direction set with their radii, regions, thresholds and
// pair smoothings. The line geometry and the quantile are shared (both are tested on their
// own); everything composed from them is evaluated here pixel by pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "filter/angle_line_table.h"
#include "filter/approximate_quantile.h"
#include "filter/direction_set_table.h"
#include "filter/noise_analysis.h"
#include "filter/noise_parameters.h"
#include "runtime/memory_stack.h"

namespace orvo {
namespace {

// Row-major samples in double precision. Coordinates are given row first, and at() expects them
// inside the plane, so the filters below clamp or skip before they read.
struct Plane {
    int64_t w = 0, h = 0;
    std::vector<double> v;
    Plane() = default;
    Plane(int64_t w_, int64_t h_, double fill = 0.0) : w(w_), h(h_), v(static_cast<size_t>(w_ * h_), fill) {}
    double& at(int64_t y, int64_t x) { return v[static_cast<size_t>(y * w + x)]; }
    double at(int64_t y, int64_t x) const { return v[static_cast<size_t>(y * w + x)]; }
};

// Both planes must have the same size, since b is read at the indices of a.
template <class F>
Plane map2(const Plane& a, const Plane& b, F f) {
    Plane out(a.w, a.h);
    for (size_t i = 0; i < a.v.size(); ++i) out.v[i] = f(a.v[i], b.v[i]);
    return out;
}
template <class F>
Plane map1(const Plane& a, F f) {
    Plane out(a.w, a.h);
    for (size_t i = 0; i < a.v.size(); ++i) out.v[i] = f(a.v[i]);
    return out;
}

// Box mean of radius r along rows (horizontal) or columns; outside samples repeat the edge
// (edge) or count as 0, the divisor is always 2r + 1.
Plane box1d(const Plane& x, int64_t r, bool horizontal, bool edge) {
    Plane out(x.w, x.h);
    for (int64_t y = 0; y < x.h; ++y)
        for (int64_t c = 0; c < x.w; ++c) {
            double s = 0;
            for (int64_t k = -r; k <= r; ++k) {
                int64_t yy = horizontal ? y : y + k, cc = horizontal ? c + k : c;
                const bool inside = yy >= 0 && yy < x.h && cc >= 0 && cc < x.w;
                // Skipping a sample while keeping the full divisor is what makes it count as 0:
                // with r = 1, a row of 3s gives (3 + 3) / 3 = 2 at its first sample.
                if (!inside && !edge) continue;
                s += x.at(std::clamp<int64_t>(yy, 0, x.h - 1), std::clamp<int64_t>(cc, 0, x.w - 1));
            }
            out.at(y, c) = s / static_cast<double>(2 * r + 1);
        }
    return out;
}
// A row pass followed by a column pass gives the mean over a square of side 2r + 1.
Plane box(const Plane& x, int64_t r, bool edge = false) { return box1d(box1d(x, r, true, edge), r, false, edge); }
Plane squared(const Plane& x) { return map1(x, [](double a) { return a * a; }); }
Plane sqrtAbs(const Plane& x) { return map1(x, [](double a) { return std::sqrt(std::fabs(a)); }); }
Plane localRms(const Plane& x, int64_t r) { return sqrtAbs(box(squared(x), r)); }
// Both box passes run on the squares and the root comes last, so this is not localRms applied
// twice.
Plane localRms2(const Plane& x, int64_t r) { return sqrtAbs(box(box(squared(x), r), r)); }

// Means of 2 x 2 blocks. Integer division drops an odd last column or row, so 75 x 67 becomes 37 x
// 33.
Plane halve(const Plane& x) {
    Plane out(x.w / 2, x.h / 2);
    for (int64_t y = 0; y < out.h; ++y)
        for (int64_t c = 0; c < out.w; ++c)
            out.at(y, c) = (x.at(2 * y, 2 * c) + x.at(2 * y, 2 * c + 1) + x.at(2 * y + 1, 2 * c) +
                            x.at(2 * y + 1, 2 * c + 1)) / 4;
    return out;
}

// The 0.75 / 0.25 doubling to (2w + oddW) x (2h + oddH), edge samples standing in for
// missing neighbours, the odd column and row repeating their neighbour.
Plane doubled(const Plane& c, bool oddW, bool oddH) {
    Plane out(2 * c.w + oddW, 2 * c.h + oddH);
    auto src = [&](int64_t y, int64_t x) { return c.at(std::clamp<int64_t>(y, 0, c.h - 1), std::clamp<int64_t>(x, 0, c.w - 1)); };
    // The minor weight goes to the coarse neighbour on the side where the output sample lies: ox =
    // 2 blends samples 1 and 0, ox = 3 blends 1 and 2. At ox = 0 the neighbour clamps to sample 0,
    // which leaves the edge value unchanged.
    auto hrow = [&](int64_t y, int64_t ox) { return 0.75 * src(y, ox / 2) + 0.25 * src(y, (ox & 1) ? ox / 2 + 1 : ox / 2 - 1); };
    for (int64_t oy = 0; oy < 2 * c.h; ++oy)
        for (int64_t ox = 0; ox < 2 * c.w; ++ox)
            out.at(oy, ox) = 0.75 * hrow(oy / 2, ox) + 0.25 * hrow((oy & 1) ? oy / 2 + 1 : oy / 2 - 1, ox);
    // The odd column is filled before the odd row, because the row copy runs over the full output
    // width and takes its corner from this column.
    for (int64_t oy = 0; oy < 2 * c.h; ++oy)
        if (oddW) out.at(oy, 2 * c.w) = out.at(oy, 2 * c.w - 1);
    if (oddH)
        for (int64_t ox = 0; ox < out.w; ++ox) out.at(2 * c.h, ox) = out.at(2 * c.h - 1, ox);
    return out;
}

// Box mean of radius r along the digital lines of a direction, samples outside the plane
// counting as 0 (divisor 2r + 1); the axis directions are the row and column box means.
Plane dirBox(const Plane& x, float angle, int64_t r) {
    auto table = std::make_unique<AngleLineTable>();
    initAngleLineTable(*table, x.w, x.h, angle);
    if (table->horizontal) return box1d(x, r, true, false);
    if (table->vertical) return box1d(x, r, false, false);
    Plane out(x.w, x.h);
    for (int64_t j = 0; j < table->lineCount; ++j) {
        const AngleLine& line = table->lines[j];
        std::vector<int64_t> idx;
        // Turns each step of the line into an index into the flat sample array, so the window
        // below can move along the line in one dimension.
        for (int32_t p = 0; p < line.count; ++p) idx.push_back(line.start + table->stepOffsets[line.first + p]);
        const int64_t u = static_cast<int64_t>(idx.size());
        for (int64_t p = 0; p < u; ++p) {
            double s = 0;
            // The window is cut at the ends of the line while the divisor stays 2r + 1, which
            // equals padding the line with zeros.
            for (int64_t q = std::max<int64_t>(0, p - r); q <= std::min(u - 1, p + r); ++q) s += x.v[idx[q]];
            out.v[idx[p]] = s / static_cast<double>(2 * r + 1);
        }
    }
    return out;
}

// Smoothing along direction d, then along its pair direction when it has one.
Plane dirSmooth(const DirectionRow& row, int64_t d, const Plane& x, int64_t r) {
    Plane a = dirBox(x, row.angle[d], r);
    // A negative pair index means there is no second pass. The second angle is looked up through
    // the pair index, but its radius is stored under d itself.
    if (row.pair[d] >= 0) a = dirBox(a, row.angle[row.pair[d]], row.pairRadius[d]);
    return a;
}

// The part of a band that statistics are taken from, after a border is removed on each side.
// degraded records that the wanted border did not fit or had to shrink; callers then carry
// estimates instead of measuring.
struct Region {
    int64_t x0, y0, w, h;
    bool degraded;
};
Region region(int64_t wb, int64_t hb, int64_t cap, int64_t minArea) {
    // (wb - 1) / 2 leaves at least one sample across: a side of 9 allows a border of 4 and keeps
    // 1, while a side of 8 allows only 3 and is degraded at once for a cap of 4.
    int64_t bx = std::min((wb - 1) / 2, cap), by = std::min((hb - 1) / 2, cap);
    bool degraded = bx < cap || by < cap;
    // Gives border back until the area suffices or no border is left. For 16 x 16, cap 4 and a
    // minimum of 128, the area goes 64, 100, 144 and the border ends at 2.
    while ((wb - 2 * bx) * (hb - 2 * by) < minArea && (bx != 0 || by != 0)) {
        if (bx) --bx;
        if (by) --by;
        degraded = true;
    }
    return {bx, by, wb - 2 * bx, hb - 2 * by, degraded};
}

std::vector<float> inner(const Plane& x, const Region& g) {
    std::vector<float> out;
    for (int64_t y = 0; y < g.h; ++y)
        for (int64_t c = 0; c < g.w; ++c) out.push_back(static_cast<float>(x.at(g.y0 + y, g.x0 + c)));
    return out;
}
// The floor of 1e-6 keeps measured values positive, which sets them apart from the negative
// estimates and lets stagesBCA divide by the result.
float quantile(const std::vector<float>& v, float x, int64_t a) {
    return std::max(approximateQuantile(v.data(), x, nullptr, true, a, static_cast<int64_t>(v.size())), 1e-6f);
}

// The definition of the analysis, written out directly.
class Reference {
public:
    // Works in two passes: the whole pyramid first, since pairStage reads the next coarser band,
    // then the statistics from the finest band to the coarsest, since estimates read the results
    // of band b - 1.
    Reference(const std::vector<float>& plane, int64_t w, int64_t h, int64_t bandCount, int64_t set)
        : bandCount_(bandCount) {
        Plane current(w, h);
        for (size_t i = 0; i < plane.size(); ++i) current.v[i] = plane[i];
        for (int64_t b = 0; b < bandCount; ++b) {
            // The coarser level is a 3 x 3 edge-repeating mean reduced 2 x 2. The band keeps what
            // is lost when that level is doubled back, and the odd flags restore the exact size.
            Plane next = halve(box(current, 1, true));
            bands_.push_back(map2(current, doubled(next, current.w & 1, current.h & 1), std::minus<double>()));
            current = next;
        }
        for (int64_t b = 0; b < bandCount; ++b) {
            // Must come before the stages of the same band: it sets rms_, base_ and ratio_, which
            // they read.
            base(b);
            // A negative set runs sets 0 to 4; otherwise the loop covers just the one requested.
            for (int64_t s = set < 0 ? 0 : set; s <= (set < 0 ? 4 : set); ++s) {
                stagesBCA(b, s);
                pairStage(b, s, false);
                pairStage(b, s, true);
            }
        }
    }
    NoiseParameters p;

private:
    // A negative sign marks a value as carried rather than measured. Taking the magnitude first
    // keeps the sign negative through a chain: with ratio 0.5, a measured 8 becomes -4 and then
    // -2. An unmeasured value stays unmeasured.
    float estimate(float finer) const { return finer == kNotMeasured ? kNotMeasured : -ratio_ * std::fabs(finer); }
    static bool runs(int64_t R, const Plane& band, const Region& g) {
        // The full window of 2R + 1 samples has to fit into the band in both directions, and
        // radius 0 means that the stage is switched off.
        return R >= 1 && 2 * R < band.h && 2 * R < band.w && !g.degraded;
    }

    void base(int64_t b) {
        const Plane& band = bands_[b];
        // Set before the early return below, because stage A uses rms_ even when the base
        // statistics of this band are only estimated.
        rms_ = localRms(band, 1);
        base_ = region(band.w, band.h, 4, 32);
        // Band 0 has no finer band to carry from, so its words then keep their initial values.
        if (base_.degraded) {
            if (b >= 1) {
                p.bandMeanRms[b] = estimate(p.bandMeanRms[b - 1]);
                p.bandRmsQ99[b] = estimate(p.bandRmsQ99[b - 1]);
                p.bandRmsMedian[b] = estimate(p.bandRmsMedian[b - 1]);
                // Copied without the ratio or the sign change, as these are relative values and
                // not levels.
                std::copy(p.bandRmsVariation[b - 1], p.bandRmsVariation[b - 1] + 8, p.bandRmsVariation[b]);
            }
            return;
        }
        const std::vector<float> values = inner(rms_, base_);
        double mean = 0;
        for (float v : values) mean += v;
        mean /= static_cast<double>(values.size());
        p.bandMeanRms[b] = std::max(static_cast<float>(mean), 1e-6f);
        p.bandRmsQ99[b] = quantile(values, 0.99f, 4);
        p.bandRmsMedian[b] = quantile(values, 0.5f, 4);
        // Coefficients of variation at successive 2 x 2 reductions, about the first mean.
        Plane m(base_.w, base_.h);
        for (size_t i = 0; i < values.size(); ++i) m.v[i] = values[i];
        // A 24 x 24 region yields four coefficients, from 576, 144, 36 and 9 samples; the next
        // reduction leaves one sample and ends the loop. A zero mean yields none, which also
        // avoids dividing by it.
        for (int i = 0; i < 8 && m.w * m.h > 3 && mean != 0; ++i) {
            double d2 = 0;
            for (double v : m.v) d2 += (v - mean) * (v - mean);
            p.bandRmsVariation[b][i] = static_cast<float>(std::sqrt(d2 / static_cast<double>(m.v.size())) / mean);
            m = halve(m);
        }
        // Updated only by measured bands, so later estimates reuse the last ratio. Levels of 6 and
        // then 2 give 0.33, which is raised to 0.5.
        if (b >= 1) ratio_ = std::clamp(std::fabs(p.bandRmsQ99[b] / p.bandRmsQ99[b - 1]), 0.5f, 1.0f);
    }

    void stagesBCA(int64_t b, int64_t s) {
        const DirectionRow& row = directionSetTable().rows[s];
        const DirectionSetInfo& info = directionSetTable().sets[s];
        const Plane& band = bands_[b];
        const int64_t R = row.groupB.radius;
        const Region g = region(band.w, band.h, row.borderB, 8 * row.areaB);
        if (!runs(R, band, g)) {
            // Leaving here skips stage A too, so its word is carried together with the others. A
            // radius of 0 carries nothing.
            if (b >= 1 && R >= 1) {
                for (int64_t d = 0; d < row.count; ++d) p.directionalQ99[s][b][d] = estimate(p.directionalQ99[s][b - 1][d]);
                p.residualQ99[s][b] = estimate(p.residualQ99[s][b - 1]);
                p.smoothResidualQ99[s][b] = estimate(p.smoothResidualQ99[s][b - 1]);
            }
            return;
        }
        const bool nf = row.normalizeFirst != 0;
        // bandRmsQ99 can be a negative estimate at this point, hence the magnitude.
        const double k = bandThresholdFactor[b] * std::fabs(p.bandRmsQ99[b]) * 1.1 * (nf ? 0.75 : 1.0);
        std::vector<Plane> A, B;
        for (int64_t d = 0; d < row.count; ++d) {
            // What the mean along direction d fails to explain; a large value means that the band
            // does not follow this direction here.
            Plane t = map2(band, dirBox(band, row.angle[d], R), std::minus<double>());
            if (nf) t = localRms(t, 1);
            const Plane att = map2(band, t, [k](double x, double tv) {
                // Samples whose deviation is within k pass unchanged, and beyond it they fall with
                // the square: a deviation of 2k leaves a quarter of the sample.
                const double q = std::max(std::fabs(tv) / k, 1.0);
                return x / (q * q);
            });
            Plane a = dirSmooth(row, d, att, R);
            Plane bd = nf ? localRms2(a, row.groupB.smoothingRadius) : localRms(a, row.groupB.smoothingRadius);
            // Smooths what the first pass left out and adds it back. bd has to be taken before
            // this step, as its quantile belongs to the first pass alone.
            if (nf) a = map2(a, dirSmooth(row, d, map2(att, a, std::minus<double>()), R), std::plus<double>());
            const float q = quantile(inner(bd, g), 0.99f, row.areaB);
            p.directionalQ99[s][b][d] = q;
            // Dividing by the direction's own quantile puts the directions on a common scale for
            // the comparison below.
            bd = map1(bd, [q](double v) { return v / q; });
            A.push_back(a);
            B.push_back(bd);
        }
        Plane residual(band.w, band.h);
        for (size_t i = 0; i < band.v.size(); ++i) {
            // Per pixel, the direction with the strongest normalised response supplies the
            // prediction, and the residual is what remains of the band.
            size_t best = 0;
            for (size_t d = 1; d < B.size(); ++d)
                if (B[d].v[i] >= B[best].v[i]) best = d;  // ties go to the later direction
            residual.v[i] = band.v[i] - A[best].v[i];
        }
        // Measured over the base region with the quantile settings of base(), not over the region
        // of stage B.
        p.residualQ99[s][b] = quantile(inner(localRms2(residual, 1), base_), 0.99f, 4);

        const int64_t RA = info.radiusA;
        const Region gA = region(band.w, band.h, info.borderA, 8 * info.areaA);
        if (!runs(RA, band, gA)) {
            // Only the stage A word is carried here, because the directional and residual values
            // of this band have just been measured.
            if (b >= 1) p.smoothResidualQ99[s][b] = estimate(p.smoothResidualQ99[s][b - 1]);
            return;
        }
        // Same attenuation rule as in stage B, but driven by the local RMS of the band, with a
        // factor of 1.25.
        const double kA = bandThresholdFactor[b] * std::fabs(p.bandRmsQ99[b]) * 1.25;
        const Plane att = map2(residual, rms_, [kA](double x, double m) {
            const double q = std::max(std::fabs(m) / kA, 1.0);
            return x / (q * q);
        });
        Plane m = box(squared(att), RA);
        if (info.twoPassA) m = box(m, RA);
        p.smoothResidualQ99[s][b] = quantile(inner(sqrtAbs(m), gA), 0.99f, info.areaA);
    }

    // Stages D and E share this code and differ in radius group, border, area and output array,
    // which wide selects.
    void pairStage(int64_t b, int64_t s, bool wide) {
        const DirectionRow& row = directionSetTable().rows[s];
        const DirectionRadiusGroup& grp = wide ? row.groupE : row.groupD;
        const int64_t area = wide ? row.areaE : row.areaD;
        float(&out)[kNoiseSets][kNoiseBands][kNoiseDirections] = wide ? p.pairWideDirectionalQ99 : p.pairDirectionalQ99;
        const Plane& band = bands_[b];
        const Region g = region(band.w, band.h, wide ? row.borderE : row.borderD, 8 * area);
        if (!runs(grp.radius, band, g)) {
            if (b >= 1 && grp.radius >= 1 && row.count >= 1)
                for (int64_t d = 0; d < row.count; ++d) out[s][b][d] = estimate(out[s][b - 1][d]);
            return;
        }
        Plane sum = band;
        // Adds the next coarser band, doubled to this band's size. The last band has no coarser
        // partner and is used alone.
        if (b + 1 < bandCount_) sum = map2(band, doubled(bands_[b + 1], band.w & 1, band.h & 1), std::plus<double>());
        // Only band 0 is averaged with its own 3 x 3 mean, which damps its finest detail before
        // the directional smoothing.
        const Plane src = b >= 1 ? sum : map2(sum, box(sum, 1), [](double a, double c) { return 0.5 * (a + c); });
        for (int64_t d = 0; d < row.count; ++d)
            out[s][b][d] = quantile(inner(localRms2(dirSmooth(row, d, src, grp.radius), grp.smoothingRadius), g),
                                    0.99f, area);
    }

    int64_t bandCount_;
    std::vector<Plane> bands_;
    Plane rms_;
    Region base_{};
    // Used for estimates until a second measured band supplies a ratio.
    float ratio_ = 0.5f;
};

std::vector<float> noisePlane(int64_t w, int64_t h, unsigned seed) {
    std::mt19937 rng(seed);
    std::normal_distribution<float> n(0.0f, 6.0f);
    std::vector<float> v(static_cast<size_t>(w * h));
    // Noise over a gentle ramp and one edge, so that the directional stages see structure.
    for (int64_t y = 0; y < h; ++y)
        for (int64_t x = 0; x < w; ++x) v[y * w + x] = n(rng) + 0.5f * x + (x > y ? 20.0f : 0.0f);
    return v;
}

void expectMatchesDefinition(int64_t w, int64_t h, int64_t bandCount, int64_t set, unsigned seed) {
    const std::vector<float> plane = noisePlane(w, h, seed);
    NoiseParameters got;
    GrowingMemoryStack stack;
    analyzeNoisePlane(plane.data(), w, h, got, bandCount, set, stack);
    const Reference ref(plane, w, h, bandCount, set);
    const float* a = reinterpret_cast<const float*>(&got);
    const float* e = reinterpret_cast<const float*>(&ref.p);
    int measured = 0;
    for (int i = 0; i < 1305; ++i) {
        // Both sides must leave the same words unmeasured. ASSERT ends the comparison at the first
        // disagreement.
        ASSERT_EQ(a[i] == kNotMeasured, e[i] == kNotMeasured) << "word " << i << ": " << a[i] << " vs " << e[i];
        if (e[i] == kNotMeasured) continue;
        ++measured;
        // The tolerance is relative, 0.2 percent of the expected value. The sign is compared as
        // well, so an estimate cannot pass for a measurement.
        EXPECT_NEAR(a[i], e[i], 2e-3 * std::fabs(e[i])) << w << "x" << h << " set " << set << " word " << i;
    }
    // Guards against a comparison that passes because almost nothing was measured.
    EXPECT_GT(measured, 20);
}

TEST(NoiseAnalysisDefinition, TileWithTwoBandsAndSetTwo) { expectMatchesDefinition(32, 32, 2, 2, 21u); }

// The bands are 64 x 56, 32 x 28, 16 x 14 and 8 x 7. The last is too small for the base border of
// 4, so carried estimates are compared too.
TEST(NoiseAnalysisDefinition, EverySetOverFourBands) { expectMatchesDefinition(64, 56, 4, -1, 22u); }

// Sizes 75 x 67 and 37 x 33 are odd both ways, so the repeated column and row of the doubling are
// exercised on two levels.
TEST(NoiseAnalysisDefinition, OddSizedPlaneWithFiveBands) { expectMatchesDefinition(75, 67, 5, 3, 23u); }

}  // namespace
}  // namespace orvo
