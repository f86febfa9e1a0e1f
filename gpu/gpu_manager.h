#pragma once
// The GPU manager: detects the GPUs at construction, numbers the accepted ones (CUDA
// devices first, then OpenCL devices; at most 16 and at most the logical processor count)
// and keeps the device-usage tables that say which of them the filter work may use.
//
// Detection writes everything it does into the GPU detection log. The CUDA and OpenCL
// probes are not part of this build yet: detection accepts no device, says so in the log,
// and the program runs on the CPU alone, exactly as on a machine without GPUs.
#include <cstdint>
#include <string>

#include "gpu/gpu_usage_table.h"
#include "platform/os_lock.h"

namespace orvo {

// The process-wide detection log (the benchmark calls it gpuCheckLog): one message per
// line, filled while the GPU manager is constructed, empty before.
const std::string& gpuDetectionLog();
inline const std::string& gpuCheckLog() { return gpuDetectionLog(); }

class GPUManager {
public:
    // Runs the detection; a non-null header text opens the detection log.
    explicit GPUManager(const char* headerText = nullptr);
    ~GPUManager() = default;
    GPUManager(const GPUManager&) = delete;
    GPUManager& operator=(const GPUManager&) = delete;

    // Makes table the active usage table. Nothing changes (result true) when it equals the
    // active one. While GPU sessions are open it is kept as the requested table, applied
    // when the last session ends, and the result is false. A GPU-only table without any
    // enabled GPU is a violated internal condition (fatal).
    bool applyGPUUsage(const GPUUsageTable& table);
    // The benchmark's name for applyGPUUsage.
    bool applyUsageTable(const GPUUsageTable& table) { return applyGPUUsage(table); }

    // Session bookkeeping (gpu/gpu_session.h): a new session id, counted as open; and the
    // end of a session, which applies a requested usage table when the last one ends.
    int64_t beginSession();
    void endSession();
    // Sessions opened since construction.
    int64_t sessionCount() const;

    // A copy of the active usage table.
    GPUUsageTable currentUsage() const;
    // Whether a requested table waits for the open sessions to end.
    bool usagePending() const;

    // Counts fixed by the detection: GPUs in use and how many are served by each interface.
    int64_t gpuCount = 0;
    int64_t cudaDeviceCount = 0;
    int64_t openclDeviceCount = 0;
    int64_t otherDeviceCount = 0;  // a third interface; stays 0
    // Most GPUs the detection accepts: the logical processor count, at most 16.
    int64_t gpuLimit = 0;
    // For each device number, the device's index within its interface and its name.
    uint8_t nativeIndex[kMaxGPUCount] = {};
    std::string deviceNames[kMaxGPUCount];
    // The temporary folder handed to the device tests (TMPDIR, else "/tmp").
    std::string temporaryFolder;
    // Performance-counter value at construction.
    uint64_t startTime = 0;

private:
    mutable os::CriticalSection lock_;
    // Guarded by lock_.
    GPUUsageTable activeUsage_;
    GPUUsageTable requestedUsage_;
    int32_t pendingAction_ = 0;  // 1: requested table waits for the open sessions
    int64_t openSessionCount_ = 0;
    int64_t sessionCounter_ = 0;
};

}  // namespace orvo
