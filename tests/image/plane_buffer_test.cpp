/*
 * Checks plane geometry, border mirroring, copies and flips on planes whose samples encode their
 * own position, then the level sizes of an image pyramid. Geometry comes first and memory second:
 * initPlaneGeometry works out the stride and byte size, the caller provides a block of that size,
 * and attachPlaneMemory sets the origin inside it. Marker values in the borders show whether an
 * operation wrote beyond its range.
 */
#include "image/plane_buffer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "image/pyramid_levels.h"

namespace orvo {
namespace {

// A plane with attached memory (from an aligned heap block) and samples s(x, y) = 16y + x.
template <class T> struct TestPlane {
    TestPlane(int64_t w, int64_t h, int64_t border, int64_t alignment = 32) {
        initPlaneGeometry(&plane, w, h, border, sizeof(T), alignment);
        // std::aligned_alloc asks for a size that is a multiple of the alignment, hence the
        // rounding up.
        memory = static_cast<uint8_t*>(std::aligned_alloc(alignment, (plane.byteSize + alignment - 1) / alignment * alignment));
        attachPlaneMemory(&plane, memory);
        // The marker goes everywhere first, border included, and the samples then overwrite the
        // inside. 0xEE = 238 is above every sample the tests use, the largest being 16 * 4 + 6 =
        // 70.
        for (int64_t y = -border; y < h + border; ++y)
            for (int64_t x = -border; x < w + border; ++x) at(x, y) = T(0xEE);
        for (int64_t y = 0; y < h; ++y)
            for (int64_t x = 0; x < w; ++x) at(x, y) = T(16 * y + x);
    }
    ~TestPlane() { std::free(memory); }
    // stride counts bytes and x counts samples, so the cast comes after the row step. Negative
    // coordinates reach the border.
    T& at(int64_t x, int64_t y) { return reinterpret_cast<T*>(plane.origin + y * plane.stride)[x]; }
    PlaneBuffer plane{};
    uint8_t* memory;
};

TEST(PlaneBuffer, GeometryAndOrigin) {
    PlaneBuffer p{};
    initPlaneGeometry(&p, 100, 50, 8, 1, 32);
    EXPECT_EQ(p.rowBytes, 100);
    EXPECT_EQ(p.stride, 128);
    // (50 + 2 * 8) rows * 128 = 8448, and 32 more leave room to move the origin up to an aligned
    // address.
    EXPECT_EQ(p.byteSize, 8480);
    EXPECT_EQ(p.memory, nullptr);
    EXPECT_EQ(p.origin, nullptr);
    alignas(32) static uint8_t block[8480];
    attachPlaneMemory(&p, block);
    EXPECT_EQ(p.origin - block, 1056);  // 8 * 129 = 1032 rounded up to 32
    // The last sample of the bottom-right border lies inside the block.
    EXPECT_LE((p.origin - block) + (p.height + 7) * p.stride + (p.width + 8) * p.sampleSize, p.byteSize);
    PlaneBuffer q{};
    copyPlaneGeometry(&q, &p);
    EXPECT_EQ(q.stride, 128);
    EXPECT_EQ(q.origin, nullptr);
    clearPlaneBuffer(&q);
    EXPECT_EQ(q.width, 0);
    EXPECT_EQ(q.alignment, 32);
}

TEST(PlaneBuffer, MirroringSkipsTheEdgeAndFillsCorners) {
    TestPlane<uint16_t> t(7, 5, 3);
    extendPlaneBorders(&t.plane, 2);
    for (int64_t x = 0; x < 7; ++x) {
        EXPECT_EQ(t.at(x, -1), t.at(x, 1));
        EXPECT_EQ(t.at(x, -2), t.at(x, 2));
        EXPECT_EQ(t.at(x, 5), t.at(x, 3));
        EXPECT_EQ(t.at(x, 6), t.at(x, 2));
    }
    for (int64_t y = -2; y < 7; ++y) {
        EXPECT_EQ(t.at(-1, y), t.at(1, y));
        EXPECT_EQ(t.at(-2, y), t.at(2, y));
        // The edge sample itself is not repeated: column 8 lies 2 beyond the edge column 6 and
        // takes column 4.
        EXPECT_EQ(t.at(8, y), t.at(4, y));
        EXPECT_EQ(t.at(-3, y), 0xEE);  // beyond n nothing is written
    }
    EXPECT_EQ(t.at(-1, -1), t.at(1, 1));
    EXPECT_EQ(t.at(0, -3), 0xEE);
}

TEST(PlaneBufferDeathTest, MirrorWiderThanPlaneOrBorderIsFatal) {
    TestPlane<uint8_t> t(8, 3, 4);
    // The mirror of row -3 would be row 3, but the rows end at 2.
    EXPECT_EXIT(mirrorPlaneBorders(&t.plane, 3), ::testing::ExitedWithCode(3), "");  // n >= height
    EXPECT_EXIT(mirrorPlaneColumns(&t.plane, 5), ::testing::ExitedWithCode(3), "");  // n > border
}

TEST(PlaneBuffer, CopiesAndFlips) {
    TestPlane<uint32_t> a(6, 4, 2), b(6, 4, 3, 16);
    std::vector<uint32_t> packed(24);
    copyPlaneToPacked(&a.plane, packed.data());
    for (int i = 0; i < 24; ++i) EXPECT_EQ(packed[i], uint32_t(16 * (i / 6) + i % 6));
    for (auto& v : packed) v += 1000;
    copyPlaneFromPacked(&b.plane, packed.data());
    EXPECT_EQ(b.at(5, 3), 1000u + 53);
    copyPlaneRows(&b.plane, &a.plane);
    EXPECT_EQ(b.at(5, 3), 53u);
    EXPECT_EQ(b.at(6, 3), 0xEEu);

    flipPlaneVertical(&a.plane);
    EXPECT_EQ(a.at(2, 0), 16u * 3 + 2);
    EXPECT_EQ(a.at(2, 3), 2u);
    FlipHor(&a.plane);
    // After both flips the plane is turned by 180 degrees: (0, 0) holds what was at (5, 3), 53.
    EXPECT_EQ(a.at(0, 0), 16u * 3 + 5);
    EXPECT_EQ(a.at(5, 3), 0u);

    TestPlane<uint8_t> one(5, 1, 1), two(5, 2, 1), odd(5, 3, 1);
    flipPlaneVertical(&one.plane);
    EXPECT_EQ(one.at(3, 0), 3);
    flipPlaneVertical(&two.plane);
    EXPECT_EQ(two.at(3, 0), 19);
    EXPECT_EQ(two.at(3, 1), 3);
    FlipHor(&odd.plane);
    EXPECT_EQ(odd.at(2, 1), 18);  // the middle sample stays
    EXPECT_EQ(odd.at(0, 2), 36);
}

TEST(PlaneBuffer, FlipHorOfAnUnsupportedSampleSizeReportsAndLeavesThePlane) {
    PlaneBuffer p{};
    initPlaneGeometry(&p, 4, 2, 0, 3, 16);
    std::vector<uint8_t> block(p.byteSize);
    for (size_t i = 0; i < block.size(); ++i) block[i] = uint8_t(i);
    std::vector<uint8_t> before = block;
    attachPlaneMemory(&p, block.data());
    testing::internal::CaptureStderr();
    FlipHor(&p);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("FlipHor: Unsupported image shape"), std::string::npos);
    // The whole block is compared, row padding included, so a refused flip must not change a
    // single byte.
    EXPECT_EQ(block, before);
}

TEST(PyramidLevels, LevelsHalveUntilASideIsBelow32) {
    PyramidLevels p{};
    clearPyramidLevels(&p);
    initPyramidLevels(&p, 1920, 1080, 0, false, 4, 1, 0, 32);
    // Sides halve rounding down: 1080, 540, 270, 135, 67, 33, 16. Level 5 is 60 x 33, still at
    // least 32 both ways; level 6 is 30 x 16 and the last. Block counts are sides over 16 rounded
    // up, 1080 / 16 = 67.5 giving 68.
    ASSERT_EQ(p.levelCount, 7);
    EXPECT_EQ(p.levelWidth[6], 30);
    EXPECT_EQ(p.levelHeight[6], 16);
    EXPECT_EQ(p.blocksX[0], 120);
    EXPECT_EQ(p.blocksY[0], 68);
    EXPECT_EQ(p.blocksY[6], 1);
    EXPECT_EQ(p.planeCount, 2);

    initPyramidLevels(&p, 1920, 1080, 1, true, 2, 0, 1, 128);  // same size: levels kept
    EXPECT_EQ(p.alignment, 128);
    EXPECT_EQ(p.planeCount, 1);
    EXPECT_EQ(p.levelCount, 7);
    clearPyramidLevels(&p);
    EXPECT_EQ(p.levelCount, 0);
    initPyramidLevels(&p, 1920, 1080, 1, true, 2, 0, 1, 128);
    EXPECT_EQ(p.levelCount, 7);

    for (auto [w, h] : {std::pair<int64_t, int64_t>{31, 500}, {500, 20}}) {
        PyramidLevels q{};
        clearPyramidLevels(&q);
        initPyramidLevels(&q, w, h, 0, false, 1, 0, 0, 32);
        EXPECT_EQ(q.levelCount, 1);
    }
    PyramidLevels big{};
    clearPyramidLevels(&big);
    // Halving 2^30 down to 16 would take 27 levels; the count stops at 16.
    initPyramidLevels(&big, int64_t(1) << 30, int64_t(1) << 30, 0, false, 1, 0, 0, 32);
    EXPECT_EQ(big.levelCount, 16);
}

}  // namespace
}  // namespace orvo
