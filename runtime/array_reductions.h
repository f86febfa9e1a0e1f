#pragma once
// Reductions and searches over float and int32 arrays, with AVX, SSE and scalar paths
// chosen at every call from simdPath() (see runtime/float_array_ops.h). Counts are signed
// 64-bit; a count of zero or less reads nothing. No pointer needs any alignment.
#include <cstdint>

namespace orvo {

// Writes the least and the greatest element. The search starts from +3.4028235e38 and
// -3.4028235e38, so n <= 0 writes those two values. NaN elements are skipped.
void minMaxArray(const float* src, float* outMin, float* outMax, int64_t n);

// Mean of the elements, summed in chunks of 2048 in single precision and across chunks in
// double; written through outMean (when not null) and returned. 0 for n <= 0.
float meanArray(const float* src, float* outMean, int64_t n);

// sqrt(sum((x - mean)^2) / n), summed as meanArray; written through outDev (when not
// null) and returned. 0 for n <= 0.
float stdDevAbout(const float* src, float mean, float* outDev, int64_t n);

// sqrt(sum((x - mean)^2) / 1024) over a block of 32 rows of 32 floats, rows rowStepBytes
// apart.
float rmsBlock32(const float* block, int64_t rowStepBytes, float mean);

// Number of elements x <= t (NaN never counts), written through outCount; 0 for n <= 0.
void countAtMostArray(const float* src, float t, int64_t* outCount, int64_t n);

// Number of signed 32-bit elements x <= t (resp. x >= t), computed as n minus the number
// of elements on the other side and returned as a 32-bit value.
int32_t countAtMostInts(const int32_t* src, int32_t t, int64_t n);
int32_t countAtLeastInts(const int32_t* src, int32_t t, int64_t n);

// The greatest element not above bound; bound + 1 (wrapping) when none qualifies.
int32_t maxAtMostArray(const int32_t* src, int32_t bound, int64_t n);
// The least element not below bound; bound - 1 (wrapping) when none qualifies.
int32_t minAtLeastArray(const int32_t* src, int32_t bound, int64_t n);

}  // namespace orvo
