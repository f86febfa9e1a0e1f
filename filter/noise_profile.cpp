/*
 * Zeroes what lies outside the plane analyses, whose own constructors have marked them not
 * measured before this body runs.
 */
#include "filter/noise_profile.h"

#include <cstring>

namespace orvo {

NoiseProfile::NoiseProfile() : colourMode(1) {
    std::memset(planeDeviations, 0, sizeof(planeDeviations));
    std::memset(motionStatistics, 0, sizeof(motionStatistics));
    std::memset(sampleMeans, 0, sizeof(sampleMeans));
    profileValid = 0;
    std::memset(unused, 0, sizeof(unused));
    sizeClass = 0;
    spare = 0;
}

}  // namespace orvo
