#pragma once
// The x-quantile of an array of floats without sorting it.
//
// A threshold search (one counting pass per step, no allocation) gives the empirical
// quantile; small arrays (n <= 49) interpolate it between two neighbouring sample values.
// Because neighbouring local RMS values are strongly correlated, the caller states how
// many samples make one independent sample (samplesPerIndependent); with gaussianFloor
// and too few independent samples for the empirical quantile to be trusted, the result is
// floored by a Gaussian model mu + z sigma corr(m).
#include <cstdint>

namespace orvo {

// values: n floats; x: the quantile fraction (x >= 1 gives the maximum); gaussOut, when
// not null, receives the Gaussian-model estimate. A constant array returns its value
// (gaussOut untouched); n <= 0 returns 0; samplesPerIndependent below 1 counts as 1.
float approximateQuantile(const float* values, float x, float* gaussOut, bool gaussianFloor,
                          int64_t samplesPerIndependent, int64_t n);

}  // namespace orvo
