/*
 * Builds noise profiles from seeded random images and checks what ends up in the profile record. A
 * Fixture attaches its record to its engine, buildNoiseProfile writes through the engine, and the
 * tests read the record back. They cover a full build, equal results for different thread counts,
 * what a refused or cancelled build leaves alone, and how the brightness table is seeded or kept.
 * The last test calls storeSampleCopy without an engine and compares the stored codes with a fresh
 * encoding of the same planes.
 */
#include "filter/noise_profile_builder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "filter/filter_engine.h"
#include "filter/noise_calibration.h"
#include "filter/noise_parameters.h"
#include "filter/noise_profile.h"
#include "filter/profile_record.h"
#include "image/image.h"
#include "image/test_content.h"
#include "runtime/cpu_info.h"
#include "runtime/range_coder.h"

namespace orvo {
namespace {

// An 8-bit three-plane sample of the test-content noise (mean 124, sigma about 26).
std::unique_ptr<Image> noiseSample(uint64_t w, uint64_t h, uint32_t seed) {
    auto img = std::make_unique<Image>();
    // Sample type 0 is the 8-bit one, which the cast to uint8_t below relies on; type 2, used for
    // the float sample near the end, gives floats.
    EXPECT_TRUE(img->allocate(w, h, 0, false, false, false));
    uint32_t state = seed;
    // One state is handed on from plane to plane instead of restarting from the seed for each.
    for (int c = 0; c < 3; ++c) fillRandom8(static_cast<uint8_t*>(img->planes[c]), static_cast<int64_t>(w * h), &state);
    return img;
}

// Answers yes to each cancel request, so a build that uses it is told to stop the first time it
// asks.
class StopNow : public TerminateNotifier {
public:
    bool cancelRequested(uint64_t) override { return true; }
};

// Sets analysisThreadCount for the lifetime of the object.
class AnalysisThreads {
public:
    // The old count is read in the initialiser, before the body overwrites it. The destructor then
    // restores it even when a failed ASSERT leaves the test early, so later tests do not inherit
    // the changed count.
    explicit AnalysisThreads(int64_t n) : saved_(cpuInfo().analysisThreadCount.load()) { cpuInfo().analysisThreadCount.store(n); }
    ~AnalysisThreads() { cpuInfo().analysisThreadCount.store(saved_); }

private:
    int64_t saved_;
};

// Engine and record for one test. The engine works on holder.record itself, so results of a build
// can be read through record() without copying anything back.
struct Fixture {
    FilterEngine engine;
    ProfileRecordHolder holder;
    Fixture() { setProfileRecord(engine, &holder.record); }
    ProfileRecord& record() { return holder.record; }
};

// Compares raw bytes, which is stricter than comparing values: 0.0 and -0.0 count as different,
// and so does a last-bit rounding difference.
bool sameBytes(const NoiseProfile& a, const NoiseProfile& b) { return std::memcmp(&a, &b, sizeof(NoiseProfile)) == 0; }

TEST(SizeClass, ShorterSideAgainstTheFiveSizes) {
    struct Case { int64_t w, h; int32_t c; };
    // The longer side plays no part: 15 x 300 is class 0 and 1000 x 128 is class 4. A side of 16
    // already reaches class 1 while 31 is still in it, and 512 gets no higher class than 256.
    const Case cases[] = {{256, 256, 5}, {100, 80, 3}, {15, 300, 0}, {16, 16, 1}, {31, 64, 1}, {1000, 128, 4}, {512, 512, 5}};
    for (const Case& c : cases) EXPECT_EQ(sizeClass(c.w, c.h), c.c) << c.w << "x" << c.h;
}

TEST(BuildNoiseProfile, WhiteNoiseSampleMeasuresEveryBandAndIsValid) {
    AnalysisThreads threads(6);
    Fixture f;
    // Differs from the neutral 25, so the check near the end proves that a build resets this
    // factor.
    f.record().detailFactors[0] = 30.0f;
    auto sample = noiseSample(256, 256, 0x2468ACE0u);
    ASSERT_TRUE(buildNoiseProfile(f.engine, *sample, true));
    const NoiseProfile& p = f.record().noiseProfile;
    EXPECT_EQ(p.profileValid, 1);
    EXPECT_EQ(p.sizeClass, 5);
    for (int plane = 0; plane < kProfilePlanes; ++plane) {
        for (int b = 0; b < 5; ++b) {
            // The sign carries meaning: measured values are positive, estimates negative. Greater
            // than 0 therefore says that the band was really measured.
            EXPECT_GT(p.planeNoise[plane].bandMeanRms[b], 0.0f) << plane << " band " << b;
            EXPECT_GT(p.planeNoise[plane].bandRmsQ99[b], 0.0f) << plane << " band " << b;
            EXPECT_GT(p.planeNoise[plane].bandRmsMedian[b], 0.0f) << plane << " band " << b;
            EXPECT_GT(p.planeNoise[plane].bandRmsVariation[b][0], 0.0f) << plane << " band " << b;
        }
    }
    const AFT_NoiseParams& floor = calibrationDeviations();
    // The calibration deviations act as a lower bound for the first three planes.
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 51; ++i) EXPECT_GE(p.planeDeviations[c].values[i], floor.values[i]) << c << " " << i;
    for (float m : p.sampleMeans) EXPECT_NEAR(m, 124.0f, 1.0f);
    // One still image says nothing about motion, so these keep the unmeasured mark.
    for (float s : p.motionStatistics) EXPECT_EQ(s, kNotMeasured);
    EXPECT_EQ(f.record().sampleCopyStored, 1);
    for (int32_t s : f.record().sampleCopySizes) EXPECT_GT(s, 1000);
    EXPECT_EQ(f.record().sampleWidth, 256);
    EXPECT_EQ(f.record().sampleHeight, 256);
    EXPECT_EQ(f.record().detailFactors[0], 25.0f);
    // The build changed the record, so a hash cached earlier must not be used; profileHash
    // computes a new one while the flag is 0.
    EXPECT_EQ(f.record().hashValid, 0);
}

// The comparison is bit for bit, so the order in which floats are summed must not depend on how
// the work is split among threads.
TEST(BuildNoiseProfile, SameProfileWithOneAndEightAnalysisThreads) {
    auto sample = noiseSample(64, 48, 0x13579BDFu);
    Fixture one, eight;
    {
        // The guard sits in its own block so that the count of 1 is undone before the next block
        // sets 8.
        AnalysisThreads threads(1);
        ASSERT_TRUE(buildNoiseProfile(one.engine, *sample, true));
    }
    {
        AnalysisThreads threads(8);
        ASSERT_TRUE(buildNoiseProfile(eight.engine, *sample, true));
    }
    EXPECT_TRUE(sameBytes(one.record().noiseProfile, eight.record().noiseProfile));
    EXPECT_EQ(0, std::memcmp(&one.record().brightnessTable, &eight.record().brightnessTable, sizeof(BrightnessNoiseTable)));
    // The hash also covers the coded sample planes, which the two byte comparisons leave out.
    EXPECT_EQ(computeProfileHash(one.record()), computeProfileHash(eight.record()));
}

// A refused build leaves the whole record as it was, detail factors included; a cancelled one,
// tested next, does reset the factors.
TEST(BuildNoiseProfile, EmptyAndTooSmallSamplesAreRefused) {
    Fixture f;
    f.record().detailFactors[1] = 2.0f;
    const NoiseProfile before = f.record().noiseProfile;
    Image empty;
    EXPECT_FALSE(buildNoiseProfile(f.engine, empty, true));
    auto narrow = noiseSample(8, 300, 1u);  // band 0 needs at least 9 samples a side
    EXPECT_FALSE(buildNoiseProfile(f.engine, *narrow, true));
    auto flat = noiseSample(9, 9, 2u);  // too little area for the finest band
    EXPECT_FALSE(buildNoiseProfile(f.engine, *flat, true));
    EXPECT_TRUE(sameBytes(f.record().noiseProfile, before));
    EXPECT_EQ(f.record().noiseProfile.profileValid, 0);
    EXPECT_EQ(f.record().sampleCopyStored, 0);
    EXPECT_EQ(f.record().detailFactors[1], 2.0f);
}

TEST(BuildNoiseProfile, CancelKeepsTheProfileButResetsTheDetailFactors) {
    Fixture f;
    auto sample = noiseSample(64, 64, 3u);
    ASSERT_TRUE(buildNoiseProfile(f.engine, *sample, true));
    const NoiseProfile before = f.record().noiseProfile;
    const int32_t copySize = f.record().sampleCopySizes[0];
    StopNow stop;
    f.engine.outerNotifier = &stop;
    // Set after the first build, so that the return to 1 checked below can only come from the
    // cancelled build.
    f.record().detailFactors[3] = 4.0f;
    // The size differs from the first sample, so a copy replaced before the stop would show in the
    // stored width.
    auto other = noiseSample(48, 40, 4u);
    EXPECT_FALSE(buildNoiseProfile(f.engine, *other, true));
    EXPECT_TRUE(sameBytes(f.record().noiseProfile, before));
    EXPECT_EQ(f.record().sampleCopySizes[0], copySize);
    EXPECT_EQ(f.record().sampleWidth, 64);
    EXPECT_EQ(f.record().detailFactors[3], 1.0f);
}

TEST(BuildNoiseProfile, BrightnessTableSeedingAndKeeping) {
    Fixture f;
    auto sample = noiseSample(64, 64, 5u);
    // Plane 0 more than a third at one value: channel 0's slot is seeded locked.
    std::memset(sample->planes[0], 200, 64 * 30);
    ASSERT_TRUE(buildNoiseProfile(f.engine, *sample, true));
    const BrightnessNoiseTable& t = f.record().brightnessTable;
    const float* means = f.record().noiseProfile.sampleMeans;
    // The slot is looked up from the measured mean, because the flat part has moved that of plane
    // 0 from about 124 to about 160.
    const BrightnessSlot& s0 = t.slots[0][brightnessSlotIndex(means[0])];
    const BrightnessSlot& s1 = t.slots[1][brightnessSlotIndex(means[1])];
    EXPECT_EQ(s0.locked, 1);
    EXPECT_EQ(s1.locked, 0);
    EXPECT_EQ(s1.sampleCount, 1);

    // Without the reset the table keeps its slots, but the sample copy and size class change.
    BrightnessNoiseTable kept = t;
    auto smaller = noiseSample(40, 40, 6u);
    ASSERT_TRUE(buildNoiseProfile(f.engine, *smaller, false));
    // t refers to the live table, so the comparison needs the copy taken before the second build.
    EXPECT_EQ(0, std::memcmp(&kept, &f.record().brightnessTable, sizeof(kept)));
    EXPECT_EQ(f.record().noiseProfile.sizeClass, 2);
    EXPECT_EQ(f.record().sampleCopyWidth, 40);
}

// Each stored plane is exactly the delta range code of the sample's 8-bit plane, as a
// buffer with ample room gives it: nothing was cut.
void expectCompleteCopy(const ProfileRecord& r, const Image& sample) {
    Image bytes;
    // For an 8-bit sample this is a plain copy; for a float sample it makes the 8-bit conversion
    // that the stored code must match.
    copyRect(sample, 0, 0, sample.width, sample.height, bytes, 0);
    const size_t n = sample.width * sample.height;
    std::vector<uint8_t> ample(n * 2 + 64);
    for (int c = 0; c < 3; ++c) {
        const size_t count = deltaRangeEncode(static_cast<const uint8_t*>(bytes.planes[c]), n, ample.data(), ample.size());
        // Shows that the reference code itself was not cut; otherwise two equally cut codes could
        // pass as equal.
        ASSERT_LT(count, ample.size());
        ASSERT_EQ(static_cast<size_t>(r.sampleCopySizes[c]), count) << c;
        EXPECT_EQ(0, std::memcmp(r.sampleCopyPlanes[c], ample.data(), count)) << c;
    }
    EXPECT_EQ(r.sampleCopyWidth, static_cast<int32_t>(sample.width));
    EXPECT_EQ(r.sampleCopyHeight, static_cast<int32_t>(sample.height));
}

TEST(StoreSampleCopy, CodesEachPlaneCompletely) {
    ProfileRecordHolder holder;
    // A 1 x 1 sample: the coder's first buffer (1 byte) is too small for its flush bytes,
    // so it is coded again into a larger buffer rather than cut.
    auto tiny = noiseSample(1, 1, 7u);
    storeSampleCopy(holder.record, *tiny);
    for (int32_t s : holder.record.sampleCopySizes) EXPECT_GE(s, 4);
    expectCompleteCopy(holder.record, *tiny);
    // A flat plane codes far smaller than noise.
    auto img = noiseSample(128, 128, 8u);
    // With one value throughout, the differences between neighbours are all zero, which leaves the
    // range coder very little to store.
    std::memset(img->planes[1], 77, 128 * 128);
    storeSampleCopy(holder.record, *img);
    EXPECT_EQ(holder.record.sampleCopyStored, 1);
    EXPECT_LT(holder.record.sampleCopySizes[1] * 20, holder.record.sampleCopySizes[0]);
    expectCompleteCopy(holder.record, *img);
    // A float sample is stored as its 8-bit conversion.
    Image floats;
    copyRect(*img, 0, 0, 100, 60, floats, 2);
    // The record still holds the planes of the calls before, so this also checks that a new copy
    // replaces the old sizes and bytes.
    storeSampleCopy(holder.record, floats);
    expectCompleteCopy(holder.record, floats);
}

}  // namespace
}  // namespace orvo
