/*
 * Exercises the Latin-1 converter, the CPU queries and thread pinning on the machine that runs the
 * tests. In the pinning test a second thread spins on a shared PinProbe until the affinity call
 * has returned, then stores the CPU it runs on for the main thread to compare after the join.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "platform/os_affinity.h"
#include "platform/os_console.h"
#include "platform/os_files.h"
#include "platform/os_thread.h"

namespace orvo::os {
namespace {

TEST(ConsoleText, Latin1BytesBecomeUtf8) {
    EXPECT_EQ(utf8FromLatin1("abc"), "abc");
    EXPECT_EQ(utf8FromLatin1("\xE9"), "\xC3\xA9");
    // Codes from 0x80 up take two bytes: 0xE9 splits into 0xC0 | 3 and 0x80 | 0x29, giving C3 A9.
    EXPECT_EQ(utf8FromLatin1("\x80\xFF"), "\xC2\x80\xC3\xBF");
    EXPECT_EQ(utf8FromLatin1(std::string_view("a\0b", 3)), std::string("a\0b", 3));
}

TEST(SystemTopology, AffinityMaskIsSortedAndWithinTheOnlineCpus) {
    std::vector<int> cpus = processAffinityCpus();
    ASSERT_FALSE(cpus.empty());
    EXPECT_TRUE(std::is_sorted(cpus.begin(), cpus.end()));
    EXPECT_LE(static_cast<int64_t>(cpus.size()), onlineCpuCount());
    EXPECT_FALSE(cpuCoreSiblingsText(cpus[0]).empty());
    EXPECT_EQ(readTextFile("/nonexistent/file"), "");
}

struct PinProbe {
    std::atomic<bool> pinned{false};
    std::atomic<int> cpuSeen{-2};
};

void pinBody(void* arg) {
    auto* p = static_cast<PinProbe*>(arg);
    while (!p->pinned.load()) yieldThread();
    yieldThread();  // the new mask takes effect at the latest at the next scheduling point
    p->cpuSeen.store(currentCpu());
}

TEST(AffinityThreads, PinnedThreadRunsOnItsCpu) {
    std::vector<int> cpus = processAffinityCpus();
    ASSERT_FALSE(cpus.empty());
    int32_t target = cpus.back();
    PinProbe probe;
    OsThread t;
    ASSERT_TRUE(startThread(t, pinBody, &probe));
    EXPECT_TRUE(setThreadAffinity(t, &target, 1));
    // Released only after the mask is set; set earlier, the body could sample its CPU under the
    // old mask.
    probe.pinned = true;
    joinThread(t);
    EXPECT_EQ(probe.cpuSeen.load(), target);
}

}  // namespace
}  // namespace orvo::os
