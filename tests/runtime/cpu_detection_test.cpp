/*
 * Feeds hand-built CPUID snapshots, sibling lists and group sizes to the decoding, topology and
 * group-choice functions, so the expected values do not depend on the machine. Only the last test
 * runs the real detection, and it checks relations between the reported numbers instead of fixed
 * values.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "runtime/cpu_features.h"
#include "runtime/cpu_info.h"
#include "runtime/cpu_topology.h"

namespace orvo {
namespace {

// Bit positions in ECX of CPUID leaf 1. OSXSAVE says that the operating system has enabled XGETBV,
// without which XCR0 cannot be read.
constexpr uint32_t kSse41 = 1u << 19, kFma = 1u << 12, kOsXsave = 1u << 27, kAvx = 1u << 28;

CpuidSnapshot processor(uint32_t maxBasic, uint32_t ecx, uint32_t leaf7Ebx, uint64_t xcr0) {
    CpuidSnapshot s;
    s.maxBasicLeaf = maxBasic;
    s.leaf1Ecx = ecx;
    s.leaf7Ebx = leaf7Ebx;
    s.xcr0 = xcr0;
    return s;
}

TEST(CpuFeatureDecoding, FlagsNeedProcessorAndOperatingSystem) {
    // Bit 2 of XCR0 stands for saved AVX state: 0x7 has it, while 0x3 lacks it and turns off AVX,
    // AVX2 and FMA but not SSE4.1. Bit 5 of leaf 7 EBX is AVX2, and it counts only if the highest
    // basic leaf is at least 7, so the row with leaf 6 expects no AVX2 although the bit is set.
    struct Case {
        const char* name;
        CpuidSnapshot s;
        uint8_t sse41, avx, avx2, fma;
    } cases[] = {
        {"full", processor(7, kSse41 | kFma | kOsXsave | kAvx, 1u << 5, 0x7), 1, 1, 1, 1},
        {"system saves no AVX state", processor(7, kSse41 | kFma | kOsXsave | kAvx, 1u << 5, 0x3), 1, 0, 0, 0},
        {"no OSXSAVE", processor(7, kFma | kAvx, 1u << 5, 0x7), 0, 0, 0, 0},
        {"AVX without FMA", processor(7, kOsXsave | kAvx, 0, 0x7), 0, 1, 0, 0},
        {"leaf 7 not reported", processor(6, kOsXsave | kAvx, 1u << 5, 0x7), 0, 1, 0, 0},
        {"no leaf 1", processor(0, kSse41 | kOsXsave | kAvx, 1u << 5, 0x7), 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        CpuFeatures f = decodeCpuFeatures(c.s);
        EXPECT_EQ(f.sse41, c.sse41) << c.name;
        EXPECT_EQ(f.avx, c.avx) << c.name;
        EXPECT_EQ(f.avx2, c.avx2) << c.name;
        EXPECT_EQ(f.fma, c.fma) << c.name;
    }
}

TEST(CpuFeatureDecoding, BrandTextOnlyFromReportedLeavesElseModelName) {
    CpuidSnapshot s;
    // 32 characters, 15 written zeros and the literal's own terminator make up exactly the 48
    // bytes copied.
    std::memcpy(s.brand, "Example Processor 9000 @ 3.00GHz\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 48);
    s.maxExtendedLeaf = 0x80000004u;
    EXPECT_STREQ(decodeCpuFeatures(s).brand, "Example Processor 9000 @ 3.00GHz");
    // The brand text comes from leaves 0x80000002 to 0x80000004. The bytes are still in the
    // snapshot here, but with a lower maximum leaf they must be ignored.
    s.maxExtendedLeaf = 0x80000001u;
    CpuFeatures none = decodeCpuFeatures(s);
    EXPECT_STREQ(none.brand, "");

    std::string cpuinfo = "processor\t: 0\nvendor_id\t: X\nmodel name\t: Virtual CPU 4  \nflags\t: fpu\n";
    EXPECT_EQ(modelNameFromCpuInfo(cpuinfo), "Virtual CPU 4");
    EXPECT_EQ(modelNameFromCpuInfo("processor : 0\n"), "");
    CpuDescription d;
    fillCpuDescription(d, CpuTopology{}, none, cpuinfo);
    EXPECT_STREQ(d.brand, "Virtual CPU 4");
    // Variable text is copied, never used as a format.
    fillCpuDescription(d, CpuTopology{}, none, "model name : 100% %s %n\n");
    EXPECT_STREQ(d.brand, "100% %s %n");
}

TEST(CpuTopologyBuild, FifteenCpusWithoutSiblingsAndAnOddMask) {
    std::vector<int> cpus;
    for (int i = 0; i < 15; ++i) cpus.push_back(i);
    // With empty sibling texts each CPU counts as a core of its own.
    CpuTopology t = buildCpuTopology(cpus, std::vector<std::string>(15), 3, 15);
    EXPECT_EQ(t.logicalProcessorCount, 15);
    EXPECT_EQ(t.physicalCoreCount, 15);
    EXPECT_EQ(t.groupCount, 1);
    EXPECT_EQ(t.groupSizes[0], 15);
    EXPECT_EQ(t.groupMasks[0], 0x7FFFull);
    EXPECT_EQ(t.homeGroup, 0);

    // Two threads per core, but the mask leaves out CPU 5 (sibling of 1): core {1,5} still
    // counts through CPU 1; core {3,7} is outside the mask altogether.
    std::vector<int> masked = {0, 1, 2, 4, 6};
    // Entries run parallel to the CPU list, not to CPU numbers: the fourth belongs to CPU 4 and
    // names the same core as the first, so five CPUs give three cores.
    std::vector<std::string> siblings = {"0,4", "1,5", "2,6", "0,4", "2,6"};
    CpuTopology m = buildCpuTopology(masked, siblings, -1, 8);
    EXPECT_EQ(m.logicalProcessorCount, 5);
    EXPECT_EQ(m.physicalCoreCount, 3);
    // Slots are positions in the affinity list, so slot 3 holds CPU 4.
    EXPECT_EQ(m.groupCpus[0][3], 4);
}

TEST(CpuTopologyBuild, GroupsOfAtMost64ConsecutiveAffinityCpus) {
    std::vector<int> cpus;
    for (int i = 0; i < 130; ++i) cpus.push_back(i * 2);  // every other CPU
    // 130 CPUs split into 64 + 64 + 2. Mask bits stand for slots, not CPU numbers, so the last
    // group has mask 3, and group 1 starts with list entry 64, which is CPU 128.
    CpuTopology t = buildCpuTopology(cpus, {}, 140, 260);
    EXPECT_EQ(t.groupCount, 3);
    EXPECT_EQ(t.groupSizes[0], 64);
    EXPECT_EQ(t.groupSizes[2], 2);
    EXPECT_EQ(t.groupMasks[0], ~0ull);
    EXPECT_EQ(t.groupMasks[2], 3ull);
    EXPECT_EQ(t.groupCpus[1][0], 128);
    EXPECT_EQ(t.homeGroup, 1);  // CPU 140 is the 71st of the mask

    // Without an affinity list the online count of 6 is used instead.
    CpuTopology empty = buildCpuTopology({}, {}, -1, 6);
    EXPECT_EQ(empty.logicalProcessorCount, 6);
    EXPECT_EQ(empty.groupSizes[0], 6);
}

TEST(CpuTopologyBuild, CpuListParsing) {
    EXPECT_EQ(parseCpuList("0-3,8,10-11\n"), (std::vector<int>{0, 1, 2, 3, 8, 10, 11}));
    EXPECT_EQ(parseCpuList(""), std::vector<int>{});
    // Malformed and reversed entries are dropped without losing the valid ones after them.
    EXPECT_EQ(parseCpuList("x,5-3,7"), std::vector<int>{7});
}

TEST(ProcessorGroupChoice, TwoGroupsAndHints) {
    const int64_t sizes[2] = {64, 64};
    // Home group 1: CPUs are numbered from the home group on.
    EXPECT_EQ(chooseProcessorGroup(2, sizes, 1, true, -1, 10), (GroupChoice{1, 1}));
    // From home group 1, numbers 0 to 63 fall in group 1 and 64 to 127 in group 0. 70 therefore
    // lands in group 0, and 128 is past both.
    EXPECT_EQ(chooseProcessorGroup(2, sizes, 1, true, -1, 70), (GroupChoice{0, 0}));
    EXPECT_EQ(chooseProcessorGroup(2, sizes, 1, true, -1, 128), (GroupChoice{0, -1}));
    EXPECT_EQ(chooseProcessorGroup(2, sizes, 1, true, 0, -1), (GroupChoice{1, 1}));
    EXPECT_EQ(chooseProcessorGroup(2, sizes, 1, true, 1, -1), (GroupChoice{0, 0}));
    EXPECT_EQ(chooseProcessorGroup(2, sizes, 1, true, 2, -1), (GroupChoice{0, -1}));  // hint = G
    EXPECT_EQ(chooseProcessorGroup(2, sizes, 1, true, -5, -7), (GroupChoice{0, -1}));
    EXPECT_EQ(chooseProcessorGroup(2, sizes, 1, false, 0, 10), (GroupChoice{0, -1}));
    // Empty groups are skipped when counting from the home group: hint 1 finds no second usable
    // group, while hint 0 from home group 0 moves on to group 1.
    const int64_t oneEmpty[2] = {0, 64};
    EXPECT_EQ(chooseProcessorGroup(2, oneEmpty, 1, true, 1, -1), (GroupChoice{0, -1}));
    EXPECT_EQ(chooseProcessorGroup(2, oneEmpty, 0, true, 0, -1), (GroupChoice{1, 1}));
    // One group: hints are ignored.
    const int64_t single[1] = {15};
    EXPECT_EQ(chooseProcessorGroup(1, single, 0, true, 0, 3), (GroupChoice{0, -1}));
}

TEST(CpuDetection, ThisMachineIsDescribedConsistently) {
    detectCPU();
    const CpuDescription& d = cpuInfo();
    EXPECT_GE(d.logicalProcessorCount, 1);
    EXPECT_GE(d.physicalCoreCount, 1);
    EXPECT_LE(d.physicalCoreCount, d.logicalProcessorCount);
    int64_t sum = 0;
    for (int64_t g = 0; g < d.groupCount; ++g) sum += d.groupSizes[g];
    // Processors beyond the capacity of the group tables are in the total but in no group, hence
    // the cap.
    EXPECT_EQ(sum, std::min<int64_t>(d.logicalProcessorCount, kMaxProcessorGroups * kMaxGroupProcessors));
    EXPECT_EQ(d.workerThreadCount.load(), d.physicalCoreCount);
    EXPECT_NE(d.brand[0], 0);
    if (d.avx2 || d.fma) {
        EXPECT_TRUE(d.avx);
    }
}

}  // namespace
}  // namespace orvo
