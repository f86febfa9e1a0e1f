#pragma once
// Start and end of the GPU side of the program.
#include "gpu/gpu_manager.h"

namespace orvo {

// The process-wide GPU manager; null before initGPUSubsystem and after shutdownGPUSubsystem.
GPUManager* gpuManager();

// Creates the process-wide GPU manager, whose construction is the device detection, and
// returns it. Creating it twice is a violated internal condition (fatal).
// The registration of the kernel-set back ends and the GPU context factory join this
// start-up together with the device back ends they serve.
GPUManager* initGPUSubsystem(const char* headerText = nullptr);

// Destroys the GPU manager and clears the global; does nothing when there is none.
void shutdownGPUSubsystem();

}  // namespace orvo
