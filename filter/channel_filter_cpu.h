#pragma once
// The CPU channel filter: denoises one colour channel of one float tile. The channel is
// split into a Laplacian pyramid of 3 to 5 bands; the bands are filtered from the
// coarsest to the finest by the level filter, each measured in units of its expected
// local noise; the corrections of all levels are accumulated into one plane (carried to
// the next finer resolution by the same doubling that built the pyramid) and added to the
// input. The coarsest low-pass level itself is never changed.
#include <cstdint>

namespace orvo {

class TerminateNotifier;
struct ChannelParams;
struct NoiseParameters;
struct PyramidLayout;
struct GrowingMemoryStack;

// The part of the tile whose result is kept: origin (ox, oy) inside the tile, size iw x ih.
struct InnerRect {
    int64_t oy, ox, iw, ih;
};

// The part of one pyramid level that is filtered: the inner rectangle at that level's
// resolution widened by the set's region margin and clipped to the level. partial is 1
// when the part is smaller than the whole level.
struct LevelRegion {
    int64_t y0, x0, width, height;
    uint8_t partial;
};

// Fills the five entries for levels 0..4 of layout. The inner rectangle's first and last
// coordinates are halved separately from level to level; margin stays the same in samples
// of every level.
void levelRegions(LevelRegion regions[5], const PyramidLayout& layout, const InnerRect& inner, int64_t margin);

// src and dst are w x h floats (dst is scratch until the last step; src is not modified);
// noiseMaps holds the channel's noise-level maps at the pyramid layout offsets of w x h.
// On cancellation (asked after each level) the call returns at once and dst is undefined.
void filterChannelCpu(TerminateNotifier* notifier, const float* src, float* dst, const float* noiseMaps, int64_t w,
                      int64_t h, const InnerRect& inner, const ChannelParams& params,
                      const NoiseParameters& noiseParams, GrowingMemoryStack& stack);

}  // namespace orvo
