#pragma once
// One filter job: a pooled thread that runs one of the filter bodies with the arguments
// stored in the job and keeps the body's result. The creator fills the fields, starts the
// job (start), waits for it (wait), reads result and deletes the job.
#include <cstdint>

#include "runtime/sq_thread.h"

namespace orvo {

class FilterEngine;
struct GrowingMemoryStack;
class Image;
class WorkBufferPool;
struct GPUSession;
struct NoiseParameters;
struct ProfileRecord;
struct SpinSemaphore;

// Job kinds; run dispatches on kind, any other value runs nothing.
enum FilterJobKind : int32_t {
    kJobSpatialPass = 1,   // spatialPassWorker
    kJobTemporalPass = 2,  // temporalPassWorker
    kJobSampleNoise = 3,   // sampleTileNoise
    kJobRenderFrame = 5,   // renderFrame
    kJobAnalyzePlane = 7,  // analyzeNoisePlane, then releaseSlot of the semaphore
};

class FilterJobThread : public SQThread {
public:
    // A job with no fixed processor group and no processor ordinal.
    explicit FilterJobThread(int32_t kind, int64_t groupHint = -1, int64_t cpuHint = -1);
    ~FilterJobThread() override;

    void run() override;

    // Starts the body on the pooled thread (waitAndRunThread).
    void start();
    // Waits for the body to end (waitThread); the result is readable afterwards.
    bool wait();

    int32_t kind;
    FilterEngine* engine = nullptr;
    ProfileRecord* profileRecord = nullptr;
    const Image* imageA = nullptr;  // the main input
    const Image* imageB = nullptr;  // the reference of the spatial pass
    Image* imageC = nullptr;
    Image* output = nullptr;
    Image* outputs[3] = {nullptr, nullptr, nullptr};
    uint8_t flags[2] = {0, 0};
    const float* map = nullptr;
    const void* mask = nullptr;
    void* sums = nullptr;
    void* counts = nullptr;
    int64_t binCount = 0;
    const float* plane = nullptr;
    GPUSession* session = nullptr;
    GrowingMemoryStack* stack = nullptr;
    int32_t selector = 0;
    WorkBufferPool* pool = nullptr;
    NoiseParameters* parameters = nullptr;
    SpinSemaphore* semaphore = nullptr;
    Image** frames = nullptr;
    int64_t frameIndex = 0;
    int64_t width = 0, height = 0;
    int64_t bandCount = 0, setSelector = 0;
    float quantile = 0.0f;
    uint8_t gaussianFloor = 0;
    int64_t samplesPerIndependentSample = 0, valueCount = 0;
    float* resultOut = nullptr;
    float* gaussianOut = nullptr;
    uint8_t result = 0;  // written when the body ends
};

}  // namespace orvo
