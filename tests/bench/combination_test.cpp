// The walk over the combinations of every device mode: its length, order and validity.
#include <gtest/gtest.h>

#include <bit>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "bench/combination.h"

namespace orvo {
namespace {

// A combination as (kind, cores, subset mask) for comparisons.
using Key = std::tuple<int, int64_t, uint32_t>;

Key keyOf(const Combination& c) {
    uint32_t mask = 0;
    // Bit g stands for GPU g, so GPUs 0 and 2 together give mask 5. Comparing masks makes the
    // order of the subsets visible as plain counting.
    for (int g = 0; g < kMaxGPUCount; ++g)
        if (c.usage.enabled[g]) mask |= 1u << g;
    return {int(c.kind), c.cores, mask};
}

// The walk as it should be, built from subset masks in counting order.
std::vector<Key> expectedWalk(DeviceMode mode, int64_t cpus, int64_t gpus) {
    std::vector<Key> walk;
    const bool gpuParts = mode == DeviceMode::all || mode == DeviceMode::fast;
    if (mode != DeviceMode::gpu) {
        // The quarter of the cores is rounded up, so 16 cores start at 4 and 2 cores start at 1,
        // never at 0.
        const int64_t first = mode == DeviceMode::fast ? (cpus + 3) / 4 : 1;
        for (int64_t cores = first; cores <= cpus; ++cores) walk.emplace_back(0, cores, 0u);
    }
    if (mode == DeviceMode::cpu) return walk;
    // Starts at 1 to leave out the empty subset; with no GPUs the bound is 1 and the loop does
    // nothing. Subsets with more GPUs than cores are dropped, and GPU-only entries carry the full
    // core count.
    for (uint32_t mask = 1; mask < (1u << gpus); ++mask)
        if (std::popcount(mask) <= cpus) walk.emplace_back(1, cpus, mask);
    if (!gpuParts) return walk;
    // Each GPU takes one core and at least one more must remain, so two GPUs start at 3 cores. The
    // subset is the outer loop: all core counts of one subset come before the next subset.
    for (uint32_t mask = 1; mask < (1u << gpus); ++mask)
        for (int64_t cores = std::popcount(mask) + 1; cores <= cpus; ++cores) walk.emplace_back(2, cores, mask);
    return walk;
}

std::vector<Key> walkOf(DeviceMode mode, const CombinationSpace& space, std::vector<Combination>* combinations) {
    Combination c;
    initUsageTable(c.usage);
    c.usage.memoryShare[1] = 40;  // the shares travel with every combination
    std::vector<Key> walk;
    // A false return means the mode has no combination at all, and c must not be recorded then. On
    // success c already holds the first one, hence the do loop that records before it advances.
    if (!firstCombination(c, mode, space)) return walk;
    do {
        walk.push_back(keyOf(c));
        if (combinations) combinations->push_back(c);
        if (walk.size() > 100000) break;  // a walk that never ends
    } while (nextCombination(c, mode, space));
    return walk;
}

const char* modeName(DeviceMode mode) {
    // Indexed by the enumerator's value, so the names must stay in the order of DeviceMode.
    constexpr const char* kNames[] = {"all", "cpu", "gpu", "fast"};
    return kNames[int(mode)];
}

TEST(CombinationWalk, EveryModeAndMachineShapeWalksTheCountedValidCombinationsInOrder) {
    for (DeviceMode mode : {DeviceMode::all, DeviceMode::cpu, DeviceMode::gpu, DeviceMode::fast}) {
        for (int64_t cpus : {1, 2, 4, 8, 16}) {
            for (int64_t gpus = 0; gpus <= 3 && gpus <= cpus; ++gpus) {
                SCOPED_TRACE(std::string(modeName(mode)) + " C=" + std::to_string(cpus) + " G=" + std::to_string(gpus));
                const CombinationSpace space{cpus, gpus};
                std::vector<Combination> combinations;
                const std::vector<Key> walk = walkOf(mode, space, &combinations);
                EXPECT_EQ(int64_t(walk.size()), countCombinations(mode, space));
                // A set drops repeats, so equal sizes mean that no combination is visited twice.
                EXPECT_EQ(std::set<Key>(walk.begin(), walk.end()).size(), walk.size());
                EXPECT_EQ(walk, expectedWalk(mode, cpus, gpus));
                for (const Combination& c : combinations) {
                    EXPECT_TRUE(isValidCombination(c, space));
                    EXPECT_EQ(c.usage.memoryShare[1], 40);
                    EXPECT_EQ(c.usage.gpuOnly, c.kind == CombinationKind::gpuOnly ? 1 : 0);
                    if (c.kind == CombinationKind::cpuAndGpu) {
                        EXPECT_GE(c.cores, c.usage.enabledCount + 1);
                    }
                }
            }
        }
    }
}

TEST(CombinationWalk, FourCoresAndTwoGpusGiveFifteenCombinations) {
    const CombinationSpace space{4, 2};
    // 4 CPU-only, 3 GPU-only, then 3 + 3 mixed ones with a single GPU (2 to 4 cores) and 2 with
    // both (3 and 4 cores): 15.
    EXPECT_EQ(countCombinations(DeviceMode::all, space), 15);
    const std::vector<Key> walk = walkOf(DeviceMode::all, space, nullptr);
    const std::vector<Key> expected = {
        {0, 1, 0u}, {0, 2, 0u}, {0, 3, 0u}, {0, 4, 0u},  // CPU only
        {1, 4, 1u}, {1, 4, 2u}, {1, 4, 3u},              // GPU only: {0}, {1}, {0,1}
        {2, 2, 1u}, {2, 3, 1u}, {2, 4, 1u},              // CPU and {0}
        {2, 2, 2u}, {2, 3, 2u}, {2, 4, 2u},              // CPU and {1}
        {2, 3, 3u}, {2, 4, 3u},                          // CPU and {0,1}
    };
    EXPECT_EQ(walk, expected);
}

TEST(CombinationWalk, ModesWithoutCombinationsAndSingleCoreMachines) {
    Combination c;
    initUsageTable(c.usage);
    EXPECT_FALSE(firstCombination(c, DeviceMode::gpu, CombinationSpace{8, 0}));
    EXPECT_EQ(countCombinations(DeviceMode::gpu, CombinationSpace{8, 0}), 0);
    // One core leaves no thread beside a GPU: no CPU-and-GPU part at all.
    EXPECT_EQ(walkOf(DeviceMode::all, CombinationSpace{1, 1}, nullptr),
              (std::vector<Key>{{0, 1, 0u}, {1, 1, 1u}}));
    EXPECT_EQ(countCombinations(DeviceMode::fast, CombinationSpace{16, 0}), 13);  // cores 4..16
}

TEST(CombinationWalk, SubsetsAdvanceInCountingOrderAndWrap) {
    GPUUsageTable usage;
    initUsageTable(usage);
    std::vector<uint32_t> masks;
    // The table starts with no GPU enabled and acts as a binary counter with GPU 0 as the lowest
    // bit. Three GPUs give 7 subsets; the next step wraps to the empty one and returns false, so
    // the table ends as it began.
    while (advanceGpuSubset(usage, 3)) {
        masks.push_back(std::get<2>(keyOf(Combination{CombinationKind::cpuOnly, 1, usage})));
        EXPECT_EQ(usage.enabledCount, std::popcount(masks.back()));
    }
    EXPECT_EQ(masks, (std::vector<uint32_t>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(usage.enabledCount, 0);
    for (int g = 0; g < kMaxGPUCount; ++g) EXPECT_EQ(usage.enabled[g], 0);
}

TEST(CombinationValidity, CoresAndGpuSubsetsMustFitTheMachine) {
    const CombinationSpace space{4, 2};
    // Derives enabledCount and gpuOnly from the arguments, so that each combination is consistent
    // in itself and is refused for its cores or its subset alone.
    auto make = [](CombinationKind kind, int64_t cores, uint32_t mask) {
        Combination c{kind, cores, {}};
        initUsageTable(c.usage);
        for (int g = 0; g < 2; ++g) {
            c.usage.enabled[g] = (mask >> g) & 1;
            c.usage.enabledCount += c.usage.enabled[g];
        }
        c.usage.gpuOnly = kind == CombinationKind::gpuOnly;
        return c;
    };
    EXPECT_TRUE(isValidCombination(make(CombinationKind::cpuOnly, 4, 0), space));
    EXPECT_FALSE(isValidCombination(make(CombinationKind::cpuOnly, 0, 0), space));
    EXPECT_FALSE(isValidCombination(make(CombinationKind::cpuOnly, 5, 0), space));
    EXPECT_FALSE(isValidCombination(make(CombinationKind::cpuOnly, 2, 1), space));
    EXPECT_FALSE(isValidCombination(make(CombinationKind::gpuOnly, 4, 0), space));
    // Mask 3 means two GPUs, which need 3 cores: 3 pass and 2 do not. The last case has enough
    // cores but no GPU, which the mixed kind does not allow.
    EXPECT_TRUE(isValidCombination(make(CombinationKind::cpuAndGpu, 3, 3), space));
    EXPECT_FALSE(isValidCombination(make(CombinationKind::cpuAndGpu, 2, 3), space));
    EXPECT_FALSE(isValidCombination(make(CombinationKind::cpuAndGpu, 2, 0), space));
    Combination beyond = make(CombinationKind::gpuOnly, 4, 1);
    beyond.usage.enabled[2] = 1;  // a GPU the machine does not have
    // Kept in step with enabled[], and 2 is a count the machine could satisfy, so the refusal has
    // to come from the index of the GPU and not from the number of GPUs.
    beyond.usage.enabledCount = 2;
    EXPECT_FALSE(isValidCombination(beyond, space));
}

}  // namespace
}  // namespace orvo
