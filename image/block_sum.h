#pragma once
// Sums of square blocks (block means of the motion compensator); rows lie step bytes apart.
#include <cstdint>

namespace orvo {

// Sum of the 256 bytes of a 16 x 16 block (0 .. 65280).
uint16_t blockSum16x16U8(const uint8_t* block, int64_t step);
// Sum of the 256 unsigned 16-bit samples of a 16 x 16 block.
uint32_t blockSum16x16U16(const uint16_t* block, int64_t step);
// Sums of 16 x 16 and 32 x 32 floats; the vector forms add in a few interleaved
// accumulators, so the result may differ from a row-by-row sum in the last bits.
float blockSum16x16Float(const float* block, int64_t step);
float blockSum32x32Float(const float* block, int64_t step);

}  // namespace orvo
