/*
 * Drives an Image through allocation, attachment, copying, release and plane statistics, and
 * checks the state it exposes: plane pointers, flags and the content stamp. Two counters,
 * imagePlaneAllocations and contentStampComputations, are read before and after a step and
 * compared as differences, so earlier tests in the same process do not matter. Cases that must end
 * the process run as death tests and expect exit code 3.
 */
#include "image/image.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "image/sample_rows.h"
#include "image/test_content.h"
#include "platform/os_thread.h"
#include "runtime/hashes.h"

namespace orvo {
namespace {

// A single-plane image is filled once, since its three pointers name the same memory. Alpha is
// left alone; a test that wants content there writes it itself.
void fillPlanes(Image& img, uint32_t seed) {
    uint32_t s = seed;
    const int64_t n = int64_t(img.width * img.height);
    int planeCount = img.singlePlane ? 1 : 3;
    for (int c = 0; c < planeCount; ++c) {
        if (img.sampleType == 0) fillRandom8(static_cast<uint8_t*>(img.planes[c]), n, &s);
        if (img.sampleType == 1) fillRandom16(static_cast<uint16_t*>(img.planes[c]), n, &s);
        if (img.sampleType == 2) fillRandomFloat(static_cast<float*>(img.planes[c]), n, &s);
    }
}

TEST(Image, ConstructedEmpty) {
    Image img;
    EXPECT_EQ(img.valid, 0);
    EXPECT_EQ(img.bytesPerSample, 1);
    EXPECT_EQ(img.planes[0], nullptr);
    EXPECT_EQ(contentStamp(img), 0u);  // nothing to compute on an empty image
    EXPECT_EQ(img.stampKnown.load(), 0);
}

// The two middle steps pin down the rule. 1000 x 1000 after 950 x 960 needs new planes, so sizes
// are compared with the current size and not with the largest the buffers once held. 900 x 900
// keeps them at 81 % of the area, so the 90 % limit applies to each side.
TEST(Image, AllocateKeepsBuffersWithinTheReuseRule) {
    Image img;
    ASSERT_TRUE(img.allocate(1000, 1000, 0, false, false, false));
    void* p[3] = {img.planes[0], img.planes[1], img.planes[2]};
    EXPECT_NE(p[0], p[1]);
    uint64_t before = imagePlaneAllocations();
    struct Step {
        uint64_t w, h;
        bool anew;
    };
    // 950 x 960 keeps; back to 1000 x 1000 grows; 900 x 900 keeps; 899 x 1000 is below 90 %.
    for (Step s : {Step{950, 960, false}, Step{1000, 1000, true}, Step{900, 900, false}, Step{899, 1000, true}}) {
        // Old pointers mean nothing after a new allocation, and the allocator may hand back the
        // same address, so a fresh step is judged by the counter alone.
        if (s.anew) {
            for (void*& q : p) q = nullptr;
        } else {
            for (int c = 0; c < 3; ++c) p[c] = img.planes[c];
        }
        uint64_t count = imagePlaneAllocations();
        ASSERT_TRUE(img.allocate(s.w, s.h, 0, false, false, false));
        EXPECT_EQ(img.width, s.w);
        EXPECT_EQ(img.height, s.h);
        EXPECT_EQ(imagePlaneAllocations() - count, s.anew ? 1u : 0u) << s.w << "x" << s.h;
        if (!s.anew) {
            for (int c = 0; c < 3; ++c) EXPECT_EQ(img.planes[c], p[c]);
        }
    }
    EXPECT_EQ(imagePlaneAllocations() - before, 2u);
    // Another shape never reuses: alpha, single plane, sample type, pinned mode.
    uint64_t count = imagePlaneAllocations();
    ASSERT_TRUE(img.allocate(899, 1000, 0, false, true, false));
    ASSERT_NE(img.alpha, nullptr);
    ASSERT_TRUE(img.allocate(899, 1000, 0, true, true, false));
    EXPECT_EQ(img.planes[0], img.planes[2]);
    ASSERT_TRUE(img.allocate(899, 1000, 1, true, true, false));
    EXPECT_EQ(img.bytesPerSample, 2);
    img.setPinnedAllocation(true);
    ASSERT_TRUE(img.allocate(899, 1000, 1, true, true, false));
    EXPECT_EQ(img.pinnedInUse, 1);
    EXPECT_EQ(imagePlaneAllocations() - count, 4u);
}

TEST(Image, StampSurvivesOnlyAnIdenticalAllocate) {
    Image img;
    ASSERT_TRUE(img.allocate(64, 48, 1, false, false, false));
    fillPlanes(img, 5);
    uint64_t s = contentStamp(img);
    const size_t n = 64 * 48 * 2;
    // The stamp is the wrapping 64-bit sum of the plane hashes plus 1, taken over 64 * 48 * 2 =
    // 6,144 bytes a plane.
    EXPECT_EQ(s, hashBlocks(img.planes[0], n) + hashBlocks(img.planes[1], n) + hashBlocks(img.planes[2], n) + 1);
    EXPECT_GE(s, 2u);
    ASSERT_TRUE(img.allocate(64, 48, 1, false, false, false));
    EXPECT_EQ(img.stampKnown.load(), 1);
    EXPECT_EQ(contentStamp(img), s);
    ASSERT_TRUE(img.allocate(60, 48, 1, false, false, false));  // kept buffers, new size
    // 60 of 64 columns is about 94 %, so the buffers stay, but the samples now belong to another
    // shape and the old stamp must not survive.
    EXPECT_EQ(img.stampKnown.load(), 0);
    setContentStamp(img, 77);
    ASSERT_TRUE(img.allocate(60, 48, 0, false, false, false));
    EXPECT_EQ(img.stampKnown.load(), 0);
    EXPECT_EQ(img.stamp.load(), 0u);
    setContentStamp(img, 1);  // an owner's mark (missing frame) is kept as given
    EXPECT_EQ(contentStamp(img), 1u);
    invalidateContentStamp(img);
    EXPECT_EQ(img.stampKnown.load(), 0);
    img.release();
    EXPECT_EQ(contentStamp(img), 0u);
}

struct StampRace {
    Image* image;
    std::atomic<int>* ready;
    uint64_t result;
};

void stampWorker(void* arg) {
    auto* r = static_cast<StampRace*>(arg);
    // Start line: each worker counts itself in and spins until 8 have arrived, so that the stamp
    // calls overlap. With fewer than 8 threads started, the workers would never leave the loop.
    r->ready->fetch_add(1);
    while (r->ready->load() < 8) os::yieldThread();
    r->result = contentStamp(*r->image);
}

TEST(Image, EightConcurrentCallersComputeTheStampOnce) {
    Image img;
    ASSERT_TRUE(img.allocate(1024, 1024, 2, false, false, false));
    fillPlanes(img, 9);
    uint64_t before = contentStampComputations();
    std::atomic<int> ready{0};
    StampRace races[8];
    os::OsThread threads[8];
    for (int i = 0; i < 8; ++i) {
        races[i] = {&img, &ready, 0};
        ASSERT_TRUE(os::startThread(threads[i], stampWorker, &races[i]));
    }
    for (auto& t : threads) os::joinThread(t);
    EXPECT_EQ(contentStampComputations() - before, 1u);
    for (auto& r : races) EXPECT_EQ(r.result, races[0].result);
    EXPECT_EQ(races[0].result, contentStamp(img));
}

TEST(Image, CopiesCarryWhatTheyShould) {
    Image src, dst, rect;
    ASSERT_TRUE(src.allocate(40, 30, 1, false, true, false));
    fillPlanes(src, 3);
    std::memset(src.alpha, 0x7F, 40 * 30 * 2);
    src.Field = 3;
    src.Gamma = 22;
    uint64_t s = contentStamp(src);

    copyImageFrom(dst, src, true);
    EXPECT_EQ(dst.Field, 3);
    EXPECT_EQ(dst.Gamma, 22);
    EXPECT_EQ(dst.stampKnown.load(), 1);
    EXPECT_EQ(dst.stamp.load(), s);
    ASSERT_NE(dst.alpha, nullptr);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(std::memcmp(dst.planes[c], src.planes[c], 40 * 30 * 2), 0);
    EXPECT_EQ(std::memcmp(dst.alpha, src.alpha, 40 * 30 * 2), 0);
    // The last argument decides on alpha: false also drops the alpha plane dst still had from the
    // first copy.
    copyImageFrom(dst, src, false);
    EXPECT_EQ(dst.alpha, nullptr);

    // A rectangle counts as new content: neither Field, Gamma nor the stamp comes along. Samples
    // are converted on the way, here from 16-bit to float, with 65535 becoming about 255.
    copyRect(src, 5, 7, 20, 11, rect, 2);
    EXPECT_EQ(rect.width, 20u);
    EXPECT_EQ(rect.sampleType, 2);
    EXPECT_EQ(rect.Field, 0);
    EXPECT_EQ(rect.Gamma, 0);
    EXPECT_EQ(rect.stampKnown.load(), 0);
    const auto* from = static_cast<const uint16_t*>(src.planes[2]);
    const auto* to = static_cast<const float*>(rect.planes[2]);
    // Rows of rect are packed at its own width of 20, those of src at 40: the first sample, x = y
    // = 0, comes from index 7 * 40 + 5 = 285.
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 20; ++x) ASSERT_EQ(to[y * 20 + x], from[(y + 7) * 40 + x + 5] * 0.0038910505827516317f);
    EXPECT_EQ(static_cast<const float*>(rect.alpha)[0], 0x7F7F * 0.0038910505827516317f);

