#pragma once
// Conversion of rows of samples between the three sample types of an image
// (0 8-bit, 1 16-bit, 2 float on the 8-bit scale). Steps are in bytes.
#include <cstdint>

namespace orvo {

enum SampleType : int32_t { kSample8 = 0, kSample16 = 1, kSampleFloat = 2 };

// Bytes per sample of each type code.
constexpr int64_t kBytesPerSample[3] = {1, 2, 4};

// Converts height rows of width samples:
//   8 -> 16: x << 8;  16 -> 8: x >> 8;  8 -> float: x;  16 -> float: x * (float nearest 1/257);
//   float -> 8: rounded (ties to even), clamped to 0..255;
//   float -> 16: round(x * 257), clamped to 0..65535 (clamped in float first: NaN gives 0);
//   same type: a copy, in one block when both steps equal the row size; float copies use
//   copyMode (runtime/byte_ops.h), all others mode 0.
// Nothing happens for width or height <= 0 or a type code outside 0..2.
void convertSampleRows(const void* src, int32_t srcType, int64_t srcStep, void* dst, int32_t dstType,
                       int64_t dstStep, int64_t width, int64_t height, int copyMode);

// Float rows to 8-bit (dithered from the shared dither table, a new row and phase per row)
// or 16-bit (two dither bits per sample, samples of a row from the last to the first), or
// copied for type 2. Any other type does nothing.
void convertFloatRowsDithered(const float* src, int64_t srcStep, void* dst, int32_t dstType, int64_t dstStep,
                              int64_t width, int64_t height);

}  // namespace orvo
