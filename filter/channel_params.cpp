/*
 * Turns filter settings into one parameter block per colour channel, plus a spatial tile edge and
 * margin that serve all three. The derivation copies a constant template and works the settings
 * into it, with switched-off features entering as factors of 0. Colour mode, quality and channel
 * pick a direction set, which together with the level count indexes the edge and margin tables.
 * The template, built on first use, is the only stored state, so results depend on the arguments
 * alone.
 */
#include "filter/channel_params.h"

#include <algorithm>
#include <cmath>

#include "runtime/fatal_error.h"

namespace orvo {

namespace {

ChannelParams makeTemplate() {
    ChannelParams t{};
    const float weights[5] = {1.06f, 1, 1, 1, 1};
    const float firstThree[5] = {1, 1, 1, 0, 0};
    for (int k = 0; k < 5; ++k) {
        t.levelWeightsA[k] = weights[k];
        t.levelAmounts[k] = 1;
        t.artifactAmounts0[k] = 1;
        t.artifactAmounts1[k] = 1;
        // The zeros at levels 3 and 4 are final: deriveFilterParameters only multiplies this
        // field, so no finite setting can switch those levels on.
        t.detailRecoveryAmounts[k] = firstThree[k];
        t.detailScales[k] = firstThree[k];
        t.edgeSmoothingValues[k] = 0;
        t.sharpeningAmounts[k] = firstThree[k];
        t.sharpeningModes[k] = 1;
    }
    t.sharpeningVariant = 1;
    t.temporalResidualFactor = 0;
    t.keptWord = 0;
    t.levelCount = 4;
    t.directionSet = 2;
    return t;
}

// Table T: [colour model row][quality][channel]; row 0 for mode 0, row 1 for modes 1 and 2.
constexpr int64_t kDirectionSets[2][3][3] = {
    {{2, 2, 2}, {3, 3, 3}, {4, 4, 4}},
    {{2, 1, 1}, {3, 2, 2}, {4, 2, 2}},
};
// Table E: [set][level count - 1].
constexpr int64_t kTileEdges[5][5] = {
    {96, 96, 96, 96, 96},   {96, 96, 96, 96, 96},      {96, 96, 96, 96, 128},
    {96, 96, 96, 128, 128}, {96, 128, 192, 192, 192},
};
// Table M: [set][level count - 1].
constexpr int64_t kMargins[5][5] = {
    {1, 2, 4, 8, 16}, {2, 4, 8, 16, 32}, {4, 8, 16, 32, 64}, {6, 12, 24, 48, 96}, {32, 64, 128, 128, 128},
};

// Has to run before each table read, because the tables are indexed with levels - 1 and a count of
// 0 would read before the row.
void checkSetAndLevels(int64_t set, int64_t levels) {
    ORVO_CHECK_MSG(set >= 0 && set < 5, "direction set out of range", 0x7AB1E5E7u, static_cast<uint64_t>(set));
    ORVO_CHECK_MSG(levels >= 1 && levels <= 5, "level count out of range", 0x7AB1E5E8u,
                   static_cast<uint64_t>(levels));
}

}  // namespace

const ChannelParams& channelParamsTemplate() {
    static const ChannelParams t = makeTemplate();
    return t;
}

int64_t directionSetFor(uint32_t colourMode, int32_t spatialQuality, int channel) {
    ORVO_CHECK_MSG(colourMode <= 2, "colour mode out of range", 0x7AB1E5E5u, colourMode);
    ORVO_CHECK_MSG(spatialQuality >= 0 && spatialQuality <= 2, "spatial quality out of range", 0x7AB1E5E6u,
                   static_cast<uint64_t>(static_cast<uint32_t>(spatialQuality)));
    ORVO_CHECK(channel >= 0 && channel < 3, 0x7AB1E5E9u, static_cast<uint64_t>(channel));
    return kDirectionSets[colourMode == 0 ? 0 : 1][spatialQuality][channel];
}

int64_t spatialTileEdge(int64_t set, int64_t levels) {
    checkSetAndLevels(set, levels);
    return kTileEdges[set][levels - 1];
}

int64_t spatialMargin(int64_t set, int64_t levels) {
    checkSetAndLevels(set, levels);
    return kMargins[set][levels - 1];
}

int64_t selectProcessingLevel(const FilterSettings& s, bool all) {
    if (all || s.ultraLowFrequencies() > 0) return 5;
    if (s.veryLowFrequencies() > 0) return 4;
    return 3;
}

float temporalResidualFactor(const FilterSettings& s) {
    if (!s.temporalEnabled) return 0.0f;
    const double w = s.neighbourWeightScale, r = s.temporalRadius, p = s.repeatRate;
    // With w = 1, r = 2 and p = 1 this is sqrt(5) / 5, about 0.447. With w, r or p at 0 it is 1,
    // meaning no reduction.
    return static_cast<float>(std::sqrt(2.0 * w * w * r * p + 1.0) / (2.0 * w * r * p + 1.0));
}

bool detailRecoveryApplies(const FilterSettings& s) {
    if (!s.detailRecovery) return false;
    int64_t largest = 0;
    for (int c = 0; c < 3; ++c) largest = std::max(largest, directionSetFor(1, s.spatialQuality, c));
    return largest == 4;
}

DerivedFilterParameters deriveFilterParameters(const FilterSettings& s, const ChannelParams& t,
                                               uint32_t colourMode, bool all) {
    DerivedFilterParameters out{};
    const bool spatial = s.spatialEnabled != 0;
    const float e = spatial ? 1.0f : 0.0f;
    const float a = spatial && s.artifactRemoval ? 1.0f : 0.0f;
    const float edge = spatial && s.edgeSmoothing ? 1.0f : 0.0f;
    const float d = spatial && s.detailRecovery ? 1.0f : 0.0f;
    const float h = spatial && s.sharpening ? 1.0f : 0.0f;
    const float residual = temporalResidualFactor(s);
    const int64_t levels = selectProcessingLevel(s, all);

    for (int c = 0; c < 3; ++c) {
        ChannelParams& b = out.channels[c];
        // Starting from the template on each call keeps repeated derivations from compounding the
        // factors.
        b = t;
        for (int k = 0; k < 5; ++k) {
            // With the spatial filter off these weights keep their template values; e = 0 in the
            // next line is what clears the level amounts.
            if (spatial) b.levelWeightsA[k] = b.levelWeightsA[k] * s.levelWeightsA[k] * s.channelWeightsA[c] * s.spatialAmount;
            b.levelAmounts[k] = e * s.channelWeightsB[c] * s.levelAmounts[k] * b.levelAmounts[k];
        }
        // Settings reach levels 0 to 2 only. The artifact amounts of levels 3 and 4 keep the
        // template's value even when artifact removal is off.
        for (int j = 0; j < 3; ++j) {
            b.artifactAmounts0[j] *= a * s.artifactStrength[0] * s.artifactWeights[j];
            b.artifactAmounts1[j] *= a * s.artifactStrength[1] * s.artifactWeights[j];
            // Assigned, not multiplied, since the default template holds 0 here and a product
            // would lose the setting.
            b.edgeSmoothingValues[j] = edge * s.edgeSmoothingValues[j];
            b.detailScales[j] *= s.detailScale * s.detailScales[j];
            b.sharpeningAmounts[j] *= h * s.sharpeningAmounts[j] * s.sharpeningChannelWeights[c];
            b.sharpeningModes[j] = s.sharpeningModes[j];
        }
        for (int k = 0; k < 5; ++k) {
            if (c == 0) {
                b.detailRecoveryAmounts[k] *= d * s.detailRecoveryAmount;
            } else {
                b.detailRecoveryAmounts[k] = 0.0f;
            }
        }
        b.sharpeningVariant = s.sharpeningVariant;
        b.directionSet = directionSetFor(colourMode, s.spatialQuality, c);
        b.temporalResidualFactor = residual;
        b.levelCount = levels;
        // One tile size has to suit all three channels, so the largest wins. Mode 1, quality 2 and
        // 3 levels give sets 4, 2, 2: edges 192, 96, 96 yield 192, and margins 128, 16, 16 yield
        // 128.
        out.spatialTileSize = std::max(out.spatialTileSize, spatialTileEdge(b.directionSet, levels));
        out.spatialMargin = std::max(out.spatialMargin, spatialMargin(b.directionSet, levels));
    }
    return out;
}

}  // namespace orvo
