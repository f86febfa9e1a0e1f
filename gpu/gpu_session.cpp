#include "gpu/gpu_session.h"

#include "gpu/gpu_error.h"
#include "gpu/gpu_manager.h"
#include "gpu/gpu_subsystem.h"
#include "runtime/fatal_error.h"

namespace orvo {

GPUSession& openGPUSession(GPUSession& session, GPUManager* manager, const GPUUsageTable* selection, const void* owner,
                           int32_t reportEachError, uint8_t* failed, uint8_t* changed) {
    ORVO_CHECK_MSG(manager && manager == gpuManager(), "GPU session on a manager other than the process-wide one",
                   0x5E55A001u, 0);
    session = GPUSession{};
    session.owner = owner;
    session.reportEachError = reportEachError;
    // Device slots are built by the device back ends; a manager that accepted a device
    // without them cannot grant it.
    ORVO_CHECK_MSG(manager->gpuCount == 0, "GPU device slots are not built into this program", 0x5E55A002u,
                   manager->gpuCount);
    (void)selection;
    session.id = manager->beginSession();
    if (changed) *changed = 0;
    (void)failed;  // a grant of no device cannot fail
    return session;
}

void closeGPUSession(GPUSession& session) {
    if (session.id == -1) return;
    if (GPUManager* manager = gpuManager()) manager->endSession();
    session.id = -1;
}

GPULease acquireDevice(GPUSession& session, int64_t, uint8_t*, bool, int32_t) {
    // No slot of the session is free to bind: the lease holds none.
    return GPULease{&session, nullptr, 255};
}

void releaseDevice(GPULease& lease) { lease.slot = nullptr; }

void recordDeviceError(const GPUError& error) {
    ORVO_CHECK_MSG(false, "GPU error recorded on a thread that holds no device slot", 0x5E55A003u, error.kind);
}

}  // namespace orvo
