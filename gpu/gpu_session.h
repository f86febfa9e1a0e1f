#pragma once
// Sessions and leases: how a render borrows the GPU manager's devices. A session (one
// render of an image or a frame) is granted the free, enabled, selected device slots; a
// lease binds one slot of a session to one worker thread.
//
// The device slots themselves (contexts, streams, device memory) come with the device back
// ends; until those are built the manager accepts no device, so a session is granted none,
// a lease holds no slot and every worker filters on the CPU. The session bookkeeping (ids,
// open-session count, the usage table that waits for the last session to end) is complete.
#include <cstdint>

#include "gpu/gpu_usage_table.h"

namespace orvo {

class GPUManager;
struct GPUError;

struct GPUSession {
    int64_t id = -1;                  // -1 until granted and after the end
    const void* owner = nullptr;      // passed to the per-device pipeline (the frame key)
    int32_t reportEachError = 0;      // show every error when its session ends
    int64_t grantedCount = 0;
    uint8_t granted[kMaxGPUCount] = {};
    uint8_t gpuOnly = 0;              // set only with at least one granted device
    uint8_t needsStaging = 0;         // a granted device lacks a direct-transfer capability
};

// One slot of a session bound to the calling thread. The filter Parts call it DeviceLease.
struct GPULease {
    GPUSession* session = nullptr;
    void* slot = nullptr;    // null when the lease holds no device
    uint8_t position = 255;  // rank of the slot's device among the session's granted ones
};
using DeviceLease = GPULease;

// Grants the session the free, enabled and (with a selection) selected devices of the
// process-wide manager; a manager other than gpuManager() is a fatal check. failed is set
// to 1 when the grant fails; changed (when given) to 1 when a selected, enabled device was
// not granted, else 0.
GPUSession& openGPUSession(GPUSession& session, GPUManager* manager, const GPUUsageTable* selection, const void* owner,
                           int32_t reportEachError, uint8_t* failed, uint8_t* changed);
// Ends a granted session (id != -1) and sets its id to -1; never throws.
void closeGPUSession(GPUSession& session);

// Binds a free slot of the session to the calling thread; with none the lease holds no
// slot and position 255 (a failed binding sets bindFailed).
GPULease acquireDevice(GPUSession& session, int64_t bindKey, uint8_t* bindFailed, bool matchApi, int32_t apiIndex);
// Gives the lease's slot back; without a slot nothing happens. Never throws.
void releaseDevice(GPULease& lease);

// Stores a GPU error caught by the filter code in the calling thread's device slot; a
// thread that holds no slot cannot have met a device error (fatal check).
void recordDeviceError(const GPUError& error);

}  // namespace orvo
