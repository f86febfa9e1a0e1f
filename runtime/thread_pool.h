#pragma once
// The process-wide pool of operating-system threads that every SQThread borrows.
//
// Threads are created on demand and never end before process exit; the pool is held by
// SQStatic<ThreadPool> (order key 10) and stops its threads when it is destroyed at exit.
// On machines with several processor groups a new thread can be placed in a chosen group;
// a reused thread keeps the group it was created in.
#include <atomic>
#include <cstdint>
#include <vector>

#include "platform/os_event.h"
#include "platform/os_lock.h"
#include "platform/os_thread.h"
#include "runtime/cpu_topology.h"

namespace orvo {

class SQThread;

// One operating-system thread of the pool.
struct PooledThread {
    os::OsThread thread;
    os::AutoResetEvent start;  // set to let the thread run its task once
    os::AutoResetEvent done;   // set after each run, and when the pool hands the thread out
    std::atomic<uint32_t> threadId{0};
    std::atomic<SQThread*> task{nullptr};
    std::atomic<uint8_t> quit{0};  // 1 asks the thread to end at its next start
    std::atomic<uint8_t> busy{0};  // 1 while an SQThread owns the record
    // Runs started by the owner and runs the thread has finished (done already set), so
    // that an owner can wait for a run still in progress without consuming done.
    std::atomic<uint64_t> runsStarted{0};
    std::atomic<uint64_t> runsFinished{0};
    int group = -1;  // the group the thread was placed in, -1: none
};

class ThreadPool {
public:
    ThreadPool() = default;
    ~ThreadPool();  // stopThreadPool
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    os::CriticalSection lock;  // guards choosing, creating and handing out records
    // One list per processor group; list 0 also holds threads placed in no group. A list
    // grows past 64 records when that many threads of one group are needed at once.
    std::vector<PooledThread*> records[kMaxProcessorGroups];
    int64_t total = 0;
    int64_t counts[kMaxProcessorGroups] = {};
};

// The process-wide pool, created on first use.
ThreadPool& threadPool();

// Returns a record that is busy and whose done event is signalled (created when no idle one
// of the chosen list exists). Hints of -1 mean no preference.
PooledThread* acquirePooledThread(ThreadPool& pool, int64_t groupHint, int64_t cpuHint);

// Ends all pooled threads and frees their records.
void stopThreadPool(ThreadPool& pool);

}  // namespace orvo
