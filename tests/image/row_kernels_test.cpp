/*
 * Compares row kernels and column box means with scalar formulas worked out in the tests, on the
 * SIMD paths that forEachPath selects. Random rows come from fixed seeds, so a failure repeats
 * with the same input. The row kernels run at lengths around the vector widths, with a marker
 * element just past the output to reveal overruns. The box means read their destination as well as
 * write it, so expected values come from a copy taken before the call.
 */
#include "image/row_kernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "image/box_mean_columns.h"
#include "image/path_helpers.h"
#include "image/sample_convert.h"

namespace orvo {
namespace {

using test::forEachPath;

// The modulus is formed in 64 bits: for hi = 0xFFFFFFFF a 32-bit hi + 1 would wrap to zero, while
// here it is 2^32 and keeps the full range.
template <class T> std::vector<T> randomRow(int64_t n, uint32_t seed, T hi) {
    std::mt19937 rng(seed);
    std::vector<T> v(n);
    for (auto& x : v) x = static_cast<T>(rng() % (uint64_t(hi) + 1));
    return v;
}

TEST(RowKernels, IntegerRowsMatchTheirFormulas) {
    const int64_t n = 77;
    auto a8 = randomRow<uint8_t>(n, 1, 255), b8 = randomRow<uint8_t>(n, 2, 255), c8 = randomRow<uint8_t>(n, 3, 255);
    auto a16 = randomRow<uint16_t>(n, 4, 65535), b16 = randomRow<uint16_t>(n, 5, 65535), c16 = randomRow<uint16_t>(n, 6, 65535);
    // Full-scale first samples test the width of the sum: 4 * 65535 = 262140 needs more than 16
    // bits, and dividing by 1024 must still give 255.
    a16[0] = b16[0] = c16[0] = 65535;
    a8[0] = b8[0] = c8[0] = 255;
    // 1 + 2 * 1 + 2 = 5 and 5 / 4 gives 1. Chained averages that round up would give 2 here, so
    // this sample pins truncation.
    a8[1] = b8[1] = 1, c8[1] = 2;
    // Products below 32768 whose high half fits a byte: the range where every path agrees.
    auto m1 = randomRow<uint16_t>(n, 7, 32767), m2 = randomRow<uint16_t>(n, 8, 511);
    auto u1 = randomRow<uint32_t>(n, 9, 0xFFFFFFFFu), u2 = randomRow<uint32_t>(n, 10, 0xFFFFFFFFu);
    // Two extra samples, because meanRow3U8 is given the address of the second one and reads a
    // neighbour on each side.
    std::vector<uint8_t> src3(n + 2);
    for (auto& x : src3) x = 255;
    auto mixed = randomRow<uint8_t>(n + 2, 11, 255);
    forEachPath([&](SimdPath) {
        for (int64_t len : {int64_t(0), int64_t(15), int64_t(16), n}) {
            std::vector<uint8_t> d(n + 1, 0xCD);
            combine121U8(a8.data(), b8.data(), c8.data(), d.data(), len);
            for (int64_t i = 0; i < len; ++i) ASSERT_EQ(d[i], (a8[i] + 2 * b8[i] + c8[i]) / 4) << i;
            ASSERT_EQ(d[len], 0xCD);
            combine121U16To8(a16.data(), b16.data(), c16.data(), d.data(), len);
            for (int64_t i = 0; i < len; ++i) ASSERT_EQ(d[i], (uint32_t(a16[i]) + 2u * b16[i] + c16[i]) / 1024) << i;
            // The largest possible product, 32767 * 511 = 16743937, shifts down to 255, so the
            // expected value needs no clamp.
            multiplyHighU16To8(m1.data(), m2.data(), d.data(), len);
            for (int64_t i = 0; i < len; ++i) ASSERT_EQ(d[i], (uint32_t(m1[i]) * m2[i]) >> 16) << i;
            meanRow3U8(mixed.data() + 1, d.data(), len);
            for (int64_t i = 0; i < len; ++i)
                ASSERT_EQ(d[i], ((mixed[i] + mixed[i + 1] + mixed[i + 2]) * 21845) >> 16) << i;
            ASSERT_EQ(d[len], 0xCD);
            std::vector<uint16_t> w(n + 1, 0xABCD);
            multiplyHighU32To16(u1.data(), u2.data(), w.data(), len);
            // The cast keeps the low 16 bits of the product's upper half, so large results wrap
            // instead of saturating.
            for (int64_t i = 0; i < len; ++i) ASSERT_EQ(w[i], uint16_t((uint64_t(u1[i]) * u2[i]) >> 32)) << i;
            ASSERT_EQ(w[len], 0xABCD);
        }
        std::vector<uint8_t> d(n);
        combine121U8(a8.data(), b8.data(), c8.data(), d.data(), 2);
        EXPECT_EQ(d[0], 255);
        EXPECT_EQ(d[1], 1);
        combine121U16To8(a16.data(), b16.data(), c16.data(), d.data(), 1);
        EXPECT_EQ(d[0], 255);
        // 3 * 255 * 21845 = 16711425 falls just short of 255 * 65536, so a white row comes out as
        // 254.
        meanRow3U8(src3.data() + 1, d.data(), n);
        EXPECT_EQ(d[0], 254);
        EXPECT_EQ(d[n - 1], 254);
    });
}

TEST(RowKernels, FloatRowsOnEveryPath) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    std::vector<float> a = {0, 1, 2, 255, 300, nan, -inf, inf, 0.25f, 0.5f, 1.5f, -8, 254.9f, 100, 7, 8, 9, 10, 11};
    std::vector<float> b(a.size()), c(a.size());
    for (size_t i = 0; i < a.size(); ++i) b[i] = float(i) * 3.5f, c[i] = 2.0f * float(i % 4);
    forEachPath([&](SimdPath) {
        for (int64_t n : {int64_t(0), int64_t(8), int64_t(17), int64_t(a.size())}) {
            std::vector<uint8_t> d(a.size() + 1, 0xCD);
            combine121FloatTo8(a.data(), b.data(), c.data(), d.data(), n);
            for (int64_t i = 0; i < n; ++i) {
                float want = ((a[i] + b[i]) + b[i] + c[i]) * 0.25f;  // exact sums here: both orders agree
                ASSERT_EQ(d[i], floatToByte(want)) << i;
            }
            ASSERT_EQ(d[n], 0xCD);
            // The products are zero or positive, so -1 cannot be mistaken for a written result.
            // NaN and infinity occur in a only, which keeps the exact comparison of b * c valid.
            std::vector<float> p(a.size() + 1, -1.0f);
            multiplyRowsFloat(b.data(), c.data(), p.data(), n);
            for (int64_t i = 0; i < n; ++i) ASSERT_EQ(p[i], b[i] * c[i]);
            ASSERT_EQ(p[n], -1.0f);
        }
    });
}

// Sums 2r + 1 samples of one column, scales by a truncated 16-bit reciprocal, then adds 128 - dst
// and clamps. For r = 1, a column of 40 and dst = 100: 120 * 21845 >> 16 = 39, and 39 + 128 - 100
// = 67.
int scalarBoxMean(const std::vector<uint8_t>& src, int64_t step, int64_t origin, int x, int64_t y, int r, int dst) {
    int s = 0;
    for (int k = -r; k <= r; ++k) s += src[origin + (y + k) * step + x];
    int v = ((s * (65536 / (2 * r + 1))) >> 16) + 128 - dst;
    return v < 0 ? 0 : v > 255 ? 255 : v;
}

TEST(BoxMeanColumns, EveryFormMatchesTheFormula) {
    const int64_t step = 64, rows = 23;
    for (int r : {1, 8, 63}) {
        // Row 0 starts r rows into the source, so the window of the first row begins at index 0
        // and that of the last row ends with the buffer.
        const int64_t origin = r * step;
        auto src = randomRow<uint8_t>((rows + 2 * r) * step, 12 + r, 255);
        auto dst0 = randomRow<uint8_t>(rows * step, 20 + r, 255);
        std::vector<int> want(rows * 32);
        for (int64_t y = 0; y < rows; ++y)
            for (int x = 0; x < 32; ++x) want[y * 32 + x] = scalarBoxMean(src, step, origin, x, y, r, dst0[y * step + x]);
        forEachPath([&](SimdPath) {
            // Each path needs fresh copies, since the previous run has replaced the destination
            // values that enter the formula.
            std::vector<uint8_t> d16 = dst0, d32 = dst0, d1 = dst0;
            boxMeanColumns8x16(src.data() + origin, d16.data(), step, rows, r);
            boxMeanColumns8x16(src.data() + origin + 16, d16.data() + 16, step, rows, r);
            boxMeanColumns8x32(src.data() + origin, d32.data(), step, rows, r);
            for (int x = 0; x < 32; ++x) boxMeanColumns8x1(src.data() + origin + x, d1.data() + x, step, rows, r);
            for (int64_t y = 0; y < rows; ++y)
                for (int x = 0; x < 32; ++x) {
                    ASSERT_EQ(d16[y * step + x], want[y * 32 + x]) << r << " " << x << " " << y;
                    ASSERT_EQ(d32[y * step + x], want[y * 32 + x]) << r << " " << x << " " << y;
                    ASSERT_EQ(d1[y * step + x], want[y * 32 + x]) << r << " " << x << " " << y;
                }
        });
    }
}

// The mean of 40 truncates to 39. The destination holds 0 to 159, so results run from 167 down to
// 8 and neither clamp is reached.
TEST(BoxMeanColumns, ConstantColumnWithRadiusOneLosesOne) {
    std::vector<uint8_t> src(16 * 12, 40), dst(16 * 10);
    for (size_t i = 0; i < dst.size(); ++i) dst[i] = static_cast<uint8_t>(i % 200);
    std::vector<uint8_t> before = dst;
    boxMeanColumns8x16(src.data() + 16, dst.data(), 16, 10, 1);
    for (size_t i = 0; i < dst.size(); ++i) {
        int want = 40 - 1 + 128 - before[i];
        ASSERT_EQ(dst[i], want < 0 ? 0 : want > 255 ? 255 : want);
    }
}

// Radii 0 and 64 lie just outside the tested extremes 1 and 63. Starting at row 70 of 200 keeps
// even a window of radius 64 inside the buffer.
TEST(BoxMeanColumnsDeathTest, RadiusOutsideTheRangeIsFatal) {
    std::vector<uint8_t> buf(64 * 200);
    EXPECT_EXIT(boxMeanColumns8x16(buf.data() + 64 * 70, buf.data(), 64, 2, 0), ::testing::ExitedWithCode(3), "");
    EXPECT_EXIT(boxMeanColumns8x32(buf.data() + 64 * 70, buf.data(), 64, 2, 64), ::testing::ExitedWithCode(3), "");
}

}  // namespace
}  // namespace orvo
