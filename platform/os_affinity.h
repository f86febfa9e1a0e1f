#pragma once
// Processor affinity: which CPUs the process may run on, and pinning a thread to a set.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/os_thread.h"

namespace orvo::os {

// The CPU numbers of the calling thread's affinity mask (at start-up: the process mask),
// ascending. Empty when the system does not answer.
std::vector<int> processAffinityCpus();

// Restricts the thread to the given CPUs. Returns false when the system refuses.
bool setThreadAffinity(const OsThread& thread, const int32_t* cpus, size_t count);

// The number of processors online (at least 1).
int64_t onlineCpuCount();

// The CPU the calling thread runs on now, or -1.
int currentCpu();

}  // namespace orvo::os
