#pragma once
// The program's view of the processor: topology, worker counts and instruction-set flags.
// Written once by detectCPU() before any worker thread exists; workerThreadCount is
// changed by the benchmark between combinations.
#include <atomic>
#include <cstdint>

namespace orvo {

constexpr int kMaxProcessorGroups = 16;

struct CpuDescription {
    int64_t physicalCoreCount = 1;
    int64_t logicalProcessorCount = 1;
    std::atomic<int64_t> workerThreadCount{1};
    std::atomic<int64_t> analysisThreadCount{1};
    int64_t groupCount = 1;
    int64_t groupSizes[kMaxProcessorGroups] = {1};
    uint64_t groupMasks[kMaxProcessorGroups] = {1};
    uint16_t homeGroup = 0;
    bool hasGroupAffinity = false;  // the system's group-affinity setter is available
    uint8_t sse41 = 0;
    uint8_t avx = 0;
    uint8_t avx2 = 0;
    uint8_t fma = 0;
    char brand[49] = {};
};

// The process-wide CPU description.
CpuDescription& cpuInfo();

// Fills cpuInfo() from the processor identification and the operating system's topology.
void detectCPU();

}  // namespace orvo
