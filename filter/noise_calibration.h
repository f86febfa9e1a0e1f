#pragma once
// How far the noise statistics of 32 x 32 tiles scatter around the whole-plane statistics,
// and the process-wide calibration of that scatter on synthetic white noise.
//
// Even ideal white noise scatters from tile to tile, so the scatter measured on a sample
// is floored by the scatter of a fixed 256 x 256 pseudo-random noise image, analysed once
// per process (calibrateNoiseModel) and kept in two lazily created global objects.
#include <cstdint>

namespace orvo {

struct NoiseParameters;
struct AFT_NoiseParams;
struct GrowingMemoryStack;

// Makes sure the calibration objects are filled. Safe to call from several threads at
// once: only the first computes, the others wait for it.
void calibrateNoiseModel();

// The calibration results (calibrateNoiseModel runs first when needed).
const NoiseParameters& calibrationNoiseParameters();
const AFT_NoiseParams& calibrationDeviations();

// How many times this process has computed the calibration (0 or 1).
int64_t calibrationRunCount();

// Number of 32 x 32 tiles at a 16-sample step that fit in a w x h plane (0 when a side is
// below 32).
int64_t deviationTileCount(int64_t w, int64_t h);

// Scatter of the tile statistics of the w x h plane (row step w) around planeNoise, its
// five-band analysis, into out. An entry whose tile or plane ratio is not measured is
// skipped for that tile. With applyFloor every entry is at least the calibration's.
void measureTileDeviations(const float* plane, int64_t w, int64_t h, const NoiseParameters& planeNoise,
                           AFT_NoiseParams& out, bool applyFloor, GrowingMemoryStack& stack);

// dev(x, y): 10000 when x or y is 0, otherwise max(|x|, |y|) / min(|x|, |y|) - 1.
float ratioDeviation(float x, float y);

}  // namespace orvo
