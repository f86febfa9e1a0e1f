/*
 * Exercises a counting semaphore and a reusable barrier from several threads at once. Shared
 * atomic counters record what the threads saw, and the main thread compares them with the limit or
 * the group size. Destroying a held semaphore and asking for size zero are checked through the
 * text on stderr and the exit code.
 */
#include "runtime/spin_sync.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace orvo {
namespace {

// Joins every thread before returning, so a body may capture the caller's locals by reference.
template <class Body>
void runThreads(int n, Body body) {
    std::vector<std::thread> threads;
    for (int t = 0; t < n; ++t) threads.emplace_back(body, t);
    for (auto& t : threads) t.join();
}

TEST(SpinSemaphore, LimitOneWaitsForRelease) {
    SpinSemaphore sem(1);
    std::atomic<bool> released{false}, secondHolds{false};
    acquireSlot(sem);
    std::thread second([&] {
        acquireSlot(sem);
        secondHolds = true;
        EXPECT_TRUE(released.load());  // only after the first release
        releaseSlot(sem);
    });
    // The yields give the second thread time to slip through wrongly; if it has not started yet,
    // the check passes as well.
    for (int i = 0; i < 2000; ++i) std::this_thread::yield();
    EXPECT_FALSE(secondHolds.load());
    // Set before the release: in the other order the second thread could take the slot and still
    // read false.
    released = true;
    releaseSlot(sem);
    second.join();
    EXPECT_TRUE(secondHolds.load());
}

TEST(SpinSemaphore, NeverMoreHoldersThanTheLimit) {
    SpinSemaphore sem(3);
    std::atomic<int> holders{0}, maxHolders{0};
    runThreads(8, [&](int) {
        for (int i = 0; i < 2000; ++i) {
            acquireSlot(sem);
            int now = holders.fetch_add(1) + 1;
            int seen = maxHolders.load();
            // A failed exchange reloads seen, so the loop ends once this value is stored or one at
            // least as large is already there.
            while (now > seen && !maxHolders.compare_exchange_weak(seen, now)) {
            }
            // Counted out before the slot is given back; otherwise the next holder could be
            // counted as a fourth.
            holders.fetch_sub(1);
            releaseSlot(sem);
        }
    });
    EXPECT_LE(maxHolders.load(), 3);
    EXPECT_GE(maxHolders.load(), 1);
}

TEST(SpinSemaphore, DestroyedWhileHeldReportsOnce) {
    testing::internal::CaptureStderr();
    {
        SpinSemaphore sem(2);
        acquireSlot(sem);
    }
    {
        // A balanced semaphore must stay silent, so the captured text holds just the report of the
        // held one.
        SpinSemaphore balanced(2);
        acquireSlot(balanced);
        releaseSlot(balanced);
    }
    std::string err = testing::internal::GetCapturedStderr();
    size_t first = err.find("Error: FD9AE1");
    ASSERT_NE(first, std::string::npos) << err;
    EXPECT_EQ(err.find("Error: FD9AE1", first + 1), std::string::npos) << err;
    EXPECT_NE(err.find("[Orvo Bench]"), std::string::npos) << err;
}

TEST(SpinBarrier, SingleThreadNeverWaits) {
    SpinBarrier barrier(1);
    for (int i = 0; i < 1000; ++i) barrierWait(barrier);
    SUCCEED();
}

// Every thread counts itself into round k before it waits and out of round k after it has
// passed. A thread that passes round k must see all n arrivals of round k, and all n
// departures of round k-1: nobody enters a round before the whole group has left the last.
void barrierStress(int n, int rounds) {
    SpinBarrier barrier(n);
    std::vector<std::atomic<int>> arrived(static_cast<size_t>(rounds));
    std::vector<std::atomic<int>> left(static_cast<size_t>(rounds));
    std::atomic<int> early{0}, overtaken{0};
    runThreads(n, [&](int) {
        for (int k = 0; k < rounds; ++k) {
            arrived[k].fetch_add(1);
            barrierWait(barrier);
            // Each thread adds once per round, so the count is exactly n as soon as the barrier
            // may open.
            if (arrived[k].load() != n) early.fetch_add(1);
            if (k > 0 && left[k - 1].load() != n) overtaken.fetch_add(1);
            left[k].fetch_add(1);
        }
    });
    EXPECT_EQ(early.load(), 0);
    EXPECT_EQ(overtaken.load(), 0);
    for (int k = 0; k < rounds; ++k) ASSERT_EQ(left[k].load(), n);
}

TEST(SpinBarrier, ThreeThreadsThousandRounds) { barrierStress(3, 1000); }

TEST(SpinBarrier, EightThreadsReuseAtOnce) { barrierStress(8, 400); }

TEST(SpinBarrier, EmptyGroupIsRefused) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT({ SpinBarrier b(0); }, testing::ExitedWithCode(3), "Assertion failed");
    EXPECT_EXIT({ SpinSemaphore s(0); }, testing::ExitedWithCode(3), "Assertion failed");
}

}  // namespace
}  // namespace orvo
