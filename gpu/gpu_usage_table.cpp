#include "gpu/gpu_usage_table.h"

#include <cstring>
#include <type_traits>

namespace orvo {

static_assert(std::is_trivially_copyable_v<GPUUsageTable>);

GPUUsageTable& initGPUUsageTable(GPUUsageTable& table) {
    std::memset(&table, 0, sizeof table);
    for (int64_t& share : table.memoryShare) share = 100;
    return table;
}

bool sameGPUUsage(const GPUUsageTable& a, const GPUUsageTable& b) {
    // Field by field: the reserved bytes of a table that was not made by initGPUUsageTable
    // need not be zero.
    return std::memcmp(a.enabled, b.enabled, sizeof a.enabled) == 0 &&
           std::memcmp(a.memoryShare, b.memoryShare, sizeof a.memoryShare) == 0 &&
           a.enabledCount == b.enabledCount && a.gpuOnly == b.gpuOnly;
}

}  // namespace orvo
