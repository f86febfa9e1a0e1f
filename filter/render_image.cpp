/*
 * Renders one still image by repeating whole attempts until one ends without a device retry being
 * requested, or the render is cancelled. Profile, size and settings are checked before the output
 * is allocated. Each attempt then opens a GPU session, builds a fresh tile pool and runs
 * spatialPassWorker on the calling thread beside the job threads. These workers share the session,
 * the pool and the engine's deviceRetry flag, so the jobs are waited for before pool and session
 * go away.
 */
#include "filter/render_image.h"

#include <memory>
#include <vector>

#include "filter/channel_params.h"
#include "filter/direction_set_table.h"
#include "filter/filter_engine.h"
#include "filter/filter_job_thread.h"
#include "filter/frame_key.h"
#include "filter/noise_tables.h"
#include "filter/spatial_pass.h"
#include "filter/take_tile.h"
#include "filter/work_buffer_pool.h"
#include "gpu/gpu_session.h"
#include "gpu/gpu_subsystem.h"
#include "image/image.h"
#include "image/sample_rows.h"
#include "runtime/cpu_info.h"
#include "runtime/error_log.h"
#include "runtime/fatal_error.h"
#include "runtime/memory_stack.h"
#include "runtime/tagged_allocator.h"

namespace orvo {
namespace {

constexpr int64_t kMinimumFilteredSide = 48;
constexpr uint32_t kRegionRecordTag = 0xF26831D6;

// Whether a channel would run the repeated-pattern pass, whose stages this build does not
// have yet.
bool needsPatternPass(const FilterEngine& engine) {
    const DirectionSetTable& table = directionSetTable();
    for (const ChannelParams& p : engine.channelParams) {
        // The range test stands before the table lookup, so a channel whose direction set lies
        // outside the table is skipped and never used as an index.
        if (p.directionSet < 0 || p.directionSet >= kDirectionSets || !table.sets[p.directionSet].patternPass) continue;
        // At most five levels are looked at: with a levelCount of 6, k still ends at 4.
        for (int64_t k = 0; k < p.levelCount && k < 5; ++k) {
            if (p.detailRecoveryAmounts[k] > 0.0f) return true;
        }
    }
    return false;
}

// One attempt's tile pool with its region records (freed on every way out).
struct AttemptPool {
    EngineWorkBufferPool pool;

