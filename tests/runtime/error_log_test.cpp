#include "runtime/error_log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvo {
namespace {

std::vector<std::string>* g_hooked = nullptr;
void recordHook(const char* text) { g_hooked->push_back(text); }

TEST(ErrorLog, HeadNeedsFunctionAndLine) {
    EXPECT_EQ(formatErrorLogText("Broken", "UpdateMallocGPUStats", 514),
              "Line: 514\nFunc: UpdateMallocGPUStats\nError: Broken");
    EXPECT_EQ(formatErrorLogText("Broken", "f", -1), "Broken\n");
    EXPECT_EQ(formatErrorLogText("Broken", nullptr, 3), "Broken\n");
    EXPECT_EQ(formatErrorLogText(std::string(2000, 'x').c_str(), nullptr, -1).size(), kErrorLogTextSize - 1);
}

TEST(ErrorLog, ShownOnStdoutAndPassedToTheHook) {
    std::vector<std::string> hooked;
    g_hooked = &hooked;
    errorLogHook = recordHook;
    testing::internal::CaptureStdout();
    showErrorLog("GPU error on ?: \xE9 (1) in x()", nullptr, -1);
    std::string out = testing::internal::GetCapturedStdout();
    errorLogHook = nullptr;
    EXPECT_EQ(out, "GPU error on ?: \xC3\xA9 (1) in x()\n");  // Latin-1 shown as UTF-8
    ASSERT_EQ(hooked.size(), 1u);
    EXPECT_EQ(hooked[0], "GPU error on ?: \xE9 (1) in x()\n");
    showErrorLog("no hook", nullptr, -1);
    EXPECT_EQ(hooked.size(), 1u);
}

}  // namespace
}  // namespace orvo
