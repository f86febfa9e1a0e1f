/*
 * Checks that a window of 2r + 1 frames with its centre at index r is accepted only when the
 * central frame is usable and the side frames match it, and pins the text of the failure message.
 * Three tests build plain FrameShape records and call checkFrameShapes; the last goes through
 * checkInputFrames with allocated Image objects. The cases start from matching frames and then
 * spoil them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "filter/input_frames.h"
#include "image/image.h"

namespace orvo {
namespace {

// --- input check ---------------------------------------------------------------------

FrameShape shape(uint64_t w, uint64_t h) {
    // Field and gamma keep their defaults, which the expected messages print as 0.
    FrameShape s;
    s.present = s.valid = true;
    s.width = w;
    s.height = h;
    s.sampleType = 1;
    return s;
}

TEST(CheckInputFrames, ReportsFirstMismatchRelativeToCentre) {
    std::vector<FrameShape> f(5, shape(64, 48));
    std::string msg;
    // Five entries with r = 2 put the centre at f[2], so f[0] and f[4] are side frames -2 and 2.
    EXPECT_TRUE(checkFrameShapes(f.data(), 2, "Rendering frame", &msg));
    EXPECT_TRUE(msg.empty());
    // Radius 0 leaves no side frame to compare; a negative radius is accepted as well.
    EXPECT_TRUE(checkFrameShapes(f.data(), 0, "x", &msg));
    EXPECT_TRUE(checkFrameShapes(f.data(), -1, "x", &msg));

    f[4].height = 50;
    EXPECT_FALSE(checkFrameShapes(f.data(), 2, "Rendering frame", &msg));
    EXPECT_EQ(msg,
              "Rendering frame: Incorrect Input Data.\nCentral Frame (0): Width=64, Height=48, BitDepth=1, "
              "Field=0, Gamma=0 \n   Side Frame (2): Width=64, Height=50, BitDepth=1, Field=0, Gamma=0");
    // f[4] still differs, so finding -2 in the message shows that lower offsets are reported
    // first.
    f[0].gamma = 3;
    EXPECT_FALSE(checkFrameShapes(f.data(), 2, "R", &msg));
    EXPECT_NE(msg.find("Side Frame (-2): Width=64, Height=48, BitDepth=1, Field=0, Gamma=3"), std::string::npos);

    msg.clear();
    EXPECT_FALSE(checkFrameShapes(f.data(), 2, nullptr, &msg));  // no name: fails silently
    EXPECT_TRUE(msg.empty());
}

TEST(CheckInputFrames, EveryComparedFieldAndMissingFrames) {
    const FrameShape c = shape(32, 32);
    // The last change swaps in a default record, which counts as a missing frame.
    std::vector<void (*)(FrameShape&)> changes = {
        [](FrameShape& s) { s.width = 31; },        [](FrameShape& s) { s.singlePlane = true; },
        [](FrameShape& s) { s.sampleType = 2; },    [](FrameShape& s) { s.field = 1; },
        [](FrameShape& s) { s.valid = false; },     [](FrameShape& s) { s = FrameShape(); },
    };
    for (size_t i = 0; i < changes.size(); ++i) {
        FrameShape f[3] = {c, c, c};
        changes[i](f[2]);
        EXPECT_FALSE(checkFrameShapes(f, 1, "n", nullptr)) << i;
    }
    // A missing or empty central frame fails too.
    FrameShape f[3] = {c, FrameShape(), c};
    std::string msg;
    EXPECT_FALSE(checkFrameShapes(f, 1, "n", &msg));
    EXPECT_EQ(msg, "n: Incorrect Input Data.\nCentral Frame (0): missing");
    // The centre is now present but otherwise default, and must still be rejected.
    f[1].present = true;
    EXPECT_FALSE(checkFrameShapes(f, 1, "n", &msg));
    EXPECT_FALSE(checkFrameShapes(f + 1, 0, "n", &msg));  // r = 0: the central frame alone
}

TEST(CheckInputFrames, LongNamesAreNotTruncated) {
    std::vector<FrameShape> f(3, shape(10, 10));
    f[2].width = 11;
    const std::string name(5000, 'n');
    std::string msg;
    EXPECT_FALSE(checkFrameShapes(f.data(), 1, name.c_str(), &msg));
    // rfind from position 0 can match only at the start, making this a prefix test over the whole
    // name.
    EXPECT_EQ(msg.rfind(name + ": Incorrect Input Data.", 0), 0u);
    EXPECT_NE(msg.find("Side Frame (1): Width=11, Height=10, BitDepth=1, Field=0, Gamma=0"), std::string::npos);
}


TEST(CheckInputFrames, ImagesMatchOnTheirOwnFields) {
    Image a, b, c;
    ASSERT_TRUE(a.allocate(16, 8, 0, false, false, false));
    ASSERT_TRUE(b.allocate(16, 8, 0, false, false, false));
    ASSERT_TRUE(c.allocate(16, 8, 0, false, false, false));
    Image* frames[3] = {&a, &b, &c};
    EXPECT_TRUE(checkInputFrames(frames, 1, "Rendering frame"));
    c.Gamma = 1;
    EXPECT_FALSE(checkInputFrames(frames, 1, nullptr));
    // Fields match again, so the failures below come from the central frame alone.
    c.Gamma = 0;
    b.release();  // an empty central frame
    EXPECT_FALSE(checkInputFrames(frames, 1, nullptr));
    frames[1] = nullptr;
    EXPECT_FALSE(checkInputFrames(frames, 1, nullptr));
    EXPECT_FALSE(checkInputFrames(frames + 1, 0, nullptr));
}

}  // namespace
}  // namespace orvo
