// The log file and the output callback: names, whole lines, UTF-8, writes from many threads.
#include "bench/log_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/benchmark_output.h"
#include "bench/console_output.h"
#include "runtime/error_log.h"
#include "support/temp_folder.h"

namespace orvo {
namespace {

using testing::TempFolder;
using testing::readWholeFile;

// Console writes go to a temporary file for the duration of a test.
class ConsoleCapture {
public:
    // The temporary file disappears by itself when it is closed. The stream that was in use is
    // kept so that the destructor can put it back.
    ConsoleCapture() : file_(std::tmpfile()) { previous_ = setConsoleStream(file_); }
    // The old stream goes back first, so the console never points at a closed file.
    ~ConsoleCapture() {
        setConsoleStream(previous_);
        std::fclose(file_);
    }
    // Returns everything written since construction, not just the latest part, which is why tests
    // compare against the earlier text plus the new. Flushing brings buffered output into the file
    // before it is read. Reading on to the end leaves the position there, so the next console
    // write appends instead of overwriting.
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
    // Owned here and closed by the destructor.
    std::FILE* file_;
    // Borrowed: restored but never closed here.
    std::FILE* previous_;
};

// The open log is shared by the whole process, so each test must leave it closed for the next one.
// TearDown runs before the members are destroyed, so the file is closed while folder_ still
// exists.
class LogFileTest : public ::testing::Test {
protected:
    void TearDown() override { closeLogFile(); }
    std::string logText() const { return readWholeFile(logFilePath()); }
    TempFolder folder_;
};

// tm_year counts from 1900 and tm_mon from 0, so these fields mean 5 January 2026. The one-digit
// values check the padding with zeros.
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

TEST_F(LogFileTest, OpenPrintsWhereTheLogGoes) {
    ConsoleCapture console;
    ASSERT_TRUE(openLogFileIn(folder_.str(), 0));
    const std::string path = logFilePath();
    EXPECT_EQ(std::filesystem::path(path).parent_path(), folder_.path());
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(console.text(), "Log will be saved to " + path + "\n\n\n");
}

// The folder does not exist and opening must not create it. The path of the failed attempt stays
// available afterwards, since the expected message is built from it.
TEST_F(LogFileTest, FailureToOpenIsReportedAndWritesGoNowhere) {
    ConsoleCapture console;
    const std::string missing = folder_.str() + "/missing";
    EXPECT_FALSE(openLogFileIn(missing, 0));
    EXPECT_FALSE(logFileIsOpen());
    EXPECT_EQ(console.text(), "Could not open output file: " + logFilePath() + "\n");
    writeToLog("nowhere\n");  // must not crash
}

// A piece shows on the console at once, but the log gets nothing until the line ends. The byte E9
// becomes the two bytes C3 A9 in both places.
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

    // An empty text that ends a line adds just a line break, which also shows that the finished
    // line is no longer held back.
    printBenchmarkLine(nullptr, "", true);
    EXPECT_EQ(logText(), "1 CPU core: 12.3 MPix/sec \xC3\xA9\n\n");
}

TEST_F(LogFileTest, ErrorLogTextsReachTheLogThroughTheHook) {
    ConsoleCapture console;
    ASSERT_TRUE(openLogFileIn(folder_.str(), 0));
    errorLogHook.store(writeToLog);
    showErrorLog("GPU error on CUDA: out of memory (2) in mallocGPU()");
    // The hook is global and would outlive this test, so it is cleared again.
    errorLogHook.store(nullptr);
    EXPECT_EQ(logText(), "GPU error on CUDA: out of memory (2) in mallocGPU()\n");
}

// Eight threads write 200 lines each, so 1600 lines with 8 different texts must come back. A lost
// line lowers the first number, and a torn or mixed line raises the second.
TEST_F(LogFileTest, ErrorTextsFromManyThreadsStayWhole) {
    ASSERT_TRUE(openLogFileIn(folder_.str(), 0));
    constexpr int kThreads = 8;
    constexpr int kLines = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            // The thread number and its own repeated letter, 'a' to 'h', make any mixture of two
            // threads' text a new distinct line.
            const std::string text = "GPU error on thread " + std::to_string(t) +
                                     std::string(64, static_cast<char>('a' + t)) + "\n";
            for (int i = 0; i < kLines; ++i) writeToLog(text.c_str());
        });
    }
    for (std::thread& th : threads) th.join();
    closeLogFile();
    // A write after closing must be dropped; if it arrived, the count would be 1601.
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

}  // namespace
}  // namespace orvo
