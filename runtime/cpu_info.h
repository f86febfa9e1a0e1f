#pragma once
// The program's view of the processor: topology, worker counts and instruction-set flags.
// Written once by detectCPU() before any worker thread exists; workerThreadCount is
// changed by the benchmark between combinations.
#include <atomic>
#include <cstdint>

#include <string>

#include "runtime/cpu_features.h"
#include "runtime/cpu_topology.h"

namespace orvo {

struct CpuDescription {
    int64_t physicalCoreCount = 1;
    int64_t logicalProcessorCount = 1;
    std::atomic<int64_t> workerThreadCount{1};
    std::atomic<int64_t> analysisThreadCount{1};
    int64_t groupCount = 1;
    int64_t groupSizes[kMaxProcessorGroups] = {1};
    uint64_t groupMasks[kMaxProcessorGroups] = {1};
    // The system's CPU numbers of each group (groupSizes[i] entries), for pinning threads.
    int32_t groupCpus[kMaxProcessorGroups][kMaxGroupProcessors] = {};
    uint16_t homeGroup = 0;
    bool hasGroupAffinity = false;  // threads can be placed in a group (more than one group)
    uint8_t sse41 = 0;
    uint8_t avx = 0;
    uint8_t avx2 = 0;
    uint8_t fma = 0;
    char brand[49] = {};
};

// The process-wide CPU description.
CpuDescription& cpuInfo();

// Fills cpuInfo() from the processor identification and the operating system's topology
// (restricted to the process affinity mask). Runs on the main thread before any worker.
void detectCPU();

// Fills a description from already gathered values (what detectCPU does after reading them).
void fillCpuDescription(CpuDescription& d, const CpuTopology& topology, const CpuFeatures& features,
                        const std::string& cpuInfoText);

}  // namespace orvo
