#pragma once
// The GPU manager's device-usage record: which GPUs take part in filtering and how much of
// each one's memory the filter may use. Copied, compared and hashed as a whole, so its
// layout is fixed (160 bytes; the padding is an explicit zeroed field).
#include <cstddef>
#include <cstdint>

namespace orvo {

constexpr int kMaxGPUCount = 16;

struct GPUUsageTable {
    uint8_t enabled[kMaxGPUCount];       // 1 = the GPU of that device number takes part
    int64_t memoryShare[kMaxGPUCount];   // percent of the device's memory, 100 by default
    int64_t enabledCount;                // number of set enable flags
    uint8_t gpuOnly;                     // the CPU threads only drive the GPUs
    uint8_t reserved[7];                 // always zero
};

static_assert(sizeof(GPUUsageTable) == 160);
static_assert(offsetof(GPUUsageTable, enabled) == 0);
static_assert(offsetof(GPUUsageTable, memoryShare) == 16);
static_assert(offsetof(GPUUsageTable, enabledCount) == 144);
static_assert(offsetof(GPUUsageTable, gpuOnly) == 152);
static_assert(offsetof(GPUUsageTable, reserved) == 153);

// Every field zero, then the 16 memory shares 100. Returns the table.
GPUUsageTable& initGPUUsageTable(GPUUsageTable& table);
// The benchmark's name for initGPUUsageTable.
inline GPUUsageTable& initUsageTable(GPUUsageTable& table) { return initGPUUsageTable(table); }

// Whether every field of a equals the same field of b.
bool sameGPUUsage(const GPUUsageTable& a, const GPUUsageTable& b);

}  // namespace orvo
