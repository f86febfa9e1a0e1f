/*
 * Checks the plain data records behind the noise filter. NoiseParameters is read as a run of float
 * words, so that its initial marks and the effect of scaling one band can be checked word by word.
 * The brightness table is tested through its slot lookup, its update modes and its reset, and the
 * direction table through the geometry of its rows. Updates within one test build on the slot
 * state left by those before, so their order matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "filter/brightness_noise_table.h"
#include "filter/direction_set_table.h"
#include "filter/noise_parameters.h"
#include "filter/noise_profile.h"

namespace orvo {
namespace {

// Gives access by word index. The tests stay within the first 1345 words, 5380 of the record's
// 8020 bytes.
const float* statWords(const NoiseParameters& p) { return reinterpret_cast<const float*>(&p); }

TEST(NoiseParameters, FreshRecordIsUnmeasuredAndScalingKeepsIt) {
    NoiseParameters p;
    for (int w = 0; w < 1305; ++w) ASSERT_EQ(statWords(p)[w], kNotMeasured) << w;
    for (int w = 1305; w < 1345; ++w) ASSERT_EQ(statWords(p)[w], -1.0f) << w;
    for (int8_t o : p.patternOffsets[4][7]) ASSERT_EQ(o, -1);
    EXPECT_EQ(p.patternMeasures[3][4], -1.0f);

    NoiseParameters q;
    // The unmeasured mark must survive scaling: three times the mark would pass for a real value.
    for (int b = 0; b < kNoiseBands; ++b) scaleNoiseParameters(q, b, 3.0f);
    EXPECT_EQ(std::memcmp(&p, &q, sizeof p), 0);
}

TEST(NoiseParameters, ScalingTouchesOnlyItsBandAndKeepsSigns) {
    NoiseParameters p;
    float* w = reinterpret_cast<float*>(&p);
    // Every third word is positive and the others negative, so both signs occur among the words of
    // band 2.
    for (int i = 0; i < 1345; ++i) w[i] = (i % 3 == 0) ? 2.0f : -2.0f;  // measured and estimated
    NoiseParameters before = p;
    scaleNoiseParameters(p, 2, 0.5f);
    int changed = 0;
    for (int i = 0; i < 1345; ++i) {
        // Finds the words of band 2 from their positions. Rows of five hold one value per band, so
        // the band is the remainder by 5. Blocks of 80 hold 16 directions for each band: word 113
        // is 33 into its block, and 33 / 16 = 2 gives band 2, direction 1.
        const bool inBand = i == 2 || i == 7 || i == 12 || (i >= 55 && i < 80 && (i - 55) % 5 == 2) ||
                            (i >= 480 && i < 505 && (i - 480) % 5 == 2) ||
                            (i >= 80 && i < 480 && ((i - 80) % 80) / 16 == 2) ||
                            (i >= 505 && i < 1305 && ((i - 505) % 80) / 16 == 2);
        if (inBand) {
            ++changed;
            // Exact equality is allowed because halving these floats loses no bits.
            ASSERT_EQ(w[i], statWords(before)[i] * 0.5f) << i;
        } else {
            ASSERT_EQ(w[i], statWords(before)[i]) << i;  // variation and pattern words untouched
        }
    }
    // 253 words. The counter follows the test's own position rule, so this guards that rule
    // against a mistake.
    EXPECT_EQ(changed, 3 + 5 + 5 + 3 * 5 * 16);

    // A factor of 0 must not store 0, which would lose the difference between measured and
    // estimated. The result stops at kMinMeasured and keeps its sign.
    scaleNoiseParameters(p, 2, 0.0f);
    EXPECT_EQ(p.bandMeanRms[2], -kMinMeasured);  // word 2 was estimated
    EXPECT_EQ(p.bandRmsMedian[2], kMinMeasured); // word 12 was measured
    EXPECT_EQ(p.pairWideDirectionalQ99[4][2][15], kMinMeasured);  // word 1272, measured
    EXPECT_EQ(p.directionalQ99[0][2][1], -kMinMeasured);          // word 113, estimated
}

TEST(NoiseRecordLayout, SizesAndInitialValues) {
    EXPECT_EQ(sizeof(NoiseParameters), 8020u);
    EXPECT_EQ(sizeof(NoiseProfile), 48888u);
    // This fits three channels of nine 32-byte slots, 864 bytes, plus the 4-byte mode.
    EXPECT_EQ(sizeof(BrightnessNoiseTable), 868u);
    NoiseProfile np;
    EXPECT_EQ(np.colourMode, 1u);
    EXPECT_EQ(np.profileValid, 0);
    EXPECT_EQ(np.sizeClass, 0);
    EXPECT_EQ(np.spare, 0u);
    EXPECT_EQ(np.planeNoise[5].residualQ99[4][4], kNotMeasured);
}

TEST(BrightnessSlotIndex, BoundariesClampsAndNaN) {
    // A slot includes its lower boundary: 47.9 is in slot 1, 48.0 in slot 2. The huge values,
    // infinity and NaN matter because converting a float that does not fit to an integer is
    // undefined in C++, so they must be dealt with before the conversion.
    struct Case { float m; int slot; } cases[] = {
        {15.9f, 0}, {16.0f, 1}, {47.9f, 1}, {48.0f, 2}, {239.9f, 7}, {240.0f, 8}, {1e30f, 8},
        {-5.0f, 0}, {-1e30f, 0}, {std::numeric_limits<float>::quiet_NaN(), 0},
        {std::numeric_limits<float>::infinity(), 8}};
    for (const Case& c : cases) EXPECT_EQ(brightnessSlotIndex(c.m), c.slot) << c.m;
}

// Starts each test from a reset table. update() feeds one channel with one level, and gives all
// five of its factors the same value.
class BrightnessUpdate : public ::testing::Test {
protected:
    void SetUp() override { resetBrightnessTable(table); }
    void update(int c, float level, float mean, bool locked, float factor = 1.0f) {
        float levels[3] = {0, 0, 0}, means[3] = {-100, -100, -100};
        float factors[3][5] = {};
        bool locks[3] = {false, false, false};
        levels[c] = level;
        means[c] = mean;
        locks[c] = locked;
        for (float& f : factors[c]) f = factor;
        // Untouched channels go to slot 0 with level 0; tests only look at their own slot.
        updateBrightnessTable(table, levels, factors, means, locks);
    }
    BrightnessNoiseTable table{};
};

TEST_F(BrightnessUpdate, KeepMaximumRules) {
    table.updateMode = kKeepMaximum;
    update(1, 2.0f, 100.0f, false);  // empty slot 3 stores
    // A reference into the table, so later updates show through it and the test can lock the slot
    // by hand.
    BrightnessSlot& s = table.slots[1][3];
    EXPECT_EQ(s.level, 2.0f);
    EXPECT_EQ(s.sampleCount, 1);
    update(1, 1.5f, 100.0f, false);  // unlocked lower level: kept
    EXPECT_EQ(s.level, 2.0f);
    update(1, 4.0f, 100.0f, false);  // unlocked higher level replaces
    EXPECT_EQ(s.level, 4.0f);
    EXPECT_EQ(s.high, 1);
    update(1, 1.0f, 100.0f, true);   // higher-level rule does not apply to locked values
    EXPECT_EQ(s.level, 4.0f);
    s.locked = 1;
    update(1, 0.5f, 100.0f, true);   // a locked slot takes a locked update
    EXPECT_EQ(s.level, 0.5f);
    EXPECT_EQ(s.locked, 1);
    EXPECT_EQ(s.high, 0);
}

TEST_F(BrightnessUpdate, MinimumAverageReplaceAndUnknownModes) {
    table.updateMode = kKeepMinimum;
    // Stored although a reset slot already holds the lower level 1: a slot with sampleCount 0 is
    // empty and has nothing to compare with.
    update(0, 2.0f, 0.0f, false);
    update(0, 3.0f, 0.0f, false);
    EXPECT_EQ(table.slots[0][0].level, 2.0f);
    update(0, 1.0f, 0.0f, false);
    EXPECT_EQ(table.slots[0][0].level, 1.0f);

    table.updateMode = kRunningAverage;
    update(2, 2.0f, 255.0f, false, 1.0f);
    // The averages are (2 + 6) / 2 = 4 for the level and (1 + 3) / 2 = 2 for the factors.
    update(2, 6.0f, 255.0f, false, 3.0f);
    const BrightnessSlot& a = table.slots[2][8];
    EXPECT_EQ(a.level, 4.0f);
    EXPECT_EQ(a.factors[4], 2.0f);
    EXPECT_EQ(a.sampleCount, 2);
    EXPECT_EQ(a.high, 1);
    update(2, 100.0f, 255.0f, true);  // a locked update is not averaged into an unlocked slot
    EXPECT_EQ(a.level, 4.0f);

    table.updateMode = kReplace;
    update(2, 0.25f, 255.0f, false);
    EXPECT_EQ(a.level, 0.25f);
    // Replacing starts the count again at 1 instead of going on from 2.
    EXPECT_EQ(a.sampleCount, 1);

    // 7 is none of the modes, and an update then leaves the slot alone.
    table.updateMode = 7;
    update(2, 9.0f, 255.0f, false);
    EXPECT_EQ(a.level, 0.25f);
}

// Level and factors return to 1, not 0, and a sampleCount of 0 marks the slot as empty again.
TEST(BrightnessTable, ResetKeepsMode) {
    BrightnessNoiseTable t{};
    t.updateMode = 2;
    t.slots[2][8].sampleCount = 5;
    t.slots[2][8].level = 7;
    resetBrightnessTable(t);
    EXPECT_EQ(t.updateMode, 2u);
    EXPECT_EQ(t.slots[2][8].sampleCount, 0);
    EXPECT_EQ(t.slots[2][8].level, 1.0f);
    EXPECT_EQ(t.slots[0][0].factors[4], 1.0f);
}

// The perpendicular of every used direction is at a right angle to the direction that
// its pair (or the direction itself) smooths along.
TEST(DirectionSetTable, PerpendicularsAreRightAngles) {
    const DirectionSetTable& t = directionSetTable();
    const int64_t counts[5] = {0, 4, 8, 16, 16};
    for (int s = 0; s < kDirectionSets; ++s) {
        const DirectionRow& r = t.rows[s];
        ASSERT_EQ(r.count, counts[s]);
        for (int d = 0; d < r.count; ++d) {
            // A pair of -1 means that the direction has no partner and smooths along itself.
            int64_t along = r.pair[d] >= 0 ? r.pair[d] : d;
            // The perpendicular may have the larger or the smaller angle of the two, hence the
            // absolute value.
            double diff = std::fabs(r.angle[r.perpendicular[d]] - r.angle[along]);
            EXPECT_NEAR(diff, M_PI / 2, 1e-6) << "set " << s << " direction " << d;
        }
    }
    EXPECT_EQ(t.rows[0].pair[0], -1);
    EXPECT_EQ(t.rows[4].groupE.densityRadius, 24);
    // Sets 3 and 4 both have 16 directions; the pattern pass is one thing that tells them apart.
    EXPECT_TRUE(t.sets[4].patternPass);
    EXPECT_FALSE(t.sets[3].patternPass);
    EXPECT_EQ(t.sets[4].regionMargin, 32);
    EXPECT_EQ(bandThresholdFactor[0], 1.06f);
}

}  // namespace
}  // namespace orvo
