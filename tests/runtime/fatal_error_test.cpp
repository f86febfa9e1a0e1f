/*
 * Compares formatted fatal reports with literal text, covering the head, the stack table and the
 * length limit, and then lets a failing ORVO_CHECK end a child process. The formatter takes its
 * frames as plain pointers, so made-up addresses give predictable tables.
 */
#include "runtime/fatal_error.h"

#include <gtest/gtest.h>

#include <string>

namespace orvo {
namespace {

void* fakeFrame(uintptr_t v) { return reinterpret_cast<void*>(v); }

TEST(FatalReport, EmptyMessageUsesTitleAndShortHead) {
    std::string t = formatFatalReport("Assertion failed", "", nullptr, 0, 0x3F5A21DE, 0x10, nullptr, 0, 0x400000);
    EXPECT_EQ(t,
              "Error: Assertion failed\nID1: 0x3F5A21DE ID2: 0x10\n\nStack Trace:\nLoad Address: 0000000000400000");
}

// If either the function or the line is missing, the report starts directly with the error text.
TEST(FatalReport, LongHeadNeedsFunctionAndLine) {
    std::string withLine = formatFatalReport("Error", "Out of memory", "Malloc", 283, 1, 2, nullptr, 0, 0);
    EXPECT_EQ(withLine.rfind("Line: 283 Func: Malloc\nError: Out of memory\nID1: 0x1 ID2: 0x2", 0), 0u);
    std::string noLine = formatFatalReport("Error", "m", "Malloc", -1, 1, 2, nullptr, 0, 0);
    EXPECT_EQ(noLine.rfind("Error: m\n", 0), 0u);
    std::string noFunc = formatFatalReport("Error", "m", nullptr, 5, 1, 2, nullptr, 0, 0);
    EXPECT_EQ(noFunc.rfind("Error: m\n", 0), 0u);
}

TEST(FatalReport, StackTableReadsTopToBottomInThreeColumns) {
    void* frames[7];
    for (int i = 0; i < 7; ++i) frames[i] = fakeFrame(0x1000 + i);
    std::string t = formatFatalReport("T", "m", nullptr, 0, 0, 0, frames, 7, 0);
    // Seven frames need three rows, and a cell's index is row + 3 * column. Cells 07 and 08 have
    // no frame and are printed as zeros to complete the table.
    EXPECT_NE(t.find("\n00:0000000000001000|03:0000000000001003|06:0000000000001006\n"
                     "01:0000000000001001|04:0000000000001004|07:0000000000000000\n"
                     "02:0000000000001002|05:0000000000001005|08:0000000000000000\n"
                     "Load Address:"),
              std::string::npos)
        << t;

    void* sixty[60];
    for (int i = 0; i < 60; ++i) sixty[i] = fakeFrame(i);
    std::string s = formatFatalReport("T", "m", nullptr, 0, 0, 0, sixty, 60, 0);
    // Sixty frames fill 20 rows, so the last one holds 19, 39 and 59, which is 0x3B.
    EXPECT_NE(s.find("\n19:0000000000000013|39:0000000000000027|59:000000000000003B\n"), std::string::npos);
    EXPECT_EQ(s.find("\n20:"), std::string::npos);
}

TEST(FatalReport, LongMessageIsCutAt2047Characters) {
    std::string msg(2100, 'x');
    std::string t = formatFatalReport("T", msg.c_str(), nullptr, 0, 0, 0, nullptr, 0, 0);
    EXPECT_EQ(t.size(), 2047u);
    // The stack table comes after the message, so an overlong message pushes it out of the report.
    EXPECT_EQ(t.find("Stack Trace"), std::string::npos);
}

TEST(FatalReportDeathTest, FatalCheckEndsWithExitCode3) {
    EXPECT_EXIT(ORVO_CHECK(1 + 1 == 3, 0x1234, 0), ::testing::ExitedWithCode(kFatalExitCode),
                "ID1: 0x1234");
}

}  // namespace
}  // namespace orvo
