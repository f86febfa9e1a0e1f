#pragma once
// Synthetic scenes and measures for the still-render tests: a piecewise-smooth scene with
// known step edges, reproducible Gaussian noise, PSNR, a plain box blur and plane
// statistics. Planes are w x h floats on the 8-bit scale.
#include <cstdint>
#include <vector>

namespace orvo::test {

using Plane = std::vector<float>;

// Smooth gradients and flat patches separated by vertical step edges at the columns
// sceneEdgeColumns() returns (each with a known step over every row), all in 40..210.
Plane piecewiseSmoothScene(int64_t w, int64_t h, int channel);
std::vector<int64_t> sceneEdgeColumns(int64_t w);

// clean + N(0, sigma^2), from a fixed seed (Box-Muller over a 64-bit LCG).
Plane addGaussianNoise(const Plane& clean, float sigma, uint64_t seed);

double psnr(const Plane& a, const Plane& b, int64_t w, int64_t h, int64_t border);
// Standard deviation of the plane inside the rectangle [x0, x1) x [y0, y1).
double regionStdDev(const Plane& p, int64_t w, int64_t x0, int64_t y0, int64_t x1, int64_t y1);
// Mean signed step p[y][x] - p[y][x - 1] over the rows of the edge columns, divided by the
// clean scene's step: 1 keeps the edge, 1 / (2r + 1) is a box blur's.
double edgeContrastKept(const Plane& p, const Plane& clean, int64_t w, int64_t h);
// (2r + 1)^2 box mean with the edge sample repeated.
Plane boxBlur(const Plane& p, int64_t w, int64_t h, int r);

// Rounds and clamps to 0..255.
std::vector<uint8_t> toBytes(const Plane& p);

}  // namespace orvo::test
