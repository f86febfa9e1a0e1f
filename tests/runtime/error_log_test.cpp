/*
 * Checks the text that showErrorLog prints and passes to errorLogHook, and the formatter for it.
 * The fixture clears the shared record and installs recordText before each test and removes the
 * hook afterwards; recordText takes a lock because one test logs from four threads.
 */
#include "runtime/error_log.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace orvo {
namespace {

std::mutex g_seenLock;
std::vector<std::string> g_seen;

void recordText(const char* text) {
    std::lock_guard<std::mutex> g(g_seenLock);
    g_seen.emplace_back(text);
}

class ErrorLog : public ::testing::Test {
protected:
    void SetUp() override {
        g_seen.clear();
        errorLogHook = recordText;
    }
    void TearDown() override { errorLogHook = nullptr; }
};

TEST_F(ErrorLog, TextGoesToConsoleAndHookInBothForms) {
    ::testing::internal::CaptureStdout();
    showErrorLog("GPU error \xE9", "memcpyHtoD", 12);
    showErrorLog("plain", nullptr, 12);
    showErrorLog("no line", "f", -1);
    std::string out = ::testing::internal::GetCapturedStdout();
    // The long form appears only with both a function and a line, and it ends without a newline,
    // so "plain" follows directly. The console receives UTF-8 while the hook keeps the original
    // byte E9.
    EXPECT_EQ(out, "Line: 12\nFunc: memcpyHtoD\nError: GPU error \xC3\xA9plain\nno line\n");
    ASSERT_EQ(g_seen.size(), 3u);
    EXPECT_EQ(g_seen[0], "Line: 12\nFunc: memcpyHtoD\nError: GPU error \xE9");
    EXPECT_EQ(g_seen[1], "plain\n");
    // Percent signs in texts are never formats.
    EXPECT_EQ(formatErrorLogText("%s %n", nullptr, 0), "%s %n\n");
}

TEST_F(ErrorLog, LongTextIsCutAt1023Characters) {
    std::string text(2000, 'e');
    EXPECT_EQ(formatErrorLogText(text.c_str(), nullptr, -1).size(), 1023u);
    EXPECT_EQ(formatErrorLogText(text.c_str(), "f", 1).size(), 1023u);
}

TEST_F(ErrorLog, ThreadsReportAtTheSameTime) {
    ::testing::internal::CaptureStdout();
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([] {
            for (int k = 0; k < 25; ++k) showErrorLog("x");
        });
    for (auto& t : threads) t.join();
    ::testing::internal::GetCapturedStdout();
    // Reading without the lock is fine after the joins; 4 threads times 25 calls give 100 entries.
    EXPECT_EQ(g_seen.size(), 100u);
}

}  // namespace
}  // namespace orvo
