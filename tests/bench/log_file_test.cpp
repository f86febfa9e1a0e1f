// The log file and the output callback: names, whole lines, UTF-8, writes from many threads.
#include "bench/log_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/benchmark_output.h"
#include "bench/console_output.h"
#include "support/temp_folder.h"

namespace orvo {
namespace {

using testing::TempFolder;
using testing::readWholeFile;

// Console writes go to a temporary file for the duration of a test.
class ConsoleCapture {
public:
    ConsoleCapture() : file_(std::tmpfile()) { previous_ = setConsoleStream(file_); }
    ~ConsoleCapture() {
        setConsoleStream(previous_);
        std::fclose(file_);
    }
    std::string text() const {
        std::fflush(file_);
        std::rewind(file_);
        std::string out;
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, file_)) > 0) out.append(buffer, n);
        return out;
    }

private:
    std::FILE* file_;
    std::FILE* previous_;
};

class LogFileTest : public ::testing::Test {
protected:
    void TearDown() override { closeLogFile(); }
    std::string logText() const { return readWholeFile(logFilePath()); }
    TempFolder folder_;
};

TEST(LogFileName, FormatsTheLocalTime) {
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 0;
    t.tm_mday = 5;
    t.tm_hour = 7;
    t.tm_min = 8;
    t.tm_sec = 9;
    EXPECT_EQ(logFileName(t), "OrvoBenchLog 2026-01-05 07-08-09.txt");
}

// Sets or unsets an environment variable and restores it at the end.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) setenv(name, value, 1); else unsetenv(name);
    }
    ~ScopedVariable() {
        if (old_) setenv(name_, old_->c_str(), 1); else unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(UserProfileFolder, ProfileThenHomeThenCurrentFolder) {
    {
        ScopedVariable profile("USERPROFILE", "/profile");
        ScopedVariable home("HOME", "/home/someone");
        EXPECT_EQ(userProfileFolder(), "/profile");
    }
    {
        ScopedVariable profile("USERPROFILE", nullptr);
        ScopedVariable home("HOME", "/home/someone");
        EXPECT_EQ(userProfileFolder(), "/home/someone");
    }
    {
        ScopedVariable profile("USERPROFILE", "");
        ScopedVariable home("HOME", nullptr);
        EXPECT_EQ(userProfileFolder(), ".");
    }
}

TEST_F(LogFileTest, OpenPrintsWhereTheLogGoes) {
    ConsoleCapture console;
    ASSERT_TRUE(openLogFileIn(folder_.str(), 0));
    const std::string path = logFilePath();
    EXPECT_EQ(std::filesystem::path(path).parent_path(), folder_.path());
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(console.text(), "Log will be saved to " + path + "\n\n\n");
}

TEST_F(LogFileTest, FailureToOpenIsReportedAndWritesGoNowhere) {
    ConsoleCapture console;
    const std::string missing = folder_.str() + "/missing";
    EXPECT_FALSE(openLogFileIn(missing, 0));
    EXPECT_FALSE(logFileIsOpen());
    EXPECT_EQ(console.text(), "Could not open output file: " + logFilePath() + "\n");
    writeToLog("nowhere\n");  // must not crash
}

TEST_F(LogFileTest, BenchmarkLinesReachTheConsoleInPiecesAndTheLogWhole) {
    ConsoleCapture console;
    ASSERT_TRUE(openLogFileIn(folder_.str(), 0));
    const std::string opening = console.text();

    printBenchmarkLine(nullptr, "1 CPU core: ", false);
    EXPECT_EQ(console.text(), opening + "1 CPU core: ");
    EXPECT_EQ(logText(), "");
    // A byte above 0x7F is the Latin-1 character of that value, written in UTF-8.
    printBenchmarkLine(nullptr, "12.3 MPix/sec \xE9", true);
    EXPECT_EQ(console.text(), opening + "1 CPU core: 12.3 MPix/sec \xC3\xA9\n");
    EXPECT_EQ(logText(), "1 CPU core: 12.3 MPix/sec \xC3\xA9\n");

    printBenchmarkLine(nullptr, "", true);
    EXPECT_EQ(logText(), "1 CPU core: 12.3 MPix/sec \xC3\xA9\n\n");
}

TEST_F(LogFileTest, ErrorTextsFromManyThreadsStayWhole) {
    ASSERT_TRUE(openLogFileIn(folder_.str(), 0));
    constexpr int kThreads = 8;
    constexpr int kLines = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            const std::string text = "GPU error on thread " + std::to_string(t) +
                                     std::string(64, static_cast<char>('a' + t)) + "\n";
            for (int i = 0; i < kLines; ++i) writeToLog(text.c_str());
        });
    }
    for (std::thread& th : threads) th.join();
    closeLogFile();
    writeToLog("after close\n");

    std::istringstream lines(logText());
    std::string line;
    int count = 0;
    std::set<std::string> distinct;
    while (std::getline(lines, line)) {
        ++count;
        distinct.insert(line);
    }
    EXPECT_EQ(count, kThreads * kLines);
    EXPECT_EQ(distinct.size(), static_cast<size_t>(kThreads));
}

TEST(ConsoleOutput, Latin1BytesBecomeUtf8) {
    EXPECT_EQ(latin1ToUtf8("abc"), "abc");
    EXPECT_EQ(latin1ToUtf8("\xE9\xFF\x7F\x80"), "\xC3\xA9\xC3\xBF\x7F\xC2\x80");
    EXPECT_EQ(latin1ToUtf8(std::string_view("a\0b", 3)), std::string("a\0b", 3));
}

}  // namespace
}  // namespace orvo
