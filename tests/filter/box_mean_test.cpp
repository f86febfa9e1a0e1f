// Row and column drivers, line box means and plane box means against naive window code.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "filter/angle_line_table.h"
#include "filter/box_mean_drivers.h"
#include "filter/line_box_mean.h"
#include "filter/plane_box_mean.h"
#include "runtime/simd_path.h"
#include "support/simd_test_support.h"

namespace orvo {
namespace {

// The samples are packed row by row, w per row, with 64 spare floats behind them. Loops over
// samples must therefore stop at w * h and not at v.size(). Copying a Plane copies its storage, so
// the copy has another data pointer.
struct Plane {
    int64_t w, h;
    std::vector<float> v;
    Plane(int64_t w_, int64_t h_) : w(w_), h(h_), v(static_cast<size_t>(w_ * h_ + 64), 0.0f) {}
    float* data() { return v.data(); }
};

Plane randomPlane(int64_t w, int64_t h, unsigned seed) {
    Plane p(w, h);
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(-50.0f, 150.0f);
    for (int64_t i = 0; i < w * h; ++i) p.v[i] = u(rng);
    return p;
}

// Naive 1-D box mean along a line of samples at(0..n-1), fixed divisor 2r + 1.
std::vector<double> naiveAxis(const std::vector<double>& x, int64_t r, bool zeroPad) {
    const int64_t n = static_cast<int64_t>(x.size());
    std::vector<double> out(n);
    for (int64_t p = 0; p < n; ++p) {
        double s = 0;
        for (int64_t k = -r; k <= r; ++k) {
            const int64_t q = p + k;
            // Outside the line, edge mode repeats the end sample and zero mode adds nothing, with
            // the same divisor in both. For samples 1 and 2 with r = 1, the first mean is (1 + 1 +
            // 2) / 3 in edge mode and (0 + 1 + 2) / 3 in zero mode.
            if (q < 0) s += zeroPad ? 0 : x[0];
            else if (q >= n) s += zeroPad ? 0 : x[n - 1];
            else s += x[q];
        }
        out[p] = s / (2 * r + 1);
    }
    return out;
}

std::vector<double> naiveRows(const Plane& p, int64_t r, bool zeroPad) {
    std::vector<double> out(p.w * p.h);
    for (int64_t y = 0; y < p.h; ++y) {
        std::vector<double> row(p.v.begin() + y * p.w, p.v.begin() + (y + 1) * p.w);
        auto o = naiveAxis(row, r, zeroPad);
        for (int64_t x = 0; x < p.w; ++x) out[y * p.w + x] = o[x];
    }
    return out;
}

// The input is in double precision so that the result of naiveRows can be passed straight in,
// which gives the two-dimensional reference without rounding to float in between.
std::vector<double> naiveColumns(const std::vector<double>& in, int64_t w, int64_t h, int64_t r, bool zeroPad) {
    std::vector<double> out(w * h);
    for (int64_t x = 0; x < w; ++x) {
        std::vector<double> col(h);
        for (int64_t y = 0; y < h; ++y) col[y] = in[y * w + x];
        auto o = naiveAxis(col, r, zeroPad);
        for (int64_t y = 0; y < h; ++y) out[y * w + x] = o[y];
    }
    return out;
}

// All calls share one static table and overwrite it, so a returned reference is good until the
// next call. The tests pass it on at once and never hold two at a time.
AngleLineTable& axis(int64_t w, int64_t h, bool vertical = false) {
    static AngleLineTable t;
    initAxisTable(t, w, h, vertical);
    return t;
}

// The tolerance grows with the expected value: at tol 2e-5 a mean of 100 may be off by about
// 0.002, while near zero the limit is about tol itself.
void expectNear(const float* got, const std::vector<double>& want, double tol, const char* what) {
    for (size_t i = 0; i < want.size(); ++i)
        ASSERT_NEAR(got[i], want[i], tol * (1.0 + std::fabs(want[i]))) << what << " at " << i;
}

TEST(BoxMeanDrivers, RowsAndColumnsMatchNaiveWindows) {
  for (SimdPath path : test::testSimdPaths()) {
    ScopedSimdPath forced(path);
    SCOPED_TRACE(simdPathName(path));
    const int64_t sizes[][2] = {{1, 1}, {3, 3}, {4, 2}, {5, 7}, {12, 3}, {16, 9}, {17, 17}, {33, 5}, {64, 20}};
    for (const auto& sz : sizes) {
        // A radius of 40 reaches past both ends of most of these sizes, which covers windows
        // longer than the line. The widths include values just above multiples of 4 and 16, where
        // a remainder is left after whole vectors.
        for (int64_t r : {1, 2, 3, 8, 40}) {
            for (bool zeroPad : {false, true}) {
                Plane p = randomPlane(sz[0], sz[1], 7u + static_cast<unsigned>(r));
                Plane out(sz[0], sz[1]);
                boxMeanRows(axis(p.w, p.h), p.data(), out.data(), r, zeroPad);
                expectNear(out.data(), naiveRows(p, r, zeroPad), 2e-5, "rows");
                boxMeanColumns(axis(p.w, p.h), p.data(), out.data(), r, zeroPad);
                std::vector<double> in(p.v.begin(), p.v.begin() + p.w * p.h);
                expectNear(out.data(), naiveColumns(in, p.w, p.h, r, zeroPad), 2e-5, "columns");
            }
        }
    }
  }
}

TEST(BoxMeanDrivers, LongWindowsAndConstantPlanes) {
    // A row of 4 with r = 2 in zero mode.
    Plane p(4, 1);
    const float x[] = {1.0f, 2.0f, 4.0f, 8.0f};
    std::copy(x, x + 4, p.v.begin());
    Plane out(4, 1);
    boxMeanRows(axis(4, 1), p.data(), out.data(), 2, true);
    // Three samples lie inside the window here, but the divisor stays at 2 * 2 + 1 = 5.
    EXPECT_FLOAT_EQ(out.v[0], (1 + 2 + 4) / 5.0f);
    EXPECT_FLOAT_EQ(out.v[3], (2 + 4 + 8) / 5.0f);
    // A constant plane keeps its value in edge mode at every radius.
    Plane c(9, 6);
    std::fill(c.v.begin(), c.v.end(), 3.5f);
    for (int64_t r : {1, 2, 4, 5, 9}) {
        // out was made for 4 x 1 samples, yet with its 64 spare floats it holds 68, enough for the
        // 54 written here. A larger constant plane would need an output of its own.
        boxMeanRows(axis(9, 6), c.data(), out.data(), r, false);
        for (int64_t i = 0; i < 54; ++i) ASSERT_NEAR(out.v[i], 3.5f, 1e-5f);
    }
}

// Unlike axis, this builds a new table per call that belongs to the caller.
std::unique_ptr<AngleLineTable> table(int64_t w, int64_t h, float angle) {
    auto t = std::make_unique<AngleLineTable>();
    initAngleLineTable(*t, w, h, angle);
    return t;
}

// Naive box mean along the in-plane samples of every line of the table.
std::vector<double> naiveLines(const AngleLineTable& t, const Plane& p, int64_t r, bool zeroPad) {
    std::vector<double> out(p.w * p.h, 0.0);
    for (int64_t j = 0; j < t.lineCount; ++j) {
        const AngleLine& line = t.lines[j];
        std::vector<int64_t> idx;
        // The line is turned into a list of plane indices of its in-plane samples, so the windows
        // below can count along the line without regard to its direction.
        for (int32_t s = 0; s < line.count; ++s) idx.push_back(line.start + t.stepOffsets[line.first + s]);
        const int64_t u = static_cast<int64_t>(idx.size());
        for (int64_t q = 0; q < u; ++q) {
            double s = 0;
            int64_t terms = 0;
            for (int64_t k = std::max<int64_t>(0, q - r); k <= std::min(u - 1, q + r); ++k, ++terms) s += p.v[idx[k]];
            // Edge mode differs from naiveAxis: the window is cut at the ends of the line and
            // divided by the samples it really holds, with no end sample repeated. With r = 1 the
            // first sample of a longer line gets (a + b) / 2 in edge mode and (a + b) / 3 in zero
            // mode.
            out[idx[q]] = s / (zeroPad ? static_cast<double>(2 * r + 1) : static_cast<double>(terms));
        }
    }
    return out;
}

TEST(LineBoxMean, ObliqueLinesMatchNaiveWindows) {
    const float angles[] = {0.24497867f, 0.4636476f, 0.7853982f, 1.1071488f, 2.0344439f, 2.6779451f, 2.896614f};
    for (float angle : angles) {
        // Radius 300 is longer than any line in a 37 x 23 plane, so the window takes in the whole
        // line at each sample.
        for (int64_t r : {1, 2, 6, 12, 300}) {
            for (bool zeroPad : {false, true}) {
                Plane p = randomPlane(37, 23, 99u);
                Plane out(37, 23);
                auto t = table(37, 23, angle);
                lineBoxMean(*t, p.data(), out.data(), r, zeroPad);
                expectNear(out.data(), naiveLines(*t, p, r, zeroPad), 3e-5, "line");
            }
        }
    }
}

TEST(LineBoxMean, AxisTablesRadiusZeroAndConstantPlanes) {
    Plane p = randomPlane(20, 11, 5u);
    Plane a(20, 11), b(20, 11);
    lineBoxMean(*table(20, 11, 0.005f), p.data(), a.data(), 3, true);
    boxMeanRows(axis(20, 11), p.data(), b.data(), 3, true);
    // The results must be equal and not merely close, which holds when a near-axis table gives the
    // same arithmetic as the row driver. The comparison takes in the spare floats too, so neither
    // call may leave different values there.
    EXPECT_EQ(a.v, b.v);
    lineBoxMean(*table(20, 11, 1.565f), p.data(), a.data(), 2, false);
    boxMeanColumns(axis(20, 11), p.data(), b.data(), 2, false);
    EXPECT_EQ(a.v, b.v);
    lineBoxMean(*table(20, 11, 1.1071488f), p.data(), a.data(), 0, true);
    // Radius 0 has to hand the plane through unchanged, also for an oblique table; 220 is the 20 x
    // 11 samples without the spare floats.
    EXPECT_TRUE(std::equal(p.v.begin(), p.v.begin() + 220, a.v.begin()));

    Plane c(20, 11);
    std::fill(c.v.begin(), c.v.end(), -7.25f);
    // A constant plane shows a wrong divisor at once: if the shortened windows at the line ends
    // were divided by 2r + 1, the values there would shrink towards zero.
    for (float angle : {0.4636476f, 0.7853982f, 2.4980915f})
        for (int64_t r : {1, 4, 50}) {
            lineBoxMean(*table(20, 11, angle), c.data(), a.data(), r, false);
            for (int64_t i = 0; i < 220; ++i) ASSERT_NEAR(a.v[i], -7.25f, 1e-5f) << angle << " r " << r;
        }
}

TEST(PlaneBoxMean, SeparableMeanAndRmsMatchNaive) {
  for (SimdPath path : test::testSimdPaths()) {
    ScopedSimdPath forced(path);
    SCOPED_TRACE(simdPathName(path));
    const int64_t sizes[][2] = {{1, 1}, {3, 5}, {4, 2}, {7, 3}, {8, 8}, {13, 9}, {29, 17}};
    for (const auto& sz : sizes) {
        for (int64_t r : {1, 2, 5}) {
            for (bool zeroPad : {false, true}) {
                const int64_t w = sz[0], h = sz[1];
                Plane p = randomPlane(w, h, 3u);
                Plane d(w, h), t(w, h);
                float* dst = d.data();
                float* tmp = t.data();
                // The output and scratch buffers go in by the address of their pointers, because
                // the call may exchange them. The result must be read through dst afterwards, not
                // through d.
                boxMeanPlane(axis(w, h), p.data(), &dst, &tmp, r, zeroPad);
                EXPECT_EQ(dst, d.data());  // src differs from both: no exchange
                auto want = naiveColumns(naiveRows(p, r, zeroPad), w, h, r, zeroPad);
                expectNear(dst, want, 1e-4, "mean");

                Plane sq(w, h);
                for (int64_t i = 0; i < w * h; ++i) sq.v[i] = p.v[i] * p.v[i];
                auto ms = naiveColumns(naiveRows(sq, r, zeroPad), w, h, r, zeroPad);
                // The reference is the square root of the mean square times the gain of 2 passed
                // below, so a constant plane of 3 would give 6 in edge mode.
                for (double& v : ms) v = 2.0 * std::sqrt(std::fabs(v));
                boxRmsPlane(axis(w, h), p.data(), &dst, &tmp, 2.0f, r, zeroPad);
                expectNear(dst, ms, 2e-3, "rms");  // vector paths use rsqrt approximations
            }
        }
    }
  }
}

TEST(PlaneBoxMean, RadiusOneInPlaceExchangesThePointers) {
    Plane d = randomPlane(6, 4, 1u), t(6, 4);
    // The copy must be taken before the call, which overwrites the source when it works in place.
    const Plane orig = d;
    float* dst = d.data();
    float* tmp = t.data();
    // With radius 1 and the source equal to the output, the result ends up in the former scratch
    // buffer and the two pointers trade places. A caller that kept its old output pointer would
    // read the wrong buffer.
    boxMeanPlane(axis(6, 4), dst, &dst, &tmp, 1, false);
    EXPECT_EQ(dst, t.data());
    EXPECT_EQ(tmp, d.data());
    expectNear(dst, naiveColumns(naiveRows(orig, 1, false), 6, 4, 1, false), 1e-5, "in place");
    // With r != 1 the pointers stay.
    dst = d.data();
    tmp = t.data();
    // d no longer holds the original samples at this point, which does no harm because just the
    // pointer is checked.
    boxMeanPlane(axis(6, 4), dst, &dst, &tmp, 2, false);
    EXPECT_EQ(dst, d.data());
}

}  // namespace
}  // namespace orvo
