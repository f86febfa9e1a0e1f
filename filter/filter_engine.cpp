/*
 * Holds the shared state of the noise filter and prepares it for a render. refreshProfileState
 * rebuilds a working copy of the owner's noise profile with the detail factors folded in, and
 * applyFilterSettings then derives the channel parameters from the settings, the template and that
 * copy's colour mode, so the two run in that order. Profile, template and settings are borrowed
 * pointers that must outlive their use here. Cancellation is one latched flag, fed by the outer
 * notifier.
 */
#include "filter/filter_engine.h"

#include <cmath>
#include <cstring>

#include "filter/filter_job_thread.h"
#include "filter/motion_link.h"
#include "image/colour_transform.h"
#include "image/image.h"
#include "platform/os_clock.h"
#include "runtime/fatal_error.h"
#include "runtime/memory_stack.h"

namespace orvo {

FilterEngine::FilterEngine() {
    const int64_t now = static_cast<int64_t>(os::performanceCounter());
    deviceFinishTime.store(now);
    temporalFinishTime.store(now);
    renderStartTime.store(now);
    spareTime.store(now);
    std::memset(noiseTables, 0, sizeof noiseTables);
    std::memset(channelParams, 0, sizeof channelParams);
    spatialTuner.startTime = now;
    temporalTuner.startTime = now;
}

FilterEngine::~FilterEngine() {
    // Jobs first: they may still refer to the members below.
    renderJob.reset();
    // Each job's destructor waits for its body, so no job held by this engine is still running
    // when the pool and the compensator are destroyed.
    jobs.clear();
    temporalPool.reset();
    motionCompensator.reset();
}

bool FilterEngine::cancelRequested(uint64_t value) {
    // The flag is only ever set here, so a later no from the outer notifier does not undo an
    // earlier yes.
    if (outerNotifier && outerNotifier->cancelRequested(value)) terminated.store(1);
    return terminated.load() != 0;
}

void setProfileRecord(FilterEngine& engine, ProfileRecord* record) { engine.profile = record; }
void setParameterTemplate(FilterEngine& engine, const ChannelParams* record) { engine.parameterTemplate = record; }
void setFilterSettings(FilterEngine& engine, const FilterSettings* settings) { engine.settings = settings; }

void clearDeviceRetry(FilterEngine& engine) {
    engine.deviceRetry.store(0);
    if (engine.motionCompensator) clearMotionDeviceFailure(engine.motionCompensator.get());
}

float engineStoredValue(const FilterEngine& engine) { return engine.progress.load(); }

int64_t pipelineDepth(int64_t usedGpuCount, bool gpuOnly) {
    if (usedGpuCount == 0 || (usedGpuCount == 1 && gpuOnly)) return 0;
    return 7;
}

namespace {

// Squared magnitude of a band statistic; an unmeasured one contributes nothing.
double squaredStatistic(float v) {
    if (v == kNotMeasured) return 0.0;
    return static_cast<double>(v) * v;
}

}  // namespace

void refreshProfileState(FilterEngine& engine) {
    ORVO_CHECK(engine.profile && engine.profile->noiseProfile.profileValid, 0x510C9A12u, 0);
    // Copying afresh from the owner's record keeps the scaling below from accumulating over calls.
    ProfileRecord& w = copyProfileRecord(engine.workingProfile(), *engine.profile);
    NoiseProfile& np = w.noiseProfile;

    float m[3][3];
    inverseVarianceMatrix(static_cast<int32_t>(np.colourMode), &m[0][0], &m[0][1], &m[0][2], &m[1][0], &m[1][1],
                          &m[1][2], &m[2][0], &m[2][1], &m[2][2]);
    const float* d = w.detailFactors;
    // Neutral at d[0] = 25, where g is 1; each step up multiplies by 1.1, so 27 gives about 1.21.
    const float g = static_cast<float>(std::pow(static_cast<double>(1.1f), static_cast<double>(d[0]) - 25.0));

    for (int i = 0; i < 5; ++i) {
        const float s = d[1] * g * d[2 + i];
        const float k[3] = {d[7] * s, d[8] * s, d[9] * s};
        double b2[3];
        for (int c = 0; c < 3; ++c) b2[c] = squaredStatistic(np.planeNoise[3 + c].bandMeanRms[i]);
        float ratio[3];
        for (int c = 0; c < 3; ++c) {
            double num = 0.0, den = 0.0;
            for (int t = 0; t < 3; ++t) {
                const double kt = k[t];
                num += m[c][t] * b2[t] * kt * kt;
                den += m[c][t] * b2[t];
            }
            // Root of the mean of k squared, weighted by m times the squared statistic of each
            // plane. With equal weights and k = 1, 1, 2 this is sqrt(6 / 3), about 1.41. When
            // nothing was measured the ratio is 1, which avoids 0 / 0.
            ratio[c] = den == 0.0 ? 1.0f : static_cast<float>(std::sqrt(num / den));
        }
        for (int c = 0; c < 3; ++c) {
            scaleNoiseParameters(np.planeNoise[3 + c], i, k[c]);
            scaleNoiseParameters(np.planeNoise[c], i, ratio[c]);
        }
    }
    for (int j = 0; j < 16; ++j) {
        // Five per-band factors serve 16 entries, so j = 4 to 15 all use d[6].
        const float e = g * d[1] * d[7] * d[2 + std::min(j, 4)];
        for (float* v : {&np.motionStatistics[j], &np.motionStatistics[16 + j]}) {
            if (*v != kNotMeasured) *v *= e;
        }
    }
    // The factors are now part of the statistics; leaving them in the copy would let them be
    // applied twice.
    for (int i = 0; i < kDetailFactors; ++i) w.detailFactors[i] = kNeutralDetailFactors[i];
    w.hashValid = 0;
}

void applyFilterSettings(FilterEngine& engine, bool all) {
    ORVO_CHECK_MSG(engine.settings, "filter engine has no settings record", 0x510C9A14u, 0);
    ORVO_CHECK_MSG(engine.parameterTemplate, "filter engine has no channel parameter template", 0x510C9A15u, 0);
    DerivedFilterParameters p = deriveFilterParameters(*engine.settings, *engine.parameterTemplate,
                                                       engine.workingProfile().noiseProfile.colourMode, all);
    for (int c = 0; c < 3; ++c) engine.channelParams[c] = p.channels[c];
    engine.spatialTileSize = p.spatialTileSize;
    engine.spatialMargin = p.spatialMargin;
}

}  // namespace orvo
