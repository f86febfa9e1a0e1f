/*
 * Sets a plane's statistics to their initial markers and rescales one band of them in place, with
 * scaleNoiseValue deciding how each single value keeps its meaning.
 */
#include "filter/noise_parameters.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "runtime/fatal_error.h"

namespace orvo {

namespace {
// Fills a (possibly multi-dimensional) float array member with v.
template <typename A>
void fillFloats(A& array, float v) {
    float* f = reinterpret_cast<float*>(&array);
    std::fill(f, f + sizeof(A) / sizeof(float), v);
}
}  // namespace

void resetNoiseParameters(NoiseParameters& p) {
    fillFloats(p.bandMeanRms, kNotMeasured);
    fillFloats(p.bandRmsQ99, kNotMeasured);
    fillFloats(p.bandRmsMedian, kNotMeasured);
    fillFloats(p.bandRmsVariation, kNotMeasured);
    fillFloats(p.smoothResidualQ99, kNotMeasured);
    fillFloats(p.directionalQ99, kNotMeasured);
    fillFloats(p.residualQ99, kNotMeasured);
    fillFloats(p.pairDirectionalQ99, kNotMeasured);
    fillFloats(p.pairWideDirectionalQ99, kNotMeasured);
    fillFloats(p.patternScores, -1.0f);
    // Every signed offset byte becomes -1.
    std::memset(p.patternOffsets, 0xFF, sizeof(p.patternOffsets));
    fillFloats(p.patternMeasures, -1.0f);
}

float scaleNoiseValue(float v, float factor) {
    // The marker must survive unchanged: halved to -500000 it would read as an estimate.
    if (v == kNotMeasured) return v;
    // The sign is put back afterwards, so -2 scaled by 0.5 stays an estimate, -1. A factor of 0
    // gives a magnitude of 1e-6, never 0.
    float mag = std::max(std::fabs(v * factor), kMinMeasured);
    return v < 0.0f ? -mag : mag;
}

void scaleNoiseParameters(NoiseParameters& p, int b, float factor) {
    // bandRmsVariation is left out below because it is deviation over mean, which a common factor
    // does not change.
    ORVO_CHECK(b >= 0 && b < kNoiseBands, 0x5CA1E0B1u, static_cast<uint64_t>(b));
    auto scale = [factor](float& v) { v = scaleNoiseValue(v, factor); };
    scale(p.bandMeanRms[b]);
    scale(p.bandRmsQ99[b]);
    scale(p.bandRmsMedian[b]);
    for (int s = 0; s < kNoiseSets; ++s) {
        scale(p.smoothResidualQ99[s][b]);
        scale(p.residualQ99[s][b]);
        for (int d = 0; d < kNoiseDirections; ++d) {
            scale(p.directionalQ99[s][b][d]);
            scale(p.pairDirectionalQ99[s][b][d]);
            scale(p.pairWideDirectionalQ99[s][b][d]);
        }
    }
}

}  // namespace orvo
