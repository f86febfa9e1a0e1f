// The frame key: geometry, field marks, flags and values, and the stamps in the caller's
// order with the central frame last.
#include <gtest/gtest.h>

#include "filter/frame_key.h"
#include "image/image.h"

namespace orvo {
namespace {

void makeImage(Image& image, int64_t w, int64_t h, int32_t type, uint64_t stamp) {
    image.allocate(w, h, type, false, false, false);
    setContentStamp(image, stamp);
}

TEST(FrameKey, StillFrame) {
    Image image;
    makeImage(image, 640, 480, 1, 0x1234);
    FrameKey key;
    // Stale values are planted so that the checks below prove that a still key resets the radius
    // and flags.
    key.radius = 9;
    key.flagB = 1;
    initFrameKey(key, image, 2, 128, nullptr);
    EXPECT_EQ(key.width, 640);
    EXPECT_EQ(key.height, 480);
    EXPECT_EQ(key.sampleType, 1);
    EXPECT_EQ(key.field, 0);
    EXPECT_EQ(key.fieldsPerFrame, 1);
    EXPECT_EQ(key.secondField, 0);
    EXPECT_EQ(key.radius, 0);
    EXPECT_EQ(key.flagA + key.flagB + key.flagC, 0);
    EXPECT_EQ(key.valueA, 128);
    EXPECT_EQ(key.valueB, 2);
    EXPECT_EQ(key.stamps[0], 0x1234);
}

TEST(FrameKey, StillFrameComputesAMissingStamp) {
    Image image;
    image.allocate(64, 48, 0, false, false, false);
    FrameKey key;
    initFrameKey(key, image, 1, 96, nullptr);
    // No stamp was set on this image, so initialising the key has to produce one, and 0 and 1
    // don't count as valid results. The unsigned cast keeps a stamp with its top bit set from
    // comparing as negative.
    EXPECT_GT(static_cast<uint64_t>(key.stamps[0]), 1u);
}

TEST(FrameKey, VideoRunKeepsTheNeighbourOrderAndTheCentralLast) {
    Image frames[5];
    const Image* neighbours[4];
    for (int i = 0; i < 4; ++i) {
        makeImage(frames[i], 320, 240, 0, 100 + i);
        neighbours[i] = &frames[i];
    }
    makeImage(frames[4], 320, 240, 0, 999);
    // The key keeps the address and not a copy, so the settings object has to outlive any use of
    // that pointer.
    const int settings = 0;
    FrameKey key;
    initFrameKeyChannels(key, 2, neighbours, frames[4], 2, true, false, true, 1, 2, 32, &settings, nullptr);
    EXPECT_EQ(key.field, 2);
    EXPECT_EQ(key.fieldsPerFrame, 2);
    EXPECT_EQ(key.secondField, 1);
    EXPECT_EQ(key.radius, 2);
    EXPECT_EQ(key.flagA, 1);
    EXPECT_EQ(key.flagB, 0);
    EXPECT_EQ(key.flagC, 1);
    EXPECT_EQ(key.valueA, 32);
    // Two arguments share one value: 2 in the low bits and 1 from bit 16 up, which makes 65538.
    EXPECT_EQ(key.valueB, 2 | (1 << 16));
    EXPECT_EQ(key.settings, &settings);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(key.stamps[i], 100 + i);
    // The central stamp follows the 2 * radius neighbours, so radius 2 puts it at index 4.
    EXPECT_EQ(key.stamps[4], 999);
}

TEST(FrameKeyDeathTest, RadiusBeyondTheNeighbourCapacityIsFatal) {
    Image central;
    makeImage(central, 64, 64, 0, 5);
    FrameKey key;
    // The neighbour list is null, so the radius must be rejected before the list is read.
    EXPECT_EXIT(initFrameKeyChannels(key, 0, nullptr, central, 6, false, false, false, 0, 0, 0, nullptr, nullptr),
                ::testing::ExitedWithCode(3), "");
}

}  // namespace
}  // namespace orvo
