#pragma once
// Processor topology and processor groups, as pure functions of what the system reports
// (the affinity CPUs and the core siblings of each), so tests can describe any machine.
//
// Groups are runs of at most 64 consecutive CPUs of the process affinity mask, at most 16
// groups; a machine with 64 CPUs or fewer in the mask has one group. Nothing assumes an even
// CPU count or two threads per core.
#include <cstdint>
#include <string>
#include <vector>

namespace orvo {

constexpr int kMaxProcessorGroups = 16;
constexpr int kMaxGroupProcessors = 64;

struct CpuTopology {
    int64_t physicalCoreCount = 1;
    int64_t logicalProcessorCount = 1;
    int64_t groupCount = 1;
    int64_t groupSizes[kMaxProcessorGroups] = {1};
    uint64_t groupMasks[kMaxProcessorGroups] = {1};
    // The system's CPU numbers of each group, in order (groupSizes[i] entries are valid).
    int32_t groupCpus[kMaxProcessorGroups][kMaxGroupProcessors] = {};
    uint16_t homeGroup = 0;
};

// Parses a CPU list such as "0-3,8,10-11". Malformed parts are skipped.
std::vector<int> parseCpuList(const std::string& text);

// affinityCpus: the CPUs the process may use (any order; duplicates ignored).
// siblingsText[i]: the CPU list sharing a core with affinityCpus[i] (empty: unknown, the CPU
// is a core of its own); only siblings inside the affinity mask count.
// currentCpu: the CPU the detecting thread runs on (its group is the home group), or -1.
// fallbackCpuCount: used when the affinity list is empty.
CpuTopology buildCpuTopology(const std::vector<int>& affinityCpus, const std::vector<std::string>& siblingsText,
                             int currentCpu, int64_t fallbackCpuCount);

// Where the thread pool puts a new thread: the list it joins and the group it is pinned to
// (-1: none). Hints of -1 (any negative value) mean no preference.
struct GroupChoice {
    int list = 0;
    int group = -1;
    bool operator==(const GroupChoice&) const = default;
};

GroupChoice chooseProcessorGroup(int64_t groupCount, const int64_t* groupSizes, uint16_t homeGroup,
                                 bool groupAffinityAvailable, int64_t groupHint, int64_t cpuHint);

}  // namespace orvo
