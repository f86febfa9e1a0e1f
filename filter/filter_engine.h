#pragma once
// The object through which both benchmarks run the noise filter. It holds the owner's
// settings and profile record, a working copy of that profile adjusted by its detail
// factors, the per-channel parameters and noise tables derived from both, the job threads
// and tile pools of the passes and the per-video state of the temporal filter. It is also
// the TerminateNotifier that every long-running stage asks whether to stop.
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "filter/channel_params.h"
#include "filter/filter_settings.h"
#include "filter/motion_link.h"
#include "filter/noise_tables.h"
#include "filter/pass_tuner.h"
#include "filter/profile_record.h"
#include "filter/terminate_notifier.h"
#include "filter/work_buffer_pool.h"

namespace orvo {

class FilterJobThread;
struct GrowingMemoryStack;
class Image;

constexpr int kMaxNeighbours = 10;

// Values of FilterEngine::renderState.
enum RenderState : int32_t {
    kRenderIdle = 0,
    kRenderStarting = 1,
    kRenderAcceptsFields = 2,  // running with a motion compensator that accepts fields
};

class FilterEngine : public TerminateNotifier {
public:
    FilterEngine();
    ~FilterEngine() override;
    FilterEngine(const FilterEngine&) = delete;
    FilterEngine& operator=(const FilterEngine&) = delete;

    // Asks the outer notifier (when set); a yes latches terminated. Returns terminated.
    bool cancelRequested(uint64_t value) override;

    ProfileRecord& workingProfile() { return workingProfile_.record; }
    const ProfileRecord& workingProfile() const { return workingProfile_.record; }

    std::atomic<float> progress{0.0f};       // fraction of the current render done, 0..1
    std::atomic<float> progressShare{0.0f};  // share of the remaining progress the running stage adds
    std::atomic<uint8_t> terminated{0};      // latched answer of the cancel query
    TerminateNotifier* outerNotifier = nullptr;
    std::vector<std::unique_ptr<FilterJobThread>> jobs;  // job threads of the current pass
    std::atomic<int64_t> activeWorkerCount{0};          // CPU workers of the current pass
    std::atomic<int64_t> activeDeviceWorkerCount{0};    // device workers of the current pass
    std::atomic<int64_t> deviceFinishTime;    // finish time of the last device worker
    std::atomic<int64_t> temporalFinishTime;  // the temporal pass's finish time
    std::atomic<int64_t> renderStartTime;
    std::atomic<int64_t> spareTime;
    NoiseTables noiseTables;  // per channel, level and brightness: noise variance
    const FilterSettings* settings = nullptr;           // the owner's settings record
    const ChannelParams* parameterTemplate = nullptr;   // constant defaults of the channel blocks
    ChannelParams channelParams[3];
    int64_t spatialTileSize = 0;
    int64_t spatialMargin = 0;
    ProfileRecord* profile = nullptr;  // the owner's profile record
    NoiseTracking noiseTracking;

private:
    ProfileRecordHolder workingProfile_;

public:
    std::unique_ptr<FilterJobThread> renderJob;  // the job started by startRenderJob
    std::unique_ptr<MotionCompensator, MotionCompensatorDeleter> motionCompensator;  // made by the first video render
    std::unique_ptr<FrameWorkBufferPool> temporalPool;
    EngineWorkBufferPool spatialPool;
    float colourCorrection[6] = {1, 1, 1, 0, 0, 0};  // gains, then offsets
    std::unique_ptr<GrowingMemoryStack[]> workStacks;  // entry 0 the calling thread's, j + 1 job j's
    std::unique_ptr<Image> neighbourImages[kMaxNeighbours];
    uint8_t excludedNeighbours[kMaxNeighbours] = {};
    int64_t neighbourOrder[kMaxNeighbours] = {};
    int64_t excludedCount = 0;
    std::unique_ptr<Image> temporalResult;
    int64_t cachedFrameWidth = 0;
    int64_t cachedFrameHeight = 0;
    uint64_t lastProfileHash = 0;
    uint64_t cachedSettingsHash = 0;
    uint8_t capabilityFlag = 0;
    PassTuner spatialTuner;
    PassTuner temporalTuner;
    std::atomic<uint8_t> deviceRetry{0};  // a GPU device failed or was refused during the frame
    std::unique_ptr<uint8_t[]> deviceSelection;  // handed to GPU session requests
    uint8_t exclusiveUse = 0;  // set by the benchmark
    uint8_t grantDiffers = 0;  // returned by GPU session requests
    std::atomic<int32_t> renderState{kRenderIdle};
};

void setProfileRecord(FilterEngine& engine, ProfileRecord* record);
void setParameterTemplate(FilterEngine& engine, const ChannelParams* record);
void setFilterSettings(FilterEngine& engine, const FilterSettings* settings);
// deviceRetry := 0, and the motion compensator's device-failure flag when there is one.
void clearDeviceRetry(FilterEngine& engine);
// The render's progress.
float engineStoredValue(const FilterEngine& engine);

// 0 when no GPU is used, or one GPU drives the whole pass alone; 7 otherwise.
int64_t pipelineDepth(int64_t usedGpuCount, bool gpuOnly);

// Rebuilds the working profile from the owner's record, scaled by its detail factors.
// Without a valid owner profile this is a fatal check.
void refreshProfileState(FilterEngine& engine);

// Derives the three channel blocks, the spatial tile size and margin from the engine's
// settings, template and working profile; all forces five frequency levels.
void applyFilterSettings(FilterEngine& engine, bool all);

}  // namespace orvo
