#include "runtime/spin_sync.h"

#include "runtime/atomics.h"
#include "runtime/fatal_error.h"

namespace orvo {

SpinSemaphore::~SpinSemaphore() {
    if (atomicLoad(count) != 0) fatalError("Orvo Bench", "Error: FD9AE1", nullptr, 0, 0, 0);
}

SpinSemaphore::SpinSemaphore(int64_t slotLimit) { initSpinSemaphore(*this, slotLimit); }

void initSpinSemaphore(SpinSemaphore& semaphore, int64_t limit) {
    ORVO_CHECK(limit >= 1, 0x5E3A0F11u, static_cast<uint64_t>(limit));
    std::atomic_ref<int64_t>(semaphore.count).store(0, std::memory_order_release);
    semaphore.limit = limit;
}

void acquireSlot(SpinSemaphore& s) {
    ORVO_DEBUG_ASSERT(s.limit >= 1);
    for (;;) {
        if (atomicAdd(s.count, 1) < s.limit) return;
        atomicAdd(s.count, -1);
        while (atomicLoad(s.count) >= s.limit) yieldThread();
    }
}

void releaseSlot(SpinSemaphore& s) { atomicAdd(s.count, -1); }

SpinBarrier::SpinBarrier(int64_t threads) { initSpinBarrier(*this, threads); }

void initSpinBarrier(SpinBarrier& barrier, int64_t n) {
    ORVO_CHECK(n >= 1, 0xBA44E7C2u, static_cast<uint64_t>(n));
    std::atomic_ref<int64_t>(barrier.arrived).store(0, std::memory_order_release);
    std::atomic_ref<int64_t>(barrier.leaving).store(0, std::memory_order_release);
    barrier.n = n;
}

void barrierWait(SpinBarrier& b) {
    ORVO_DEBUG_ASSERT(b.n >= 1);
    while (atomicLoad(b.leaving) > 0) yieldThread();  // the previous round is still leaving
    atomicAdd(b.arrived, 1);
    while (atomicLoad(b.arrived) < b.n) yieldThread();
    if (atomicAdd(b.leaving, 1) == b.n - 1) {  // the last to leave resets the round
        atomicAdd(b.arrived, -b.n);
        atomicAdd(b.leaving, -b.n);
    }
}

}  // namespace orvo
