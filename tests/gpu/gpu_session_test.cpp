// Sessions and leases on the process-wide GPU manager of a machine whose detection accepted
// no device: sessions are counted and granted nothing, leases hold no slot, and a usage
// table requested while a session is open waits for the last one to end.
#include <gtest/gtest.h>

#include "gpu/gpu_manager.h"
#include "gpu/gpu_session.h"
#include "gpu/gpu_subsystem.h"
#include "gpu/gpu_usage_table.h"

namespace orvo {
namespace {

class GPUSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        owned = gpuManager() == nullptr;
        manager = owned ? initGPUSubsystem() : gpuManager();
    }
    void TearDown() override {
        if (owned) shutdownGPUSubsystem();
    }
    bool owned = false;
    GPUManager* manager = nullptr;
};

TEST_F(GPUSessionTest, GrantsNoDeviceAndCountsEverySession) {
    const int64_t before = manager->sessionCount();
    GPUSession a, b;
    uint8_t failed = 7, changed = 7;
    openGPUSession(a, manager, nullptr, &failed, 1, &failed, &changed);
    openGPUSession(b, manager, nullptr, nullptr, 0, &failed, nullptr);
    EXPECT_EQ(failed, 7);  // not a failure: there is nothing to grant
    EXPECT_EQ(changed, 0);
    EXPECT_GT(a.id, 0);
    EXPECT_EQ(b.id, a.id + 1);
    EXPECT_EQ(a.grantedCount, 0);
    EXPECT_EQ(a.gpuOnly, 0);
    EXPECT_EQ(a.reportEachError, 1);
    EXPECT_EQ(manager->sessionCount(), before + 2);
    closeGPUSession(a);
    closeGPUSession(a);  // a second close does nothing
    closeGPUSession(b);
    EXPECT_EQ(a.id, -1);
    EXPECT_EQ(b.id, -1);
}

TEST_F(GPUSessionTest, LeasesHoldNoSlot) {
    GPUSession session;
    uint8_t failed = 0;
    openGPUSession(session, manager, nullptr, nullptr, 0, &failed, nullptr);
    uint8_t bindFailed = 0;
    GPULease lease = acquireDevice(session, 2, &bindFailed, false, 0);
    EXPECT_EQ(lease.session, &session);
    EXPECT_EQ(lease.slot, nullptr);
    EXPECT_EQ(lease.position, 255);
    EXPECT_EQ(bindFailed, 0);
    releaseDevice(lease);
    EXPECT_EQ(lease.slot, nullptr);
    closeGPUSession(session);
}

TEST_F(GPUSessionTest, UsageTableRequestedDuringASessionWaitsForItsEnd) {
    GPUUsageTable original = manager->currentUsage();
    GPUUsageTable table;
    initGPUUsageTable(table);
    table.enabled[0] = 1;
    table.enabledCount = 1;
    GPUSession session;
    uint8_t failed = 0;
    openGPUSession(session, manager, nullptr, nullptr, 0, &failed, nullptr);
    EXPECT_FALSE(manager->applyUsageTable(table));
    EXPECT_TRUE(manager->usagePending());
    EXPECT_FALSE(sameGPUUsage(manager->currentUsage(), table));
    closeGPUSession(session);
    EXPECT_FALSE(manager->usagePending());
    EXPECT_TRUE(sameGPUUsage(manager->currentUsage(), table));
    EXPECT_TRUE(manager->applyUsageTable(original));
}

TEST(GPUSessionDeathTest, OnlyTheProcessWideManagerGrantsSessions) {
    EXPECT_EXIT(
        [] {
            if (!gpuManager()) initGPUSubsystem();
            GPUManager other;
            GPUSession session;
            uint8_t failed = 0;
            openGPUSession(session, &other, nullptr, nullptr, 0, &failed, nullptr);
        }(),
        ::testing::ExitedWithCode(3), "process-wide");
}

}  // namespace
}  // namespace orvo
