#pragma once
// Bookkeeping of device allocations: per device slot, the live blocks (handle, context,
// bytes), the slot's current total and its peak; and the process-wide count of live device
// allocations. The back ends record every mallocGPU and freeGPU here.
#include <cstdint>

#include "gpu/gpu_api.h"

namespace orvo {

constexpr int kAllocStatsSlots = 32;
constexpr int kAllocStatsEntries = 1024;

class GPUAllocStats {
public:
    static constexpr uint64_t kNoContext = ~uint64_t{0};
    static constexpr int64_t kEndMark = -1;  // byte count that ends the used part of a table

    struct Entry {
        GpuDeviceHandle handle;  // 0: free
        uint64_t context;        // native context, all ones when free
        int64_t bytes;           // all ones (-1): end of the used part of the table
    };

    // Every entry of every table is (0, all ones, all ones).
    GPUAllocStats();

    // Records an allocation when bytes >= 1, a release otherwise. Not locked: the
    // process-wide object is updated through UpdateMallocGPUStats. Returns false when the
    // update could not be applied: a slot outside the tables, a full table (the block is
    // not recorded and its bytes are not counted) or a release of a block that the slot's
    // table does not hold (the totals are left unchanged).
    enum class Result { Ok, BadSlot, TableFull, NotFound };
    Result update(int slot, uint64_t context, GpuDeviceHandle handle, int64_t bytes);

    int64_t slotBytes(int slot) const;
    int64_t slotPeak(int slot) const;
    int64_t liveAllocations() const { return live_; }
    const Entry& entry(int slot, int index) const { return tables_[slot][index]; }

private:
    Entry tables_[kAllocStatsSlots][kAllocStatsEntries];
    int64_t total_[kAllocStatsSlots] = {};
    int64_t peak_[kAllocStatsSlots] = {};
    int64_t live_ = 0;
};

// Records an allocation (bytes >= 1) or a release (bytes < 1; the back ends pass -1) in the
// process-wide statistics, under their lock. A release the slot's table does not hold shows
// "UpdateMallocGPUStats Error!" in the error log; a slot number of 32 or more is logged and
// ignored.
void UpdateMallocGPUStats(uint8_t slot, GpuNativeContext context, GpuDeviceHandle handle, int64_t bytes);

// Bytes the program holds on the device of a slot, and that slot's peak (under the lock).
int64_t gpuSlotAllocatedBytes(uint8_t slot);
int64_t gpuSlotPeakBytes(uint8_t slot);
// The process-wide count of live device allocations.
int64_t gpuLiveAllocations();

}  // namespace orvo
