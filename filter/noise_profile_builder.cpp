/*
 * Builds the noise profile of an image sample and stores it, with a compressed copy of the sample,
 * in the engine's profile record. buildNoiseProfile converts the sample to three float planes,
 * derives three colour-transformed ones and analyses all six in parallel jobs. The results collect
 * in a local profile, which replaces the record's only after every job has ended and no cancel was
 * requested. Tile deviations, brightness table, sample copy and sizes follow on the calling
 * thread.
 */
#include "filter/noise_profile_builder.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "filter/brightness_noise_table.h"
#include "filter/filter_engine.h"
#include "filter/filter_job_thread.h"
#include "filter/noise_analysis.h"
#include "filter/noise_calibration.h"
#include "filter/noise_profile.h"
#include "filter/profile_record.h"
#include "image/colour_transform.h"
#include "image/image.h"
#include "runtime/cpu_info.h"
#include "runtime/fatal_error.h"
#include "runtime/memory_stack.h"
#include "runtime/range_coder.h"
#include "runtime/spin_sync.h"
#include "runtime/tagged_allocator.h"

namespace orvo {

namespace {

constexpr int kPlanes = kProfilePlanes;
constexpr uint32_t kPlaneTag = 0x7C31E0A5;
constexpr uint32_t kCoderScratchTag = 0x7C31E0A6;
constexpr uint32_t kSampleCopyTags[3] = {0x95B9F01C, 0x538C891D, 0x76CF82D1};

// The six float planes of the analysis, freed on every way out.
class FloatPlanes {
public:
    explicit FloatPlanes(int64_t n) {
        for (float*& p : planes) p = static_cast<float*>(mallocTagged(n * static_cast<int64_t>(sizeof(float)), kPlaneTag));
    }
    ~FloatPlanes() {
        for (float* p : planes) freeTagged(p);
    }
    FloatPlanes(const FloatPlanes&) = delete;
    FloatPlanes& operator=(const FloatPlanes&) = delete;
    float* planes[kPlanes];
};

void resetDetailFactors(ProfileRecord& record) {
    std::memcpy(record.detailFactors, kNeutralDetailFactors, sizeof(record.detailFactors));
    record.adjustmentWord = 0;
}

// Clearing the pointers and the stored flag makes a repeated call harmless. The hash is
// invalidated even when there was no copy to free.
void freeSampleCopy(ProfileRecord& record) {
    if (record.sampleCopyStored) {
        for (uint8_t*& p : record.sampleCopyPlanes) {
            if (p) freeTagged(p);
            p = nullptr;
        }
        for (int32_t& s : record.sampleCopySizes) s = 0;
        record.sampleCopyStored = 0;
    }
    record.hashValid = 0;
}

}  // namespace

// A 100 x 300 sample has a shorter side of 100 and reaches 16, 32 and 64, so its class is 3. Below
// 16 the class is 0, from 256 on it is 5.
int32_t sizeClass(int64_t w, int64_t h) {
    const int64_t side = std::min(w, h);
    int32_t c = 0;
    for (int64_t size = 16; size <= 256 && side >= size; size *= 2) ++c;
    return c;
}

void storeSampleCopy(ProfileRecord& record, const Image& sample) {
    freeSampleCopy(record);
    const int64_t w = static_cast<int64_t>(sample.width), h = static_cast<int64_t>(sample.height);
    const int64_t n = w * h;
    Image bytes;
    copyRect(sample, 0, 0, sample.width, sample.height, bytes, 0);

    // The coder never writes past its buffer; when it fills the buffer the plane may have
    // been cut, so it is coded again into a larger one.
    int64_t size = std::max<int64_t>(static_cast<int64_t>(static_cast<double>(n) * 1.1), 1);
    uint8_t* scratch = static_cast<uint8_t*>(mallocTagged(size, kCoderScratchTag));
    for (int c = 0; c < 3; ++c) {
        const uint8_t* plane = static_cast<const uint8_t*>(bytes.planes[c]);
        size_t count = deltaRangeEncode(plane, static_cast<size_t>(n), scratch, static_cast<size_t>(size));
        // A plane of 1,000 samples starts with 1,100 bytes; a count of 1,100 means a full buffer
        // and another try with 2,200. The larger buffer then serves the remaining planes too.
        while (count >= static_cast<size_t>(size)) {
            freeTagged(scratch);
            size *= 2;
            scratch = static_cast<uint8_t*>(mallocTagged(size, kCoderScratchTag));
            count = deltaRangeEncode(plane, static_cast<size_t>(n), scratch, static_cast<size_t>(size));
        }
        ORVO_CHECK(count <= static_cast<size_t>(INT32_MAX), 0x7C31E0A7u, count);
        record.sampleCopyPlanes[c] = static_cast<uint8_t*>(mallocTagged(static_cast<int64_t>(count), kSampleCopyTags[c]));
        std::memcpy(record.sampleCopyPlanes[c], scratch, count);
        record.sampleCopySizes[c] = static_cast<int32_t>(count);
    }
    freeTagged(scratch);
    record.sampleCopyWidth = static_cast<int32_t>(w);
    record.sampleCopyHeight = static_cast<int32_t>(h);
    record.sampleCopyStored = 1;
    record.hashValid = 0;
}

bool buildNoiseProfile(FilterEngine& engine, const Image& sample, bool resetBrightness) {
    ProfileRecord* record = engine.profile;
    ORVO_CHECK_MSG(record != nullptr, "buildNoiseProfile: the engine has no profile record", 0x7C31E0A8u, 0);
    // The size test below accepts 14 x 14, where borders of 4 leave 6 x 6 = 36 samples, but
    // refuses 13 x 13, where 5 x 5 = 25 is under 32 and the borders would have to shrink.
    const int64_t w = static_cast<int64_t>(sample.width), h = static_cast<int64_t>(sample.height);
    // A sample that cannot measure the finest band would give a profile that only looks
    // valid: refuse it and keep the previous profile.
    if (!sample.valid || w <= 0 || h <= 0 || bandRegion(w, h, 4, 32).degraded) return false;
    const int64_t n = w * h;

    // Starting from the record's profile keeps its colour mode. The jobs write into this copy, so
    // a cancelled run leaves the stored profile as it was.
    auto local = std::make_unique<NoiseProfile>(record->noiseProfile);
    engine.terminated.store(0);
    engine.progress.store(0.0f);
    auto stacks = std::make_unique<GrowingMemoryStack[]>(kPlanes);
    SpinSemaphore semaphore;
    // At least one slot, so that the start loop can proceed even when the configured thread count
    // is 0.
    initSpinSemaphore(semaphore, std::max<int64_t>(cpuInfo().analysisThreadCount.load(), 1));

    // The block-matching statistics of the sample belong to the motion compensator's
    // sample measurement, which is not part of this program yet: they stay "not measured".
    std::fill(std::begin(local->motionStatistics), std::end(local->motionStatistics), kNotMeasured);

    FloatPlanes planes(n);
    copyPlanesToFloat(sample, planes.planes[0], planes.planes[1], planes.planes[2]);
    colourForward(static_cast<int32_t>(local->colourMode), planes.planes[0], planes.planes[1], planes.planes[2],
                  planes.planes[3], planes.planes[4], planes.planes[5], n);

    engine.jobs.clear();
    engine.jobs.resize(kPlanes);
    for (int i = 0; i < kPlanes; ++i) {
        auto job = std::make_unique<FilterJobThread>(kJobAnalyzePlane, -1, i + 1);
        job->plane = planes.planes[i];
        job->width = w;
        job->height = h;
        // Each job has its own result block and its own stack, so the jobs share neither while
        // they run.
        job->parameters = &local->planeNoise[i];
        job->bandCount = 5;
        job->setSelector = -1;
        job->stack = &stacks[i];
        job->semaphore = &semaphore;
        engine.jobs[i] = std::move(job);
    }
    for (int i = 0; i < kPlanes; ++i) {
        // Taking a slot before each start holds this loop back while all slots are in use.
        acquireSlot(semaphore);
        engine.jobs[i]->start();
        // The progress steps add up to 1: 0.4 here, 0.4 after the jobs when not cancelled, and 0.2
        // after the tile deviations.
        if (i == 2) engine.progress.fetch_add(0.4f);
    }
    bool result = true;
    for (int i = 0; i < kPlanes; ++i) {
        // wait() stands on the left of && so that it runs even after an earlier failure. Skipping
        // it would let a job go on using planes, stacks and results that this function is about to
        // release.
        result = engine.jobs[i]->wait() && result;
        engine.jobs[i].reset();
    }
    engine.jobs.clear();

    const bool cancelled = engine.cancelRequested(0);
    if (!cancelled) {
        engine.progress.fetch_add(0.4f);
        planeMeans(sample, &local->sampleMeans[0], &local->sampleMeans[1], &local->sampleMeans[2]);
        float statistic[3] = {0, 0, 0};
        planeStatistics(sample, &statistic[0], &statistic[1], &statistic[2]);
        bool locked[3];
        for (int c = 0; c < 3; ++c) locked[c] = statistic[c] > 0.33f;

        // Only the three sample planes have deviation records. The first stack can be reused
        // because its job has ended.
        for (int c = 0; c < 3; ++c)
            measureTileDeviations(planes.planes[c], w, h, local->planeNoise[c], local->planeDeviations[c], true,
                                  stacks[0]);
        engine.progress.fetch_add(0.2f);

        // The assignment also copies the old valid flag and size class, so both must be set after
        // it.
        record->noiseProfile = *local;
        record->noiseProfile.profileValid = 1;
        record->hashValid = 0;
        if (resetBrightness) {
            resetBrightnessTable(record->brightnessTable);
            const float level[3] = {1.0f, 1.0f, 1.0f};
            float factors[3][5];
            std::fill(&factors[0][0], &factors[0][0] + 15, 1.0f);
            updateBrightnessTable(record->brightnessTable, level, factors, record->noiseProfile.sampleMeans, locked);
        }
        storeSampleCopy(*record, sample);
        record->noiseProfile.sizeClass = sizeClass(w, h);
        record->sampleWidth = static_cast<int32_t>(w);
        record->sampleHeight = static_cast<int32_t>(h);
    }
    // Reached on a cancelled run too, unlike the early return for a sample that is too small.
    resetDetailFactors(*record);
    return cancelled ? false : result;
}

}  // namespace orvo
