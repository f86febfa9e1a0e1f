/*
 * Checks repeated-pattern analysis, removal and filtering on synthetic planes made from fixed
 * seeds. An analysis run stores its results for one band in a NoiseParameters record, and the
 * removal and filter calls later read that record, so a band has to be analysed before its pattern
 * can be taken out. Stages and the calls that use them share the fixture's memory stack, and the
 * frame counts checked at the end of a run show whether frames were left behind. Results that
 * depend on noise are held to ranges or tolerances, while plain copies must match exactly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "filter/noise_parameters.h"
#include "filter/terminate_notifier.h"
#include "pattern_test_planes.h"
#include "runtime/memory_stack.h"
#include "temporal/pattern_stage_cpu.h"
#include "temporal/repeated_pattern_analysis.h"
#include "temporal/repeated_pattern_filter.h"
#include "temporal/repeated_pattern_removal.h"

namespace orvo {
namespace {

TEST(RepeatedPatternAnalysis, LayoutBySize) {
    struct Case {
        int64_t w, h;
        bool analysed, tiled;
        int64_t aw, ah;
        float threshold;
    };
    // The shorter side decides in these rows: 27 is rejected even beside 200, 28 and 88 are tiled
    // three times in both directions (88 x 400 becomes 264 x 1200), and from 89 the plane keeps
    // its own size with the lower threshold.
    const Case cases[] = {
        {27, 200, false, true, 81, 600, 0.15f}, {28, 28, true, true, 84, 84, 0.15f},
        {88, 400, true, true, 264, 1200, 0.15f}, {89, 89, true, false, 89, 89, 0.1f},
        {300, 120, true, false, 300, 120, 0.1f},
    };
    for (const Case& c : cases) {
        const PatternAnalysisLayout l = patternAnalysisLayout(c.w, c.h);
        EXPECT_EQ(l.analysed, c.analysed) << c.w << "x" << c.h;
        // For a rejected plane only the flag counts, so the other numbers in the 27 x 200 row are
        // never compared.
        if (!c.analysed) continue;
        EXPECT_EQ(l.tiled, c.tiled) << c.w << "x" << c.h;
        EXPECT_EQ(l.width, c.aw);
        EXPECT_EQ(l.height, c.ah);
        EXPECT_FLOAT_EQ(l.threshold, c.threshold);
    }
}

class RepeatedPattern : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so frame counts do not carry over from one
    // test to the next.
    GrowingMemoryStack stack;

    // Runs the analysis of band b on a plane (the guide is the plane itself).
    void analyze(const std::vector<float>& plane, int64_t w, int64_t h, int64_t b, NoiseParameters& words,
                 int64_t* stageW = nullptr) {
        // The stage lives only until this helper returns, which is why its width is copied out and
        // why tests that go on to remove or filter open a stage of their own.
        ScopedPatternStage stage(w, h, stack);
        analyzeRepeatedPattern(*stage, plane.data(), plane.data(), w, h, b, words);
        if (stageW) *stageW = stage->width;
        // Checked while the stage is still alive: a higher count than its own pushes means the
        // analysis left a frame on the stack.
        EXPECT_EQ(stack.frameCount, stage->pushes->pushCount);
    }
};

TEST_F(RepeatedPattern, TooSmallWritesNothingAndSmallPlanesAreTiled) {
    NoiseParameters words;
    const NoiseParameters fresh;
    analyze(test::whiteNoise(27 * 200, 5.0f, 1), 27, 200, 0, words);
    EXPECT_EQ(0, std::memcmp(&words, &fresh, sizeof words));

    int64_t stageW = 0;
    analyze(test::whiteNoise(28 * 28, 5.0f, 2), 28, 28, 1, words, &stageW);
    EXPECT_EQ(stageW, 84);
    // A tiled plane repeats itself exactly at displacements of 28: a pattern is found.
    EXPECT_GT(words.patternScores[1][0], 0.15f);
    analyze(test::whiteNoise(89 * 89, 5.0f, 3), 89, 89, 2, words, &stageW);
    EXPECT_EQ(stageW, 89);
}

TEST_F(RepeatedPattern, ExactTilesScoreAboutOneWhiteNoiseZero) {
    const int64_t w = 120, h = 110;
    NoiseParameters words;
    analyze(test::tiledNoise(w, h, 10, 8.0f, 0.5f, 7), w, h, 0, words);
    EXPECT_GT(words.patternScores[0][0], 0.85f);
    EXPECT_LT(words.patternScores[0][0], 1.05f);
    for (int i = 0; i < 24; ++i) {
        // The remainder keeps the sign in C++, so -20 passes as well as 20, while 12 would leave
        // 2.
        EXPECT_EQ(words.patternOffsets[0][0][2 * i] % 10, 0) << i;
        EXPECT_EQ(words.patternOffsets[0][0][2 * i + 1] % 10, 0) << i;
    }
    for (int p = 1; p < 5; ++p) {
        if (words.patternScores[0][p] <= 0.0f) break;
        EXPECT_LE(words.patternScores[0][p], words.patternScores[0][p - 1]) << p;
    }
    // Scores are indexed by band and then pass, but measures have the band last: [k][0] is measure
    // k of band 0.
    for (int k = 0; k < 4; ++k) EXPECT_GT(words.patternMeasures[k][0], 0.0f) << k;

    NoiseParameters noise;
    analyze(test::whiteNoise(w * h, 8.0f, 8), w, h, 3, noise);
    EXPECT_EQ(noise.patternScores[3][0], 0.0f);
    EXPECT_EQ(noise.patternScores[3][1], -1.0f);  // the search ended before this pass
    for (int k = 0; k < 4; ++k) EXPECT_GT(noise.patternMeasures[k][3], 0.0f) << k;
    EXPECT_LE(noise.patternMeasures[0][3], noise.patternMeasures[2][3]);
}

TEST_F(RepeatedPattern, RemovedPartPlusResultIsTheSource) {
    const int64_t w = 100, h = 90, n = w * h;
    const std::vector<float> src = test::tiledNoise(w, h, 10, 8.0f, 2.0f, 4);
    NoiseParameters words;
    analyze(src, w, h, 1, words);
    ASSERT_GT(words.patternScores[1][0], 0.0f);
    ScopedPatternStage stage(w, h, stack);
    // The 5.0 in acc must be overwritten: if the removed part were added to it, dst + acc would
    // miss src by 5.
    std::vector<float> dst(n), acc(n, 5.0f), scratch(n);
    removeRepeatedPattern(*stage, src.data(), dst.data(), 1, acc.data(), scratch.data(), words);
    double removed = 0.0, before = 0.0;
    for (int64_t i = 0; i < n; ++i) {
        ASSERT_NEAR(dst[i] + acc[i], src[i], 1e-3f) << i;
        removed += double(acc[i]) * acc[i];
        before += double(src[i]) * src[i];
    }
    // The tile has variance 64 and the noise 4, so about 64 / 68 = 94% of the energy repeats;
    // asking for half leaves room for an imperfect estimate.
    EXPECT_GT(removed, 0.5 * before);  // most of the tiled content is pattern

    // No stored pass: a copy, and nothing removed.
    words.patternScores[1][0] = 0.0f;
    removeRepeatedPattern(*stage, src.data(), dst.data(), 1, acc.data(), scratch.data(), words);
    for (int64_t i = 0; i < n; ++i) {
        ASSERT_EQ(dst[i], src[i]);
        ASSERT_EQ(acc[i], 0.0f);
    }
    EXPECT_EQ(stack.frameCount, 2);
}

TEST_F(RepeatedPattern, RemovalPassFillsEveryColumnOfANarrowPlane) {
    // 30 samples wide: no inner columns; the edge rule fills them all. The mean of a constant
    // plane is the constant, so the pass removes everything.
    const int64_t w = 30, h = 40;
    ScopedPatternStage stage(w, h, stack);
    const std::vector<float> src(w * h, 3.0f);
    // The 99 marks samples the pass never wrote, since they would fail the check against 0.
    std::vector<float> dst(w * h, 99.0f);
    // Holds 24 interleaved pairs, 48 values in all. The first of a pair runs from -12 to 12 and
    // the second from 24 down to -22, so near the edges many displaced positions fall outside the
    // plane.
    std::vector<int8_t> offsets;
    for (int i = 0; i < 24; ++i) {
        offsets.push_back(static_cast<int8_t>((i % 7) * 4 - 12));
        offsets.push_back(static_cast<int8_t>(24 - 2 * i));
    }
    removePatternPass(*stage, src.data(), dst.data(), nullptr, offsets.data(), 24);
    for (int64_t i = 0; i < w * h; ++i) ASSERT_NEAR(dst[i], 0.0f, 1e-4f) << i % w << "," << i / w;
}

class StopAfter : public TerminateNotifier {
public:
    explicit StopAfter(int calls) : left_(calls) {}
    // Lets the given number of calls pass and then answers true on every later one: with 1, the
    // first call gives false and the second true.
    bool cancelRequested(uint64_t) override { return left_-- <= 0; }

private:
    int left_;
};

TEST_F(RepeatedPattern, FilterPassThroughBlendsAndStops) {
    const int64_t w = 96, h = 80, n = w * h;
    const std::vector<float> input = test::tiledNoise(w, h, 12, 6.0f, 1.0f, 21);
    NoiseParameters words;
    analyze(input, w, h, 0, words);
    analyze(input, w, h, 3, words);
    // A pass that was not reached holds -1, as the white noise test shows, so a score of 0 or more
    // means that band 0 was searched.
    ASSERT_GE(words.patternScores[0][0], 0.0f);
    ScopedPatternStage stage(w, h, stack);
    std::vector<float> out(n, -7.0f);

    // Not analysed: an exact copy.
    filterRepeatedPattern(*stage, input.data(), input.data(), out.data(), 4, words, 1.0f, 1.0f);
    EXPECT_EQ(0, std::memcmp(out.data(), input.data(), n * sizeof(float)));

    // Blend 0 and band 3 (its factors put lo = hi: every weight 0) give the input back.
    filterRepeatedPattern(*stage, input.data(), input.data(), out.data(), 0, words, 1.0f, 0.0f);
    for (int64_t i = 0; i < n; ++i) ASSERT_NEAR(out[i], input[i], 1e-4f);
    filterRepeatedPattern(*stage, input.data(), input.data(), out.data(), 3, words, 1.0f, 1.0f);
    for (int64_t i = 0; i < n; ++i) ASSERT_NEAR(out[i], input[i], 1e-3f);

    // Band 0 with blend 1 takes out self-similar content; half the blend, half the change.
    std::vector<float> half(n);
    filterRepeatedPattern(*stage, input.data(), input.data(), out.data(), 0, words, 1.0f, 1.0f);
    filterRepeatedPattern(*stage, input.data(), input.data(), half.data(), 0, words, 1.0f, 0.5f);
    double change = 0.0;
    for (int64_t i = 0; i < n; ++i) {
        ASSERT_TRUE(std::isfinite(out[i]));
        // Blending is linear: an input of 10 that becomes 6 at full blend has to become 8 at half.
        ASSERT_NEAR(half[i], 0.5f * (input[i] + out[i]), 1e-3f);
        change += std::fabs(out[i] - input[i]);
    }
    EXPECT_GT(change / n, 0.01);

    // A stop request after the first step leaves the output untouched; in place too.
    for (int calls : {0, 1, 3}) {
        // With 3, the filter must ask at least four times before it writes any output; with fewer
        // requests it would run to the end and replace the 42s.
        StopAfter stop(calls);
        stage->terminateNotifier = &stop;
        std::vector<float> kept(n, 42.0f);
        filterRepeatedPattern(*stage, input.data(), input.data(), kept.data(), 0, words, 1.0f, 1.0f);
        for (float v : kept) ASSERT_EQ(v, 42.0f) << calls;
    }
    // The last notifier went out of scope with the loop, so the stage must drop its pointer before
    // the next filter call.
    stage->terminateNotifier = nullptr;
    std::vector<float> inPlace = input;
    // Source and destination are one buffer here, while the second argument stays the unchanged
    // input. The result is compared with the full-blend one, which out still holds because the
    // stop loop wrote to kept.
    filterRepeatedPattern(*stage, inPlace.data(), input.data(), inPlace.data(), 0, words, 1.0f, 1.0f);
    for (int64_t i = 0; i < n; ++i) ASSERT_NEAR(inPlace[i], out[i], 1e-4f);
    // Strength a <= -1 gives a' <= 0: weights stay finite.
    filterRepeatedPattern(*stage, input.data(), input.data(), out.data(), 0, words, -2.0f, 1.0f);
    for (float v : out) ASSERT_TRUE(std::isfinite(v));
    EXPECT_EQ(stack.frameCount, 2);  // the stage's own frames only
}

}  // namespace
}  // namespace orvo
