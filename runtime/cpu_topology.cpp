/*
 * Derives core counts and processor groups from CPU lists, and picks a group for a new thread.
 * buildCpuTopology removes duplicate CPUs, merges siblings into cores through parseCpuList, and
 * cuts the sorted CPUs into groups of up to 64. chooseProcessorGroup later works on those group
 * sizes and the home group, counting its hints from the home group onwards.
 */
#include "runtime/cpu_topology.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <set>

namespace orvo {

std::vector<int> parseCpuList(const std::string& text) {
    std::vector<int> cpus;
    size_t pos = 0;
    auto readNumber = [&](long& out) {
        if (pos >= text.size() || !std::isdigit(static_cast<unsigned char>(text[pos]))) return false;
        long v = 0;
        while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) {
            // Clamping at every digit keeps a long run of digits from overflowing, while the
            // digits are still consumed.
            v = std::min<long>(v * 10 + (text[pos] - '0'), 1L << 20);
            ++pos;
        }
        out = v;
        return true;
    };
    while (pos < text.size()) {
        long a = 0, b = 0;
        if (readNumber(a)) {
            b = a;
            if (pos < text.size() && text[pos] == '-') {
                ++pos;
                // A missing upper end, as in "5-", makes b smaller than a, so the whole part is
                // dropped by the test below, like a reversed range.
                if (!readNumber(b)) b = -1;
            }
            // The span limit keeps one part from adding more than 65536 entries.
            if (b >= a && b - a < (1L << 16))
                for (long c = a; c <= b; ++c) cpus.push_back(static_cast<int>(c));
        }
        // Skip to the next part.
        while (pos < text.size() && text[pos] != ',') ++pos;
        if (pos < text.size()) ++pos;
    }
    return cpus;
}

CpuTopology buildCpuTopology(const std::vector<int>& affinityCpus, const std::vector<std::string>& siblingsText,
                             int currentCpu, int64_t fallbackCpuCount) {
    CpuTopology t;
    std::set<int> mask(affinityCpus.begin(), affinityCpus.end());
    if (mask.empty()) {
        int64_t n = std::max<int64_t>(fallbackCpuCount, 1);
        // With no affinity list every CPU counts as its own core. The counts keep the full n even
        // though the single group holds at most 64.
        t.physicalCoreCount = t.logicalProcessorCount = n;
        t.groupCount = 1;
        t.groupSizes[0] = std::min<int64_t>(n, kMaxGroupProcessors);
        // Shifting a 64-bit value by 64 is undefined, so a full group gets its mask directly.
        t.groupMasks[0] = t.groupSizes[0] == 64 ? ~0ull : (1ull << t.groupSizes[0]) - 1;
        for (int64_t i = 0; i < t.groupSizes[0]; ++i) t.groupCpus[0][i] = static_cast<int32_t>(i);
        return t;
    }

    // A core is named by the lowest affinity CPU among its siblings.
    std::set<int> cores;
    for (size_t i = 0; i < affinityCpus.size(); ++i) {
        int cpu = affinityCpus[i];
        int core = cpu;
        // With CPUs 0 and 4 both listing "0,4", each is named 0 and the set holds one core. If
        // only 4 is in the mask, the core is named 4.
        if (i < siblingsText.size())
            for (int s : parseCpuList(siblingsText[i]))
                if (mask.count(s)) core = std::min(core, s);
        cores.insert(core);
    }
    t.logicalProcessorCount = static_cast<int64_t>(mask.size());
    t.physicalCoreCount = std::max<int64_t>(static_cast<int64_t>(cores.size()), 1);

    std::vector<int> sorted(mask.begin(), mask.end());
    // Rounds up: 130 CPUs give (130 + 63) / 64 = 3 groups of 64, 64 and 2. Past 1024 CPUs the
    // group limit applies, and the rest belong to no group though they are still counted.
    int64_t groups = std::min<int64_t>((static_cast<int64_t>(sorted.size()) + kMaxGroupProcessors - 1) /
                                           kMaxGroupProcessors,
                                       kMaxProcessorGroups);
    t.groupCount = groups;
    for (int64_t g = 0; g < groups; ++g) {
        size_t first = static_cast<size_t>(g) * kMaxGroupProcessors;
        int64_t size = std::min<int64_t>(kMaxGroupProcessors, static_cast<int64_t>(sorted.size() - first));
        t.groupSizes[g] = size;
        // Mask bits are positions within the group, not system CPU numbers; groupCpus maps one to
        // the other.
        t.groupMasks[g] = size == 64 ? ~0ull : (1ull << size) - 1;
        for (int64_t j = 0; j < size; ++j) {
            t.groupCpus[g][j] = sorted[first + j];
            if (sorted[first + j] == currentCpu) t.homeGroup = static_cast<uint16_t>(g);
        }
    }
    return t;
}

GroupChoice chooseProcessorGroup(int64_t groupCount, const int64_t* groupSizes, uint16_t homeGroup,
                                 bool groupAffinityAvailable, int64_t groupHint, int64_t cpuHint) {
    GroupChoice none;
    int64_t g = std::min<int64_t>(groupCount, kMaxProcessorGroups);
    if (g < 2 || !groupAffinityAvailable || homeGroup >= g) return none;
    // A group hint takes precedence: if it finds nothing, the CPU hint is not tried.
    if (groupHint >= 0) {
        for (int64_t h = groupHint; h < g; ++h) {
            // The hint is an offset from the home group: with home 1 of 3 groups, hint 1 gives
            // group 2 and hint 2 wraps to group 0. Empty groups are passed over, and a hint of g
            // or more finds none.
            int group = static_cast<int>((homeGroup + h) % g);
            if (groupSizes[group] > 0) return GroupChoice{group, group};
        }
        return none;
    }
    if (cpuHint >= 0) {
        int64_t first = 0;
        for (int64_t k = 0; k < g; ++k) {
            int group = static_cast<int>((homeGroup + k) % g);
            // CPU hints number the processors from the home group on. With sizes 64, 64, 2 and
            // home 1, group 1 covers 0 to 63, group 2 covers 64 and 65, and group 0 the rest, so
            // hint 70 gives group 0.
            if (cpuHint < first + groupSizes[group]) return GroupChoice{group, group};
            first += groupSizes[group];
        }
    }
    return none;
}

}  // namespace orvo
