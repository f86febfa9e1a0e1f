#pragma once
// Weighted accumulation of square blocks under blend windows, and fixed-size block copies.
// Steps are in bytes. Row-pointer accumulators: rows[y] points to the accumulator row of
// block row y and column (in elements) selects where the block's accumulators start.
#include <cstdint>

namespace orvo {

// rows[y][column + x] += src[y][x] * weights[y * 32 + x] for x, y in 0..31, in signed 16-bit
// arithmetic that wraps. The weight table is contiguous.
void accumulateWeightedBlock8(const uint8_t* src, int64_t srcStep, const int16_t* weights, int16_t* const* rows,
                              int64_t column);
// The same with 16-bit samples, signed 32-bit weights and accumulators (wrapping).
void accumulateWeightedBlock16(const uint16_t* src, int64_t srcStep, const int32_t* weights, int32_t* const* rows,
                               int64_t column);
// The same with float samples, weights and accumulators.
void accumulateWeightedBlockFloat(const float* src, int64_t srcStep, const float* weights, float* const* rows,
                                  int64_t column);

// dst[y][x] += src[y][x] * weights[y * S + x] * k over S x S floats (S = 16 or 32).
void accumulateScaledBlock16x16(const float* src, int64_t srcStep, float* dst, int64_t dstStep, const float* weights,
                                float k);
void accumulateScaledBlock32x32(const float* src, int64_t srcStep, float* dst, int64_t dstStep, const float* weights,
                                float k);

// Copies 8 rows of 32 bytes / 16 rows of 64 bytes.
void copyBlockRows8x32(const uint8_t* src, int64_t srcStep, uint8_t* dst, int64_t dstStep);
void copyBlockRows16x64(const uint8_t* src, int64_t srcStep, uint8_t* dst, int64_t dstStep);

}  // namespace orvo
