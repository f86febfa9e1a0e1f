#pragma once
// Box means of radius r over float planes (a row pass and a column pass), 3-tap row means,
// 3 x 3 box means and RMS values on vertical strips of 4 or 8 columns, the per-column
// maximum over a stack of planes and the 8-wide best-match update.
//
// Strides are in floats. zeroPad: samples outside the plane count as 0; otherwise they
// repeat the nearest edge sample. The window normalisation is the single-precision value
// 1 / (2r + 1). Each operation runs its widest vector path the processor offers (simdPath())
// and has a scalar path with the same operations in the same order. No pointer needs any
// alignment. dst never overlaps src (the filters read samples they have passed).
#include <cstdint>

namespace orvo {

// Box mean of radius r >= 0 down 1, 4, 8 or 16 adjacent columns of rows samples each (a
// window taller than the column is padded as well). The running sum is single precision.
void boxFilterVert1(const float* src, float* dst, int64_t stride, int64_t rows, int r, bool zeroPad);
void boxFilterVert4(const float* src, float* dst, int64_t stride, int64_t rows, int r, bool zeroPad);
void boxFilterVert8(const float* src, float* dst, int64_t stride, int64_t rows, int r, bool zeroPad);
void boxFilterVert16(const float* src, float* dst, int64_t stride, int64_t rows, int r, bool zeroPad);

// Box mean of radius r >= 0 along one row of length samples, as a running mean.
void boxFilterRow(const float* src, float* dst, int64_t length, int r, bool zeroPad);
// The same along two rows; the second starts length floats after the first in src and dst.
void boxFilterRow2(const float* src, float* dst, int64_t length, int r, bool zeroPad);

// (left + centre + right) * 0.33333334 along each of rows consecutive rows of width floats
// (any width >= 1). The two names are the SSE and the AVX forms; both give the same values.
void average3HorizSse(const float* src, float* dst, int64_t width, int64_t rows, bool zeroPad);
void average3HorizAvx(const float* src, float* dst, int64_t width, int64_t rows, bool zeroPad);

// 3 x 3 box mean over a strip of 8 (resp. 4) columns and all rows; src and dst point to the
// strip's top-left sample and share the stride. The column left of the strip is read from
// the plane unless atLeftEdge, the column right of it unless atRightEdge; at an edge the
// zeroPad rule applies.
void boxMean3x3Strip8(const float* src, float* dst, int64_t stride, int64_t rows, bool zeroPad, bool atLeftEdge,
                      bool atRightEdge);
void boxMean3x3Strip4(const float* src, float* dst, int64_t stride, int64_t rows, bool zeroPad, bool atLeftEdge,
                      bool atRightEdge);

// k * sqrt(mean of the squares over the 3 x 3 window), by the reciprocal-square-root
// approximation on the vector paths; strips as above.
void boxRms3x3Strip8(const float* src, float* dst, float k, int64_t stride, int64_t rows, bool zeroPad,
                     bool atLeftEdge, bool atRightEdge);
void boxRms3x3Strip4(const float* src, float* dst, float k, int64_t stride, int64_t rows, bool zeroPad,
                     bool atLeftEdge, bool atRightEdge);

// For each of columns columns, over planes (1..256) planes stacked stride floats apart:
// maxOut[x] = the greatest value, indexOut[x] = the number of the plane holding it; ties go
// to the later plane.
void columnArgMax(const float* src, uint8_t* indexOut, float* maxOut, int64_t columns, int64_t stride,
                  int planes);

// For each element j < n, with tables v and w of 256 rows of L floats (row k for index
// byte k, L >= n):
//   score = (a[j] * b[j] + 1) * w[y[j] * L + j]
//   if s[j] < score: s[j] = score, t[j] = v[y[j] * L + j]; else t[j] = v[x[j] * L + j]
//   when carry: b[j] = a[j] and y[j] = x[j].
// Runs 8 elements per step with AVX2 gathers; any n works.
void bestMatchUpdate8(const float* a, float* b, const uint8_t* x, uint8_t* y, float* t, float* s, const float* v,
                      const float* w, bool carry, int64_t L, int64_t n);

}  // namespace orvo
