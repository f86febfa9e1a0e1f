/*
 * Checks the lazy creation of global objects through holders, and the manager that destroys them.
 * ensureCreated runs a holder's create() and, if that succeeds, marks the holder created;
 * destroyAll then calls destroy() from the highest key to the lowest. ProbeHolder reports these
 * calls through the shared statics of Probe, which the fixture resets for each test. Misuse and a
 * full table end the process, so those cases run in death tests, as does the order at process
 * exit.
 */
#include "runtime/sq_static.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "runtime/fatal_error.h"

namespace orvo {
namespace {

// A holder that records the order of destruction and counts its creations.
struct Probe {
    // Points at the order vector of the running fixture; while null, destroy() records nothing.
    static inline std::vector<int32_t>* destroyed = nullptr;
    static inline std::atomic<int> created{0};
};

class ProbeHolder final : public BaseSQStatic {
public:
    ProbeHolder(int32_t key, uint64_t id) : BaseSQStatic(key, id) {}
    void* create() override {
        // Counted before the throw, so created includes failed attempts.
        Probe::created.fetch_add(1);
        if (throwOnCreate) throw std::runtime_error("create failed");
        // The holder serves as its own created object, which gives a non-null result without an
        // allocation.
        return this;
    }
    void destroy() override {
        if (Probe::destroyed) Probe::destroyed->push_back(key());
    }
    bool throwOnCreate = false;
};

class StaticManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        manager.initialize();
        Probe::destroyed = &order;
        Probe::created = 0;
    }
    // order dies with the fixture, so the static pointer must not keep its address.
    void TearDown() override { Probe::destroyed = nullptr; }
    SQStaticManager manager;
    std::vector<int32_t> order;
};

TEST_F(StaticManagerTest, DestroysFromHighestKeyToLowest) {
    ProbeHolder k5(5, 1), k1000(1000, 2), k52(52, 3);
    manager.ensureCreated(k5);
    manager.ensureCreated(k1000);
    manager.ensureCreated(k52);
    manager.ensureCreated(k5);  // already created: nothing happens
    EXPECT_EQ(Probe::created.load(), 3);
    EXPECT_EQ(manager.numStatics(), 3);
    // The holders are locals of the test, so destroyAll has to run while they still exist.
    manager.destroyAll();
    // Creation ran 5, 1000, 52, so neither that order nor its reverse gives this result.
    EXPECT_EQ(order, (std::vector<int32_t>{1000, 52, 5}));
    EXPECT_EQ(k52.state(), BaseSQStatic::kDestroyed);
    EXPECT_EQ(manager.numStatics(), 0);
}

TEST_F(StaticManagerTest, ThrowingCreateLeavesLockFreeAndStateNotCreated) {
    ProbeHolder h(7, 9);
    h.throwOnCreate = true;
    EXPECT_THROW(manager.ensureCreated(h), std::runtime_error);
    EXPECT_EQ(h.state(), BaseSQStatic::kNotCreated);
    EXPECT_EQ(manager.numStatics(), 0);
    // Another thread must be able to take the lock (a recursive lock held by this thread
    // would still let this thread in).
    bool taken = false;
    std::thread([&] {
        taken = manager.lock().tryEnter();
        if (taken) manager.lock().leave();
    }).join();
    EXPECT_TRUE(taken);
    // A failed create is not final: the same holder can be created on a second try.
    h.throwOnCreate = false;
    manager.ensureCreated(h);
    EXPECT_EQ(h.state(), BaseSQStatic::kCreated);
    manager.destroyAll();
}

TEST_F(StaticManagerTest, ConcurrentFirstUseCreatesOneObject) {
    ProbeHolder h(10, 4);
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&] {
            while (!go.load()) std::this_thread::yield();
            // Several threads can read the state before any of them has created the object;
            // ensureCreated must let one create it and the others return.
            if (h.state() != BaseSQStatic::kCreated) manager.ensureCreated(h);
            EXPECT_EQ(h.state(), BaseSQStatic::kCreated);
        });
    go = true;
    for (auto& t : threads) t.join();
    EXPECT_EQ(Probe::created.load(), 1);
    EXPECT_EQ(manager.numStatics(), 1);
    manager.destroyAll();
}

