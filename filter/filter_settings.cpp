/*
 * Builds the two default settings records and hands each out by reference. Both start from one
 * shared baseline that is zeroed as a whole and then filled field by field; the still and video
 * builders then set the fields in which they differ. Each record is built once, on the first call
 * of its accessor.
 */
#include "filter/filter_settings.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <type_traits>

namespace orvo {

// Clearing the record with memset and copying it as raw bytes is defined only for a trivially
// copyable type.
static_assert(std::is_trivially_copyable_v<FilterSettings>);
static_assert(std::is_standard_layout_v<FilterSettings>);

namespace {

template <size_t N>
void fill(float (&dst)[N], std::initializer_list<float> values) {
    // The list may hold at most N values, as nothing here checks its length; a shorter list leaves
    // the remaining elements as they were.
    std::copy(values.begin(), values.end(), dst);
}

// The fields whose defaults the two benchmarks share; the callers set those that differ.
FilterSettings commonDefaults() {
    FilterSettings s;
    // Must come before the assignments: it zeroes the reserved bytes too, so equal settings give
    // equal bytes when the record is hashed.
    std::memset(&s, 0, sizeof s);
    s.spatialEnabled = 1;
    s.spatialAmount = 1.0f;
    fill(s.levelWeightsA, {1, 1, 1, 1, 1});
    fill(s.levelAmounts, {1, 1, 1, 1, 1});
    fill(s.channelWeightsA, {1, 1, 1});
    s.artifactRemoval = 1;
    fill(s.artifactWeights, {1, 1, 1});
    s.edgeSmoothing = 0;
    fill(s.edgeSmoothingValues, {0.5f, 0.3f, 0.0f});
    s.detailRecoveryAmount = 1.0f;
    s.detailScale = 1.0f;
    fill(s.detailScales, {1, 1, 1});
    s.sharpening = 0;
    s.sharpeningVariant = 1;
    fill(s.sharpeningChannelWeights, {1, 0, 0});
    std::fill(std::begin(s.flagBytes172), std::end(s.flagBytes172), uint8_t{1});
    // Index 11, the byte at offset 183, is the one exception to the fill above, so it has to be
    // cleared afterwards.
    s.flagBytes172[183 - 172] = 0;
    s.flagByte204 = 1;
    s.temporalThreshold = 1.0f;
    s.trackNoiseLevel = 0;
    s.dustAndScratches = 0;
    s.dustMode = 0;
    s.dustThreshold = 1.5f;
    s.repeatRateAuto = 0;
    s.repeatRate = 1.0f;
    std::fill(std::begin(s.flagBytes240), std::end(s.flagBytes240), uint8_t{1});
    s.mixWithOriginal = 0;
    fill(s.mixFactors, {0.75f, 1, 1, 1});
    std::fill(std::begin(s.flagBytes288), std::end(s.flagBytes288), uint8_t{1});
    s.neighbourWeightScale = 1.0f;
    s.dustWeightScale = 1.0f;
    s.temporalQuality = 0;
    s.vectorSmoothing = 0;
    fill(s.temporalBlock, {1, 1, 1, 1});
    s.temporalBlockValue = 1.0f;
    s.sharpeningModes[0] = s.sharpeningModes[1] = s.sharpeningModes[2] = 1;
    s.temporalAmount = 0.0f;
    s.gainMatchLimit = 0.0f;
    s.temporalChannelMode = 0;
    std::memcpy(s.tag, "50d", 4);
    return s;
}

FilterSettings makeStillDefaults() {
    FilterSettings s = commonDefaults();
    fill(s.channelWeightsB, {0.6f, 0.8f, 0.8f});
    fill(s.artifactStrength, {1.0f, 1.0f});
    s.detailRecovery = 1;
    fill(s.sharpeningAmounts, {1.0f, 0.5f, 0.0f});
    s.temporalEnabled = 0;
    s.temporalRadius = 1;
    s.spatialQuality = 1;
    return s;
}

FilterSettings makeVideoDefaults() {
    FilterSettings s = commonDefaults();
    // Overrides levelAmounts[4], which the shared baseline set to 1.
    s.ultraLowFrequencies() = 0.0f;
    fill(s.channelWeightsB, {0.4f, 0.8f, 0.8f});
    fill(s.artifactStrength, {1.5f, 1.5f});
    s.detailRecovery = 0;
    fill(s.sharpeningAmounts, {1.0f, 0.0f, 0.0f});
    s.temporalEnabled = 1;
    s.temporalRadius = 2;
    s.spatialQuality = 0;
    return s;
}

}  // namespace

const FilterSettings& stillFilterDefaults() {
    static const FilterSettings record = makeStillDefaults();
    return record;
}

const FilterSettings& videoFilterDefaults() {
    static const FilterSettings record = makeVideoDefaults();
    return record;
}

}  // namespace orvo
