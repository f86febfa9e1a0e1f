/*
 * Builds the detection log and device counts once in the constructor, then guards the usage tables
 * with a lock. A new table takes effect at once when no session is open; otherwise it waits in
 * requestedUsage_ until endSession closes the last one, so the active table stays the same while
 * sessions run.
 */
#include "gpu/gpu_manager.h"

#include <algorithm>

#include "platform/os_clock.h"
#include "runtime/cpu_info.h"
#include "runtime/fatal_error.h"
#include "runtime/system_folders.h"

namespace orvo {

namespace {

std::string& detectionLogText() {
    // Lives outside the manager, so the log stays readable after the manager is destroyed; each
    // construction clears it.
    static std::string text;
    return text;
}

}  // namespace

const std::string& gpuDetectionLog() { return detectionLogText(); }

GPUManager::GPUManager(const char* headerText) {
    initGPUUsageTable(activeUsage_);
    initGPUUsageTable(requestedUsage_);
    startTime = os::performanceCounter();

    std::string& log = detectionLogText();
    log.clear();
    gpuLimit = std::min<int64_t>(cpuInfo().logicalProcessorCount, kMaxGPUCount);
    if (headerText) {
        log += headerText;
        log += "\n\n";
    }
    temporaryFolder = tempDir();
    // The size test keeps a bare "/" intact, while "/tmp/" becomes "/tmp".
    if (temporaryFolder.size() > 1 && temporaryFolder.back() == '/') temporaryFolder.pop_back();

    // Each interface's part of the log ends with an empty line.
    log += "CUDA: device probing is not part of this build; no CUDA device is used.\n";
    log += "\n";
    log += "OpenCL: device probing is not part of this build; no OpenCL device is used.\n";
    if (cudaDeviceCount + openclDeviceCount == 0) {
        log += "No GPU is used: the benchmark runs on the CPU alone.\n";
    }
    log += "\n";
    log.pop_back();  // the log ends with one line break less

    gpuCount = cudaDeviceCount + openclDeviceCount + otherDeviceCount;
}

bool GPUManager::applyGPUUsage(const GPUUsageTable& table) {
    ORVO_CHECK(!(table.gpuOnly && table.enabledCount == 0), 0x6B0A91C4u, 0);
    os::LockGuard guard(lock_);
    if (sameGPUUsage(table, activeUsage_)) return true;
    // A later request overwrites a waiting one: with a session open, applying B and then C leaves
    // only C to be activated.
    requestedUsage_ = table;
    if (openSessionCount_ > 0) {
        pendingAction_ = 1;
        return false;
    }
    activeUsage_ = table;
    // No device slot is built while no device is accepted, so none needs releasing.
    return true;
}

int64_t GPUManager::beginSession() {
    os::LockGuard guard(lock_);
    ++openSessionCount_;
    // Incremented before it is returned, so the first id is 1 and ids are not reused when sessions
    // close.
    return ++sessionCounter_;
}

void GPUManager::endSession() {
    os::LockGuard guard(lock_);
    ORVO_CHECK(openSessionCount_ > 0, 0x6B0A91C5u, 0);
    // With two sessions open, the first end lowers the count to 1 and leaves the table waiting;
    // the second reaches 0 and activates it.
    if (--openSessionCount_ == 0 && pendingAction_ == 1) {
        activeUsage_ = requestedUsage_;
        pendingAction_ = 0;
    }
}

int64_t GPUManager::sessionCount() const {
    os::LockGuard guard(lock_);
    return sessionCounter_;
}

GPUUsageTable GPUManager::currentUsage() const {
    // The copy is made under the lock, so a caller cannot see a half-replaced table.
    os::LockGuard guard(lock_);
    return activeUsage_;
}

bool GPUManager::usagePending() const {
    os::LockGuard guard(lock_);
    return pendingAction_ == 1;
}

}  // namespace orvo
