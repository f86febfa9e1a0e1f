#pragma once
// Per-pixel noise-level maps of a tile: for each pyramid level, the expected noise of
// each colour-transformed channel relative to the profile, from the brightness of the
// tile's three planes and the engine's per-channel noise tables.
#include <cstdint>

namespace orvo {

class FilterEngine;
struct GrowingMemoryStack;

// c0, c1, c2: the tile's three planes (w x h floats on the 8-bit scale, in the profile's
// sample channels). factor: an optional w x h map that multiplies every output (null for
// none). For level i = 0..count-1 (band firstLevel + i of the profile) the requested
// outputs (out0..out2, each may be null) receive the map of transformed channel k at the
// offset of level i in the pyramid layout of w x h:
//   out_k = sqrt( sum_c w_kc q_c^2 N_c[v_c] / sum_c w_kc q_c^2 )
// with w the forward variance weights of the profile's colour mode, q_c the 0.99-quantile
// noise of the band in channel c, N_c the channel's noise table of the band and v_c the
// pixel's value rounded and clamped to 0..255.
void noiseLevelMaps(const FilterEngine& engine, const float* c0, const float* c1, const float* c2, int64_t w,
                    int64_t h, const float* factor, float* out0, float* out1, float* out2, int firstLevel, int count,
                    GrowingMemoryStack& stack);

}  // namespace orvo
