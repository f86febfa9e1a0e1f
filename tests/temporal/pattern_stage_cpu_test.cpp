/*
 * Checks the per-size planes of the pattern stage and the block accumulation that relies on them.
 * The expected values come from slow direct sums over blocks and samples, written without the
 * shortcuts of the tested code. Other tests follow the memory stack: a stage pushes its frames
 * when it is sized and must pop just those on resizing or release, leaving the caller's frames
 * alone. Stages are therefore destroyed before the stack they were built on.
 */
#include "temporal/pattern_stage_cpu.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "pattern_test_planes.h"
#include "runtime/memory_stack.h"
#include "temporal/sad_filter_statics.h"

namespace orvo {
namespace {

using test::OwnedPlane;

// N * the sum of the tent weights of every block covering each image sample, block by block.
std::vector<double> directWeightSums(const PatternScaleParams& p, int64_t w, int64_t h) {
    const float* tent = sadFilterStatics().sets[p.scaleIndex]->tentWindow;
    const PatternBlockGrid g = patternBlockGrid(p, w, h);
    // A block's window starts a quarter of its size before its anchor: with n = 16, anchor 0
    // covers samples -4 to 11.
    const int64_t n = p.blockSize, q = n / 4;
    std::vector<double> sums(static_cast<size_t>(w * h), 0.0);
    for (int64_t Y = 0; Y < g.ny; ++Y)
        for (int64_t X = 0; X < g.nx; ++X)
            for (int64_t i = 0; i < n; ++i)
                for (int64_t j = 0; j < n; ++j) {
                    const int64_t x = patternBlockX0(g, X, w) - q + j, y = patternBlockX0(g, Y, h) - q + i;
                    // Window parts outside the image are dropped. The factor n stands for a full
                    // match list, whose n entries each add the tent once.
                    if (x >= 0 && x < w && y >= 0 && y < h) sums[static_cast<size_t>(y * w + x)] += n * tent[i * n + j];
                }
    return sums;
}

TEST(PatternStageCpu, NormalisationPlanesEqualTheDirectOverlapSums) {
    // Small grids take the direct path; 48 x 48 and up (6 x 6 blocks of 16) the corner copies;
    // widths that are not multiples of the step have a moved last block.
    const int64_t sizes[][2] = {{20, 20}, {48, 48}, {100, 77}, {131, 64}, {200, 97}};
    for (const auto& sz : sizes) {
        GrowingMemoryStack stack;
        const int64_t w = sz[0], h = sz[1];
        {
        // The extra scope ends the stage's life before the frame count is compared with 0.
        ScopedPatternStage stage(w, h, stack);
        for (int k = 0; k < 2; ++k) {
            const std::vector<double> sums = directWeightSums(patternScaleParams[k], w, h);
            for (int64_t y = 0; y < h; ++y)
                for (int64_t x = 0; x < w; ++x) {
                    const double want = 1.0 / sums[static_cast<size_t>(y * w + x)];
                    // The vector reciprocal is good to about 12 bits.
                    const float got = *planeFloatAt(stage->normPlane[k], x, y);
                    ASSERT_NEAR(got, want, 5e-4 * want) << w << "x" << h << " scale " << k << " at " << x << "," << y;
                    // Right after sizing, the scaled plane must hold the same values as the plain
                    // one.
                    ASSERT_FLOAT_EQ(*planeFloatAt(stage->scaledNormPlane[k], x, y), got);
                }
        }
        }
        EXPECT_EQ(stack.frameCount, 0);
    }
}

TEST(PatternStageCpu, MovedLastBlockAndInnerCells) {
    GrowingMemoryStack stack;
    ScopedPatternStage stage(20, 64, stack);
    const PlaneBuffer& norm = stage->normPlane[0];
    // Width 20, N = 16: the last column is anchored at 12 and overlaps the previous block, so
    // column 14 carries more weight than column 6 of the same inner row.
    EXPECT_LT(*planeFloatAt(norm, 14, 30), *planeFloatAt(norm, 6, 30));
    // Shares the stack with the first stage; being declared later, it is destroyed first, which
    // keeps the pops in reverse order of the pushes.
    ScopedPatternStage big(160, 160, stack);
    // Away from the edges the overlap pattern repeats every 8 samples, so position (3, 2) within
    // any inner cell must give the same value. Cells 2 to 15 reach sample 123 of 160, well clear
    // of the borders.
    const float inner = *planeFloatAt(big->normPlane[0], 3 + 8 * 5, 2 + 8 * 7);
    for (int64_t cy = 2; cy < 16; ++cy)
        for (int64_t cx = 2; cx < 16; ++cx) EXPECT_FLOAT_EQ(*planeFloatAt(big->normPlane[0], 3 + 8 * cx, 2 + 8 * cy), inner);
}

TEST(PatternStageCpu, ResizingPopsExactlyTheFramesOfTheLastSizing) {
    GrowingMemoryStack stack;
    void* below = pushSingleBlock(stack, 64, 7);  // something the caller pushed earlier
    ASSERT_NE(below, nullptr);
    PatternStageCpu stage;
    initPatternStage(stage, 64, 48, stack);
    const int64_t sized = stack.frameCount;
    // That is the caller's frame plus two from the stage.
    EXPECT_EQ(sized, 3);  // one frame per scale
    resizePatternStage(stage, 64, 48);
    EXPECT_EQ(stack.frameCount, sized);
    resizePatternStage(stage, 90, 40);
    EXPECT_EQ(stack.frameCount, sized);
    EXPECT_EQ(stage.width, 90);
    EXPECT_EQ(stage.normPlane[1].width, 90);
    resizePatternStage(stage, 12, 12);  // too small for 32-sample blocks: that scale stays empty
    // Now the caller's frame and the 16-sample scale's frame remain. A resize that popped a fixed
    // number instead of what the last sizing pushed would go wrong from here on.
    EXPECT_EQ(stack.frameCount, 2);
    EXPECT_EQ(stage.normPlane[1].origin, nullptr);
    releaseScratchBlocks(stage);
    // Release must leave the caller's frame, which the test then pops itself.
    EXPECT_EQ(stack.frameCount, 1);
    popBlock(stack);
}

TEST(PatternStageCpu, AccumulateMatchedBlocks) {
    GrowingMemoryStack stack;
    const int64_t w = 56, h = 40;
    ScopedPatternStage stage(w, h, stack);
    for (int k = 0; k < 2; ++k) {
        const PatternScaleParams& p = patternScaleParams[k];
        const int64_t n = p.blockSize, q = n / 4;
        const PatternBlockGrid g = patternBlockGrid(p, w, h);
        OwnedPlane src(w, h, q, 4), dst(w, h, q, 4);
        const std::vector<float> content = test::whiteNoise(w * h, 10.0f, 5);
        copyPlaneFromPacked(&src.plane, content.data());
        // The displacements used below are at most 2 and q is at least 4, so any image sample plus
        // its displacement still reads a filled border.
        extendPlaneBorders(&src.plane, q);
        // Every list has room for n pairs of dx and dy. The stride stays 2 * n even in the last
        // run, which uses just the first pair.
        std::vector<int8_t> store(static_cast<size_t>(g.count * 2 * n), 0);
        std::vector<const int8_t*> lists;
        for (int64_t b = 0; b < g.count; ++b) lists.push_back(store.data() + b * 2 * n);

        // Lists of the block itself reproduce the source.
        accumulateMatchedBlocks(*stage, src.plane, dst.plane, stage->normPlane[k], lists.data(), n, nullptr, p);
        for (int64_t y = 0; y < h; ++y)
            for (int64_t x = 0; x < w; ++x) ASSERT_NEAR(dst.f(x, y), src.f(x, y), 5e-4f * std::fabs(src.f(x, y)) + 1e-4f) << k << ": " << x << "," << y;

        // All weights 0 leave zeros.
        std::vector<float> zeros(static_cast<size_t>(g.count), 0.0f);
        // dst still holds the previous result here, so the zeros also show that each run starts
        // afresh instead of adding to old contents.
        accumulateMatchedBlocks(*stage, src.plane, dst.plane, stage->normPlane[k], lists.data(), n, zeros.data(), p);
        for (int64_t y = 0; y < h; ++y)
            for (int64_t x = 0; x < w; ++x) ASSERT_EQ(dst.f(x, y), 0.0f);

        // One displaced entry per block and a weight per block, against a direct sum.
        std::vector<float> weights(static_cast<size_t>(g.count));
        for (int64_t b = 0; b < g.count; ++b) {
            // Weights cycle through 0.25 to 0.85, so neighbouring blocks differ and a weight
            // applied to the wrong block changes the result.
            weights[static_cast<size_t>(b)] = 0.25f + 0.1f * static_cast<float>(b % 7);
            const int64_t X = b % g.nx, Y = b / g.nx;
            const int64_t x0 = patternBlockX0(g, X, w), y0 = patternBlockX0(g, Y, h);
            // The displacement depends on the block's position, which gives both signs in x and
            // keeps lists from being interchangeable.
            store[static_cast<size_t>(b * 2 * n)] = static_cast<int8_t>(x0 >= 2 ? -2 : 1);
            store[static_cast<size_t>(b * 2 * n + 1)] = static_cast<int8_t>(y0 + n <= h ? 1 : -1);
        }
        // With one entry instead of n, the plane's factor 1 / n is not cancelled. The expected
        // value is multiplied by the same plane below, so both sides carry it.
        accumulateMatchedBlocks(*stage, src.plane, dst.plane, stage->normPlane[k], lists.data(), 1, weights.data(), p);
        const float* tent = sadFilterStatics().sets[k]->tentWindow;
        std::vector<double> want(static_cast<size_t>(w * h), 0.0);
        for (int64_t b = 0; b < g.count; ++b) {
            const int64_t x0 = patternBlockX0(g, b % g.nx, w) - q, y0 = patternBlockX0(g, b / g.nx, h) - q;
            const int dx = store[static_cast<size_t>(b * 2 * n)], dy = store[static_cast<size_t>(b * 2 * n + 1)];
            for (int64_t i = 0; i < n; ++i)
                for (int64_t j = 0; j < n; ++j)
                    if (x0 + j >= 0 && x0 + j < w && y0 + i >= 0 && y0 + i < h)
                        want[static_cast<size_t>((y0 + i) * w + x0 + j)] +=
                            double(weights[static_cast<size_t>(b)]) * tent[i * n + j] * src.f(x0 + j + dx, y0 + i + dy);
        }
        for (int64_t y = 0; y < h; ++y)
            for (int64_t x = 0; x < w; ++x)
                ASSERT_NEAR(dst.f(x, y), want[static_cast<size_t>(y * w + x)] * *planeFloatAt(stage->normPlane[k], x, y),
                            5e-4 * std::fabs(want[static_cast<size_t>(y * w + x)]) + 1e-3)
                    << k << ": " << x << "," << y;
    }
}

TEST(PatternStageCpu, LocalRmsPlaneWithZeroPadding) {
    GrowingMemoryStack stack;
    const int64_t w = 37, h = 29;
    ScopedPatternStage stage(w, h, stack);
    const std::vector<float> src = test::whiteNoise(w * h, 3.0f, 9);
    std::vector<float> dst(static_cast<size_t>(w * h));
    // Radius 16 gives a window of 33 rows, more than the 29 of the image, so windows that stick
    // out on both sides are covered too.
    for (int64_t r : {1, 2, 16}) {
        localRmsPlane(*stage, src.data(), dst.data(), r);
        for (int64_t y = 0; y < h; ++y)
            for (int64_t x = 0; x < w; ++x) {
                double s = 0.0;
                for (int64_t yy = y - r; yy <= y + r; ++yy)
                    for (int64_t xx = x - r; xx <= x + r; ++xx)
                        if (xx >= 0 && xx < w && yy >= 0 && yy < h) s += double(src[yy * w + xx]) * src[yy * w + xx];
                // The divisor is the full window area even where the window leaves the image: at a
                // corner with r = 1, four squares are summed but divided by 9.
                const double want = std::sqrt(s / double((2 * r + 1) * (2 * r + 1)));
                ASSERT_NEAR(dst[static_cast<size_t>(y * w + x)], want, 2e-3 * want + 1e-4) << r << ": " << x << "," << y;
            }
    }
    EXPECT_EQ(stack.frameCount, 2);  // only the stage's own frames remain
}

}  // namespace
}  // namespace orvo
