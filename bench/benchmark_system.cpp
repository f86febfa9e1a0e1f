/*
 * Connects the benchmark's system interface to the running process. The object has no state of its
 * own: each call reads or changes the process-wide CPU description, the GPU manager or the clock,
 * so changes made through it affect the whole process.
 */
#include "bench/benchmark_system.h"

#include "gpu/gpu_error.h"
#include "gpu/gpu_subsystem.h"
#include "platform/os_clock.h"
#include "runtime/cpu_info.h"
#include "runtime/timers.h"

namespace orvo {

namespace {

class ProcessBenchmarkSystem final : public BenchmarkSystem {
public:
    int64_t logicalProcessorCount() const override { return cpuInfo().logicalProcessorCount; }
    std::string cpuBrand() const override { return cpuInfo().brand; }
    int64_t workerThreadCount() const override { return cpuInfo().workerThreadCount.load(); }
    void setWorkerThreadCount(int64_t count) override { cpuInfo().workerThreadCount.store(count); }

    int64_t gpuCount() const override {
        // The manager is fetched anew on every call and may be null, which reads as a machine
        // without GPUs.
        const GPUManager* manager = gpuManager();
        return manager ? manager->gpuCount : 0;
    }
    int64_t cudaDeviceCount() const override {
        const GPUManager* manager = gpuManager();
        return manager ? manager->cudaDeviceCount : 0;
    }
    std::string gpuDeviceName(int64_t gpu) const override {
        const GPUManager* manager = gpuManager();
        // The range check protects the index into deviceNames; a bad number yields a text, not an
        // error.
        if (!manager || gpu < 0 || gpu >= manager->gpuCount) return "Unsupported device.";
        return manager->deviceNames[gpu];
    }
    GpuMemoryFigures gpuMemoryInfo(int64_t gpu) const override {
        // The device memory query belongs to the device back ends, which accept no device
        // in this build; a device that cannot be asked reads as an unknown amount.
        GPUError error;
        // No return follows, so raiseGPUError must not come back: running off the end of this
        // function would be undefined behaviour.
        initErrorInfo(error, 0, static_cast<uint8_t>(gpu), gekNoDeviceFound, 0, nullptr, "gpuMemoryInfo");
        raiseGPUError(error);
    }
    GPUUsageTable currentUsage() const override {
        const GPUManager* manager = gpuManager();
        if (manager) return manager->currentUsage();
        GPUUsageTable table;
        return initUsageTable(table);
    }
    bool applyUsageTable(const GPUUsageTable& table) override {
        GPUManager* manager = gpuManager();
        // Without a manager there is nothing to apply, which counts as success. False would make
        // findBestCombination report a filtration in progress and stop, even for a CPU-only
        // search.
        return manager ? manager->applyUsageTable(table) : true;
    }

    uint64_t readClock() override { return os::performanceCounter(); }
    int64_t microsecondsSince(uint64_t start) override { return elapsedUs(start); }
};

}  // namespace

BenchmarkSystem& processBenchmarkSystem() {
    static ProcessBenchmarkSystem system;
    return system;
}

}  // namespace orvo
