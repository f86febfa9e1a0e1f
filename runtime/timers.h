#pragma once
// The high-resolution timer: performance-counter values and elapsed times.
#include <cstdint>

namespace orvo {

// Sets value to 0, then to the performance counter; returns whether the counter was read.
bool timerNow(uint64_t& value);
// The same, returning the value's address.
uint64_t* readPerformanceCounter(uint64_t& value);

// Milliseconds and microseconds since a performance-counter value: (now - start) x 1000
// (x 1,000,000) / frequency in double precision from the unsigned difference, truncated
// towards zero; 0 when the frequency cannot be read.
int64_t elapsedMs(uint64_t start);
int64_t elapsedUs(uint64_t start);

// The same from two counter values (for tests and for callers with their own end value).
int64_t elapsedBetween(uint64_t start, uint64_t end, double unitsPerSecond, uint64_t frequency);

}  // namespace orvo
