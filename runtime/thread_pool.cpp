/*
 * Keeps operating-system threads in lists per processor group and lends them out one owner at a
 * time. acquirePooledThread reuses an idle record or starts a new thread, which then loops in
 * threadMain: wait for start, run the task, signal done, count the run. SQThread drives that loop
 * through the record's events and atomics. stopThreadPool ends the loops through the quit flag and
 * frees the records.
 */
#include "runtime/thread_pool.h"

#include "platform/os_affinity.h"
#include "runtime/atomics.h"
#include "runtime/cpu_info.h"
#include "runtime/fatal_error.h"
#include "runtime/sq_static.h"
#include "runtime/sq_thread.h"

namespace orvo {

namespace {

// Key 10 is above the page-lock mutex's key 5, so at exit the pool stops while that lock still
// exists.
constinit SQStatic<ThreadPool> g_threadPool{10, 0x5AC41A74};

void threadMain(void* arg) {
    auto* record = static_cast<PooledThread*>(arg);
    record->threadId.store(currentThreadId(), std::memory_order_release);
    for (;;) {
        record->start.wait();
        // Read only after a start signal, so setting quit alone does not wake an idle thread; a
        // running task ends first.
        if (record->quit.load(std::memory_order_acquire)) break;
        if (SQThread* task = record->task.load(std::memory_order_acquire)) task->run();
        record->done.set();
        // Must follow done.set(). finishThread waits for this count, so a record is not released
        // with the signal still to come; a late signal could end the next owner's wait before its
        // run is over.
        record->runsFinished.fetch_add(1, std::memory_order_release);
    }
    // Wakes an owner that is still waiting on done when the thread ends.
    record->done.set();
}

void startThread(PooledThread& record) {
    record.quit.store(0);
    record.busy.store(0);
    record.task.store(nullptr);
    if (!os::startThread(record.thread, threadMain, &record, os::kDefaultThreadStack))
        fatalErrorExit("Assertion failed", "_beginthreadex error", nullptr, 0, 0x3F5A21DE, 0);
    // The identifier is published by the thread itself as its first step.
    while (record.threadId.load(std::memory_order_acquire) == 0) os::yieldThread();
}

}  // namespace

ThreadPool& threadPool() { return *g_threadPool; }

PooledThread* acquirePooledThread(ThreadPool& pool, int64_t groupHint, int64_t cpuHint) {
    const CpuDescription& cpu = cpuInfo();
    // Held from the search until busy is set, so two callers cannot pick the same idle record.
    os::LockGuard guard(pool.lock);
    GroupChoice choice = chooseProcessorGroup(cpu.groupCount, cpu.groupSizes, cpu.homeGroup,
                                              cpu.hasGroupAffinity, groupHint, cpuHint);
    PooledThread* record = nullptr;
    for (PooledThread* r : pool.records[choice.list]) {
        // The acquire load pairs with the release store in the SQThread destructor, which clears
        // busy without taking this lock.
        if (r->busy.load(std::memory_order_acquire) == 0) {
            record = r;
            break;
        }
    }
    if (!record) {
        record = new PooledThread();
        startThread(*record);
        pool.records[choice.list].push_back(record);
        ++pool.counts[choice.list];
        ++pool.total;
        // Threads on Linux are not confined to a group by default, so a chosen group is
        // always applied (a refusal leaves the thread unpinned).
        if (choice.group >= 0 && cpu.groupSizes[choice.group] > 0 &&
            os::setThreadAffinity(record->thread, cpu.groupCpus[choice.group],
                                  static_cast<size_t>(cpu.groupSizes[choice.group])))
            record->group = choice.group;
    }
    record->busy.store(1, std::memory_order_release);
    // Lets the new owner's first waitAndRunThread pass although no run has happened yet. If an
    // earlier signal was left unconsumed, the auto-reset event still holds just one.
    record->done.set();
    return record;
}

void stopThreadPool(ThreadPool& pool) {
    os::LockGuard guard(pool.lock);
    if (pool.total == 0) return;
    for (;;) {
        bool anyRunning = false;
        for (auto& list : pool.records) {
            for (PooledThread* r : list) {
                r->quit.store(1, std::memory_order_release);
                if (os::threadAlive(r->thread)) {
                    // Needed because the thread sleeps on start. The signal stays pending while a
                    // task is running and is consumed at the next wait.
                    r->start.set();
                    anyRunning = true;
                }
            }
        }
        if (!anyRunning) break;
        // Give the threads about 100 ms to end, then ask again.
        bool allEnded = false;
        for (int i = 0; i < 100 && !allEnded; ++i) {
            allEnded = true;
            for (auto& list : pool.records)
                for (PooledThread* r : list)
                    if (os::threadAlive(r->thread)) allEnded = false;
            if (!allEnded) os::sleepMs(1);
        }
        // If some thread is still alive after the 100 polls, the outer loop signals again; there
        // is no overall time limit, so a task that never returns blocks here.
        if (allEnded) break;
    }
    for (auto& list : pool.records) {
        for (PooledThread* r : list) {
            // Joined before the delete, because the thread uses its record until it ends.
            os::joinThread(r->thread);
            delete r;
        }
        list.clear();
    }
    for (int64_t& c : pool.counts) c = 0;
    pool.total = 0;
}

ThreadPool::~ThreadPool() { stopThreadPool(*this); }

}  // namespace orvo