TEST(StaticHolder, ProcessWideHolderCreatesOnceAndKeepsTheObject) {
    static constinit SQStatic<StaticLock> lock{5, 0x1234};
    EXPECT_EQ(lock.instance(), nullptr);
    StaticLock* first = lock.get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(lock.state(), BaseSQStatic::kCreated);
    EXPECT_EQ(lock.get(), first);
    os::LockGuard guard(*lock);  // usable as a lock
}

class StaticDeathTest : public StaticManagerTest {
protected:
    void SetUp() override {
        // The threadsafe style runs the test again in a child process up to the statement under
        // check, so the holders and the manager are rebuilt there.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        StaticManagerTest::SetUp();
    }
};

TEST_F(StaticDeathTest, FailuresOfEnsureCreatedAreFatal) {
    ProbeHolder uninitialised(0, 0x77);
    EXPECT_EXIT(manager.ensureCreated(uninitialised), ::testing::ExitedWithCode(kFatalExitCode),
                "SQStatic not initialized\nID1: 0x31A46B14 ID2: 0x77");

    ProbeHolder h(3, 0x88);
    manager.ensureCreated(h);
    manager.destroyAll();
    EXPECT_EXIT(manager.ensureCreated(h), ::testing::ExitedWithCode(kFatalExitCode),
                "Global object already destroyed\nID1: 0x59E19A10 ID2: 0x88");

    SQStaticManager fresh;  // never initialised
    ProbeHolder g(3, 0x99);
    EXPECT_EXIT(fresh.ensureCreated(g), ::testing::ExitedWithCode(kFatalExitCode),
                "SQStaticManager not initialized\nID1: 0x8470E193 ID2: 0x99");
}

TEST_F(StaticDeathTest, SixtyFifthObjectIsFatalAfterItsCreate) {
    std::vector<std::unique_ptr<ProbeHolder>> holders;
    // Keys run from 1 to 65 and ids from 0x100 to 0x140, the id that the fatal text must show for
    // the last holder.
    for (int i = 0; i < 65; ++i) holders.push_back(std::make_unique<ProbeHolder>(i + 1, 0x100 + i));
    for (int i = 0; i < 64; ++i) manager.ensureCreated(*holders[i]);
    EXPECT_EQ(manager.numStatics(), 64);
    // If the call returned, exit code 0 would fail the check. The child's failure leaves the
    // parent's manager at 64 objects, which destroyAll then removes.
    EXPECT_EXIT(
        {
            manager.ensureCreated(*holders[64]);
            std::exit(0);
        },
        ::testing::ExitedWithCode(kFatalExitCode), "numStaticsF out of range\nID1: 0x5501F2A1 ID2: 0x140");
    manager.destroyAll();
    EXPECT_EQ(order.size(), 64u);
    EXPECT_EQ(order.front(), 64);
    EXPECT_EQ(order.back(), 1);
}

}  // namespace
}  // namespace orvo

namespace orvo {
namespace {

// Process-wide holders of three distinct types, used only in the child of the exit test.
template <int K>
struct ExitProbe {
    ~ExitProbe() { std::fprintf(stderr, "destroyed %d\n", K); }
};
// Each key equals the template number, so the printed numbers are the keys.
constinit SQStatic<ExitProbe<5>> g_exit5{5, 0xE5};
constinit SQStatic<ExitProbe<1000>> g_exit1000{1000, 0xE1000};
constinit SQStatic<ExitProbe<52>> g_exit52{52, 0xE52};

TEST(StaticExitDeathTest, ProcessExitDestroysByDescendingKey) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The objects are created as 5, 1000, 52; the printed order must come from the keys.
    EXPECT_EXIT(
        {
            g_exit5.get();
            g_exit1000.get();
            g_exit52.get();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "destroyed 1000\ndestroyed 52\ndestroyed 5\n");
}

}  // namespace
}  // namespace orvo
