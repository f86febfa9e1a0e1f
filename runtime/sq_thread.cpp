/*
 * Connects a job to a pool thread: the constructor stores the job as the record's task, and
 * waitAndRunThread consumes one done signal before it signals start. The destructor compares run
 * counters instead of consuming done, then gives the record back.
 */
#include "runtime/sq_thread.h"

#include "platform/os_priority.h"
#include "runtime/atomics.h"
#include "runtime/thread_pool.h"

namespace orvo {

namespace {
constexpr int64_t kPollMs = 100;

bool waitDone(PooledThread* p) {
    for (;;) {
        if (p->done.wait(kPollMs)) return true;
        // Without this test, waiting on an ended thread that signals nothing more would never
        // return.
        if (!os::threadAlive(p->thread)) return false;
    }
}
}  // namespace

SQThread::SQThread(int64_t groupHint, int64_t cpuHint)
    : pooled_(acquirePooledThread(threadPool(), groupHint, cpuHint)) {
    pooled_->task.store(this, std::memory_order_release);
    os::setThreadPriority(pooled_->threadId.load(std::memory_order_acquire),
                          os::threadPriority(currentThreadId()));
}

SQThread::~SQThread() {
    threadPool();  // the pool outlives every SQThread
    finishThread(this);
    pooled_->task.store(nullptr, std::memory_order_release);
    // Comes last, because acquirePooledThread may hand out the record as soon as it reads busy as
    // 0.
    pooled_->busy.store(0, std::memory_order_release);
}

uint32_t SQThread::threadId() const { return pooled_->threadId.load(std::memory_order_acquire); }

void waitAndRunThread(SQThread* thread) {
    PooledThread* p = thread->pooledThread();
    waitDone(p);
    // Counted before start is set, so finishThread cannot see equal counters while this run is
    // still pending.
    p->runsStarted.fetch_add(1, std::memory_order_acq_rel);
    p->start.set();
}

bool waitThread(SQThread* thread) { return waitDone(thread->pooledThread()); }

void finishThread(SQThread* thread) {
    PooledThread* p = thread->pooledThread();
    int spins = 0;
    while (p->runsFinished.load(std::memory_order_acquire) < p->runsStarted.load(std::memory_order_acquire) &&
           os::threadAlive(p->thread)) {
        if (++spins < 1000)
            os::yieldThread();
        else
            os::sleepMs(1);
    }
}

}  // namespace orvo
