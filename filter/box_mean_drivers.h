#pragma once
// Box means of a whole dense float plane (row step = width) along its rows or down its
// columns. They pick the row or column kernel by plane size, radius and processor
// features, and handle windows longer than the plane themselves.
//
// dst[y][x] = (1 / (2r + 1)) * the sum of the 2r + 1 samples centred on (x, y) along the
// row (or column); samples outside the plane are 0 with zeroPad and the nearest edge
// sample otherwise. The divisor is always 2r + 1. src and dst must not overlap; r >= 1
// (radius 0 is a copy, which the callers do).
#include <cstdint>

#include "filter/angle_line_table.h"

namespace orvo {

// Only width and height of geometry are read.
void boxMeanRows(const AngleLineTable& geometry, const float* src, float* dst, int64_t r,
                 bool zeroPad);
void boxMeanColumns(const AngleLineTable& geometry, const float* src, float* dst, int64_t r,
                    bool zeroPad);

// Whether the processor and the current path choice allow the AVX2 and the AVX kernels.
bool avx2KernelsUsable();
bool avxKernelsUsable();
bool avx2FmaKernelsUsable();

}  // namespace orvo
