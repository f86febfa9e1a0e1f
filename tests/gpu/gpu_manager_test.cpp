// Start-up of the GPU side on a machine where no device is accepted, and the usage tables.
#include "gpu/gpu_manager.h"

#include <gtest/gtest.h>

#include <cstring>

#include "gpu/gpu_subsystem.h"
#include "runtime/fatal_error.h"

namespace orvo {
namespace {

TEST(GPUUsageTable, InitialTableSharesAllMemoryOfNoGPU) {
    GPUUsageTable t;
    // Filling the table with a nonzero pattern first exposes bytes that initUsageTable fails to
    // write.
    std::memset(&t, 0x5A, sizeof t);
    GPUUsageTable& same = initUsageTable(t);
    EXPECT_EQ(&same, &t);
    for (int d = 0; d < kMaxGPUCount; ++d) {
        EXPECT_EQ(t.enabled[d], 0);
        EXPECT_EQ(t.memoryShare[d], 100);
    }
    EXPECT_EQ(t.enabledCount, 0);
    EXPECT_EQ(t.gpuOnly, 0);
    // Hashed as a whole: even the padding is zero.
    for (uint8_t b : t.reserved) EXPECT_EQ(b, 0);
}

TEST(GPUUsageTable, ComparisonCoversEveryFieldButThePadding) {
    GPUUsageTable a, b;
    initGPUUsageTable(a);
    initGPUUsageTable(b);
    // Two tables that differ in a padding byte alone still count as equal.
    b.reserved[3] = 7;
    EXPECT_TRUE(sameGPUUsage(a, b));
    GPUUsageTable c = a;
    c.memoryShare[15] = 50;
    EXPECT_FALSE(sameGPUUsage(a, c));
    // Starting again from a keeps the change of the previous case from causing the difference.
    c = a;
    c.enabled[0] = 1;
    EXPECT_FALSE(sameGPUUsage(a, c));
    c = a;
    c.gpuOnly = 1;
    c.enabledCount = 1;
    EXPECT_FALSE(sameGPUUsage(a, c));
}

TEST(GPUManager, DetectionWithoutDevicesSaysTheCpuRunsAlone) {
    GPUManager manager;
    EXPECT_EQ(manager.gpuCount, 0);
    EXPECT_EQ(manager.cudaDeviceCount, 0);
    EXPECT_EQ(manager.openclDeviceCount, 0);
    // The limit is at least 1 even though the device counts are 0, so it is no sign that a GPU
    // exists.
    EXPECT_GE(manager.gpuLimit, 1);
    EXPECT_LE(manager.gpuLimit, kMaxGPUCount);
    const std::string& log = gpuCheckLog();
    EXPECT_NE(log.find("no CUDA device is used"), std::string::npos);
    EXPECT_NE(log.find("no OpenCL device is used"), std::string::npos);
    EXPECT_NE(log.find("runs on the CPU alone"), std::string::npos);
    // The CUDA part ends with an empty line; the whole log ends with one line break.
    EXPECT_NE(log.find("used.\n\nOpenCL"), std::string::npos);
    // This must be a fatal check: with a shorter log, size() - 2 below would wrap around or read
    // before the text.
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log.back(), '\n');
    EXPECT_NE(log[log.size() - 2], '\n');
}

TEST(GPUManager, HeaderOpensANewLog) {
    { GPUManager first("first header"); }
    GPUManager manager("Header");
    // Searching backwards from position 0 can match at the very start alone, which makes this a
    // prefix test. The second manager therefore replaced the log and did not append to it.
    EXPECT_EQ(gpuDetectionLog().rfind("Header\n\nCUDA", 0), 0u);
    EXPECT_EQ(gpuDetectionLog().find("first header"), std::string::npos);
}

TEST(GPUManager, ApplyingTablesReplacesTheActiveOne) {
    GPUManager manager;
    GPUUsageTable t;
    initGPUUsageTable(t);
    // A new manager is already using the initial table, so applying an equal one succeeds.
    EXPECT_TRUE(manager.applyUsageTable(t));  // equal to the active one
    t.memoryShare[0] = 40;
    // With no session open the table takes effect at once and true is returned; nothing is left
    // pending.
    EXPECT_TRUE(manager.applyGPUUsage(t));
    EXPECT_TRUE(sameGPUUsage(manager.currentUsage(), t));
    EXPECT_FALSE(manager.usagePending());
}

TEST(GPUManagerDeathTest, GpuOnlyTableWithoutGpusIsFatal) {
    GPUManager manager;
    GPUUsageTable t;
    initGPUUsageTable(t);
    // Demanding GPUs only while no device is enabled is a contradiction that applyGPUUsage treats
    // as fatal.
    t.gpuOnly = 1;
    EXPECT_EXIT(manager.applyGPUUsage(t), ::testing::ExitedWithCode(kFatalExitCode),
                "Assertion failed");
}

TEST(GPUSubsystem, StartAndShutDown) {
    // Requires that no earlier test in the same process left a manager behind.
    EXPECT_EQ(gpuManager(), nullptr);
    shutdownGPUSubsystem();  // nothing to destroy
    GPUManager* manager = initGPUSubsystem();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(gpuManager(), manager);
    EXPECT_FALSE(gpuCheckLog().empty());
    shutdownGPUSubsystem();
    EXPECT_EQ(gpuManager(), nullptr);
}

TEST(GPUSubsystemDeathTest, SecondStartIsFatal) {
    // Both starts happen in the child process, so the parent is left without a manager for later
    // tests.
    EXPECT_EXIT(
        {
            initGPUSubsystem();
            initGPUSubsystem();
        },
        ::testing::ExitedWithCode(kFatalExitCode), "Assertion failed");
}

}  // namespace
}  // namespace orvo
