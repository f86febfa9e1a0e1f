#pragma once
// Colour representations of three float planes, selected by colourMode:
//   0 the three channels as they are,
//   1 luma with two colour differences (Y, U, V),
//   2 the channel mean with two differences.
// Three planes in (sources, in channel order), three out, n samples each; n <= 0 does
// nothing. The variance matrices carry per-channel noise variances through a transform.
#include <cstdint>

namespace orvo {

// Y = 0.2989 R + 0.5866 G + 0.1145 B; U = (R - Y) 0.713165; V = (B - Y) 0.5646527.
void rgbToLumaChroma(const float* r, const float* g, const float* b, float* y, float* u, float* v, int64_t n);
// R = Y + 1.4022 U; G = Y - 0.3456 V - 0.7145 U; B = Y + 1.771 V.
void lumaChromaToRgb(const float* y, const float* u, const float* v, float* r, float* g, float* b, int64_t n);
// M = (G + R + B) / 3; U = (R - M) 0.75; V = (B - M) 0.75.
void rgbToMeanDiff(const float* r, const float* g, const float* b, float* m, float* u, float* v, int64_t n);
// R = M + 4U / 3; G = M - 4(U + V) / 3; B = M + 4V / 3.
void meanDiffToRgb(const float* m, const float* u, const float* v, float* r, float* g, float* b, int64_t n);

// The transform of colourMode (0..2; any other mode is a fatal check). Mode 0 copies.
void colourForward(int32_t colourMode, const float* s0, const float* s1, const float* s2, float* d0, float* d1,
                   float* d2, int64_t n);
void colourInverse(int32_t colourMode, const float* s0, const float* s1, const float* s2, float* d0, float* d1,
                   float* d2, int64_t n);

// 3 x 3 variance matrices, row by row through nine out-pointers: row i holds the weights of
// destination channel i over source channels 0, 1, 2. Forward: rows Y, U, V over R, G, B;
// inverse: rows R, G, B over Y, U, V.
void forwardVarianceMatrix(int32_t colourMode, float* m00, float* m01, float* m02, float* m10, float* m11,
                           float* m12, float* m20, float* m21, float* m22);
void inverseVarianceMatrix(int32_t colourMode, float* m00, float* m01, float* m02, float* m10, float* m11,
                           float* m12, float* m20, float* m21, float* m22);

// One gray plane from three: mode 0 the middle plane, mode 1 the luma weights, mode 2 the
// channel mean (p2 + (p1 + p0)) * 0.33333334.
void grayPlane(int32_t colourMode, const float* p0, const float* p1, const float* p2, float* dst, int64_t n);

}  // namespace orvo
