/*
 * Checks the 2x upsampling, residual and downsampling kernels against formulas written out
 * directly. The upsampling kernels work on a strip of 4 or 8 columns, so coverWithStrips tiles a
 * plane with them and the finished plane is compared with doubledReference. The strip kernels are
 * called by name, the 8-column ones only where haveAvxFma allows it, while the downsampling row is
 * run once per forced vector path.
 */
#include "image/resample2x.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "image/path_helpers.h"
#include "runtime/cpu_info.h"

namespace orvo {
namespace {

using test::forEachPath;

// The 8-column kernels are called directly, so nothing else in these tests keeps them off a
// processor without these instructions; their cases are skipped there.
bool haveAvxFma() { return cpuInfo().avx2 && cpuInfo().fma; }

// The doubled plane computed directly from its definition, in double precision.
std::vector<double> doubledReference(const std::vector<float>& src, int w, int h) {
    auto at = [&](int x, int y) { return double(src[std::clamp(y, 0, h - 1) * w + std::clamp(x, 0, w - 1)]); };
    std::vector<double> out(4 * w * h);
    for (int Y = 0; Y < 2 * h; ++Y) {
        for (int X = 0; X < 2 * w; ++X) {
            // Each output sample leans towards the neighbour on its own side: X = 3 is the right
            // half of x = 1, so xf = 2. The weights 9/16, 3/16, 3/16 and 1/16 add up to 1, and
            // clamping repeats the edge sample.
            int x = X / 2, y = Y / 2;
            int xf = (X % 2) ? x + 1 : x - 1, yf = (Y % 2) ? y + 1 : y - 1;
            out[Y * 2 * w + X] = 0.5625 * at(x, y) + 0.1875 * (at(xf, y) + at(x, yf)) + 0.0625 * at(xf, yf);
        }
    }
    return out;
}

// Covers a plane with strips of c columns from left to right, the last shifted left to end
// at the right edge, as the plane-level callers do.
template <class Kernel> void coverWithStrips(int w, int c, Kernel&& kernel) {
    for (int x0 = 0;; x0 += c) {
        // w = 11 and c = 4 give strips at 0, 4 and 7. The last overlaps its neighbour and must
        // write equal values there. w has to be at least c, or x goes negative.
        int x = std::min(x0, w - c);
        kernel(x, x == 0, x + c == w);
        if (x + c >= w) break;
    }
}

TEST(Resample2x, StripsCoverAPlaneLikeTheWholePlaneReference) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(0.0f, 255.0f);
    for (int c : {4, 8}) {
        if (c == 8 && !haveAvxFma()) continue;
        for (int w : {c, c + 1, 2 * c + 3, 37}) {
            for (int h : {1, 2, 3, 9}) {
                std::vector<float> src(w * h);
                for (float& x : src) x = u(rng);
                std::vector<float> other(4 * w * h), up(4 * w * h), res(4 * w * h);
                for (float& x : other) x = u(rng);
                coverWithStrips(w, c, [&](int x, bool left, bool right) {
                    if (c == 4) {
                        upsample2xSse(src.data() + x, up.data() + 2 * x, w, h, 2 * w, left, right);
                        upsampleResidualSse(src.data() + x, other.data() + 2 * x, res.data() + 2 * x, w, h, 2 * w, left, right);
                    } else {
                        upsample2xAvx(src.data() + x, up.data() + 2 * x, w, h, 2 * w, left, right);
                        upsampleResidualAvx(src.data() + x, other.data() + 2 * x, res.data() + 2 * x, w, h, 2 * w, left, right);
                    }
                });
                std::vector<double> ref = doubledReference(src, w, h);
                for (int i = 0; i < 4 * w * h; ++i) {
                    ASSERT_NEAR(up[i], ref[i], 1e-4) << "c " << c << " w " << w << " h " << h << " i " << i;
                    ASSERT_NEAR(res[i], other[i] - ref[i], 1e-4) << i;
                }
            }
        }
    }
}

TEST(Resample2x, KnownStripValues) {
    for (int c : {4, 8}) {
        if (c == 8 && !haveAvxFma()) continue;
        auto up = [&](const float* s, float* d, int64_t ss, int64_t rows, int64_t ds, bool l, bool r) {
            c == 4 ? upsample2xSse(s, d, ss, rows, ds, l, r) : upsample2xAvx(s, d, ss, rows, ds, l, r);
        };
        // A constant plane stays constant, edges included.
        std::vector<float> flat(c * 3, 5.0f), out(4 * c * 3, -1.0f);
        up(flat.data(), out.data(), c, 3, 2 * c, true, true);
        for (float v : out) ASSERT_EQ(v, 5.0f);
        // A ramp with both edge flags, and two source rows A, B.
        std::vector<float> rows(2 * c);
        for (int j = 0; j < c; ++j) rows[j] = 4.0f * j, rows[c + j] = 100.0f + 8.0f * j;
        std::vector<float> four(4 * 2 * c);
        up(rows.data(), four.data(), c, 2, 2 * c, true, true);
        // For c = 4 this becomes 0 1 3 5 7 9 11 12: inner samples are 3/4 and 1/4 blends of
        // neighbours 4 apart, and the two ends repeat the edge sample.
        std::vector<float> ramp = {0, 1};
        for (int j = 1; j < c; ++j) ramp.push_back(4.0f * j - 1), ramp.push_back(4.0f * j + 1);
        ramp.back() = 4.0f * (c - 1);
        for (int X = 0; X < 2 * c; ++X) {
            // Output rows 0 and 3 have their outer neighbour clamped, so they hold A and B
            // stretched sideways only; rows 1 and 2 blend those two.
            float a = four[X], b = four[3 * 2 * c + X];
            EXPECT_EQ(a, ramp[X]) << X;
            EXPECT_FLOAT_EQ(four[2 * c + X], 0.75f * a + 0.25f * b);
            EXPECT_FLOAT_EQ(four[2 * 2 * c + X], 0.25f * a + 0.75f * b);
        }
    }
}

TEST(Resample2xDeathTest, InPlaceResidualIsRefused) {
    std::vector<float> src(8, 1.0f), buf(32, 1.0f);
    EXPECT_EXIT(upsampleResidualSse(src.data(), buf.data(), buf.data(), 4, 2, 8, true, true),
                ::testing::ExitedWithCode(3), "");
}

TEST(Resample2x, DownsampleSumsPairsInOrderOnEveryPath) {
    std::mt19937 rng(9);
    std::uniform_real_distribution<float> u(-100.0f, 100.0f);
    for (int64_t n : {0, 1, 5, 16, 33, 64, 99}) {
        std::vector<float> src(2 * n + 1);
        for (float& x : src) x = u(rng);
        // n is the length of one source row, and the second row starts at src + n. An odd last
        // column is dropped: n = 5 gives 2 outputs. The extra -7 at the end shows up a write past
        // n / 2.
        std::vector<float> want(n / 2 + 1, -7.0f);
        for (int64_t j = 0; j < n / 2; ++j)
            want[j] = ((src[2 * j] + src[n + 2 * j]) + (src[2 * j + 1] + src[n + 2 * j + 1])) * 0.25f;
        forEachPath([&](SimdPath) {
            std::vector<float> dst(n / 2 + 1, -7.0f);
            downsample2x2Row(src.data(), dst.data(), n);
            ASSERT_EQ(dst, want) << n;  // bit-identical: the same pairs in the same order
        });
    }
}

}  // namespace
}  // namespace orvo
