/*
 * Holds the program's settings record and turns it into a filter record. The mode's defaults
 * overwrite the whole output first, then each value other than -1 replaces its field.
 */
#include "bench/benchmark_settings.h"

#include <algorithm>

namespace orvo {

BenchmarkSettings& benchmarkSettings() {
    static BenchmarkSettings settings;
    return settings;
}

void applyModeDefaults(const BenchmarkSettings& settings, FilterSettings& out) {
    if (settings.mode != kStillImageMode && settings.mode != kVideoMode) return;
    const bool video = settings.mode == kVideoMode;
    out = video ? videoFilterDefaults() : stillFilterDefaults();
    if (settings.quality != -1) {
        // The temporal scale ends one step lower: quality 2 gives spatial 2 but temporal 1.
        out.spatialQuality = static_cast<int32_t>(std::min<int64_t>(settings.quality, 2));
        if (video) out.temporalQuality = static_cast<int32_t>(std::min<int64_t>(settings.quality, 1));
    }
    if (settings.lowFrequencyMode != -1) {
        // Both fields are written whenever a mode is given, so an explicit 0 switches them off
        // whatever the defaults say.
        out.veryLowFrequencies() = settings.lowFrequencyMode >= 1 ? 1.0f : 0.0f;
        out.ultraLowFrequencies() = settings.lowFrequencyMode == 2 ? 1.0f : 0.0f;
    }
    if (video && settings.radius != -1) out.temporalRadius = static_cast<int32_t>(settings.radius);
    if (settings.artifactRemoval != -1) out.artifactRemoval = settings.artifactRemoval == 1 ? 1 : 0;
    if (settings.detailRecovery != -1) out.detailRecovery = settings.detailRecovery == 1 ? 1 : 0;
}

}  // namespace orvo
