#pragma once
// Separable box mean and local RMS of a whole dense float plane.
//
// Both take the addresses of two buffer pointers, dst and tmp, each a plane of the
// geometry's size. On the radius-1 strip path, when src is *dst, the two pointers are
// exchanged first so that the result lands in the other buffer: the caller always reads the
// result from *dst and must not assume which buffer that is. tmp is scratch. With zeroPad
// samples outside the plane count as 0 (divisor 2r + 1); otherwise they repeat the edge.
#include <cstdint>

#include "filter/angle_line_table.h"

namespace orvo {

// Box mean of radius r along rows, then columns. src may be *dst, not *tmp. r = 0 copies.
void boxMeanPlane(const AngleLineTable& geometry, const float* src, float** dst, float** tmp,
                  int64_t r, bool zeroPad);

// k * sqrt(|box mean of src^2 of radius r|). src may be *dst or *tmp.
void boxRmsPlane(const AngleLineTable& geometry, const float* src, float** dst, float** tmp,
                 float k, int64_t r, bool zeroPad);

}  // namespace orvo
