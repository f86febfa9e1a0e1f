/*
 * Keeps the table of live device blocks for each slot, along with totals, peaks and a process-wide
 * live count. The free functions wrap one static object and take g_statsLock around every access,
 * while the class itself does no locking. Each table is filled from the front and closed by an end
 * mark, which lets a release stop searching early.
 */
#include "gpu/gpu_alloc_stats.h"

#include <cstdio>

#include "runtime/error_log.h"
#include "runtime/sq_static.h"

namespace orvo {

namespace {

constinit SQStatic<StaticLock> g_statsLock{6, 0x74EA10C1};

GPUAllocStats& processStats() {
    static GPUAllocStats stats;  // trivially destructible: nothing runs at exit
    return stats;
}

}  // namespace

GPUAllocStats::GPUAllocStats() {
    for (auto& table : tables_)
        for (Entry& e : table) e = {0, kNoContext, kEndMark};
}

GPUAllocStats::Result GPUAllocStats::update(int slot, uint64_t context, GpuDeviceHandle handle, int64_t bytes) {
    if (slot < 0 || slot >= kAllocStatsSlots) return Result::BadSlot;
    Entry* table = tables_[slot];
    if (bytes >= 1) {
        // Counted before the search, so a block that finds the table full is still live; its
        // release lowers the count again although no entry matches.
        ++live_;
        for (int i = 0; i < kAllocStatsEntries; ++i) {
            // Free entries are reused first. Taking the one that carries the end mark needs no new
            // mark, because the entries behind it still hold theirs.
            if (table[i].handle == 0) {
                table[i] = {handle, context, bytes};
                total_[slot] += bytes;
                if (total_[slot] > peak_[slot]) peak_[slot] = total_[slot];
                return Result::Ok;
            }
        }
        return Result::TableFull;
    }
    --live_;
    // Stopping at the first end mark relies on no live block ever lying behind one.
    for (int i = 0; i < kAllocStatsEntries && table[i].bytes != kEndMark; ++i) {
        if (table[i].handle != handle || table[i].context != context) continue;
        total_[slot] -= table[i].bytes;
        table[i].handle = 0;
        table[i].context = kNoContext;
        // A hole in the middle gets 0 bytes so that searches continue past it. With blocks in
        // entries 0 to 2, releasing entry 1 leaves a hole; releasing entry 2 then turns both into
        // end marks.
        const bool last = i + 1 == kAllocStatsEntries || table[i + 1].bytes == kEndMark;
        table[i].bytes = last ? kEndMark : 0;
        // The end mark moves back over the free entries before it as well, so a table whose
        // blocks have all been released is in its starting state again.
        for (int j = i - 1; last && j >= 0 && table[j].handle == 0; --j) table[j].bytes = kEndMark;
        return Result::Ok;
    }
    return Result::NotFound;
}

int64_t GPUAllocStats::slotBytes(int slot) const {
    return slot >= 0 && slot < kAllocStatsSlots ? total_[slot] : 0;
}

int64_t GPUAllocStats::slotPeak(int slot) const {
    return slot >= 0 && slot < kAllocStatsSlots ? peak_[slot] : 0;
}

void UpdateMallocGPUStats(uint8_t slot, GpuNativeContext context, GpuDeviceHandle handle, int64_t bytes) {
    GPUAllocStats::Result result;
    {
        os::LockGuard guard(*g_statsLock);
        result = processStats().update(slot, reinterpret_cast<uint64_t>(context), handle, bytes);
    }
    // The result is reported after the inner scope has released the lock, so logging does not hold
    // up other threads' updates.
    if (result == GPUAllocStats::Result::NotFound) {
        showErrorLog("UpdateMallocGPUStats Error!", "UpdateMallocGPUStats", 514);
    } else if (result == GPUAllocStats::Result::BadSlot) {
        char text[96];
        std::snprintf(text, sizeof text, "UpdateMallocGPUStats: device slot %d is out of range", slot);
        showErrorLog(text, "UpdateMallocGPUStats", 514);
    }
}

int64_t gpuSlotAllocatedBytes(uint8_t slot) {
    os::LockGuard guard(*g_statsLock);
    return processStats().slotBytes(slot);
}

int64_t gpuSlotPeakBytes(uint8_t slot) {
    os::LockGuard guard(*g_statsLock);
    return processStats().slotPeak(slot);
}

int64_t gpuLiveAllocations() {
    os::LockGuard guard(*g_statsLock);
    return processStats().liveAllocations();
}

}  // namespace orvo
