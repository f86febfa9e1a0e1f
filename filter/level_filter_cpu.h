#pragma once
// The level filter of the CPU channel filter: one band of a channel's pyramid, already
// divided by its expected local noise, in; its correction (minus a share of the part
// that is noise, plus optional sharpening), in the same noise units, out.
//
// The noise estimate is built by smoothing along the digital lines of up to 16
// directions, choosing per pixel the direction with the strongest response relative to
// the profile's statistics for this direction set, band and direction, and keeping as
// noise what the chosen directional structure does not explain. Up to three direction
// stages run with growing radii (B, D, E); a final stage A keeps structure that stands
// out of the local noise. The channel filter calls it once per level, coarsest first, and
// carries the planes Q, P, V and Y from level to level.
#include <cstdint>

namespace orvo {

class TerminateNotifier;
struct ChannelParams;
struct NoiseParameters;
struct GrowingMemoryStack;

// Arguments, n = rw * rh:
//   notifier    asked for cancellation between stages (may be null)
//   U           the normalised band (read only)
//   Rin         1 / (1e-4 + noise level) per pixel
//   out         the level's correction; may be the buffer of Rin (read before written)
//   lv          pyramid level 0..4 (0 = finest)
//   Q           guide plane from the coarser level (sets with normalizeFirst), or null
//   P           pattern plane from the coarser level (pattern pass on), or null
//   V           direction weight plane from the coarser level; written (for the next
//               finer level) at every level but the finest
//   Y           direction map (byte per pixel) from the coarser level; written like V
// On cancellation out and the carried planes are undefined.
void filterLevelCpu(TerminateNotifier* notifier, const float* U, const float* Rin, float* out, int64_t rw,
                    int64_t rh, int lv, const ChannelParams& params, const NoiseParameters& noiseParams, float* Q,
                    float* P, float* V, uint8_t* Y, GrowingMemoryStack& stack);

}  // namespace orvo
