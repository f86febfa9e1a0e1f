#pragma once
// AVX forms of the luma/chroma transforms (whole 8-sample steps from index 0; they return
// the index reached). aligned: all six planes are 32-byte aligned.
#include <cstdint>

namespace orvo::detail {

int64_t rgbToLumaChromaAvx(const float* r, const float* g, const float* b, float* y, float* u, float* v, int64_t n);
int64_t lumaChromaToRgbAvxAligned(const float* y, const float* u, const float* v, float* r, float* g, float* b,
                                  int64_t n);

}  // namespace orvo::detail
