// The filter record each benchmark hands to the engine.
#include <gtest/gtest.h>

#include <cstring>

#include "bench/benchmark_settings.h"

namespace orvo {
namespace {

// Fills the record with a marker byte first, so a byte that applyModeDefaults leaves unwritten
// shows up in the comparisons instead of passing as zero.
FilterSettings recordFor(const BenchmarkSettings& s) {
    FilterSettings out;
    std::memset(&out, 0xAB, sizeof out);
    applyModeDefaults(s, out);
    return out;
}

// Compares whole records byte by byte, padding included, so a new field is covered without a
// change here.
TEST(ModeDefaults, UnchangedSettingsGiveTheDefaultRecords) {
    BenchmarkSettings s;
    s.mode = kStillImageMode;
    FilterSettings still = recordFor(s);
    EXPECT_EQ(std::memcmp(&still, &stillFilterDefaults(), sizeof still), 0);
    s.mode = kVideoMode;
    FilterSettings video = recordFor(s);
    EXPECT_EQ(std::memcmp(&video, &videoFilterDefaults(), sizeof video), 0);
}

// Low-frequency mode 1 switches on the very low band alone. The radius of 4 must not show in the
// record, which keeps its default radius.
TEST(ModeDefaults, ChoicesOfTheStillImage) {
    BenchmarkSettings s;
    s.mode = kStillImageMode;
    s.quality = 2;
    s.lowFrequencyMode = 1;
    s.detailRecovery = 0;
    s.artifactRemoval = 0;
    s.radius = 4;  // a video choice: ignored here
    const FilterSettings r = recordFor(s);
    EXPECT_EQ(r.spatialQuality, 2);
    EXPECT_EQ(r.temporalQuality, 0);
    EXPECT_EQ(r.veryLowFrequencies(), 1.0f);
    EXPECT_EQ(r.ultraLowFrequencies(), 0.0f);
    EXPECT_EQ(r.detailRecovery, 0);
    EXPECT_EQ(r.artifactRemoval, 0);
    EXPECT_EQ(r.temporalRadius, stillFilterDefaults().temporalRadius);
}

// The mode is left at its default, which takes the video path. Quality 2 arrives as spatial 2 but
// temporal 1, and radius 0 is a real choice, not a missing value.
TEST(ModeDefaults, ChoicesOfTheVideo) {
    BenchmarkSettings s;
    s.quality = 2;
    s.lowFrequencyMode = 2;
    s.radius = 0;
    s.detailRecovery = 1;
    const FilterSettings r = recordFor(s);
    EXPECT_EQ(r.spatialQuality, 2);
    EXPECT_EQ(r.temporalQuality, 1);
    EXPECT_EQ(r.veryLowFrequencies(), 1.0f);
    EXPECT_EQ(r.ultraLowFrequencies(), 1.0f);
    EXPECT_EQ(r.temporalRadius, 0);
    EXPECT_EQ(r.detailRecovery, 1);
    EXPECT_EQ(r.artifactRemoval, 1);

    // Mode 2 above switched both bands on; 0 must switch both off.
    s.lowFrequencyMode = 0;
    const FilterSettings off = recordFor(s);
    EXPECT_EQ(off.veryLowFrequencies(), 0.0f);
    EXPECT_EQ(off.ultraLowFrequencies(), 0.0f);
}

// With mode 3 the marker bytes must survive everywhere, so nothing at all may be written.
TEST(ModeDefaults, OtherModesLeaveTheRecordUntouched) {
    BenchmarkSettings s;
    s.mode = 3;
    FilterSettings before;
    std::memset(&before, 0xAB, sizeof before);
    const FilterSettings after = recordFor(s);
    EXPECT_EQ(std::memcmp(&before, &after, sizeof after), 0);
}

}  // namespace
}  // namespace orvo
