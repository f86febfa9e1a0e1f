#pragma once
// A piece of work run on a pooled thread.
//
// Constructing an SQThread binds it to an idle pooled thread (created when none is idle),
// which takes over the priority of the constructing thread. Calling order for one job:
//     construct, waitAndRunThread, waitThread, destroy.
// The done event is auto-reset and receives one signal per hand-out and one per finished
// run, so a second run on the same object is started with waitAndRunThread directly (it
// consumes the signal of the previous run); waitThread is the last wait before destruction.
//
// Destroying an SQThread whose run is still in progress waits for the run to end, so the
// pooled thread is never handed to a new owner mid-run. The members of a derived class are
// gone by the time the base destructor runs, though: a derived class whose run uses them and
// that may be destroyed without a prior waitThread calls finishThread(this) in its own
// destructor.
#include <cstdint>

namespace orvo {

struct PooledThread;

class SQThread {
public:
    explicit SQThread(int64_t groupHint = -1, int64_t cpuHint = -1);
    virtual ~SQThread();
    virtual void run() = 0;

    SQThread(const SQThread&) = delete;
    SQThread& operator=(const SQThread&) = delete;

    PooledThread* pooledThread() const { return pooled_; }
    // The system thread identifier of the pooled thread.
    uint32_t threadId() const;

private:
    PooledThread* pooled_;
};

// Waits until the pooled thread's done event is signalled (100 ms polls, giving up when the
// pooled thread is gone), then lets the pooled thread call run() once.
void waitAndRunThread(SQThread* thread);

// The same wait without starting anything. Returns true when done was signalled, false when
// the pooled thread is gone.
bool waitThread(SQThread* thread);

// Returns once every run started on the thread has ended. Consumes no signal, so it may be
// called any number of times, before or after waitThread.
void finishThread(SQThread* thread);

}  // namespace orvo
