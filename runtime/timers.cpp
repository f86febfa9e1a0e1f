/*
 * Reads the platform performance counter and turns the distance between two readings into whole
 * time units; the millisecond and microsecond forms share one conversion and differ only in the
 * factor they pass.
 */
#include "runtime/timers.h"

#include "platform/os_clock.h"

namespace orvo {

bool timerNow(uint64_t& value) {
    value = 0;
    value = os::performanceCounter();
    return true;
}

uint64_t* readPerformanceCounter(uint64_t& value) {
    timerNow(value);
    return &value;
}

int64_t elapsedBetween(uint64_t start, uint64_t end, double unitsPerSecond, uint64_t frequency) {
    if (frequency == 0) return 0;
    // 30,000 ticks at 10,000,000 per second with a factor of 1e3 give 3.
    double units = static_cast<double>(end - start) * unitsPerSecond / static_cast<double>(frequency);
    return static_cast<int64_t>(units);
}

int64_t elapsedMs(uint64_t start) {
    return elapsedBetween(start, os::performanceCounter(), 1e3, os::performanceFrequency());
}

int64_t elapsedUs(uint64_t start) {
    return elapsedBetween(start, os::performanceCounter(), 1e6, os::performanceFrequency());
}

}  // namespace orvo
