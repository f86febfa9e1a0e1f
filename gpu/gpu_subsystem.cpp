/*
 * Publishes one heap-allocated manager through an atomic pointer; the release store pairs with the
 * acquire load, so a thread that sees the pointer also sees the finished construction.
 */
#include "gpu/gpu_subsystem.h"

#include <atomic>

#include "runtime/fatal_error.h"

namespace orvo {

namespace {
std::atomic<GPUManager*> g_gpuManager{nullptr};
}

GPUManager* gpuManager() { return g_gpuManager.load(std::memory_order_acquire); }

GPUManager* initGPUSubsystem(const char* headerText) {
    ORVO_CHECK(gpuManager() == nullptr, 0x6B0A91C5u, 0);
    auto* manager = new GPUManager(headerText);
    g_gpuManager.store(manager, std::memory_order_release);
    return manager;
}

void shutdownGPUSubsystem() {
    // The global is cleared before destruction starts; deleting null does nothing.
    delete g_gpuManager.exchange(nullptr, std::memory_order_acq_rel);
}

}  // namespace orvo