    AttemptPool(int64_t W, int64_t H, int64_t tile, int64_t margin, uint8_t capability, int64_t units) {
        pool.frameWidth = W;
        pool.frameHeight = H;
        pool.originX = 0;
        pool.originY = 0;
        pool.areaWidth = W;
        pool.areaHeight = H;
        pool.tileWidth = tile;
        pool.tileHeight = tile;
        pool.margin = margin;
        pool.minimumExtent = kMinimumFilteredSide;
        // The area counts the margin on both sides, and spatialTilesCpu sizes its plane buffers by
        // it: a tile of 256 with a margin of 32 gives 320 * 320 = 102400 floats.
        pool.largestTileArea = (tile + 2 * margin) * (tile + 2 * margin);
        pool.wholeRowBands = capability;
        pool.unitCount = units;
        // Four records per cell of the tile grid, partial cells rounded up: 1000 x 600 with tiles
        // of 256 gives 4 * 4 * 3 = 48.
        const int64_t capacity = 4 * ((W + tile - 1) / tile) * ((H + tile - 1) / tile);
        auto* block = static_cast<RegionRecord*>(mallocTagged(capacity * int64_t(sizeof(RegionRecord)), kRegionRecordTag));
        pool.adoptRecordBlock(block, capacity);
        buildRegionTree(pool);
        resetTileHandOut(pool);
    }
};

}  // namespace

bool renderImage(FilterEngine& engine, const Image& input, Image& output, int32_t outputSampleType) {
    engine.terminated.store(0);
    engine.progress.store(0.0f);
    engine.progressShare.store(0.0f);
    clearDeviceRetry(engine);

    if (!engine.profile || !engine.profile->noiseProfile.profileValid) {
        showErrorLog("Warning: calling filter without initialized profile.", nullptr, -1);
        return false;
    }

    const int64_t stackCount = cpuInfo().logicalProcessorCount;
    std::vector<std::unique_ptr<GrowingMemoryStack>> workStacks;
    workStacks.reserve(stackCount);
    // The stacks are made once, outside the retry loop, so that a repeated attempt uses them
    // again.
    for (int64_t i = 0; i < stackCount; ++i) workStacks.push_back(std::make_unique<GrowingMemoryStack>());

    refreshProfileState(engine);
    rebuildNoiseTables(engine, false);
    applyFilterSettings(engine, false);

    const int64_t W = static_cast<int64_t>(input.width);
    const int64_t H = static_cast<int64_t>(input.height);
    // One short side is enough: 47 x 1000 is copied, 48 x 48 is filtered. Standing before the
    // pattern check, this lets a small image succeed even with settings that are refused below.
    if (W < kMinimumFilteredSide || H < kMinimumFilteredSide) {
        copyRect(input, 0, 0, W, H, output, outputSampleType);
        return true;
    }
    if (needsPatternPass(engine)) {
        showErrorLog(
            "Error: these filter settings need the repeated-pattern filter (spatial quality 2 with detail "
            "recovery), which is not built yet.",
            nullptr, -1);
        return false;
    }

    output.allocate(W, H, outputSampleType, input.singlePlane != 0, input.alpha != nullptr, false);
    // Alpha is converted once before the loop, because the attempts write colour planes only.
    if (input.alpha) {
        convertSampleRows(input.alpha, input.sampleType, W * input.bytesPerSample, output.alpha, output.sampleType,
                          W * output.bytesPerSample, W, H, 0);
    }
    invalidateContentStamp(output);

    FrameKey key;
    initFrameKey(key, input, engine.settings->spatialQuality, engine.spatialMargin, nullptr);

    bool sticky = false;
    bool ok = true;
    for (;;) {
        engine.progress.store(0.0f);
        // A share of 1 lets the tile weights of one attempt add up to the whole image. Progress
        // returns to 0 with each attempt, since its new pool hands out all tiles again.
        engine.progressShare.store(1.0f);
        // The flag is saved in sticky before it is cleared. Otherwise a retry asked for by an
        // earlier attempt would be lost once a later attempt succeeds.
        sticky = sticky || engine.deviceRetry.load() != 0;
        clearDeviceRetry(engine);

        GPUSession session;
        uint8_t grantFailed = 0;
        openGPUSession(session, gpuManager(), reinterpret_cast<const GPUUsageTable*>(engine.deviceSelection.get()), &key,
                       engine.exclusiveUse, &grantFailed, &engine.grantDiffers);
        if (grantFailed) engine.deviceRetry.store(1);
        ok = true;
        // The session is closed before starting over; the flag stays set, so the top of the loop
        // can record it in sticky.
        if (engine.deviceRetry.load()) {
            closeGPUSession(session);
            continue;
        }
        // ok is still true on this way out; the second cancel query in the return statement turns
        // the result into false.
        if (engine.cancelRequested(0)) {
            closeGPUSession(session);
            break;
        }
        const int64_t devices = session.grantedCount;
        const int64_t threads = session.gpuOnly ? devices : cpuInfo().workerThreadCount.load();
        // One stack per participant, also when the benchmark asks for more workers than
        // there are logical processors.
        while (static_cast<int64_t>(workStacks.size()) < threads) workStacks.push_back(std::make_unique<GrowingMemoryStack>());
        {
            // Threads beyond the granted devices add a single unit together: 8 threads with 2
            // devices give 3 units, 2 threads with 2 devices give 2.
            AttemptPool attempt(W, H, engine.spatialTileSize, engine.spatialMargin, session.needsStaging,
                                threads > devices ? devices + 1 : devices);
            engine.activeWorkerCount = 0;
            // The calling thread is a participant too, so one job fewer than threads is needed,
            // and none for a single thread.
            engine.jobs.resize(threads - 1);
            for (int64_t j = 0; j + 1 < threads; ++j) {
                auto job = std::make_unique<FilterJobThread>(1);
                job->engine = &engine;
                job->imageA = &input;
                job->imageB = &input;
                job->output = &output;
                job->map = nullptr;
                job->session = &session;
                // Stack 0 belongs to the calling thread, hence the shift by one; no two
                // participants may push on the same stack.
                job->stack = workStacks[j + 1].get();
                job->pool = &attempt.pool;
                engine.jobs[j] = std::move(job);
                engine.jobs[j]->start();
            }
            ok = spatialPassWorker(engine, input, input, output, nullptr, attempt.pool, session, *workStacks[0]);
            for (int64_t j = 0; j + 1 < threads; ++j) {
                // The wait comes before the test of ok, so a failure does not leave later jobs
                // running on a pool and session about to be destroyed.
                engine.jobs[j]->wait();
                ok = ok && engine.jobs[j]->result != 0;
                engine.jobs[j].reset();
            }
        }
        closeGPUSession(session);
        if (!engine.deviceRetry.load()) break;
    }
    // Leaves the flag set for the caller when any attempt needed a retry, even though the last one
    // ended without it.
    engine.deviceRetry.store(sticky ? 1 : 0);
    return ok && !engine.cancelRequested(0);
}

}  // namespace orvo
