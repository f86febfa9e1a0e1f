#pragma once
// Everything of the machine that a benchmark's search reads or changes: the processor
// counts and brand, the filter's worker thread count, the GPU manager's devices and usage
// table, and the clock that times the runs. The search reaches them only through this
// interface, so that tests can run it against a machine of any shape and a clock of their
// own.
#include <cstdint>
#include <string>

#include "gpu/gpu_usage_table.h"

namespace orvo {

// Memory of one GPU: the total, and the amount still available when the device says.
struct GpuMemoryFigures {
    uint64_t totalBytes = 0;
    uint64_t availableBytes = 0;
    bool availableKnown = false;
};

class BenchmarkSystem {
public:
    virtual ~BenchmarkSystem() = default;

    virtual int64_t logicalProcessorCount() const = 0;
    // The processor's brand text as the processor description holds it.
    virtual std::string cpuBrand() const = 0;
    virtual int64_t workerThreadCount() const = 0;
    virtual void setWorkerThreadCount(int64_t count) = 0;

    // GPUs in the manager's numbering: the first cudaDeviceCount are CUDA devices.
    virtual int64_t gpuCount() const = 0;
    virtual int64_t cudaDeviceCount() const = 0;
    virtual std::string gpuDeviceName(int64_t gpu) const = 0;
    // Throws GPUError when the device cannot be asked.
    virtual GpuMemoryFigures gpuMemoryInfo(int64_t gpu) const = 0;
    virtual GPUUsageTable currentUsage() const = 0;
    // False when filtrations hold devices and the table could not be applied now.
    virtual bool applyUsageTable(const GPUUsageTable& table) = 0;

    // A clock reading, and the whole microseconds since an earlier reading.
    virtual uint64_t readClock() = 0;
    virtual int64_t microsecondsSince(uint64_t start) = 0;
};

// The running process: the CPU description, the process-wide GPU manager (none before the
// GPU side starts: no GPUs then) and the performance counter.
BenchmarkSystem& processBenchmarkSystem();

}  // namespace orvo
