/*
 * Runs one filter task on its own thread, with the task chosen by kind and its arguments read from
 * the object's fields. The owner fills the fields, calls start and later wait; run checks the
 * required pointers for that kind, calls the worker and stores a result. The fields are read
 * without a lock, so they must not change while the body runs.
 */
#include "filter/filter_job_thread.h"

#include "filter/noise_analysis.h"
#include "filter/pending_job_bodies.h"
#include "filter/spatial_pass.h"
#include "runtime/fatal_error.h"
#include "runtime/spin_sync.h"

namespace orvo {

FilterJobThread::FilterJobThread(int32_t k, int64_t groupHint, int64_t cpuHint) : SQThread(groupHint, cpuHint), kind(k) {}

// A job may be deleted while its body still runs (an owner leaving by an exception):
// wait for the body first, since it reads this object's fields.
FilterJobThread::~FilterJobThread() { finishThread(this); }

void FilterJobThread::start() { waitAndRunThread(this); }

bool FilterJobThread::wait() { return waitThread(this); }

namespace {
// The field number goes into the failure report and stays the same for a given argument in every
// case of run, such as 7 for the stack.
template <typename T>
T* needPointer(T* p, uint64_t field) {
    ORVO_CHECK_MSG(p, "filter job without a required argument", 0x70B0D1E0u, field);
    return p;
}
template <typename T>
T& need(T* p, uint64_t field) {
    return *needPointer(p, field);
}
}  // namespace

void FilterJobThread::run() {
    switch (kind) {
        case kJobSpatialPass:
            result = spatialPassWorker(need(engine, 1), need(imageA, 2), need(imageB, 3), need(output, 4), map,
                                       need(pool, 5), need(session, 6), need(stack, 7));
            break;
        case kJobTemporalPass:
            result = temporalPassWorker(need(engine, 1), need(imageA, 2), need(output, 4), map, mask,
                                        need(pool, 5), need(session, 6), need(stack, 7));
            break;
        case kJobSampleNoise:
            result = sampleTileNoise(need(engine, 1), need(imageA, 2), need(profileRecord, 8), imageC, selector,
                                     need(stack, 7));
            break;
        case kJobRenderFrame:
            result = renderFrame(need(engine, 1), needPointer(frames, 9), need(output, 4), frameIndex);
            break;
        case kJobAnalyzePlane:
            analyzeNoisePlane(needPointer(plane, 10), width, height, need(parameters, 11), bandCount, setSelector,
                              need(stack, 7));
            result = 1;
            // Released last, since whoever waits for the slot may go on at once; the analysis is
            // done with the stack and the result is set by then.
            if (semaphore) releaseSlot(*semaphore);
            break;
        // An unknown kind does no work and leaves result as it was.
        default:
            break;
    }
}

}  // namespace orvo
