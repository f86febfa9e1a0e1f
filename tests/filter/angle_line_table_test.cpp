/*
 * Checks the size layout of the pyramid levels and the tables that split a plane into parallel
 * lines at an angle. All lines of a table share one list of step offsets, and a line adds its
 * start, its first in-plane step and a count. Sample p of a line therefore lies at plane index
 * start + stepOffsets[first + p]. Directions close to an axis set a flag and build no lines. Small
 * tables are compared with worked numbers, and a wider set of sizes and angles must cover each
 * sample exactly once.
 */
#include "filter/angle_line_table.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "filter/pyramid_layout.h"

namespace orvo {
namespace {

TEST(PyramidLayout, OddSizedLevelsAndOffsets) {
    PyramidLayout l;
    initPyramidLayout(l, 97, 50);
    // Each level halves the one before and rounds down, so 25 rows become 12. The odd flags
    // describe the level's own size: width 97 is flagged at level 0, height 25 at level 1.
    const int64_t widths[] = {97, 48, 24, 12, 6, 3}, heights[] = {50, 25, 12, 6, 3, 1};
    const int oddW[] = {1, 0, 0, 0, 0, 1}, oddH[] = {0, 1, 0, 0, 1, 1};
    // Each level starts at the end of the previous one, rounded up to a multiple of 16 samples:
    // 4850 becomes 4864, then 4864 + 1200 = 6064, and the 72 samples of level 3 take up 80.
    const int64_t offsets[] = {0, 4864, 6064, 6352, 6432, 6464};
    const int64_t sizes[] = {4850, 1200, 288, 72, 18, 3};
    for (int k = 0; k < kPyramidLayoutLevels; ++k) {
        EXPECT_EQ(l.width[k], widths[k]) << k;
        EXPECT_EQ(l.height[k], heights[k]) << k;
        EXPECT_EQ(l.oddWidth[k], oddW[k]) << k;
        EXPECT_EQ(l.oddHeight[k], oddH[k]) << k;
        EXPECT_EQ(l.offset[k], offsets[k]) << k;
        EXPECT_EQ(l.size[k], sizes[k]) << k;
    }
}

std::unique_ptr<AngleLineTable> makeTable(int64_t w, int64_t h, float angle) {
    auto t = std::make_unique<AngleLineTable>();
    initAngleLineTable(*t, w, h, angle);
    return t;
}

TEST(AngleLineTable, AxisDirectionsBuildNoLines) {
    // Neither angle is exactly on its axis: 0.005 is slightly above 0 and 1.565 slightly below pi
    // / 2, yet both count as axis directions.
    auto h = makeTable(20, 10, 0.005f);
    EXPECT_EQ(h->horizontal, 1);
    EXPECT_EQ(h->vertical, 0);
    EXPECT_EQ(h->lineCount, 0);
    auto v = makeTable(20, 10, 1.565f);
    EXPECT_EQ(v->horizontal, 0);
    EXPECT_EQ(v->vertical, 1);
    EXPECT_EQ(v->lineCount, 0);
    EXPECT_EQ(v->width, 20);
    EXPECT_EQ(v->height, 10);
}

TEST(AngleLineTable, HalfSlopeShallowTable) {
    auto t = makeTable(5, 3, 0.4636476f);
    EXPECT_EQ(t->shallow, 1);
    EXPECT_EQ(t->lineLength, 5);
    ASSERT_EQ(t->lineCount, 5);
    // At slope 1/2 the five steps lie 0, 1, 1, 2 and 2 rows down, with halves rounded up. The
    // offset is row * 5 + step, so step 3 gives 2 * 5 + 3 = 13.
    const int32_t offsets[] = {0, 6, 7, 13, 14};
    for (int s = 0; s < 5; ++s) EXPECT_EQ(t->stepOffsets[s], offsets[s]) << s;
    // Lines start above the plane as well, so that its upper right part is covered: 3 rows plus a
    // drop of 2 make 5 lines. The line from row -2 enters the plane at step 3 and has 2 samples
    // there.
    const int32_t startRows[] = {-2, -1, 0, 1, 2}, firsts[] = {3, 1, 0, 0, 0},
                  counts[] = {2, 4, 5, 3, 1};
    for (int j = 0; j < 5; ++j) {
        EXPECT_EQ(t->lines[j].start, startRows[j] * 5) << j;
        EXPECT_EQ(t->lines[j].first, firsts[j]) << j;
        EXPECT_EQ(t->lines[j].count, counts[j]) << j;
    }
    auto m = makeTable(5, 3, 2.6779451f);
    // The mirrored angle keeps the same row drops but walks from right to left: step 1 lies in row
    // 1, column 3, which gives 8.
    const int32_t mirrored[] = {4, 8, 7, 11, 10};
    for (int s = 0; s < 5; ++s) EXPECT_EQ(m->stepOffsets[s], mirrored[s]) << s;
}

TEST(AngleLineTable, DiagonalInSinglePrecisionIsSteep) {
    for (float angle : {0.7853982f, 2.3561945f}) {
        auto t = makeTable(7, 4, angle);
        EXPECT_EQ(t->shallow, 0) << angle;
        EXPECT_EQ(t->lineLength, 4) << angle;
        EXPECT_EQ(t->lineCount, 7 + 3) << angle;  // slope 1: d = 3 over 4 rows
        for (int s = 0; s < 4; ++s) {
            // Steep lines step through the columns of stepOffsets one row at a time. For the
            // second angle the steps climb from the bottom row, giving offsets 21, 15, 9 and 3.
            const int row = angle < 1.5f ? s : 3 - s;
            EXPECT_EQ(t->stepOffsets[s], row * 7 + s) << angle;
        }
    }
}

// Every sample of the plane lies on exactly one line, the in-plane steps of a line are
// contiguous, and consecutive in-plane steps are 8-neighbours.
TEST(AngleLineTable, LinesPartitionThePlane) {
    const float angles[] = {0.24497867f, 0.4636476f, 0.6435011f, 0.7853982f, 0.9272952f,
                            1.1071488f,  1.3258177f, 1.815775f,  2.0344439f, 2.2142975f,
                            2.3561945f,  2.4980915f, 2.6779451f, 2.896614f};
    const int64_t sizes[][2] = {{1, 1}, {2, 9}, {9, 2}, {17, 13}, {32, 32}, {64, 5}, {3, 70}};
    for (const auto& sz : sizes) {
        const int64_t w = sz[0], h = sz[1];
        for (float angle : angles) {
            auto t = makeTable(w, h, angle);
            std::vector<int> hits(w * h, 0);
            for (int64_t j = 0; j < t->lineCount; ++j) {
                const AngleLine& line = t->lines[j];
                for (int32_t p = 0; p < line.count; ++p) {
                    const int64_t idx = line.start + t->stepOffsets[line.first + p];
                    // The range checks must stop the test before hits is written, as a bad index
                    // would write outside the vector.
                    ASSERT_GE(idx, 0);
                    ASSERT_LT(idx, w * h);
                    ++hits[idx];
                    if (p > 0) {
                        const int64_t prev = line.start + t->stepOffsets[line.first + p - 1];
                        // Rows and columns are checked separately. Without this, a line could jump
                        // across the plane and still pass the count of hits.
                        EXPECT_LE(std::abs(idx / w - prev / w), 1);
                        EXPECT_LE(std::abs(idx % w - prev % w), 1);
                    }
                }
            }
            for (int64_t i = 0; i < w * h; ++i)
                ASSERT_EQ(hits[i], 1) << w << "x" << h << " angle " << angle << " sample " << i;
        }
    }
}

TEST(AngleLineTableDeath, LimitsAreFatal) {
    // The exit happens in the child process of the death test, so the later expectations still
    // run.
    EXPECT_EXIT(makeTable(513, 4, 0.4636476f), testing::ExitedWithCode(3), "");
    EXPECT_EXIT(makeTable(500, 900, 0.4636476f), testing::ExitedWithCode(3), "");
    // Axis tables need no lines and have no size limit.
    EXPECT_EQ(makeTable(4000, 3000, 0.0f)->horizontal, 1);
}

}  // namespace
}  // namespace orvo
