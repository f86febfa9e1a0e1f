// Row, column and strip filters on every vector path against naive window code on random
// planes: both edge modes, every strip edge flag, odd sizes and windows taller than the
// plane, guard bytes around every buffer, and the drift of the running sums.
#include "image/row_column_filters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "support/simd_test_support.h"

namespace orvo {
namespace {

using test::GuardedBuffer;
using test::GuardedFloats;

// The canary 0x7FC0DEAD is a NaN, which never compares equal to itself, so the bits are compared
// and not the floats.
bool isCanary(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return bits == 0x7FC0DEADu;
}

// Draws from the caller's generator, so successive calls give new data while the fixed seed of
// each test keeps a run repeatable.
std::vector<float> randomPlane(int64_t n, std::mt19937& rng, float lo = 0.0f, float hi = 255.0f) {
    std::vector<float> v(static_cast<size_t>(n));
    for (float& x : v) x = std::uniform_real_distribution<float>(lo, hi)(rng);
    return v;
}

// Sample i of a line of n samples, padded by 0 or by the edge sample.
double padded(const float* line, int64_t step, int64_t n, int64_t i, bool zeroPad) {
    // Both checks come before the sample is read, and they hold for an index far outside too, as
    // when r is 5 on a single row: each index below 0 gives line[0] or 0.
    if (i < 0) return zeroPad ? 0.0 : line[0];
    if (i >= n) return zeroPad ? 0.0 : line[(n - 1) * step];
    return line[i * step];
}

// Sums the window in double, so the reference's own rounding is negligible. The divisor is 2r + 1
// even where zero padding fills part of the window, so means of positive samples fall off towards
// the ends in that mode.
double boxMeanNaive(const float* line, int64_t step, int64_t n, int64_t i, int r, bool zeroPad) {
    double sum = 0;
    for (int64_t k = i - r; k <= i + r; ++k) sum += padded(line, step, n, k, zeroPad);
    return sum / (2 * r + 1);
}

using VertFn = void (*)(const float*, float*, int64_t, int64_t, int, bool);
struct VertCase {
    const char* name;
    int columns;
    VertFn fn;
};
const VertCase kVertCases[] = {{"boxFilterVert1", 1, boxFilterVert1},
                               {"boxFilterVert4", 4, boxFilterVert4},
                               {"boxFilterVert8", 8, boxFilterVert8},
                               {"boxFilterVert16", 16, boxFilterVert16}};

TEST(BoxFilterVert, MatchesNaiveWindowOnEveryPath) {
    std::mt19937 rng(1);
    for (SimdPath path : test::testSimdPaths()) {
        ScopedSimdPath forced(path);
        for (const VertCase& c : kVertCases) {
            // Strides wider than the kernel leave gap columns between rows, 3 or 12 of them, which
            // the kernel may not write.
            for (int64_t stride : {int64_t(c.columns), int64_t(c.columns + 3), int64_t(c.columns + 12)}) {
                for (size_t off : {0, 4, 16}) {
                    for (int64_t rows : {1, 2, 3, 7, 12, 33}) {
                        for (int r : {0, 1, 2, 5}) {
                            for (bool zeroPad : {false, true}) {
                                SCOPED_TRACE(testing::Message() << c.name << " on " << simdPathName(path)
                                                                << ", stride " << stride << ", offset " << off
                                                                << ", rows " << rows << ", r " << r
                                                                << ", zeroPad " << zeroPad);
                                // The last row ends at its last column without a gap: 3 rows of 4
                                // columns at stride 7 take 2 * 7 + 4 = 18 floats. A write past the
                                // last column of the last row then lands in the guard.
                                const int64_t size = (rows - 1) * stride + c.columns;
                                std::vector<float> v = randomPlane(size, rng);
                                GuardedFloats src(size, off, v.data()), dst(size, off);
                                c.fn(src.data(), dst.data(), stride, rows, r, zeroPad);
                                for (int64_t y = 0; y < rows; ++y)
                                    for (int64_t x = 0; x < stride && y * stride + x < size; ++x) {
                                        float got = dst[y * stride + x];
                                        if (x >= c.columns) {
                                            ASSERT_TRUE(isCanary(got)) << "wrote outside the columns at " << x;
                                            continue;
                                        }
                                        ASSERT_NEAR(got, boxMeanNaive(v.data() + x, stride, rows, y, r, zeroPad),
                                                    2e-3)
                                            << "at " << x << "," << y;
                                    }
                                ASSERT_TRUE(dst.guardsIntact() && src.guardsIntact());
                            }
                        }
                    }
                }
            }
        }
    }
}

TEST(BoxFilterVert, RadiusOneOnShortColumn) {
    const float col[4] = {1, 2, 3, 4};
    float out[4];
    boxFilterVert1(col, out, 1, 4, 1, true);
    EXPECT_FLOAT_EQ(out[0], 1.0f);
    EXPECT_FLOAT_EQ(out[1], 2.0f);
    EXPECT_FLOAT_EQ(out[2], 3.0f);
    // Zero padding gives (3 + 4 + 0) / 3 = 2.333. With the edge repeated, the same place below
    // gives (3 + 4 + 4) / 3 = 3.667.
    EXPECT_FLOAT_EQ(out[3], 2.3333335f);
    boxFilterVert1(col, out, 1, 4, 1, false);
    EXPECT_FLOAT_EQ(out[0], 1.3333334f);
    EXPECT_FLOAT_EQ(out[1], 2.0f);
    EXPECT_FLOAT_EQ(out[2], 3.0f);
    EXPECT_FLOAT_EQ(out[3], 3.6666667f);
}

TEST(BoxFilterRow, MatchesNaiveWindowAndColumnFilterOnEveryPath) {
    std::mt19937 rng(2);
    for (SimdPath path : test::testSimdPaths()) {
        ScopedSimdPath forced(path);
        for (int64_t length : {1, 2, 3, 5, 8, 16, 17, 33, 70, 131}) {
            for (int r : {0, 1, 2, 7}) {
                for (bool zeroPad : {false, true}) {
                    SCOPED_TRACE(testing::Message() << simdPathName(path) << ", length " << length << ", r " << r
                                                    << ", zeroPad " << zeroPad);
                    std::vector<float> v = randomPlane(2 * length, rng);
                    // The two rows lie back to back with no gap, so a window that ran over the end
                    // of row 0 would pick up samples of row 1 and miss the reference.
                    GuardedFloats src(2 * length, 4, v.data()), dst(2 * length, 8), col(length, 0);
                    boxFilterRow2(src.data(), dst.data(), length, r, zeroPad);
                    // At stride 1 a row is also a column one sample wide, so the column filter can
                    // check row 0 a second way.
                    boxFilterVert1(src.data(), col.data(), 1, length, r, zeroPad);
                    for (int64_t row = 0; row < 2; ++row)
                        for (int64_t x = 0; x < length; ++x)
                            ASSERT_NEAR(dst[row * length + x],
                                        boxMeanNaive(v.data() + row * length, 1, length, x, r, zeroPad), 2e-3)
                                << "row " << row << " at " << x;
                    for (int64_t x = 0; x < length; ++x) ASSERT_NEAR(dst[x], col[x], 2e-3) << "at " << x;
                    ASSERT_TRUE(dst.guardsIntact() && src.guardsIntact());
                }
            }
        }
    }
}

// The running mean and the running column sum stay close to the exact window means over
// lines of 4,096 samples: the rounding of each step must not build up.
TEST(BoxFilterRow, RunningSumDriftIsBoundedOver4096Samples) {
    std::mt19937 rng(3);
    const int64_t n = 4096;
    std::vector<float> v = randomPlane(4 * n, rng);
    for (SimdPath path : test::testSimdPaths()) {
        ScopedSimdPath forced(path);
        for (int r : {1, 4, 16}) {
            // The same data serves twice: as one line made of its first 4,096 samples, and as four
            // interleaved columns whose rows lie 4 floats apart.
            std::vector<float> row(n), col(4 * n);
            boxFilterRow(v.data(), row.data(), n, r, false);
            boxFilterVert4(v.data(), col.data(), 4, n, r, false);
            double worstRow = 0, worstCol = 0;
            for (int64_t x = 0; x < n; ++x) {
                worstRow = std::max(worstRow, std::fabs(row[x] - boxMeanNaive(v.data(), 1, n, x, r, false)));
                worstCol = std::max(worstCol, std::fabs(col[4 * x + 2] - boxMeanNaive(v.data() + 2, 4, n, x, r, false)));
            }
            // Samples up to 255: a step rounds at about 1e-5, so 4,096 steps stay far below this.
            EXPECT_LT(worstRow, 0.01) << simdPathName(path) << " r " << r;
            EXPECT_LT(worstCol, 0.01) << simdPathName(path) << " r " << r;
        }
    }
}

TEST(Average3Horiz, EqualsTheThreeTapFormulaOnEveryPathAndWidth) {
    std::mt19937 rng(4);
    for (SimdPath path : test::testSimdPaths()) {
        ScopedSimdPath forced(path);
        for (auto fn : {average3HorizSse, average3HorizAvx}) {
            // Widths lie on and around multiples of 4 and 8, where a vector loop hands over to its
            // remainder; at width 1 both neighbours are padding.
            for (int64_t width : {1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 16, 17, 23, 24, 64, 67}) {
                for (bool zeroPad : {false, true}) {
                    const int64_t rows = 3;
                    std::vector<float> v = randomPlane(width * rows, rng);
                    GuardedFloats src(width * rows, 0, v.data()), dst(width * rows, 4);
                    fn(src.data(), dst.data(), width, rows, zeroPad);
                    for (int64_t y = 0; y < rows; ++y) {
                        const float* line = v.data() + y * width;
                        for (int64_t x = 0; x < width; ++x) {
                            float l = static_cast<float>(padded(line, 1, width, x - 1, zeroPad));
                            float r = static_cast<float>(padded(line, 1, width, x + 1, zeroPad));
                            // Exact equality: float addition depends on order, so a kernel has to
                            // match adding left, centre, right in this order and multiplying last,
                            // or the final bit may differ. The casts lose nothing, as padded only
                            // widened a float.
                            ASSERT_EQ(dst[y * width + x], ((l + line[x]) + r) * 0.33333334f)
                                << simdPathName(path) << " width " << width << " at " << x << "," << y;
                        }
                    }
                    ASSERT_TRUE(dst.guardsIntact());
                }
            }
        }
    }
}

using StripMeanFn = void (*)(const float*, float*, int64_t, int64_t, bool, bool, bool);
using StripRmsFn = void (*)(const float*, float*, float, int64_t, int64_t, bool, bool, bool);

// One strip of `columns` columns placed in a plane so that the edge flags are true: at
// the left edge the strip starts at plane column 0, otherwise at column 1 (and likewise on
// the right). The naive 3 x 3 window pads only at the plane's edges.
void checkStrip(int columns, bool rms, const std::function<void(const float*, float*, int64_t, int64_t, bool, bool,
                                                               bool)>& run,
                float k, std::mt19937& rng, const char* name) {
    for (bool atLeft : {false, true})
        for (bool atRight : {false, true})
            for (bool zeroPad : {false, true})
                for (int64_t rows : {1, 2, 3, 5, 17}) {
                    const int64_t first = atLeft ? 0 : 1;
                    // Off the left edge one plane column comes before the strip, off the right
                    // edge two come after it. A 4-column strip away from both edges gives width 4
                    // + 1 + 2 = 7 and covers columns 1 to 4.
                    const int64_t width = columns + first + (atRight ? 0 : 2);
                    SCOPED_TRACE(testing::Message() << name << " on " << simdPathName(simdPath()) << ", atLeft "
                                                    << atLeft << ", atRight " << atRight << ", zeroPad "
                                                    << zeroPad << ", rows " << rows);
                    // Signed samples for the RMS, so that a kernel that failed to square would
                    // show: the signs would cancel in its sum.
                    std::vector<float> v = randomPlane(width * rows, rng, rms ? -8.0f : 0.0f, rms ? 8.0f : 255.0f);
                    GuardedFloats src(width * rows, 4, v.data()), dst(width * rows, 4);
                    // The pointers are moved to the strip's first column, so away from the edges
                    // the kernel finds real neighbours at index -1 and at index columns.
                    run(src.data() + first, dst.data() + first, width, rows, zeroPad, atLeft, atRight);
                    for (int64_t y = 0; y < rows; ++y)
                        for (int64_t x = 0; x < width; ++x) {
                            float got = dst[y * width + x];
                            // Neighbour columns may be read but not written, since in a whole
                            // plane another strip fills them.
                            if (x < first || x >= first + columns) {
                                ASSERT_TRUE(isCanary(got)) << "wrote outside the strip at " << x << "," << y;
                                continue;
                            }
                            double sum = 0;
                            for (int64_t dy = -1; dy <= 1; ++dy)
                                for (int64_t dx = -1; dx <= 1; ++dx) {
                                    // Rows are padded like columns: by 0 or the edge row.
                                    int64_t yy = y + dy;
                                    bool outside = yy < 0 || yy >= rows;
                                    // A zero row adds nothing, so it can be skipped; in the other
                                    // mode yy is clamped to the edge row. Columns go through
                                    // padded over the full plane width, which pads only where the
                                    // strip touches a plane edge.
                                    if (outside && zeroPad) continue;
                                    yy = yy < 0 ? 0 : (yy >= rows ? rows - 1 : yy);
                                    double s = padded(v.data() + yy * width, 1, width, x + dx, zeroPad);
                                    sum += rms ? s * s : s;
                                }
                            double expect = rms ? k * std::sqrt(sum / 9) : sum / 9;
                            // The RMS tolerance is relative, 2^-11 or about 0.05 % of the result,
                            // with 1e-6 added so that it does not vanish near 0. For an expected 8
                            // it is about 0.004.
                            double tol = rms ? 0x1p-11 * expect + 1e-6 : 1e-3;
                            ASSERT_NEAR(got, expect, tol) << "at " << x << "," << y;
                        }
                    ASSERT_TRUE(dst.guardsIntact() && src.guardsIntact());
                }
}

TEST(Box3x3Strips, MatchNaiveWindowWithEveryEdgeFlagOnEveryPath) {
    std::mt19937 rng(5);
    const struct {
        const char* name;
        int columns;
        StripMeanFn fn;
    } means[] = {{"boxMean3x3Strip4", 4, boxMean3x3Strip4}, {"boxMean3x3Strip8", 8, boxMean3x3Strip8}};
    const struct {
        const char* name;
        int columns;
        StripRmsFn fn;
    } rmss[] = {{"boxRms3x3Strip4", 4, boxRms3x3Strip4}, {"boxRms3x3Strip8", 8, boxRms3x3Strip8}};
    for (SimdPath path : test::testSimdPaths()) {
        ScopedSimdPath forced(path);
        for (const auto& c : means) checkStrip(c.columns, false, c.fn, 1.0f, rng, c.name);
        for (const auto& c : rmss)
            checkStrip(
                c.columns, true,
                [&](const float* s, float* d, int64_t st, int64_t rows, bool zp, bool l, bool r) {
                    // Binds the scale so that the RMS kernels fit the signature of run. The same
                    // 1.75 is handed to checkStrip for the expected value, and the two must agree.
                    c.fn(s, d, 1.75f, st, rows, zp, l, r);
                },
                1.75f, rng, c.name);
    }
}

TEST(Box3x3Strips, ConstantPlaneGivesConstantOrBorderFractions) {
    const float v = 9.0f;
    std::vector<float> plane(4 * 6, v), out(4 * 6);
    for (SimdPath path : test::testSimdPaths()) {
        ScopedSimdPath forced(path);
        boxMean3x3Strip4(plane.data(), out.data(), 4, 6, false, true, true);
        for (float o : out) EXPECT_FLOAT_EQ(o, v) << simdPathName(path);
        boxMean3x3Strip4(plane.data(), out.data(), 4, 6, true, true, true);
        // With zero padding a corner window holds 4 real samples of 9, giving 4, and a window at a
        // side holds 6 of 9, giving 6.
        EXPECT_FLOAT_EQ(out[0], 4 * v / 9) << simdPathName(path);
        EXPECT_FLOAT_EQ(out[5 * 4 + 3], 4 * v / 9) << simdPathName(path);
        EXPECT_FLOAT_EQ(out[1], 6 * v / 9) << simdPathName(path);
        EXPECT_FLOAT_EQ(out[2 * 4], 6 * v / 9) << simdPathName(path);
        EXPECT_FLOAT_EQ(out[2 * 4 + 1], v) << simdPathName(path);
    }
}

TEST(ColumnArgMax, FindsTheLastPlaneHoldingTheMaximum) {
    std::mt19937 rng(6);
    for (SimdPath path : test::testSimdPaths()) {
        ScopedSimdPath forced(path);
        for (int64_t columns : {1, 3, 4, 5, 15, 16, 17, 33, 40}) {
            // 256 planes is the most a one-byte index can name, 0 to 255.
            for (int planes : {1, 2, 3, 7, 256}) {
                // Planes lie 5 floats further apart than they are wide, so a kernel that took
                // columns for the stride would read wrong samples.
                const int64_t stride = columns + 5;
                std::vector<float> v(static_cast<size_t>(stride * planes));
                // Few distinct values, so ties are common; some negative.
                for (float& x : v) x = static_cast<float>(static_cast<int>(rng() % 7) - 2);
                GuardedFloats src(stride * planes, 4, v.data()), maxOut(columns, 4);
                GuardedBuffer indexOut(static_cast<size_t>(columns), 1);
                columnArgMax(src.data(), indexOut.bytes(), maxOut.data(), columns, stride, planes);
                for (int64_t x = 0; x < columns; ++x) {
                    float best = v[x];
                    int index = 0;
                    // The >= lets a later plane win a tie: values 3, 1, 3 give the maximum 3 with
                    // index 2.
                    for (int p = 1; p < planes; ++p)
                        if (v[p * stride + x] >= best) best = v[p * stride + x], index = p;
                    ASSERT_EQ(maxOut[x], best) << simdPathName(path) << " column " << x << " of " << columns;
                    ASSERT_EQ(indexOut.bytes()[x], index) << simdPathName(path) << " column " << x << " planes " << planes;
                }
                ASSERT_TRUE(maxOut.guardsIntact() && indexOut.guardsIntact());
            }
        }
    }
}

TEST(BestMatchUpdate, FollowsTheRuleOnEveryPathIncludingTies) {
    std::mt19937 rng(7);
    for (SimdPath path : test::testSimdPaths()) {
        ScopedSimdPath forced(path);
        for (int64_t n : {0, 1, 7, 8, 9, 16, 23, 64, 67}) {
            for (bool carry : {false, true}) {
                // L is the row length of the tables v and w; making it differ from n shows up a
                // mix-up of the two. The tables have 256 rows, one for each value an x or y byte
                // can take.
                const int64_t L = n + 3;
                std::vector<float> a = randomPlane(n, rng, -1, 1), b = randomPlane(n, rng, -1, 1);
                std::vector<float> v = randomPlane(256 * L, rng, 0, 10), w = randomPlane(256 * L, rng, 0.5f, 2);
                std::vector<uint8_t> x(n), y(n);
                for (int64_t j = 0; j < n; ++j) x[j] = static_cast<uint8_t>(rng()), y[j] = static_cast<uint8_t>(rng());
                // t starts at -1, outside the 0 to 10 of v, so an element left unwritten fails the
                // check.
                std::vector<float> s(n), t(n, -1.0f);
                for (int64_t j = 0; j < n; ++j) {
                    // Written exactly as in the check below, so that the tie case is equal to the
                    // last bit.
                    const float score = (a[j] * b[j] + 1.0f) * w[y[j] * L + j];
                    // A third each: below, equal to (a tie keeps s) and above the score.
                    s[j] = j % 3 == 0 ? score - 0.5f : (j % 3 == 1 ? score : score + 0.5f);
                }
                // The kernel updates these in place; the originals stay as inputs for the expected
                // values.
                std::vector<float> b2 = b, s2 = s, t2 = t;
                std::vector<uint8_t> y2 = y;
                bestMatchUpdate8(a.data(), b2.data(), x.data(), y2.data(), t2.data(), s2.data(), v.data(), w.data(),
                                 carry, L, n);
                for (int64_t j = 0; j < n; ++j) {
                    const float score = (a[j] * b[j] + 1.0f) * w[y[j] * L + j];
                    // Strict comparison: on a tie s stays and v is looked up through x. With a = b
                    // = 0.5, w = 2 and s = 2 the score is (0.25 + 1) * 2 = 2.5, so s becomes 2.5
                    // and y picks the row of v.
                    const bool better = s[j] < score;
                    ASSERT_EQ(s2[j], better ? score : s[j]) << simdPathName(path) << " n " << n << " j " << j;
                    ASSERT_EQ(t2[j], v[(better ? y[j] : x[j]) * L + j]) << simdPathName(path) << " j " << j;
                    // With carry, b and y take over a and x, but s and t above are still expected
                    // from the old b and y, so the kernel has to use them before it overwrites
                    // them.
                    ASSERT_EQ(b2[j], carry ? a[j] : b[j]);
                    ASSERT_EQ(y2[j], carry ? x[j] : y[j]);
                }
            }
        }
    }
}

}  // namespace
}  // namespace orvo
