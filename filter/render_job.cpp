/*
 * Runs a frame render on a job thread owned by the engine, while another part of the code polls
 * renderState to hand over arriving fields. startRenderJob and finishRenderJob must alternate, as
 * the engine holds one render job at a time. feedFields wraps the compensator in a sink and leaves
 * the waiting to feedFieldsTo, which depends on nothing but the state, the sink and the clock.
 */
#include "filter/render_job.h"

#include <memory>

#include "filter/filter_engine.h"
#include "filter/filter_job_thread.h"
#include "filter/motion_link.h"
#include "image/image.h"
#include "platform/os_clock.h"
#include "runtime/atomics.h"
#include "runtime/fatal_error.h"

namespace orvo {

bool startRenderJob(FilterEngine& engine, Image** frames, Image* output, int64_t frameIndex) {
    ORVO_CHECK_MSG(!engine.renderJob, "a render job is already running", 0x510C9A16u, 0);
    engine.progress.store(0.0f);
    engine.progressShare.store(0.0f);
    // The state must leave kRenderIdle before the thread starts: a feeder that still saw the idle
    // state of an earlier render would give its field up at once.
    engine.renderState.store(kRenderStarting);
    auto job = std::make_unique<FilterJobThread>(kJobRenderFrame);
    job->engine = &engine;
    job->frames = frames;
    job->output = output;
    job->frameIndex = frameIndex;
    engine.renderJob = std::move(job);
    engine.renderJob->start();
    return true;
}

bool finishRenderJob(FilterEngine& engine) {
    if (!engine.renderJob) return false;
    engine.renderJob->wait();
    // The result is read after the wait and before the reset, which deletes the job holding it.
    const bool result = engine.renderJob->result != 0;
    engine.renderJob.reset();
    return result;
}

namespace {

class CompensatorSink final : public FieldSink {
public:
    explicit CompensatorSink(MotionCompensator* c) : compensator_(c) {}
    int32_t accepts(int32_t field) override { return isMotionCompensatorValid(compensator_, field); }
    void feed(Image& frame, int32_t field) override { refreshMotionCompensator(compensator_, frame, field); }

private:
    MotionCompensator* compensator_;
};

enum class PollResult { Accepted, Idle, TimedOut };

PollResult pollForField(const std::atomic<int32_t>& state, FieldSink& sink, int32_t field, uint64_t deadline) {
    for (;;) {
        const int32_t s = state.load();
        // Acceptance is tested before the deadline, so even an expired timeout gets one try. The
        // sink is asked only while the state accepts fields.
        if (s == kRenderAcceptsFields && sink.accepts(field) == 1) return PollResult::Accepted;
        if (s == kRenderIdle) return PollResult::Idle;
        if (os::performanceCounter() >= deadline) return PollResult::TimedOut;
        yieldThread();
    }
}

// Attaches view to one field of a Field 3 frame: the half of its rows that holds it.
void attachFieldView(Image& view, Image& frame, int32_t field) {
    // The fields lie one above the other, not interleaved. For 1920 x 1080 with one byte per
    // sample, field 2 starts 540 * 1920 = 1036800 bytes into each plane. With an odd height the
    // last row belongs to neither view.
    const uint64_t half = frame.height / 2;
    const uint64_t skip = field == 2 ? half * frame.width * static_cast<uint64_t>(frame.bytesPerSample) : 0;
    auto at = [skip](void* plane) { return static_cast<void*>(static_cast<uint8_t*>(plane) + skip); };
    view.attachPlanes(at(frame.planes[0]), at(frame.planes[1]), at(frame.planes[2]), nullptr, frame.width, half,
                      frame.sampleType, frame.singlePlane != 0);
    setContentStamp(view, contentStamp(frame));
    view.Field = field;
}

}  // namespace

void feedFieldsTo(const std::atomic<int32_t>& renderState, FieldSink& sink, Image& frame, int64_t timeoutMs) {
    // Both fields share this one deadline, so time spent waiting for field 1 is missing for field
    // 2. At 10000000 ticks per second, 3000 ms are 30000000 ticks.
    const uint64_t deadline =
        os::performanceCounter() + static_cast<uint64_t>(timeoutMs) * (os::performanceFrequency() / 1000);
    if (frame.Field != 3) {
        if (pollForField(renderState, sink, frame.Field, deadline) == PollResult::Accepted) sink.feed(frame, frame.Field);
        return;
    }
    Image view;
    for (int32_t field = 1; field <= 2; ++field) {
        attachFieldView(view, frame, field);
        // A field is fed only on the compensator's acceptance; a render that has ended or
        // the end of the time leaves it unfed.
        if (pollForField(renderState, sink, field, deadline) == PollResult::Accepted) sink.feed(view, field);
    }
}

void feedFields(FilterEngine& engine, Image& frame) {
    if (!engine.motionCompensator || !engine.settings || !engine.settings->temporalEnabled) return;
    CompensatorSink sink(engine.motionCompensator.get());
    feedFieldsTo(engine.renderState, sink, frame, kFeedFieldsTimeoutMs);
}

}  // namespace orvo
