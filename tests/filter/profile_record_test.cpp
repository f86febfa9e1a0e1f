/*
 * Follows a profile record from its initial values through deep copy and hashing to the refresh
 * that derives an engine's working profile from it. fillRecord supplies measured, estimated and
 * unmeasured values along with heap blocks for the sample copy and the attachment. The refresh
 * tests attach the owner's record to an engine, change its detail factors, call
 * refreshProfileState and compare the two records. Code that changes a record has to clear
 * hashValid itself, or profileHash keeps returning the cached value.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "filter/filter_engine.h"
#include "filter/profile_record.h"
#include "runtime/tagged_allocator.h"

namespace orvo {
namespace {

// A record with measured values, a sample copy and an attachment.
void fillRecord(ProfileRecord& r) {
    // Needed by the refresh tests, as refreshProfileState ends the process when the profile is not
    // valid.
    r.noiseProfile.profileValid = 1;
    r.noiseProfile.colourMode = 1;
    for (int p = 0; p < kProfilePlanes; ++p) {
        // Band 4 is left out and stays unmeasured, so the scaling tests meet both kinds of value.
        for (int b = 0; b < 4; ++b) {
            r.noiseProfile.planeNoise[p].bandMeanRms[b] = 1.0f + p + 0.25f * b;
            r.noiseProfile.planeNoise[p].bandRmsQ99[b] = -(2.0f + p);  // estimates
            r.noiseProfile.planeNoise[p].directionalQ99[3][b][5] = 3.0f + b;
        }
    }
    // Statistics 0, 5, 10 and so on stay unmeasured.
    for (int j = 0; j < kMotionStatistics; ++j) r.noiseProfile.motionStatistics[j] = j % 5 == 0 ? kNotMeasured : 2.0f + j;
    r.brightnessTable.slots[1][4].level = 2.5f;
    r.sampleCopyStored = 1;
    r.sampleCopyWidth = 7;
    r.sampleCopyHeight = 3;
    for (int p = 0; p < 3; ++p) {
        r.sampleCopySizes[p] = 10 + p;
        r.sampleCopyPlanes[p] = static_cast<uint8_t*>(mallocTagged(r.sampleCopySizes[p], 0x7E57u));
        // The bytes differ between planes and positions, and later checks use them: plane 0 starts
        // with 0, and byte 3 of plane 1 is 31 + 3 = 34.
        for (int i = 0; i < r.sampleCopySizes[p]; ++i) r.sampleCopyPlanes[p][i] = static_cast<uint8_t>(p * 31 + i);
    }
    TaggedBuffer extra;
    extra.data = static_cast<uint8_t*>(mallocTagged(5, 0x7E57u));
    extra.size = 5;
    std::memcpy(extra.data, "abcde", 5);
    assignTaggedBuffer(r.attachment, extra);
    r.sampleWidth = 64;
    // Values in the less used fields show that a copy takes the whole record along.
    r.furtherValues[5] = 9;
    r.reserved[4095] = 1;
    r.trailing501[0] = 2;
    r.hashValid = 0;
}

TEST(ProfileRecordTest, InitialValues) {
    ProfileRecordHolder h;
    const ProfileRecord& r = h.record;
    EXPECT_EQ(r.brightnessTable.updateMode, static_cast<uint32_t>(kReplace));
    EXPECT_EQ(r.brightnessTable.slots[2][8].level, 1.0f);
    // Factor 0 has its own scale, on which 25 is neutral; factor 9 is neutral at 1.
    EXPECT_EQ(r.detailFactors[0], 25.0f);
    EXPECT_EQ(r.detailFactors[9], 1.0f);
    EXPECT_EQ(r.sampleCopyStored, 0);
    EXPECT_EQ(r.hashValid, 0);
    EXPECT_EQ(r.attachment.data, nullptr);
    EXPECT_EQ(r.noiseProfile.profileValid, 0);
}

TEST(ProfileRecordTest, CopyIsDeepAndCarriesTheSourceHash) {
    ProfileRecordHolder a, b;
    fillRecord(a.record);
    copyProfileRecord(b.record, a.record);
    EXPECT_EQ(std::memcmp(&a.record.noiseProfile, &b.record.noiseProfile, sizeof(NoiseProfile)), 0);
    EXPECT_EQ(b.record.brightnessTable.slots[1][4].level, 2.5f);
    for (int p = 0; p < 3; ++p) {
        // Different addresses with equal bytes are what makes the copy deep; a shared pointer
        // would be released by both records.
        ASSERT_NE(b.record.sampleCopyPlanes[p], a.record.sampleCopyPlanes[p]);
        ASSERT_EQ(b.record.sampleCopySizes[p], 10 + p);
        EXPECT_EQ(std::memcmp(b.record.sampleCopyPlanes[p], a.record.sampleCopyPlanes[p], 10 + p), 0);
    }
    ASSERT_NE(b.record.attachment.data, a.record.attachment.data);
    EXPECT_EQ(std::memcmp(b.record.attachment.data, "abcde", 5), 0);
    EXPECT_EQ(b.record.furtherValues[5], 9);
    EXPECT_EQ(b.record.reserved[4095], 1);
    EXPECT_EQ(b.record.trailing501[0], 2);
    EXPECT_EQ(b.record.hashValid, 1);
    EXPECT_EQ(b.record.hash, profileHash(a.record));
    // Gives the same value although the planes of b lie at other addresses, so the hash depends on
    // the bytes and not on the pointers.
    EXPECT_EQ(computeProfileHash(b.record), b.record.hash);

    // The copy owns its memory: changing or freeing the source leaves it intact.
    a.record.sampleCopyPlanes[0][0] ^= 0xFF;
    destroyProfileRecord(a.record);
    // Plane 0 was filled from 0, and the source byte was flipped to 0xFF, so a 0 here proves
    // separate memory.
    EXPECT_EQ(b.record.sampleCopyPlanes[0][0], 0);
    EXPECT_EQ(b.record.attachment.data[4], 'e');

    // Copying a record without a sample copy frees the one the destination held.
    ProfileRecordHolder empty;
    copyProfileRecord(b.record, empty.record);
    EXPECT_EQ(b.record.sampleCopyStored, 0);
    EXPECT_EQ(b.record.sampleCopyPlanes[0], nullptr);
    EXPECT_EQ(b.record.attachment.data, nullptr);
}

// Source and destination are one record here, so a copy that first freed the destination's planes
// would go on to read freed memory.
TEST(ProfileRecordTest, CopyOntoItselfChangesNothing) {
    ProfileRecordHolder a;
    fillRecord(a.record);
    uint8_t* plane = a.record.sampleCopyPlanes[1];
    const uint64_t before = computeProfileHash(a.record);
    copyProfileRecord(a.record, a.record);
    EXPECT_EQ(a.record.sampleCopyPlanes[1], plane);
    EXPECT_EQ(a.record.sampleCopyPlanes[1][3], 31 + 3);
    EXPECT_EQ(computeProfileHash(a.record), before);
}

TEST(ProfileRecordTest, HashFollowsContentAndCache) {
    ProfileRecordHolder a;
    fillRecord(a.record);
    const uint64_t h = profileHash(a.record);
    EXPECT_EQ(a.record.hashValid, 1);
    a.record.sampleCopyPlanes[2][0] ^= 1;
    EXPECT_EQ(profileHash(a.record), h);  // cached until the writer clears hashValid
    a.record.hashValid = 0;
    EXPECT_NE(profileHash(a.record), h);
    a.record.detailFactors[3] = 2;
    a.record.hashValid = 0;
    // Taken again after the factor changed, so the last comparison differs from it by the
    // attachment byte alone.
    const uint64_t h2 = profileHash(a.record);
    a.record.attachment.data[0] = 'z';
    a.record.hashValid = 0;
    EXPECT_NE(profileHash(a.record), h2);
}

// The owner's record is the input and the engine's working profile the output of a refresh. owner
// is declared before engine and is therefore destroyed after it, so the record outlives the engine
// that was given its address.
class RefreshProfile : public ::testing::Test {
protected:
    void SetUp() override {
        fillRecord(owner.record);
        setProfileRecord(engine, &owner.record);
    }
    ProfileRecordHolder owner;
    FilterEngine engine;
};

// Byte identity also covers the negative estimates and the unmeasured marks.
TEST_F(RefreshProfile, NeutralFactorsLeaveTheProfileByteIdentical) {
    refreshProfileState(engine);
    EXPECT_EQ(std::memcmp(&engine.workingProfile().noiseProfile, &owner.record.noiseProfile, sizeof(NoiseProfile)), 0);
    EXPECT_EQ(std::memcmp(&engine.workingProfile().brightnessTable, &owner.record.brightnessTable,
                          sizeof(BrightnessNoiseTable)),
              0);
    // Unlike copyProfileRecord, which hands the source's hash on, a refresh leaves the working
    // record without a valid hash.
    EXPECT_EQ(engine.workingProfile().hashValid, 0);
}

TEST_F(RefreshProfile, LevelSettingAboveNeutralScalesByOnePointOne) {
    // One step above the neutral 25 multiplies the noise by 1.1: bandMeanRms[1] of plane 0 goes
    // from 1.25 to 1.375.
    owner.record.detailFactors[0] = 26;
    refreshProfileState(engine);
    const NoiseProfile& w = engine.workingProfile().noiseProfile;
    const NoiseProfile& o = owner.record.noiseProfile;
    for (int p = 0; p < kProfilePlanes; ++p) {
        for (int b = 0; b < 5; ++b) {
            const float before = o.planeNoise[p].bandMeanRms[b];
            if (before == kNotMeasured) {
                EXPECT_EQ(w.planeNoise[p].bandMeanRms[b], kNotMeasured) << p << " " << b;
            } else {
                EXPECT_NEAR(w.planeNoise[p].bandMeanRms[b], before * 1.1f, 2e-6f * before) << p << " " << b;
            }
            // These are negative estimates, which scale and keep their sign, -2 becoming -2.2.
            // Band 4 is unmeasured and keeps its mark, hence the factor of 1.
            EXPECT_NEAR(w.planeNoise[p].bandRmsQ99[b], o.planeNoise[p].bandRmsQ99[b] * (b < 4 ? 1.1f : 1.0f), 1e-5f);
        }
        EXPECT_NEAR(w.planeNoise[p].directionalQ99[3][2][5], 5.0f * 1.1f, 1e-5f);
    }
    for (int j = 0; j < kMotionStatistics; ++j) {
        if (o.motionStatistics[j] == kNotMeasured) {
            EXPECT_EQ(w.motionStatistics[j], kNotMeasured);
        } else {
            EXPECT_NEAR(w.motionStatistics[j], o.motionStatistics[j] * 1.1f, 1e-4f);
        }
    }
    // The working record is neutral again because its noise values already contain the factor;
    // keeping 26 would invite applying it twice.
    EXPECT_EQ(engine.workingProfile().detailFactors[0], 25.0f);
    EXPECT_EQ(owner.record.detailFactors[0], 26.0f);  // the owner's record is not changed
}

TEST_F(RefreshProfile, ChannelFactorScalesItsTransformedPlane) {
    // Planes 0 to 2 belong to the image channels and 3 to 5 to the transformed ones, so channel 1
    // of the transform is plane 4.
    owner.record.detailFactors[8] = 2;  // channel 1 of the transform
    refreshProfileState(engine);
    const NoiseProfile& w = engine.workingProfile().noiseProfile;
    EXPECT_FLOAT_EQ(w.planeNoise[4].bandMeanRms[0], 2 * owner.record.noiseProfile.planeNoise[4].bandMeanRms[0]);
    EXPECT_FLOAT_EQ(w.planeNoise[3].bandMeanRms[0], owner.record.noiseProfile.planeNoise[3].bandMeanRms[0]);
    // R and G draw on the second transformed channel, B (almost) not.
    for (int c = 0; c < 2; ++c)
        EXPECT_GT(w.planeNoise[c].bandMeanRms[0], 1.05f * owner.record.noiseProfile.planeNoise[c].bandMeanRms[0]) << c;
    EXPECT_NEAR(w.planeNoise[2].bandMeanRms[0], owner.record.noiseProfile.planeNoise[2].bandMeanRms[0], 1e-5f);
}

TEST(RefreshProfileDeathTest, InvalidOwnerProfileIsFatal) {
    // The statement runs in a child process, which must end with code 3 and print the given code.
    // A fresh record has profileValid 0, and that alone triggers the exit.
    EXPECT_EXIT(
        {
            ProfileRecordHolder owner;
            FilterEngine engine;
            setProfileRecord(engine, &owner.record);
            refreshProfileState(engine);
        },
        ::testing::ExitedWithCode(3), "0x510C9A12");
}

}  // namespace
}  // namespace orvo
