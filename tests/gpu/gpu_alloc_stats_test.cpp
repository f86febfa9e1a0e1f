/*
 * Checks the per-slot bookkeeping of GPU allocations at two levels. The fixture tests drive a
 * private GPUAllocStats through update, where a size of -1 releases a handle, and inspect entries,
 * totals and peak. The process tests go through a fake GPU API and read the process-wide totals,
 * so they compare against values taken beforehand instead of zero.
 */
#include "gpu/gpu_alloc_stats.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/fake_gpu_api.h"

namespace orvo {
namespace {

using Result = GPUAllocStats::Result;

// True when the slot's table looks unused: each entry has no handle, no context and the end mark
// as its size.
bool inStartingState(const GPUAllocStats& s, int slot) {
    for (int i = 0; i < kAllocStatsEntries; ++i) {
        const auto& e = s.entry(slot, i);
        if (e.handle != 0 || e.context != GPUAllocStats::kNoContext || e.bytes != GPUAllocStats::kEndMark)
            return false;
    }
    return true;
}

class GpuAllocStatsTest : public testing::Test {
protected:
    std::unique_ptr<GPUAllocStats> stats = std::make_unique<GPUAllocStats>();
};

TEST_F(GpuAllocStatsTest, TotalsPeakAndEndMark) {
    EXPECT_TRUE(inStartingState(*stats, 3));
    EXPECT_EQ(stats->update(3, 0xC0, 0x100, 1000), Result::Ok);
    EXPECT_EQ(stats->update(3, 0xC0, 0x200, 500), Result::Ok);
    EXPECT_EQ(stats->update(3, 0xC0, 0x300, 24), Result::Ok);
    // 1000 + 500 + 24; this is also the peak that the later checks expect to survive the releases.
    EXPECT_EQ(stats->slotBytes(3), 1524);
    EXPECT_EQ(stats->liveAllocations(), 3);

    // A hole in the middle is reused by the next allocation.
    EXPECT_EQ(stats->update(3, 0xC0, 0x200, -1), Result::Ok);
    // A hole has size 0, unlike the end mark: live entries may still follow it, so a search must
    // go on past it.
    EXPECT_EQ(stats->entry(3, 1).bytes, 0);
    EXPECT_EQ(stats->update(3, 0xC0, 0x400, 8), Result::Ok);
    EXPECT_EQ(stats->entry(3, 1).handle, 0x400u);
    // 1524 - 500 + 8.
    EXPECT_EQ(stats->slotBytes(3), 1032);
    EXPECT_EQ(stats->slotPeak(3), 1524);

    // Released in allocation order, the table still ends in its starting state.
    for (GpuDeviceHandle h : {0x100u, 0x400u, 0x300u}) EXPECT_EQ(stats->update(3, 0xC0, h, -1), Result::Ok);
    // Releasing 0x100 and 0x400 leaves holes in front of 0x300; once that goes too, the holes must
    // turn back into end marks.
    EXPECT_TRUE(inStartingState(*stats, 3));
    EXPECT_EQ(stats->slotBytes(3), 0);
    EXPECT_EQ(stats->slotPeak(3), 1524);
    EXPECT_EQ(stats->liveAllocations(), 0);
    EXPECT_EQ(stats->slotBytes(4), 0);  // other slots untouched
}

TEST_F(GpuAllocStatsTest, UnknownReleasesChangeNoTotals) {
    ASSERT_EQ(stats->update(0, 0xC0, 0x100, 64), Result::Ok);
    EXPECT_EQ(stats->update(0, 0xC1, 0x100, -1), Result::NotFound);  // another context
    // A release has to match slot, context and handle together; each of these three misses in one
    // of them.
    EXPECT_EQ(stats->update(0, 0xC0, 0x999, -1), Result::NotFound);
    EXPECT_EQ(stats->update(1, 0xC0, 0x100, -1), Result::NotFound);  // another slot
    EXPECT_EQ(stats->slotBytes(0), 64);
    EXPECT_EQ(stats->entry(0, 0).handle, 0x100u);
    // Slots run from 0 to 31, so 32 and -1 are the nearest values outside.
    EXPECT_EQ(stats->update(32, 0xC0, 0x100, 64), Result::BadSlot);
    EXPECT_EQ(stats->update(-1, 0xC0, 0x100, 64), Result::BadSlot);
}

TEST_F(GpuAllocStatsTest, FullTableCountsNoUnrecordedBytes) {
    for (int i = 0; i < kAllocStatsEntries; ++i)
        ASSERT_EQ(stats->update(5, 0xC0, 0x1000 + i, 2), Result::Ok);
    // The refused 100 bytes stay out of the total. Its later release finds no entry, so counting
    // them here would leave them in the total for good.
    EXPECT_EQ(stats->update(5, 0xC0, 0x9999, 100), Result::TableFull);
    EXPECT_EQ(stats->slotBytes(5), 2 * kAllocStatsEntries);
    // The last entry has no next one: releasing it reads nothing past the table.
    EXPECT_EQ(stats->update(5, 0xC0, 0x1000 + kAllocStatsEntries - 1, -1), Result::Ok);
    EXPECT_EQ(stats->entry(5, kAllocStatsEntries - 1).bytes, GPUAllocStats::kEndMark);
    EXPECT_EQ(stats->update(5, 0xC0, 0x9999, -1), Result::NotFound);
}

TEST(GpuAllocStatsProcess, BackEndAllocationsAndErrorLog) {
    test::FakeGpuApi api(kGpuApiCuda, {test::FakeGpuDevice("A")});
    std::string log;
    api.init(log);
    test::ScopedGpuContext context(api, 0, 9);
    const int64_t before = gpuSlotAllocatedBytes(9);
    GpuDeviceHandle h = api.mallocGPU(1000);
    // The request of 1000 bytes is counted as 1008, and the release has to take off the same
    // amount.
    EXPECT_EQ(gpuSlotAllocatedBytes(9), before + 1008);
    // Only a lower bound, since the slot's peak never falls and may already be higher from earlier
    // use in this process.
    EXPECT_GE(gpuSlotPeakBytes(9), before + 1008);
    api.freeGPU(h);
    EXPECT_EQ(gpuSlotAllocatedBytes(9), before);

    testing::internal::CaptureStdout();
    // Releases a handle that was never recorded, then uses a slot out of range; both must only log
    // and leave slot 9's total as it was.
    UpdateMallocGPUStats(9, nullptr, 0x12345, -1);
    UpdateMallocGPUStats(40, nullptr, 0x12345, 64);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("UpdateMallocGPUStats Error!"), std::string::npos) << out;
    EXPECT_NE(out.find("device slot 40"), std::string::npos) << out;
    EXPECT_EQ(gpuSlotAllocatedBytes(9), before);
}

TEST(GpuAllocStatsProcess, ThreadsRecordAtOnce) {
    test::FakeGpuApi api(kGpuApiCuda, {test::FakeGpuDevice("A")});
    std::string log;
    api.init(log);
    // Slots 11 and 12 are summed because the six threads share them, three on each.
    const int64_t before = gpuSlotAllocatedBytes(11) + gpuSlotAllocatedBytes(12);
    const int64_t live = gpuLiveAllocations();
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) {
        // t is captured by value, as the loop changes it while the threads run.
        threads.emplace_back([&, t] {
            test::ScopedGpuContext context(api, 0, static_cast<uint8_t>(11 + t % 2));
            std::vector<GpuDeviceHandle> held;
            for (int i = 0; i < 200; ++i) {
                held.push_back(api.mallocGPU(16 * (1 + i % 5)));
                // Frees the oldest block after each third allocation, which opens holes while
                // other threads add entries. Each thread makes 66 such frees and still holds 134
                // blocks after the loop.
                if (i % 3 == 2) {
                    api.freeGPU(held.front());
                    held.erase(held.begin());
                }
            }
            for (GpuDeviceHandle h : held) api.freeGPU(h);
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(gpuSlotAllocatedBytes(11) + gpuSlotAllocatedBytes(12), before);
    EXPECT_EQ(gpuLiveAllocations(), live);
    // The fake API keeps its own count of blocks, so this confirms that the statistics return to
    // the start because the memory was really released.
    EXPECT_EQ(api.liveDeviceBlocks(), 0u);
}

}  // namespace
}  // namespace orvo
