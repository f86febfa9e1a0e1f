#pragma once
// One combination of CPU worker threads and GPUs that the best-combination search tries,
// and the walk over every admissible combination of a device mode.
//
// GPU subsets are visited in binary counting order over the use flags, GPU 0 being the
// lowest digit: {0}, {1}, {0,1}, {2}, {0,2}, ... A walk goes through the CPU-only
// combinations, then the GPU-only ones, then the CPU-and-GPU ones, as the mode allows.
#include <cstdint>

#include "bench/benchmark_settings.h"
#include "gpu/gpu_usage_table.h"

namespace orvo {

enum class CombinationKind : int32_t { cpuOnly = 0, gpuOnly = 1, cpuAndGpu = 2 };

struct Combination {
    CombinationKind kind = CombinationKind::cpuOnly;
    int64_t cores = 0;    // CPU worker threads of the filter (becomes workerThreadCount)
    GPUUsageTable usage{};  // which GPUs take part, and their memory shares
};

// What a walk ranges over: C logical processors and G GPUs (G at most 16).
struct CombinationSpace {
    int64_t cpuCount = 1;
    int64_t gpuCount = 0;
};

// Advances the subset of the first G use flags to the next one in counting order (the
// used count follows). Returns false when it wrapped to the empty set.
bool advanceGpuSubset(GPUUsageTable& usage, int64_t gpuCount);

// Sets the combination to the first one of the mode (the memory shares are kept). False
// when the mode has none (GPU only without GPUs).
bool firstCombination(Combination& c, DeviceMode mode, const CombinationSpace& space);
// Advances to the next combination of the mode; false at the end of the walk.
bool nextCombination(Combination& c, DeviceMode mode, const CombinationSpace& space);
// How many combinations the walk of the mode visits.
int64_t countCombinations(DeviceMode mode, const CombinationSpace& space);

// Whether the combination may be applied: 1 <= cores <= C, a non-empty subset of the G
// GPUs of at most C for GPU combinations, and for CPU and GPU together one CPU thread
// beyond one per GPU (|S| + 1 <= cores).
bool isValidCombination(const Combination& c, const CombinationSpace& space);

// The number of cores at which the CPU-only part of a fast walk starts: ceil(C / 4).
int64_t fastFirstCoreCount(int64_t cpuCount);

}  // namespace orvo
