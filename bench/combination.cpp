/*
 * Walks through the combinations of cores and GPU subsets in a fixed order, keeping no state
 * outside the Combination itself. firstCombination sets the start, and nextCombination derives the
 * following step from the kind, cores and flags it finds there. countCombinations calculates the
 * length of the same walk without walking it, so a change to the order's limits must be made in
 * both.
 */
#include "bench/combination.h"

#include <algorithm>

#include "runtime/fatal_error.h"

namespace orvo {

namespace {

// Leaves the memory shares and gpuOnly alone, as well as flags at gpuCount and above.
void clearSubset(GPUUsageTable& usage, int64_t gpuCount) {
    for (int64_t g = 0; g < gpuCount; ++g) usage.enabled[g] = 0;
    usage.enabledCount = 0;
}

// Advances until the subset's size lies in 1..largest; false when it wrapped first.
bool advanceToSubsetOfAtMost(GPUUsageTable& usage, int64_t gpuCount, int64_t largest) {
    // Subsets that are too large are passed over, not treated as the end: with 3 GPUs and a limit
    // of 1, {0,1} is skipped and {2} follows {1}.
    while (advanceGpuSubset(usage, gpuCount)) {
        if (usage.enabledCount <= largest) return true;
    }
    return false;
}

// The first CPU-and-GPU combination: the first subset that leaves a CPU thread beyond
// one per GPU, with that many cores.
bool startCpuAndGpu(Combination& c, const CombinationSpace& space) {
    c.kind = CombinationKind::cpuAndGpu;
    c.usage.gpuOnly = 0;
    clearSubset(c.usage, space.gpuCount);
    // With a single processor the limit is 0, no subset fits, and the walk has no CPU-and-GPU
    // part.
    if (!advanceToSubsetOfAtMost(c.usage, space.gpuCount, space.cpuCount - 1)) return false;
    c.cores = c.usage.enabledCount + 1;
    return true;
}

uint64_t binomial(int64_t n, int64_t k) {
    uint64_t result = 1;
    // Multiplying before dividing keeps each division exact, as the result after step i is itself
    // a binomial coefficient. For n = 4, k = 2: 1 * 3 / 1 = 3, then 3 * 4 / 2 = 6.
    for (int64_t i = 1; i <= k; ++i) result = result * uint64_t(n - k + i) / uint64_t(i);
    return result;
}

}  // namespace

// Adding 3 rounds up: 6 processors give 2, 16 give 4, and 1 still gives 1.
int64_t fastFirstCoreCount(int64_t cpuCount) { return (cpuCount + 3) / 4; }

bool advanceGpuSubset(GPUUsageTable& usage, int64_t gpuCount) {
    for (int64_t g = 0; g < gpuCount; ++g) {
        if (usage.enabled[g] == 0) {
            usage.enabled[g] = 1;
            ++usage.enabledCount;
            return true;
        }
        // The carry of a binary count: from {0,1} the flags 0 and 1 are cleared and flag 2 is set,
        // while enabledCount goes 2, 1, 0, 1.
        usage.enabled[g] = 0;
        --usage.enabledCount;
    }
    return false;  // every flag was set: the subset wrapped to the empty set
}

bool firstCombination(Combination& c, DeviceMode mode, const CombinationSpace& space) {
    // The bounds matter to the whole walk: gpuCount limits the index into the flags, and at least
    // one processor is needed for a first combination of 1 core.
    ORVO_CHECK(space.gpuCount >= 0 && space.gpuCount <= kMaxGPUCount && space.cpuCount >= 1, 0x3B0C7E21u,
               uint64_t(space.gpuCount));
    clearSubset(c.usage, space.gpuCount);
    c.usage.gpuOnly = 0;
    switch (mode) {
        case DeviceMode::all:
        case DeviceMode::cpu:
            c.kind = CombinationKind::cpuOnly;
            c.cores = 1;
            return true;
        case DeviceMode::fast:
            c.kind = CombinationKind::cpuOnly;
            c.cores = fastFirstCoreCount(space.cpuCount);
            return true;
        case DeviceMode::gpu:
            c.kind = CombinationKind::gpuOnly;
            c.cores = space.cpuCount;
            c.usage.gpuOnly = 1;
            // Advancing from the empty set gives {0}; without GPUs there is no flag to set and the
            // result is false.
            return advanceToSubsetOfAtMost(c.usage, space.gpuCount, space.cpuCount);
    }
    return false;
}

bool nextCombination(Combination& c, DeviceMode mode, const CombinationSpace& space) {
    const bool withGpuParts = mode == DeviceMode::all || mode == DeviceMode::fast;
    switch (c.kind) {
        case CombinationKind::cpuOnly:
            if (c.cores < space.cpuCount) {
                ++c.cores;
                return true;
            }
            if (space.gpuCount == 0 || !withGpuParts) return false;
            c.kind = CombinationKind::gpuOnly;
            clearSubset(c.usage, space.gpuCount);
            // The subset {0} needs no size check, because cpuCount is at least 1.
            c.usage.enabled[0] = 1;
            c.usage.enabledCount = 1;
            c.usage.gpuOnly = 1;
            c.cores = space.cpuCount;
            return true;
        case CombinationKind::gpuOnly:
            if (advanceToSubsetOfAtMost(c.usage, space.gpuCount, space.cpuCount)) return true;
            if (!withGpuParts) return false;
            return startCpuAndGpu(c, space);
        case CombinationKind::cpuAndGpu:
            // Cores are the inner loop and subsets the outer one: all core counts of a subset are
            // visited before the next subset.
            if (c.cores < space.cpuCount) {
                ++c.cores;
                return true;
            }
            if (!advanceToSubsetOfAtMost(c.usage, space.gpuCount, space.cpuCount - 1)) return false;
            // Restarts at one core more than the GPUs in use, so {0,1} begins at 3 cores.
            c.cores = c.usage.enabledCount + 1;
            return true;
    }
    return false;
}

int64_t countCombinations(DeviceMode mode, const CombinationSpace& space) {
    const int64_t cpus = space.cpuCount;
    int64_t count = 0;
    if (mode == DeviceMode::all || mode == DeviceMode::cpu) count += cpus;
    if (mode == DeviceMode::fast) count += cpus - fastFirstCoreCount(cpus) + 1;
    const int64_t largest = std::min(space.gpuCount, cpus);
    for (int64_t i = 1; i <= largest; ++i) {
        const int64_t subsets = int64_t(binomial(space.gpuCount, i));
        if (mode != DeviceMode::cpu) count += subsets;
        // A subset of i GPUs is paired with i + 1 up to cpus cores, which is cpus - i choices.
        // With 4 processors and 2 GPUs, mode all has 4 CPU-only, 3 GPU-only and 2 * 3 + 1 * 2 = 8
        // mixed combinations, 15 in total.
        if (mode == DeviceMode::all || mode == DeviceMode::fast) count += subsets * (cpus - i);
    }
    return count;
}

bool isValidCombination(const Combination& c, const CombinationSpace& space) {
    if (c.cores < 1 || c.cores > space.cpuCount) return false;
    int64_t used = 0;
    // Goes over all kMaxGPUCount flags, so that a flag set for a GPU beyond gpuCount is refused
    // too.
    for (int64_t g = 0; g < kMaxGPUCount; ++g) {
        if (c.usage.enabled[g] > 1 || (c.usage.enabled[g] && g >= space.gpuCount)) return false;
        used += c.usage.enabled[g];
    }
    // The stored count must agree with the flags, since the walk relies on enabledCount without
    // recounting.
    if (used != c.usage.enabledCount) return false;
    switch (c.kind) {
        case CombinationKind::cpuOnly:
            return used == 0 && c.usage.gpuOnly == 0;
        case CombinationKind::gpuOnly:
            return used >= 1 && used <= space.cpuCount && c.usage.gpuOnly == 1;
        case CombinationKind::cpuAndGpu:
            return used >= 1 && used + 1 <= c.cores && c.usage.gpuOnly == 0;
    }
    return false;
}

}  // namespace orvo
