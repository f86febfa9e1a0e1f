#pragma once
// The wide forms of the sample row conversions, built in their own instruction-set files.
// Each runs whole steps from index 0 and returns the index it reached.
#include <cstdint>

namespace orvo::detail {

int64_t floatToBytesAvx(const float* src, uint8_t* dst, int64_t n);
int64_t affineFloatToBytesFma(const float* src, float k1, float k0, uint8_t* dst, int64_t n);

}  // namespace orvo::detail
