#pragma once
// The performance counter: CLOCK_MONOTONIC in nanoseconds.
#include <cstdint>

namespace orvo::os {

constexpr uint64_t kPerformanceFrequency = 1000000000ull;

uint64_t performanceCounter();
inline uint64_t performanceFrequency() { return kPerformanceFrequency; }

}  // namespace orvo::os
