#pragma once
// Per-video state of the engine's temporal filter: the noise re-estimation block and the
// tuners that choose a pass's tile count from measured times.
#include <cstdint>

namespace orvo {

struct NoiseTracking {
    int64_t reestimateCountdown = 1;
    int64_t lastFrameIndex = INT64_MAX;
    float noiseFactor[3] = {1.0f, 1.0f, 1.0f};
    float repeatFactor = 1.0f;
};

struct PassTuner {
    int64_t step = 0;
    int64_t warmUpCount = 2;
    int64_t currentIndex = -1;
    int64_t previousIndex = 0;
    int64_t bestIndex = 0;
    int64_t bestTime = INT64_MAX;
    int64_t deviceCount = 0;
    int64_t threadCount = 0;
    int64_t startTime = 0;  // performance-counter value
};

}  // namespace orvo
