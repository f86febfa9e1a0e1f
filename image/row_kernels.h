#pragma once
// Row kernels of the motion compensator and the temporal stage: the 1-2-1 combination of
// three rows into an 8-bit luma row, products that normalise accumulated sums, and the
// 3-sample mean of a byte row. n <= 0 writes nothing.
#include <cstdint>

namespace orvo {

// dst[i] = (a[i] + 2 b[i] + c[i]) / 4, rounding down.
void combine121U8(const uint8_t* a, const uint8_t* b, const uint8_t* c, uint8_t* dst, int64_t n);
// dst[i] = (a[i] + 2 b[i] + c[i]) / 1024, rounding down (at most 255), from 16-bit rows.
void combine121U16To8(const uint16_t* a, const uint16_t* b, const uint16_t* c, uint8_t* dst, int64_t n);
// dst[i] = ((a[i] + b[i]) + b[i] + c[i]) * 0.25 rounded to nearest even and clamped to
// 0..255 (in float first: NaN gives 0); the scalar tail adds (2 b + a) + c.
void combine121FloatTo8(const float* a, const float* b, const float* c, uint8_t* dst, int64_t n);

// dst[i] = (a[i] * b[i]) >> 16 into bytes. The vector forms take the signed high product and
// saturate to 0..255, the scalar tail keeps the low 8 bits: they agree for inputs below 32768
// whose shifted product is at most 255, which is what the callers pass.
void multiplyHighU16To8(const uint16_t* a, const uint16_t* b, uint8_t* dst, int64_t n);
// dst[i] = low 16 bits of (a[i] * b[i]) >> 32, from the 64-bit product.
void multiplyHighU32To16(const uint32_t* a, const uint32_t* b, uint16_t* dst, int64_t n);
// dst[i] = a[i] * b[i]; streaming stores when dst is aligned (fenced before returning).
void multiplyRowsFloat(const float* a, const float* b, float* dst, int64_t n);

// dst[i] = ((src[i - 1] + src[i] + src[i + 1]) * 21845) >> 16: reads src[-1] and src[n].
void meanRow3U8(const uint8_t* src, uint8_t* dst, int64_t n);

}  // namespace orvo
