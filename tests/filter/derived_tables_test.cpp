/*
 * Checks how filter settings become working data: per-channel parameters with their tile size and
 * margin, and the noise tables with the block levels read from them. The first tests change a
 * default settings record, pass it with the shared template to the derivation and compare the
 * result per channel. The noise tests fill brightness slots, build variance tables from them, then
 * look up block means in those tables. There a noise profile decides which channels count in the
 * average, so tables and profile have to be set up before a lookup.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "filter/channel_params.h"
#include "filter/filter_settings.h"
#include "filter/noise_tables.h"

namespace orvo {
namespace {

TEST(ChannelParams, TileAndMarginTable) {
    // sets holds the expected direction set of channels 0, 1 and 2; levels, tile and margin hold
    // for the whole derivation.
    struct Case {
        const char* name;
        FilterSettings s;
        uint32_t colourMode;
        bool all;
        int64_t sets[3], levels, tile, margin;
    };
    // Five levels shrink to four here because the ultra-low amount is zero while the very-low one
    // is not; threeLevels below also clears the very-low amount and drops to three.
    FilterSettings quality2 = stillFilterDefaults();
    quality2.spatialQuality = 2;
    quality2.ultraLowFrequencies() = 0;
    quality2.veryLowFrequencies() = 1;
    FilterSettings threeLevels = videoFilterDefaults();
    threeLevels.veryLowFrequencies() = 0;
    // Channel 0 gets set quality + 2: 2, 3 and 4 for qualities 0, 1 and 2. Colour mode 0 gives
    // that set to all three channels, while modes 1 and 2 give channels 1 and 2 a lower one. The
    // margin depends on both set and level count: with set 2 on channel 0 it is 16, 32 and 64 for
    // three, four and five levels, and set 3 raises the five-level margin to 96.
    const Case cases[] = {
        {"still defaults", stillFilterDefaults(), 1, false, {3, 2, 2}, 5, 128, 96},
        {"video defaults", videoFilterDefaults(), 1, false, {2, 1, 1}, 4, 96, 32},
        {"model 1 quality 2 four levels", quality2, 1, false, {4, 2, 2}, 4, 192, 128},
        {"model 2 like model 1", quality2, 2, false, {4, 2, 2}, 4, 192, 128},
        {"model 0 quality 2", quality2, 0, false, {4, 4, 4}, 4, 192, 128},
        {"all forces five levels", videoFilterDefaults(), 1, true, {2, 1, 1}, 5, 128, 64},
        {"three levels", threeLevels, 0, false, {2, 2, 2}, 3, 96, 16},
    };
    for (const Case& c : cases) {
        DerivedFilterParameters d = deriveFilterParameters(c.s, channelParamsTemplate(), c.colourMode, c.all);
        for (int ch = 0; ch < 3; ++ch) {
            EXPECT_EQ(d.channels[ch].directionSet, c.sets[ch]) << c.name << " channel " << ch;
            EXPECT_EQ(d.channels[ch].levelCount, c.levels) << c.name;
        }
        EXPECT_EQ(d.spatialTileSize, c.tile) << c.name;
        EXPECT_EQ(d.spatialMargin, c.margin) << c.name;
        // The level count is asked for a second time on its own, so the selector and the full
        // derivation can't drift apart.
        EXPECT_EQ(selectProcessingLevel(c.s, c.all), c.levels) << c.name;
    }
}

TEST(ChannelParams, SelectProcessingLevelAndDetailRecovery) {
    FilterSettings s = stillFilterDefaults();
    // Clearing every amount still leaves three levels. A very-low amount of 0.5 then adds the
    // fourth, and the all flag forces five although the ultra-low amount is still zero.
    for (float& a : s.levelAmounts) a = 0;
    EXPECT_EQ(selectProcessingLevel(s, false), 3);
    s.veryLowFrequencies() = 0.5f;
    EXPECT_EQ(selectProcessingLevel(s, false), 4);
    EXPECT_EQ(selectProcessingLevel(s, true), 5);

    FilterSettings d = stillFilterDefaults();  // detail recovery on, quality 1
    EXPECT_FALSE(detailRecoveryApplies(d));
    // Detail recovery takes both its switch and spatial quality 2: quality 1 with the switch on is
    // refused, and so is quality 2 with it off.
    d.spatialQuality = 2;
    EXPECT_TRUE(detailRecoveryApplies(d));
    d.detailRecovery = 0;
    EXPECT_FALSE(detailRecoveryApplies(d));
}

TEST(ChannelParams, TemporalResidualFactor) {
    FilterSettings v = videoFilterDefaults();  // r = 2, p = 1, w = 1
    v.temporalRadius = 2;
    // Radius 2 spans 2 * 2 + 1 = 5 frames, and sqrt(5) / 5 = 0.4472136. Each channel receives the
    // same factor, and the still defaults give exactly 0.
    EXPECT_FLOAT_EQ(temporalResidualFactor(v), std::sqrt(5.0f) / 5.0f);
    DerivedFilterParameters d = deriveFilterParameters(v, channelParamsTemplate(), 1, false);
    for (const ChannelParams& b : d.channels) EXPECT_FLOAT_EQ(b.temporalResidualFactor, 0.4472136f);
    EXPECT_EQ(temporalResidualFactor(stillFilterDefaults()), 0.0f);
}

TEST(ChannelParams, SpatialOffKeepsWeightsAndZeroesAmounts) {
    FilterSettings s = stillFilterDefaults();
    s.spatialEnabled = 0;
    // An amount other than 1 shows that switching the spatial part off also skips the scaling of
    // the weights: they must equal the template, not three times it.
    s.spatialAmount = 3;
    const ChannelParams& t = channelParamsTemplate();
    DerivedFilterParameters d = deriveFilterParameters(s, t, 1, false);
    for (const ChannelParams& b : d.channels) {
        for (int k = 0; k < 5; ++k) {
            EXPECT_EQ(b.levelWeightsA[k], t.levelWeightsA[k]);
            EXPECT_EQ(b.levelAmounts[k], 0.0f);
            EXPECT_EQ(b.detailRecoveryAmounts[k], 0.0f);
        }
        EXPECT_EQ(b.artifactAmounts0[0], 0.0f);
        EXPECT_EQ(b.artifactAmounts0[3], 1.0f);  // positions 3, 4 keep the template
        EXPECT_EQ(b.sharpeningAmounts[0], 0.0f);
    }
}

TEST(ChannelParams, StillDefaultsPerChannel) {
    FilterSettings s = stillFilterDefaults();
    // The spatial amount multiplies the weights A only: 1.06 * 2 = 2.12, while the level amounts
    // stay at 0.6 and 0.8. Three different inputs are changed at once, so a value that lands in
    // the wrong array or channel shows up.
    s.spatialAmount = 2;
    s.sharpening = 1;
    s.artifactStrength[1] = 3;
    DerivedFilterParameters d = deriveFilterParameters(s, channelParamsTemplate(), 1, false);
    EXPECT_FLOAT_EQ(d.channels[0].levelWeightsA[0], 1.06f * 2);
    EXPECT_FLOAT_EQ(d.channels[0].levelAmounts[2], 0.6f);   // channel weights B 0.6, 0.8, 0.8
    EXPECT_FLOAT_EQ(d.channels[1].levelAmounts[2], 0.8f);
    EXPECT_FLOAT_EQ(d.channels[2].artifactAmounts1[1], 3.0f);
    EXPECT_EQ(d.channels[0].detailRecoveryAmounts[0], 1.0f);  // only channel 0 recovers detail
    EXPECT_EQ(d.channels[1].detailRecoveryAmounts[0], 0.0f);
    EXPECT_FLOAT_EQ(d.channels[0].sharpeningAmounts[1], 0.5f);  // sharpening channel weights 1, 0, 0
    EXPECT_EQ(d.channels[1].sharpeningAmounts[0], 0.0f);
    EXPECT_EQ(d.channels[0].sharpeningModes[2], 1);
    EXPECT_EQ(d.channels[0].sharpeningModes[4], 1);
    EXPECT_EQ(d.channels[2].sharpeningVariant, 1);
}

TEST(NoiseTablesTest, UnitSlotsGiveUnitTablesAndLevels) {
    BrightnessNoiseTable b{};
    resetBrightnessTable(b);
    const float ones[3] = {1, 1, 1};
    NoiseTables tables;
    buildNoiseTables(b, ones, tables);
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < kNoiseTableLevels; ++i)
            for (int j = 0; j < kNoiseTableEntries; ++j) ASSERT_EQ(tables[c][i][j], 1.0f);

    // The statistics differ per channel (2, 3, 4), yet a weighted mean of ones is 1 whatever the
    // weights are.
    NoiseProfile profile;
    for (int c = 0; c < 3; ++c)
        for (int band = 0; band < 5; ++band) profile.planeNoise[c].bandRmsQ99[band] = 2.0f + c;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Negative, huge and NaN means must all end up inside the table. The level 9 passed below is
    // past the last band as well, and the result still has to be 1.
    const float m0[] = {0, 300, -4, nan, 128.5f}, m1[] = {255, 17, nan, 3, 90}, m2[] = {1e9f, -1e9f, 7, 8, nan};
    float out[5];
    blockNoiseLevelsFrom(tables, profile, m0, m1, m2, 5, 9, out);
    for (float v : out) EXPECT_FLOAT_EQ(v, 1.0f);
}

TEST(NoiseTablesTest, InterpolationFactorsAndUnmeasuredStatistics) {
    BrightnessNoiseTable b{};
    resetBrightnessTable(b);
    // Slots lie 32 brightness steps apart, and sigma is interpolated before it is squared. At 16,
    // halfway from 1 to 3, sigma is 2 and the entry 4; interpolating the variances 1 and 9 would
    // give 5. A slot factor touches its own level only, so level 1 of channel 1 stays at 1.
    b.slots[0][1].level = 3.0f;    // channel 0: 1 at 0, 3 at 32, 1 at 64
    b.slots[1][8].factors[2] = 2;  // channel 1, level 2: 1 up to 224, 2 at 256
    const float factors[3] = {1, 1, 0.5f};
    NoiseTables tables;
    buildNoiseTables(b, factors, tables);
    EXPECT_FLOAT_EQ(tables[0][0][16], 4.0f);   // sigma 2
    EXPECT_FLOAT_EQ(tables[0][4][32], 9.0f);
    EXPECT_FLOAT_EQ(tables[0][0][48], 4.0f);
    EXPECT_FLOAT_EQ(tables[1][2][240], 2.25f); // sigma 1.5
    EXPECT_FLOAT_EQ(tables[1][2][256], 4.0f);
    EXPECT_FLOAT_EQ(tables[1][1][256], 1.0f);
    EXPECT_FLOAT_EQ(tables[2][3][100], 0.25f); // factor 0.5

    // Channel 0 at brightness 16 has variance 4; only it and channel 2 are measured.
    NoiseProfile profile;
    profile.planeNoise[0].bandRmsQ99[1] = 4.0f;
    profile.planeNoise[2].bandRmsQ99[1] = -4.0f;  // an estimate counts by its magnitude
    // 16.4 and 15.6 both round to entry 16, so the three blocks share one result; interpolating
    // between entries would separate them.
    const float m0[] = {16.0f, 16.4f, 15.6f}, m1[] = {0, 0, 0}, m2[] = {40, 40, 40};
    float out[3];
    blockNoiseLevelsFrom(tables, profile, m0, m1, m2, 3, 1, out);
    // V = (4 * 1 + 0.25 * 1) / 2 over the equal weights of channels 0 and 2.
    for (float v : out) EXPECT_FLOAT_EQ(v, std::sqrt(2.125f));

    NoiseProfile unmeasured;
    // With no measured channel the weights sum to zero, and the level falls back to 1. Clearing
    // the output first proves that the 1 is really written.
    out[0] = 0;
    blockNoiseLevelsFrom(tables, unmeasured, m0, m1, m2, 1, 0, out);
    EXPECT_EQ(out[0], 1.0f);
}

}  // namespace
}  // namespace orvo
