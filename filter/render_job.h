#pragma once
// The job interface through which the video benchmark renders a frame on a pooled thread
// while it feeds arriving frames to the engine's motion compensator.
#include <atomic>
#include <cstdint>

namespace orvo {

class FilterEngine;
class Image;

// Resets the progress, marks the render as starting and starts a job of kind 5 with the
// frames (2r+1 pointers, central at r), output and frame index. Returns true once the job
// has been started.
bool startRenderJob(FilterEngine& engine, Image** frames, Image* output, int64_t frameIndex);

// Waits for the render job, deletes it and returns its result (false without a job).
bool finishRenderJob(FilterEngine& engine);

// Hands an arriving frame, or the two fields of a Field 3 frame, to the motion compensator
// once the running render accepts them. Nothing happens without a compensator or with the
// temporal filter off; gives up after 3000 ms.
void feedFields(FilterEngine& engine, Image& frame);

// Where feedFields delivers: the motion compensator, or a test's recorder.
class FieldSink {
public:
    virtual int32_t accepts(int32_t field) = 0;  // 1 when a frame of this field is accepted now
    virtual void feed(Image& frame, int32_t field) = 0;
    virtual ~FieldSink() = default;
};

// The polling and feeding of feedFields against renderState: a field is fed only when the
// state is kRenderAcceptsFields and the sink accepts it; a state of kRenderIdle or the end
// of timeoutMs (counted from the call) gives it up.
void feedFieldsTo(const std::atomic<int32_t>& renderState, FieldSink& sink, Image& frame, int64_t timeoutMs);

constexpr int64_t kFeedFieldsTimeoutMs = 3000;

}  // namespace orvo
