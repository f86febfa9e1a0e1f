#pragma once
// The engine's noise tables: per channel, frequency level and brightness 0..256 the
// expected noise variance relative to the profile, interpolated from the brightness table;
// and the expected luma noise level of blocks read from them.
#include <cstdint>

#include "filter/brightness_noise_table.h"
#include "filter/noise_profile.h"

namespace orvo {

class FilterEngine;

constexpr int kNoiseTableLevels = 5;
constexpr int kNoiseTableEntries = 257;
using NoiseTables = float[3][kNoiseTableLevels][kNoiseTableEntries];

// tables[c][i][j] := (sigma * factors[c])^2, sigma interpolating the nine brightness slots
// of channel c (level times factor of frequency level i) linearly at brightness j.
void buildNoiseTables(const BrightnessNoiseTable& brightness, const float factors[3], NoiseTables& tables);

// For count blocks with per-channel mean brightness (8-bit scale): the expected noise level
// of each block's luma (R + 2G + B) / 4 at frequency level min(level, 4), relative to the
// profile. A NaN mean reads entry 0; an unmeasured band statistic of the profile takes no
// part in the luma weights, and when none is measured every block gets 1.
void blockNoiseLevelsFrom(const NoiseTables& tables, const NoiseProfile& profile, const float* mean0,
                          const float* mean1, const float* mean2, int64_t count, int64_t level, float* out);

// The engine forms: the tables of the engine's working profile.
void rebuildNoiseTables(FilterEngine& engine, bool useNoiseFactors);
void blockNoiseLevels(const FilterEngine& engine, const float* mean0, const float* mean1, const float* mean2,
                      int64_t count, int64_t level, float* out);
void noiseTablePointers(FilterEngine& engine, float** out0, float** out1, float** out2);

}  // namespace orvo
