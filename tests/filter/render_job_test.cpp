/*
 * Feeds an 8 x 7 frame through feedFieldsTo into a recording sink and checks which fields arrive,
 * through which plane pointers and with which stamp. The shared state atomic decides the outcome:
 * idle feeds nothing, accepting feeds at once, and starting makes the call wait. A last test runs
 * the render job itself in a child process.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "filter/filter_engine.h"
#include "filter/render_job.h"
#include "image/image.h"
#include "platform/os_thread.h"

namespace orvo {
namespace {

// Records what feedFields hands over; accepts from a given poll on.
class RecordingSink : public FieldSink {
public:
    int32_t accepts(int32_t) override { return ++polls >= acceptFromPoll ? 1 : 0; }
    void feed(Image& frame, int32_t field) override {
        // Copies the values out instead of keeping a reference: for a Field 3 frame the Image
        // received here is a half view, not the fixture's frame.
        fed.push_back({field, frame.planes[0], frame.height, frame.Field, contentStamp(frame)});
    }
    struct Fed {
        int32_t field;
        void* plane;
        uint64_t height;
        int32_t frameField;
        uint64_t stamp;
    };
    int acceptFromPoll = 1;
    int polls = 0;
    std::vector<Fed> fed;
};

class FeedFields : public ::testing::Test {
protected:
    void SetUp() override {
        // The odd height matters: 7 rows split into two halves of 3.
        ASSERT_TRUE(frame.allocate(8, 7, 1, false, false, false));
        setContentStamp(frame, 0x1234);
    }
    Image frame;
    std::atomic<int32_t> state{kRenderIdle};
    RecordingSink sink;
};

TEST_F(FeedFields, IdleRenderFeedsNothing) {
    frame.Field = 3;
    feedFieldsTo(state, sink, frame, 1000);
    EXPECT_TRUE(sink.fed.empty());
    frame.Field = 0;
    feedFieldsTo(state, sink, frame, 1000);
    EXPECT_TRUE(sink.fed.empty());
}

TEST_F(FeedFields, AcceptedFrameIsFedOnce) {
    state = kRenderAcceptsFields;
    frame.Field = 2;
    feedFieldsTo(state, sink, frame, 1000);
    ASSERT_EQ(sink.fed.size(), 1u);
    EXPECT_EQ(sink.fed[0].field, 2);
    EXPECT_EQ(sink.fed[0].plane, frame.planes[0]);
}

TEST_F(FeedFields, BothFieldsOfAFieldThreeFrameAsHalfViews) {
    state = kRenderAcceptsFields;
    frame.Field = 3;
    feedFieldsTo(state, sink, frame, 1000);
    ASSERT_EQ(sink.fed.size(), 2u);
    EXPECT_EQ(sink.fed[0].field, 1);
    EXPECT_EQ(sink.fed[0].plane, frame.planes[0]);
    EXPECT_EQ(sink.fed[1].field, 2);
    // The second half starts 3 rows of 8 two-byte samples in, at byte 48; row 6 is left over.
    EXPECT_EQ(sink.fed[1].plane, static_cast<void*>(static_cast<uint8_t*>(frame.planes[0]) + 3 * 8 * 2));
    for (const auto& f : sink.fed) {
        EXPECT_EQ(f.height, 3u);  // odd height: the last row belongs to neither field
        EXPECT_EQ(f.frameField, f.field);
        EXPECT_EQ(f.stamp, 0x1234u);
    }
    EXPECT_EQ(frame.Field, 3);  // the frame itself is untouched
}

TEST_F(FeedFields, NothingIsFedWithoutAcceptance) {
    state = kRenderAcceptsFields;
    sink.acceptFromPoll = 1 << 30;  // never accepts
    frame.Field = 3;
    feedFieldsTo(state, sink, frame, 20);
    EXPECT_TRUE(sink.fed.empty());
    // With no acceptance the call can only end by giving up, and more than one poll shows that it
    // retried first.
    EXPECT_GT(sink.polls, 1);
}

TEST_F(FeedFields, WaitsForTheRenderToAcceptFields) {
    state = kRenderStarting;
    std::thread render([this] {
        os::sleepMs(20);
        state.store(kRenderAcceptsFields);
    });
    // The thread touches only state, so writing Field here does not race with it.
    frame.Field = 0;
    feedFieldsTo(state, sink, frame, 3000);
    // Joined before the ASSERT, which may return early: destroying a joinable std::thread
    // terminates the process.
    render.join();
    ASSERT_EQ(sink.fed.size(), 1u);
    EXPECT_EQ(sink.fed[0].field, 0);
}

TEST(RenderJobDeathTest, RenderJobWithoutVideoRenderFailsClearly) {
    // EXPECT_EXIT runs the block in a child process, so the exit does not end the test run; the
    // child's stderr must contain "renderFrame".
    EXPECT_EXIT(
        {
            FilterEngine engine;
            Image frame;
            Image output;
            frame.allocate(8, 8, 0, false, false, false);
            Image* frames[1] = {&frame};
            startRenderJob(engine, frames, &output, INT64_MAX);
            finishRenderJob(engine);
        },
        ::testing::ExitedWithCode(3), "renderFrame");
}

}  // namespace
}  // namespace orvo
