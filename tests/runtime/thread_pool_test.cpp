/*
 * Checks that jobs borrow threads from a shared pool and give them back when they are destroyed. A
 * job has its pooled thread from construction on; waitAndRunThread starts its run() there and
 * waitThread waits for the end. Destroying a job also waits for a run in progress, and a later job
 * can receive the same thread, with its completion signal and priority set anew.
 */
#include "runtime/thread_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "platform/os_priority.h"
#include "runtime/atomics.h"
#include "runtime/sq_thread.h"

namespace orvo {
namespace {

class CountingJob final : public SQThread {
public:
    explicit CountingJob(std::atomic<int>& counter) : counter_(counter) {}
    void run() override {
        // Written on the pooled thread; the test reads it after waitThread has returned.
        ranOn = currentThreadId();
        counter_.fetch_add(1);
    }
    uint32_t ranOn = 0;

private:
    std::atomic<int>& counter_;
};

TEST(ThreadPool, DestroyedJobsHandTheirThreadToTheNextOne) {
    std::atomic<int> counter{0};
    PooledThread* first;
    uint32_t firstId;
    {
        CountingJob job(counter);
        waitAndRunThread(&job);
        waitAndRunThread(&job);  // a second run consumes the signal of the first
        EXPECT_TRUE(waitThread(&job));
        EXPECT_EQ(counter.load(), 2);
        EXPECT_EQ(job.ranOn, job.threadId());
        EXPECT_NE(job.ranOn, currentThreadId());
        // Kept past the job's end to compare with the thread of the next job.
        first = job.pooledThread();
        firstId = job.threadId();
    }
    CountingJob again(counter);
    EXPECT_TRUE(waitThread(&again));  // never started: the hand-out signalled done
    EXPECT_EQ(again.pooledThread(), first);
    EXPECT_EQ(again.threadId(), firstId);
    // Two jobs alive at once get different threads.
    CountingJob other(counter);
    EXPECT_NE(other.pooledThread(), again.pooledThread());
}

// 0 before the run, 1 while it sleeps, 2 at its end. Being global, it can be read after the job is
// gone.
std::atomic<int> g_slowStage{0};

class SlowJob final : public SQThread {
public:
    void run() override {
        g_slowStage.store(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        g_slowStage.store(2);
    }
};

TEST(ThreadPool, DestroyingARunningJobWaitsForItsRun) {
    g_slowStage = 0;
    auto job = std::make_unique<SlowJob>();
    PooledThread* record = job->pooledThread();
    waitAndRunThread(job.get());
    while (g_slowStage.load() == 0) std::this_thread::yield();
    job.reset();  // no waitThread first
    // The 50 ms sleep follows stage 1, so a destructor that did not wait would most likely leave 1
    // here.
    EXPECT_EQ(g_slowStage.load(), 2);
    // The next owner of that thread gets a clean hand-out: its wait ends with its own run.
    std::atomic<int> counter{0};
    CountingJob next(counter);
    EXPECT_EQ(next.pooledThread(), record);
    waitAndRunThread(&next);
    EXPECT_TRUE(waitThread(&next));
    EXPECT_EQ(counter.load(), 1);
}

TEST(ThreadPool, MoreThan64ThreadsOfOneListAllRun) {
    std::atomic<int> counter{0};
    std::vector<std::unique_ptr<CountingJob>> jobs;
    for (int i = 0; i < 70; ++i) jobs.push_back(std::make_unique<CountingJob>(counter));
    // All 70 jobs are alive and started before the first wait, so none can reuse another's thread.
    for (auto& j : jobs) waitAndRunThread(j.get());
    for (auto& j : jobs) EXPECT_TRUE(waitThread(j.get()));
    EXPECT_EQ(counter.load(), 70);
    EXPECT_GE(threadPool().total, 70);
}

TEST(ThreadPool, JobsFromManyOwnersAtOnce) {
    std::atomic<int> counter{0};
    std::vector<std::thread> owners;
    for (int o = 0; o < 4; ++o)
        owners.emplace_back([&] {
            for (int i = 0; i < 50; ++i) {
                // Jobs are created and destroyed by four owners at once; 4 times 50 runs make the
                // 200 below.
                CountingJob job(counter);
                waitAndRunThread(&job);
                waitThread(&job);
            }
        });
    for (auto& t : owners) t.join();
    EXPECT_EQ(counter.load(), 200);
}

TEST(ThreadPool, PooledThreadTakesThePriorityOfItsCreator) {
    uint32_t self = currentThreadId();
    int saved = os::threadPriority(self);
    os::setThreadPriority(self, os::kThreadPriorityBelowNormal);
    std::atomic<int> counter{0};
    {
        CountingJob job(counter);
        EXPECT_EQ(os::threadPriority(job.threadId()), os::kThreadPriorityBelowNormal);
    }
    // Restored before the second job is made: a thread taken again from the pool must get its
    // creator's current priority, not keep the lower one.
    os::setThreadPriority(self, saved);
    CountingJob job(counter);
    EXPECT_EQ(os::threadPriority(job.threadId()), saved);
}

}  // namespace
}  // namespace orvo
