/*
 * Folds the monotonic clock into one nanosecond count: 2 s and 5 ns give 2000000005.
 */
#include "platform/os_clock.h"

#include <time.h>

namespace orvo::os {

uint64_t performanceCounter() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * kPerformanceFrequency + static_cast<uint64_t>(ts.tv_nsec);
}

}  // namespace orvo::os
