/*
 * Checks the colour conversions, their variance matrices, the gray plane and the table mapping
 * stage against formulas written out in the tests. Forward results are fed to the inverse and
 * compared with the original planes, so the two directions must stay a matching pair. Mode 0
 * passes planes through, mode 1 uses luma and chroma, and mode 2 uses the mean and scaled
 * differences. Vectorised work is repeated on the paths chosen by forEachPath, with lengths that
 * leave a remainder.
 */
#include "image/colour_transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "image/path_helpers.h"
#include "image/table_map_stage.h"

namespace orvo {
namespace {

using test::forEachPath;

struct Planes {
    // Each plane owns n + 16 floats and starts 8 into its share, which leaves 8 spare floats
    // before and after the n values.
    explicit Planes(int64_t n) : data(3 * (n + 16)), stride(n + 16) {}
    float* operator[](int c) { return data.data() + 8 + c * stride; }  // 32-byte aligned when data is
    std::vector<float> data;
    int64_t stride;
};

TEST(ColourTransform, LumaChromaMatchesFormulaAndRoundTrips) {
    // 77 is 9 * 8 + 5, and the offset pass handles 76 = 9 * 8 + 4, so neither length is a whole
    // number of 8-float groups.
    const int64_t n = 77;
    Planes rgb(n), yuv(n), back(n);
    std::mt19937 rng(3);
    // Values below 0 and above 255 must survive the round trip, so the conversion may not clamp.
    std::uniform_real_distribution<float> u(-10.0f, 265.0f);
    for (int c = 0; c < 3; ++c)
        for (int64_t i = 0; i < n; ++i) rgb[c][i] = u(rng);
    for (int64_t i = 0; i < 5; ++i) rgb[0][i] = rgb[1][i] = rgb[2][i] = float(i * 51);  // gray pixels
    forEachPath([&](SimdPath) {
        for (int off : {0, 1}) {  // aligned and unaligned planes
            int64_t m = n - off;
            rgbToLumaChroma(rgb[0] + off, rgb[1] + off, rgb[2] + off, yuv[0] + off, yuv[1] + off, yuv[2] + off, m);
            for (int64_t i = off; i < n; ++i) {
                double r = rgb[0][i], g = rgb[1][i], b = rgb[2][i];
                // The three weights add up to 1, so a gray pixel keeps its value as luma and has
                // zero chroma.
                double y = 0.2989 * r + 0.5866 * g + 0.1145 * b;
                ASSERT_NEAR(yuv[0][i], y, 1e-4);
                ASSERT_NEAR(yuv[1][i], (r - y) * 0.713165, 1e-4);
                ASSERT_NEAR(yuv[2][i], (b - y) * 0.5646527, 1e-4);
            }
            lumaChromaToRgb(yuv[0] + off, yuv[1] + off, yuv[2] + off, back[0] + off, back[1] + off, back[2] + off, m);
            for (int c = 0; c < 3; ++c)
                for (int64_t i = off; i < n; ++i) ASSERT_NEAR(back[c][i], rgb[c][i], 0.05) << c << " " << i;
        }
        // Pixel 0 still holds the result of the aligned pass, because the offset pass starts at
        // index 1.
        for (int64_t i = 0; i < 5; ++i) {
            EXPECT_NEAR(yuv[0][i], i * 51.0f, 1e-4);
            EXPECT_NEAR(yuv[1][i], 0.0f, 1e-4);
            EXPECT_NEAR(yuv[2][i], 0.0f, 1e-4);
            for (int c = 0; c < 3; ++c) EXPECT_NEAR(back[c][i], i * 51.0f, 0.02f);
        }
    });
}

TEST(ColourTransform, MeanDifferencesOfAKnownPixel) {
    float r = 3, g = 6, b = 9, m, u, v, r2, g2, b2;
    // The mean of 3, 6 and 9 is 6, and the differences are scaled by 0.75: (3 - 6) * 0.75 = -2.25
    // and (9 - 6) * 0.75 = 2.25.
    colourForward(2, &r, &g, &b, &m, &u, &v, 1);
    EXPECT_EQ(m, 6.0f);
    EXPECT_EQ(u, -2.25f);
    EXPECT_EQ(v, 2.25f);
    colourInverse(2, &m, &u, &v, &r2, &g2, &b2, 1);
    EXPECT_EQ(r2, 3.0f);
    EXPECT_EQ(g2, 6.0f);
    EXPECT_EQ(b2, 9.0f);
    float c0[3] = {1, 2, 3}, c1[3] = {4, 5, 6}, c2[3] = {7, 8, 9}, d[3][3];
    colourForward(0, c0, c1, c2, d[0], d[1], d[2], 3);
    EXPECT_EQ(d[1][2], 6.0f);
    EXPECT_EQ(d[2][0], 7.0f);
}

TEST(ColourTransformDeathTest, ModeOutsideTheTableIsFatal) {
    float x = 0;
    // The tests use modes 0 to 2, so 3 is the first number outside the table.
    EXPECT_EXIT(colourForward(3, &x, &x, &x, &x, &x, &x, 1), ::testing::ExitedWithCode(3), "");
}

TEST(ColourTransform, VarianceMatrices) {
    float m[9];
    forwardVarianceMatrix(1, &m[0], &m[1], &m[2], &m[3], &m[4], &m[5], &m[6], &m[7], &m[8]);
    // The forward matrix is the element-wise square of the luma weights (to its 3 digits).
    EXPECT_NEAR(m[0], 0.2989 * 0.2989, 1e-4);
    EXPECT_NEAR(m[1], 0.5866 * 0.5866, 1e-4);
    EXPECT_EQ(m[5], 0.0066f);
    inverseVarianceMatrix(1, &m[0], &m[1], &m[2], &m[3], &m[4], &m[5], &m[6], &m[7], &m[8]);
    // The entries are squares of the inverse conversion's factors, up to rounding. The chroma
    // factor 0.5646527 from the forward direction leads to 1 / 0.5646527 squared, about 3.136, in
    // the last place.
    const float inv1[9] = {0.99972f, 1.96544f, 0.000001f, 1.00022f, 0.51026f, 0.1191444f, 0.999646f, 0.00000002f, 3.136512f};
    for (int k = 0; k < 9; ++k) EXPECT_EQ(m[k], inv1[k]);
    inverseVarianceMatrix(2, &m[0], &m[1], &m[2], &m[3], &m[4], &m[5], &m[6], &m[7], &m[8]);
    // This is (4 / 3) squared to five decimals, undoing the factor 0.75 that mode 2 puts on the
    // differences.
    EXPECT_EQ(m[4], 1.77777f);
    EXPECT_EQ(m[7], 0.0f);
    forwardVarianceMatrix(0, &m[0], &m[1], &m[2], &m[3], &m[4], &m[5], &m[6], &m[7], &m[8]);
    // Indices 0, 4 and 8 are the diagonal, so mode 0 yields the identity matrix.
    for (int k = 0; k < 9; ++k) EXPECT_EQ(m[k], k % 4 == 0 ? 1.0f : 0.0f);
}

TEST(ColourTransform, GrayPlaneOfEachMode) {
    const int64_t n = 21;
    Planes p(n);
    for (int c = 0; c < 3; ++c)
        for (int64_t i = 0; i < n; ++i) p[c][i] = float(i * (c + 1)) + 0.3f * c;
    forEachPath([&](SimdPath) {
        std::vector<float> g(n);
        grayPlane(0, p[0], p[1], p[2], g.data(), n);
        // Mode 0 takes the middle plane unchanged as gray.
        for (int64_t i = 0; i < n; ++i) ASSERT_EQ(g[i], p[1][i]);
        grayPlane(1, p[0], p[1], p[2], g.data(), n);
        for (int64_t i = 0; i < n; ++i) ASSERT_NEAR(g[i], 0.2989 * p[0][i] + 0.5866 * p[1][i] + 0.1145 * p[2][i], 1e-4);
        grayPlane(2, p[0], p[1], p[2], g.data(), n);
        // Equality ties the kernel to this order of additions and to a multiplication by the
        // rounded third; a division or another order may differ in the last bit.
        for (int64_t i = 0; i < n; ++i) ASSERT_EQ(g[i], (p[2][i] + (p[1][i] + p[0][i])) * 0.33333334f);
    });
}

TEST(TableMapStage, IdentityOfSquaresGivesTheRoundedClampedInput) {
    float t[256];
    // With squares in the tables and an identity matrix, the square root at the end returns the
    // table index itself: 254.6 rounds to 255, looks up 65025 and comes back as 255.
    for (int k = 0; k < 256; ++k) t[k] = float(k) * float(k);
    const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    const float nan = std::nanf("");
    // Halves round to the even neighbour, so 0.5 gives 0 while 1.5 and 2.5 both give 2. Negative
    // input and NaN map to 0, and 300 and 3e38 map to 255.
    std::vector<float> in = {-5, 0.5f, 1.5f, 2.5f, 254.6f, 300, nan, 17.2f, 100, 3e38f, 12, 13, 14, 15, 16, 99.5f, 42};
    std::vector<float> mixed(in.rbegin(), in.rend());
    forEachPath([&](SimdPath) {
        for (int64_t n : {int64_t(3), int64_t(8), int64_t(17)}) {
            std::vector<float> o0(n), o1(n), o2(n);
            tableMapStage(in.data(), mixed.data(), in.data(), t, t, t, o0.data(), o1.data(), o2.data(), identity, n);
            for (int64_t i = 0; i < n; ++i) {
                float x = in[i];
                // The negated comparison also catches NaN, which x <= 0 would let through to the
                // rounding.
                float want = !(x > 0) ? 0.0f : x > 255 ? 255.0f : std::nearbyint(x);
                // The relative tolerance vanishes for an expected 0, so a small absolute part is
                // added.
                ASSERT_NEAR(o0[i], want, want * 1e-3f + 1e-6f) << i;
                ASSERT_EQ(o2[i], o0[i]);
            }
        }
        // A mixing matrix: out_0 = sqrt(2 v0 + v1) with the tables t.
        const float mix[9] = {2, 1, 0, 0, 1, 0, 0, 0, 1};
        std::vector<float> o0(17), o1(17), o2(17);
        tableMapStage(in.data(), mixed.data(), in.data(), t, t, t, o0.data(), o1.data(), o2.data(), mix, 17);
        auto idx = [](float x) { return !(x > 0) ? 0.0 : x > 255 ? 255.0 : std::nearbyint(x); };
        for (int i = 0; i < 17; ++i) {
            // For i = 0, in is -5 and mixed is 42, so s = 0 + 42 * 42 = 1764 and the output is 42.
            // At i = 5 the root is about 361, so the result is not clamped to 255.
            double s = 2 * idx(in[i]) * idx(in[i]) + idx(mixed[i]) * idx(mixed[i]);
            ASSERT_NEAR(o0[i], std::sqrt(s), std::sqrt(s) * 1e-3 + 1e-6) << i;
        }
    });
}

}  // namespace
}  // namespace orvo
