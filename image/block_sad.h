#pragma once
// Sums of absolute differences of 8-bit blocks for the motion search. Both blocks share one
// row step in bytes; rows need not be contiguous.
#include <cstdint>

namespace orvo {

// Sum of |a - b| over 16 x 16 bytes (0 .. 65280).
uint16_t blockSad16x16(const uint8_t* a, const uint8_t* b, int64_t step);
// The same, prefetching the 32 bytes that follow each row of a.
uint16_t blockSad16x16Prefetch(const uint8_t* a, const uint8_t* b, int64_t step);
// Writes SAD(c1, ref) and SAD(c2, ref) to out[0] and out[1]; returns 1 when the second is
// strictly smaller, else 0 (a tie keeps c1).
int blockSad16x16Pair(const uint8_t* c1, const uint8_t* c2, const uint8_t* ref, int64_t step, uint32_t* out);

// Sum of |a - b| over 32 x 32 bytes (0 .. 261120).
uint32_t blockSad32x32(const uint8_t* a, const uint8_t* b, int64_t step);
uint32_t blockSad32x32Prefetch(const uint8_t* a, const uint8_t* b, int64_t step);
int blockSad32x32Pair(const uint8_t* c1, const uint8_t* c2, const uint8_t* ref, int64_t step, uint32_t* out);

}  // namespace orvo
