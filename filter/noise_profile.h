#pragma once
// The noise profile block: six plane analyses, three tile-deviation records and the
// summary values of the sample. It is copied, hashed and byte-swapped as a whole, so its
// layout is fixed byte by byte.
#include <cstddef>
#include <cstdint>

#include "filter/noise_parameters.h"

namespace orvo {

// How far the tile-wise analysis of a plane scatters around the whole-plane analysis:
// each entry is the RMS over all tiles of the deviation between a tile ratio and the
// whole-plane ratio.
//   0      bandRmsQ99[1] / bandRmsQ99[0]
//   1-16   directionalQ99[2][0][d] / residualQ99[2][0] (d < 8 used)
//   17-32  directionalQ99[2][1][d] / residualQ99[2][1] (d < 8 used)
//   33-40  bandRmsVariation[0][k];  41-48 bandRmsVariation[1][k]
//   49, 50 bandMeanRms[b] / bandRmsQ99[b] for bands 0, 1
struct AFT_NoiseParams {
    float values[51];
};
static_assert(sizeof(AFT_NoiseParams) == 204);

constexpr int kProfilePlanes = 6;  // 0..2 the sample's planes, 3..5 after the colour transform
constexpr int kMotionStatistics = 32;

struct NoiseProfile {
    // Forward colour transform used for planes 3..5: 0 identity, 1 luma/chroma,
    // 2 mean/difference.
    uint32_t colourMode;
    NoiseParameters planeNoise[kProfilePlanes];
    AFT_NoiseParams planeDeviations[3];
    float motionStatistics[kMotionStatistics];  // block-matching statistics per pyramid level
    float sampleMeans[3];                       // per sample plane, on the 8-bit scale
    uint8_t profileValid;                       // 1 once the block has been built
    uint8_t unused[3];
    int32_t sizeClass;  // how many of the sizes 16, 32, 64, 128, 256 the sample's shorter side reaches
    uint32_t spare;

    // Every plane analysis at its initial values, not valid, colour mode 1. The deviation
    // records, motion statistics and means are zeroed too, so that a hash of a fresh
    // block never reads indeterminate bytes.
    NoiseProfile();
};

static_assert(sizeof(NoiseProfile) == 48888);
static_assert(offsetof(NoiseProfile, planeNoise) == 4);
static_assert(offsetof(NoiseProfile, planeDeviations) == 48124);
static_assert(offsetof(NoiseProfile, motionStatistics) == 48736);
static_assert(offsetof(NoiseProfile, sampleMeans) == 48864);
static_assert(offsetof(NoiseProfile, profileValid) == 48876);
static_assert(offsetof(NoiseProfile, sizeClass) == 48880);
static_assert(offsetof(NoiseProfile, spare) == 48884);

}  // namespace orvo
