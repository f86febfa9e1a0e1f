#pragma once
// Spin synchronisation for the filter's worker threads: a counting semaphore that limits how
// many jobs run at once and a reusable two-phase barrier. Both are built on atomic additions
// and yieldThread alone (no kernel object, no allocation); they are meant for short waits
// among threads that are all running.
#include <cstdint>

namespace orvo {

struct SpinSemaphore {
    int64_t count = 0;  // slots currently held (atomic access only)
    int64_t limit = 0;  // maximum number of slots held at once

    SpinSemaphore() = default;
    explicit SpinSemaphore(int64_t slotLimit);
    // A semaphore destroyed while a slot is still held is reported ("Error: FD9AE1").
    ~SpinSemaphore();
    SpinSemaphore(const SpinSemaphore&) = delete;
    SpinSemaphore& operator=(const SpinSemaphore&) = delete;
};

// The limit must be at least 1 (fatal check): no slot could ever be taken otherwise.
void initSpinSemaphore(SpinSemaphore& semaphore, int64_t limit);
// Returns once the caller holds a slot.
void acquireSlot(SpinSemaphore& semaphore);
// Gives one slot back.
void releaseSlot(SpinSemaphore& semaphore);

struct SpinBarrier {
    int64_t arrived = 0;  // threads that have arrived in the current round (atomic access only)
    int64_t leaving = 0;  // threads that have left the current round (atomic access only)
    int64_t n = 0;        // number of threads that meet at the barrier

    SpinBarrier() = default;
    explicit SpinBarrier(int64_t threads);
    SpinBarrier(const SpinBarrier&) = delete;
    SpinBarrier& operator=(const SpinBarrier&) = delete;
};

// n must be at least 1 (fatal check): the round could never be reset otherwise.
void initSpinBarrier(SpinBarrier& barrier, int64_t n);
// Returns once all n threads have called it in this round. A thread that comes back for the
// next round waits until the last one has left this round, so the barrier can be reused at
// once.
void barrierWait(SpinBarrier& barrier);

}  // namespace orvo
