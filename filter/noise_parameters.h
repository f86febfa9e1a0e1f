#pragma once
// The noise analysis of one float plane: 2,005 32-bit words of statistics per band,
// analysis set and direction, filled by the multi-scale plane analysis and read by every
// filter stage.
//
// Value conventions of the statistics (words 0..1304):
//  - kNotMeasured (-1e6) means not measured; readers skip the entry;
//  - a positive value is measured (at least 1e-6);
//  - any other negative value is an estimate carried over from the next finer band;
//    readers take its magnitude.
#include <cstddef>
#include <cstdint>

namespace orvo {

constexpr float kNotMeasured = -1e6f;  // bit pattern 0xC9742400
constexpr float kMinMeasured = 1e-6f;  // smallest magnitude of a measured or estimated value

constexpr int kNoiseBands = 5;       // band 0 is the finest
constexpr int kNoiseSets = 5;        // analysis sets 0..4 of the direction-set table
constexpr int kNoiseDirections = 16;
constexpr int kVariationReductions = 8;
constexpr int kPatternPasses = 8;

struct NoiseParameters;
// Sets every word to its initial value: statistics not measured, pattern scores and
// measures -1.0, pattern offsets all bits set.
void resetNoiseParameters(NoiseParameters& p);

struct NoiseParameters {
    float bandMeanRms[kNoiseBands];                        // words 0-4
    float bandRmsQ99[kNoiseBands];                         // 5-9
    float bandRmsMedian[kNoiseBands];                      // 10-14
    float bandRmsVariation[kNoiseBands][kVariationReductions];  // 15-54
    float smoothResidualQ99[kNoiseSets][kNoiseBands];      // 55-79, stage A
    float directionalQ99[kNoiseSets][kNoiseBands][kNoiseDirections];  // 80-479, stage B
    float residualQ99[kNoiseSets][kNoiseBands];            // 480-504, stage C
    float pairDirectionalQ99[kNoiseSets][kNoiseBands][kNoiseDirections];      // 505-904, D
    float pairWideDirectionalQ99[kNoiseSets][kNoiseBands][kNoiseDirections];  // 905-1304, E
    float patternScores[kNoiseBands][kPatternPasses];      // 1305-1344
    // Per band and pass 16 words; the first 48 bytes hold 24 signed (dx, dy) byte pairs.
    int8_t patternOffsets[kNoiseBands][kPatternPasses][64];  // 1345-1984
    float patternMeasures[4][kNoiseBands];                 // 1985-2004

    NoiseParameters() { resetNoiseParameters(*this); }
};

static_assert(sizeof(NoiseParameters) == 8020, "NoiseParameters is 2,005 words");
static_assert(offsetof(NoiseParameters, directionalQ99) == 80 * 4);
static_assert(offsetof(NoiseParameters, residualQ99) == 480 * 4);
static_assert(offsetof(NoiseParameters, pairDirectionalQ99) == 505 * 4);
static_assert(offsetof(NoiseParameters, pairWideDirectionalQ99) == 905 * 4);
static_assert(offsetof(NoiseParameters, patternScores) == 1305 * 4);
static_assert(offsetof(NoiseParameters, patternOffsets) == 1345 * 4);
static_assert(offsetof(NoiseParameters, patternMeasures) == 1985 * 4);

// Multiplies every statistic of band b that is not kNotMeasured by factor, keeping its
// sign (measured or estimated) and clamping its magnitude to at least kMinMeasured.
// The pattern words and bandRmsVariation are not touched. b must be 0..4.
void scaleNoiseParameters(NoiseParameters& p, int b, float factor);

// One statistic scaled as scaleNoiseParameters does it.
float scaleNoiseValue(float v, float factor);

}  // namespace orvo
