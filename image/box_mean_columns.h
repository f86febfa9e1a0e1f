#pragma once
// Vertical running box mean of 8-bit columns, subtracted from the destination (the
// high-pass step of the motion compensator's pyramid). Rows of src and dst lie step bytes
// apart; src rows -r .. rows - 1 + r are read.
#include <cstdint>

namespace orvo {

// For each of 16 (8x16) or 32 (8x32) columns and each output row y:
//   dst[x] = clamp(((S * (65536 / (2r + 1))) >> 16) + 128 - dst[x], 0, 255)
// with S the 16-bit sum of src rows y - r .. y + r (signed high product). r outside 1..63 is
// a fatal check (the sum and the factor must fit in 16 bits). The 8x32 form uses AVX2 when
// the processor has it.
void boxMeanColumns8x16(const uint8_t* src, uint8_t* dst, int64_t step, int64_t rows, int r);
void boxMeanColumns8x32(const uint8_t* src, uint8_t* dst, int64_t step, int64_t rows, int r);
// The same formula for one column: what callers use for the columns left over.
void boxMeanColumns8x1(const uint8_t* src, uint8_t* dst, int64_t step, int64_t rows, int r);

}  // namespace orvo
