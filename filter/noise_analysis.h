#pragma once
// Multi-scale noise analysis of one float plane.
//
// The plane is split into a pyramid of up to five bands (finest first). For every band the
// local RMS map gives the base statistics (mean, 0.99 and 0.5 quantiles, coefficients of
// variation); then, for each selected direction set, directional smoothings of the sizes
// the filter uses are measured on the band (stages B, C and A), on the band plus the
// upsampled next band (stage D) and with the wider radius of group E (stage E). A band too
// small for a statistic leaves it not measured (band 0) or carries an estimate from the
// next finer band (later bands, stored negative).
#include <cstdint>

namespace orvo {

struct NoiseParameters;
struct GrowingMemoryStack;

// Largest side of a plane that the directional stages accept (the line tables hold 512
// steps per line and 1,024 lines).
constexpr int64_t kMaxAnalysisSide = 512;

// Fills record from the w x h plane (row step w; not modified). bandCount 1..5; set -1
// analyses sets 0..4, 0..4 only that set. The scratch is one frame of stack, popped on
// return. Sizes out of range (bandCount, set, a side above kMaxAnalysisSide when a set
// with directions is analysed) are fatal checks.
void analyzeNoisePlane(const float* plane, int64_t w, int64_t h, NoiseParameters& record,
                       int64_t bandCount, int64_t set, GrowingMemoryStack& stack);

// Coefficients of variation of a w x h map at up to eight successive 2 x 2 reductions:
// out[i] = RMS deviation from the map's mean / mean, while the reduced map has more than 3
// samples and the mean is not 0. Entries after the last computed one are kept. scratch
// holds variationScratchFloats(w, h) floats.
void variationSeries(const float* map, float* scratch, float out[8], int64_t w, int64_t h);
int64_t variationScratchFloats(int64_t w, int64_t h);

// The inner region of a band of wb x hb samples for a border cap and a minimum area: the
// borders are at most cap and at most (side - 1) / 2; while the area is below minArea and
// a border is not zero, each non-zero border shrinks by one. degraded: a border was
// limited or shrunk (the band is too small to measure the statistic).
struct BandRegion {
    int64_t x0, y0, width, height;
    bool degraded;
};
BandRegion bandRegion(int64_t wb, int64_t hb, int64_t cap, int64_t minArea);

}  // namespace orvo
