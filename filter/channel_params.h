#pragma once
// The per-channel filter parameter block that the engine derives from the filter settings,
// its constant template, and the tables that pick direction sets, tile edges and margins.
#include <cstddef>
#include <cstdint>

#include "filter/filter_settings.h"

namespace orvo {

// 52 32-bit words; one block per colour channel.
struct ChannelParams {
    float levelWeightsA[5];          // words 0-4
    float levelAmounts[5];           // 5-9
    float artifactAmounts0[5];       // 10-14, per level
    float artifactAmounts1[5];       // 15-19
    float detailRecoveryAmounts[5];  // 20-24
    float detailScales[5];           // 25-29
    float edgeSmoothingValues[5];    // 30-34
    uint8_t sharpeningVariant;       // 35 (a byte, then three zero bytes)
    uint8_t zero35[3];
    float sharpeningAmounts[5];      // 36-40
    int32_t sharpeningModes[5];      // 41-45
    float temporalResidualFactor;    // 46
    uint32_t keptWord;               // 47, kept from the template
    int64_t levelCount;              // 48-49
    int64_t directionSet;            // 50-51
};
static_assert(sizeof(ChannelParams) == 52 * 4);
static_assert(offsetof(ChannelParams, sharpeningVariant) == 35 * 4);
static_assert(offsetof(ChannelParams, temporalResidualFactor) == 46 * 4);
static_assert(offsetof(ChannelParams, levelCount) == 48 * 4);
static_assert(offsetof(ChannelParams, directionSet) == 50 * 4);

// The constant defaults of the channel parameters, which the benchmark hands to the engine.
const ChannelParams& channelParamsTemplate();

// Direction set of channel c for a profile colour mode (0..2) and a spatial quality (0..2).
int64_t directionSetFor(uint32_t colourMode, int32_t spatialQuality, int channel);
// Spatial tile edge and margin of a direction set (0..4) at a level count (1..5).
int64_t spatialTileEdge(int64_t directionSet, int64_t levelCount);
int64_t spatialMargin(int64_t directionSet, int64_t levelCount);

// Number of frequency levels processed: 5 when all is set or the ultra-low-frequency
// amount is above 0, else 4 when the very-low-frequency amount is above 0, else 3.
int64_t selectProcessingLevel(const FilterSettings& s, bool all);

// Noise left after averaging the central frame with 2 r p neighbours of weight w:
// sqrt(2 w^2 r p + 1) / (2 w r p + 1) when the temporal filter is on, else 0.
float temporalResidualFactor(const FilterSettings& s);

// Whether detail recovery is on and the settings' spatial quality makes colour model 1
// use direction set 4 (which runs the repeated-pattern pass): spatial quality 2 only.
bool detailRecoveryApplies(const FilterSettings& s);

struct DerivedFilterParameters {
    ChannelParams channels[3];
    int64_t spatialTileSize;
    int64_t spatialMargin;
};

// The three channel blocks, tile size and margin for settings s, template t and the
// working profile's colour mode; all forces five frequency levels.
DerivedFilterParameters deriveFilterParameters(const FilterSettings& s, const ChannelParams& t,
                                               uint32_t colourMode, bool all);

}  // namespace orvo
