#pragma once
// Shared counters change only through atomicAdd; short waits spin with yieldThread.
#include <atomic>
#include <cstdint>

#include "platform/os_thread.h"

namespace orvo {

// Atomically adds n to the counter and returns the value before the addition.
inline int64_t atomicAdd(int64_t& counter, int64_t n) {
    return std::atomic_ref<int64_t>(counter).fetch_add(n, std::memory_order_acq_rel);
}
inline int64_t atomicAdd(std::atomic<int64_t>& counter, int64_t n) {
    return counter.fetch_add(n, std::memory_order_acq_rel);
}
inline int64_t atomicLoad(const int64_t& counter) {
    return std::atomic_ref<int64_t>(const_cast<int64_t&>(counter)).load(std::memory_order_acquire);
}

inline void yieldThread() { os::yieldThread(); }
inline uint32_t currentThreadId() { return os::currentThreadId(); }

}  // namespace orvo