    std::vector<float> f0(1200), f1(1200), f2(1200);
    copyPlanesToFloat(src, f0.data(), f1.data(), f2.data());
    EXPECT_EQ(f1[1199], static_cast<const uint16_t*>(src.planes[1])[1199] * 0.0038910505827516317f);

    Image empty;
    copyImageFrom(dst, empty, true);
    EXPECT_EQ(dst.valid, 0);
}

TEST(ImageDeathTest, RectangleOutsideTheSourceIsFatal) {
    Image src, dst;
    ASSERT_TRUE(src.allocate(16, 16, 0, false, false, false));
    EXPECT_EXIT(copyRect(src, 10, 0, 7, 4, dst, 0), ::testing::ExitedWithCode(3), "");
    // y + height wraps to 1 here, so a check written as y + height <= 16 would let this rectangle
    // through.
    EXPECT_EXIT(copyRect(src, 0, ~uint64_t(0), 4, 2, dst, 0), ::testing::ExitedWithCode(3), "");
}

TEST(Image, OverflowingSizeIsAnAllocationFailure) {
    Image img;
    ASSERT_TRUE(img.allocate(8, 8, 0, false, false, false));
    // The product 2^64 wraps to 0 in 64 bits and would look like an empty image. With the last
    // argument true the failure is returned as false and the 8 x 8 planes held before are gone;
    // with false it ends the process.
    EXPECT_FALSE(img.allocate(uint64_t(1) << 32, uint64_t(1) << 32, 2, false, false, true));
    EXPECT_EQ(img.valid, 0);
    EXPECT_EQ(img.planes[0], nullptr);
    // A size that fits but that no system can give (64 TB a plane): false, nothing held.
    EXPECT_FALSE(img.allocate(uint64_t(1) << 22, uint64_t(1) << 22, 2, false, true, true));
    EXPECT_EQ(img.valid, 0);
    EXPECT_EQ(img.alpha, nullptr);
    EXPECT_TRUE(img.allocate(8, 8, 2, false, true, true));
    EXPECT_EXIT(img.allocate(uint64_t(1) << 32, uint64_t(1) << 32, 2, false, false, false),
                ::testing::ExitedWithCode(3), "");
}

TEST(Image, AttachedPlanesAreNeitherFreedNorReused) {
    std::vector<uint8_t> r(100), g(100), b(100);
    Image img;
    img.attachPlanes(r.data(), g.data(), b.data(), nullptr, 10, 10, 0, false);
    EXPECT_EQ(img.attached, 1);
    EXPECT_EQ(img.valid, 1);
    // The vectors own the attached memory, so freeing it would corrupt the heap, and reusing it
    // would make later writes land in the caller's data.
    ASSERT_TRUE(img.allocate(10, 10, 0, false, false, false));  // same shape: still new planes
    EXPECT_EQ(img.attached, 0);
    EXPECT_NE(img.planes[0], r.data());
    img.attachPlanes(r.data(), r.data(), r.data(), nullptr, 10, 10, 0, true);
    img.release();  // drops the foreign planes without freeing them
    EXPECT_EQ(img.planes[0], nullptr);
}

TEST(Image, InUseReportsAndGoesOn) {
    Image img;
    img.useCount = 1;
    testing::internal::CaptureStderr();
    EXPECT_TRUE(img.allocate(4, 4, 0, false, false, false));
    std::string allocateReport = testing::internal::GetCapturedStderr();
    testing::internal::CaptureStderr();
    img.release();
    std::string releaseReport = testing::internal::GetCapturedStderr();
    img.useCount = 0;
    EXPECT_EQ(img.valid, 0);
    EXPECT_NE(allocateReport.find("Image is still in use"), std::string::npos);
    EXPECT_NE(allocateReport.find("0xCE0B9916"), std::string::npos);
    EXPECT_NE(releaseReport.find("0xCE0B9915"), std::string::npos);
}

TEST(Image, PlaneMeansAndStatistics) {
    Image img;
    float m[3], st[3];
    ASSERT_TRUE(img.allocate(0, 5, 0, false, false, false));
    planeMeans(img, &m[0], &m[1], &m[2]);
    EXPECT_EQ(m[0], 0.0f);  // an empty plane

    for (int type : {0, 1, 2}) {
        ASSERT_TRUE(img.allocate(10, 10, type, false, false, false));
        for (int c = 0; c < 3; ++c)
            for (int i = 0; i < 100; ++i) {
                // Plane 0 is constant. Plane 1 has 60 zeros and 40 distinct levels from 160 to
                // 199. Plane 2 has 34 samples at 100, 33 at 20 and 33 at 200, so its mean is (3400
                // + 660 + 6600) / 100 = 106.6.
                int level = c == 0 ? 77 : c == 1 ? (i < 60 ? 0 : 100 + i) : i < 34 ? 100 : i % 2 ? 20 : 200;
                if (type == 0) static_cast<uint8_t*>(img.planes[c])[i] = uint8_t(level);
                // Times 257 maps 255 to 65535, so all three sample types share the same expected
                // means on the 0 to 255 scale.
                if (type == 1) static_cast<uint16_t*>(img.planes[c])[i] = uint16_t(level * 257);
                if (type == 2) static_cast<float*>(img.planes[c])[i] = float(level);
            }
        planeStatistics(img, &st[0], &st[1], &st[2]);
        EXPECT_EQ(st[0], 1.0f) << type;  // constant plane
        EXPECT_FLOAT_EQ(st[1], 0.6f) << type;
        EXPECT_EQ(st[2], 0.0f) << type;  // peak of 34 % between two balanced sides
        planeMeans(img, &m[0], &m[1], &m[2]);
        EXPECT_NEAR(m[0], 77.0f, 1e-4);
        EXPECT_NEAR(m[2], 106.6f, 1e-4);
    }

    // 8-bit: 10 % at 128 and the rest spread evenly over the other levels gives 0; an even
    // spread over all 256 levels gives 1/256 (the tie goes to level 0).
    ASSERT_TRUE(img.allocate(2550, 1, 0, true, false, false));
    auto* p = static_cast<uint8_t*>(img.planes[0]);
    // 255 samples take level 128; the other 2,295 give 9 to each remaining level, with 1 added
    // from index 128 on to step over it: i = 1407 gives 1152 / 9 = 128 and is stored as 129.
    for (int i = 0; i < 2550; ++i) p[i] = i < 255 ? 128 : uint8_t((i - 255) / 9 < 128 ? (i - 255) / 9 : (i - 255) / 9 + 1);
    planeStatistics(img, &st[0], &st[1], &st[2]);
    EXPECT_EQ(st[0], 0.0f);
    ASSERT_TRUE(img.allocate(2560, 1, 0, true, false, false));
    p = static_cast<uint8_t*>(img.planes[0]);
    for (int i = 0; i < 2560; ++i) p[i] = uint8_t(i % 256);
    planeStatistics(img, &st[0], &st[1], &st[2]);
    EXPECT_FLOAT_EQ(st[0], 1.0f / 256);

    // Float planes with NaN and infinities still land in the histogram.
    ASSERT_TRUE(img.allocate(4, 1, 2, true, false, false));
    float* f = static_cast<float*>(img.planes[0]);
    f[0] = std::numeric_limits<float>::quiet_NaN();
    f[1] = std::numeric_limits<float>::infinity();
    f[2] = -1e30f;
    f[3] = 5;
    planeStatistics(img, &st[0], &st[1], &st[2]);
    // Both comparisons fail for NaN, so they also prove that the odd samples do not turn the
    // result itself into NaN.
    EXPECT_GE(st[0], 0.0f);
    EXPECT_LE(st[0], 1.0f);
}

}  // namespace
}  // namespace orvo
