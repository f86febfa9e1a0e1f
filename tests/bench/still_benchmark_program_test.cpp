// The real program running the still-image benchmark: the combination lines and the best
// combination, on the console and in the log alike.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "runtime/cpu_info.h"
#include "bench/program_runner.h"
#include "support/temp_folder.h"

namespace orvo {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;
using testing::readWholeFile;

struct ProgramOutput {
    int exitCode = -1;
    std::string console;
    std::string log;
};

// USERPROFILE points at a temporary folder, so the log of this run is looked for there and not
// among the user's own files. Both folders live until the return, which is why the log is read
// into memory here.
ProgramOutput runWithLog(const std::string& args) {
    TempFolder work;
    TempFolder profile;
    const testing::ProgramRun run = testing::runProgram(work, "USERPROFILE='" + profile.str() + "'", args);
    ProgramOutput out{run.exitCode, run.console, ""};
    // With several log files the last one listed is kept; with none the log text stays empty.
    for (const fs::path& log : testing::logFiles(profile.path())) out.log = readWholeFile(log);
    return out;
}

// The text between the benchmark heading and the end of the benchmark's output.
std::string benchmarkPart(const std::string& text) {
    // A text without the heading yields an empty part, and the searches for expected lines in the
    // tests then fail.
    const size_t start = text.find("Orvo Image benchmark:");
    if (start == std::string::npos) return "";
    const size_t end = text.find("\n\nLog has been saved", start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    // The bound includes text.size(), so a text ending in a newline gives a final empty line:
    // "a\n" becomes "a" and "". An empty text gives one empty line.
    while (at <= text.size()) {
        const size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return lines;
}

TEST(StillBenchmarkProgram, EveryCoreCountGetsALineAndTheBestIsReported) {
#if defined(__SANITIZE_THREAD__)
    // Thirty full renders take minutes under ThreadSanitizer; the same threads (search,
    // render jobs, output) run there in ProgramTest's smaller still-image run.
    GTEST_SKIP() << "too slow under ThreadSanitizer";
#endif
#if defined(__SANITIZE_ADDRESS__)
    // The instrumented renders are several times slower; the lines and the search are the
    // same on a smaller image.
    const ProgramOutput run = runWithLog("sq 200x150 cpu '*2-1' nowait");
#else
    const ProgramOutput run = runWithLog("sq 640x480 cpu '*2-1' nowait");
#endif
    ASSERT_EQ(run.exitCode, 0) << run.console;
    const std::string console = benchmarkPart(run.console);
    EXPECT_EQ(console, benchmarkPart(run.log));

    // The program ran as a process of its own, so this process has to detect the CPU itself before
    // it can read the processor count.
    detectCPU();
    const int64_t cpus = cpuInfo().logicalProcessorCount;
    // The newline right after the core count matters: it shows that no GPU clause follows in cpu
    // mode.
    EXPECT_NE(console.find("running the test data set on up to " + std::to_string(cpus) +
                           (cpus == 1 ? " CPU core\n" : " CPU cores\n")),
              std::string::npos);

    const std::regex speed(R"(\d+(\.\d+)? MPix/sec)");
    std::vector<std::string> combinationLines;
    for (const std::string& line : linesOf(console)) {
        if (std::regex_search(line, std::regex(R"(^\d+ cores?: )"))) combinationLines.push_back(line);
    }
    // This has to stop the test on failure, because the loop below indexes the lines by core
    // count.
    ASSERT_EQ(int64_t(combinationLines.size()), cpus) << console;
    for (int64_t cores = 1; cores <= cpus; ++cores) {
        // Lines must come in ascending order of cores, starting with one core at index 0.
        const std::string& line = combinationLines[size_t(cores - 1)];
        const std::string name = cores == 1 ? "1 core: " : std::to_string(cores) + " cores: ";
        ASSERT_EQ(line.rfind(name, 0), 0u) << line;
        const std::string result = line.substr(name.size());
        // The whole remainder must match, so an exponent, a missing unit or trailing text fails.
        EXPECT_TRUE(std::regex_match(result, speed)) << line;
    }
    // The pattern joins plain and raw literals: the plain parts hold real newlines, so the result
    // must follow a blank line and end its own line.
    const std::regex best("\n\nBest combination: \\d+ cores?: " R"(\d+(\.\d+)? MPix/sec)" "(\n|$)");
    EXPECT_TRUE(std::regex_search(console, best)) << console;
}

TEST(StillBenchmarkProgram, GpuModeWithoutGpusPrintsTheHeaderOnly) {
    const ProgramOutput run = runWithLog("sq 640x480 gpu nowait");
    ASSERT_EQ(run.exitCode, 0) << run.console;
    const std::string console = benchmarkPart(run.console);
    EXPECT_EQ(console, benchmarkPart(run.log));
    EXPECT_NE(console.find("Image Size:\t640x480\n"), std::string::npos);
    EXPECT_NE(console.find("\nDetecting the best combination of performance settings:\n"), std::string::npos);
    EXPECT_NE(console.find("\nCPU Model: "), std::string::npos);
    // The colon and space keep these searches to combination lines such as "2 cores: "; a core
    // count in the header has no colon after it.
    EXPECT_EQ(console.find("core: "), std::string::npos);
    EXPECT_EQ(console.find("cores: "), std::string::npos);
    EXPECT_EQ(console.find("Best combination"), std::string::npos);
}

}  // namespace
}  // namespace orvo
