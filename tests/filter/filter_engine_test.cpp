/*
 * Exercises the engine's state: the cancel latch, the initial values, the pipeline depth and the
 * data derived from settings. Settings and a parameter template must both be stored before they
 * are applied. The colour mode of the working profile then steers the derivation, and the noise
 * tables are rebuilt in a separate step.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "filter/channel_params.h"
#include "filter/filter_engine.h"
#include "filter/noise_tables.h"

namespace orvo {
namespace {

// Gives a preset answer and records the number of queries and the last value passed on.
class CountingNotifier : public TerminateNotifier {
public:
    bool cancelRequested(uint64_t value) override {
        ++calls;
        last = value;
        return answer;
    }
    bool answer = false;
    int calls = 0;
    uint64_t last = 0;
};

TEST(FilterEngineTest, CancelQueryAsksOuterNotifierAndLatches) {
    FilterEngine engine;
    EXPECT_FALSE(engine.cancelRequested(1));
    CountingNotifier outer;
    engine.outerNotifier = &outer;
    EXPECT_FALSE(engine.cancelRequested(5));
    EXPECT_EQ(outer.last, 5u);
    outer.answer = true;
    EXPECT_TRUE(engine.cancelRequested(6));
    outer.answer = false;
    EXPECT_TRUE(engine.cancelRequested(7));  // latched until the next render clears it
    // The query made before the notifier was attached isn't counted, but the one after the latch
    // is: a latched engine still asks the outer notifier.
    EXPECT_EQ(outer.calls, 3);
}

TEST(FilterEngineTest, InitialState) {
    FilterEngine engine;
    EXPECT_EQ(engineStoredValue(engine), 0.0f);
    EXPECT_EQ(engine.renderState.load(), kRenderIdle);
    EXPECT_EQ(engine.noiseTracking.reestimateCountdown, 1);
    EXPECT_EQ(engine.noiseTracking.lastFrameIndex, INT64_MAX);
    EXPECT_EQ(engine.colourCorrection[0], 1.0f);
    EXPECT_EQ(engine.colourCorrection[5], 0.0f);
    EXPECT_EQ(engine.temporalTuner.warmUpCount, 2);
    EXPECT_EQ(engine.spatialTuner.currentIndex, -1);
    EXPECT_EQ(engine.workingProfile().detailFactors[0], 25.0f);
    engine.deviceRetry.store(1);
    clearDeviceRetry(engine);
    EXPECT_EQ(engine.deviceRetry.load(), 0);
}

TEST(FilterEngineTest, PipelineDepthTable) {
    // A depth of 7 takes a GPU plus a second worker, which is either the CPU or another GPU. One
    // GPU in GPU-only mode therefore gives 0.
    struct Case { int64_t gpus; bool gpuOnly; int64_t depth; } cases[] = {
        {0, false, 0}, {0, true, 0}, {1, true, 0}, {1, false, 7}, {2, true, 7}, {2, false, 7}};
    for (const Case& c : cases) EXPECT_EQ(pipelineDepth(c.gpus, c.gpuOnly), c.depth) << c.gpus << c.gpuOnly;
}

TEST(FilterEngineTest, ApplyFilterSettingsUsesTheWorkingProfileModel) {
    FilterEngine engine;
    FilterSettings video = videoFilterDefaults();
    setFilterSettings(engine, &video);
    setParameterTemplate(engine, &channelParamsTemplate());
    applyFilterSettings(engine, false);
    EXPECT_EQ(engine.spatialTileSize, 96);
    EXPECT_EQ(engine.spatialMargin, 32);
    engine.workingProfile().noiseProfile.colourMode = 0;  // sets 2, 2, 2 at quality 0
    applyFilterSettings(engine, false);
    EXPECT_EQ(engine.channelParams[2].directionSet, 2);
    EXPECT_EQ(engine.spatialMargin, 32);

    rebuildNoiseTables(engine, false);
    float* t[3];
    noiseTablePointers(engine, &t[0], &t[1], &t[2]);
    EXPECT_EQ(t[1], &engine.noiseTables[1][0][0]);
    // The table is flat with 257 entries per level, so this is the last entry of level 4.
    EXPECT_EQ(t[2][4 * 257 + 256], 1.0f);
    engine.noiseTracking.noiseFactor[2] = 2;
    rebuildNoiseTables(engine, true);
    // The pointers fetched before the rebuild see the new values, so the tables are refilled in
    // place. Factor 2 scales sigma and the entry becomes 2 * 2 = 4, while channel 1 is untouched.
    EXPECT_EQ(t[2][100], 4.0f);
    EXPECT_EQ(t[1][100], 1.0f);
}

TEST(FilterEngineDeathTest, DerivationsNeedSettingsAndTemplate) {
    EXPECT_EXIT(
        {
            FilterEngine engine;
            FilterSettings s = stillFilterDefaults();
            setFilterSettings(engine, &s);
            applyFilterSettings(engine, false);
        },
        ::testing::ExitedWithCode(3), "no channel parameter template");
}

}  // namespace
}  // namespace orvo
