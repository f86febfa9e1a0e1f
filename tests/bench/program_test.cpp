// The real program: exit codes, the log in the profile folder and what the console shows.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "bench/usage_text.h"
#include "bench/program_runner.h"
#include "support/temp_folder.h"

namespace orvo {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;
using testing::logFiles;
using testing::ProgramRun;
using testing::readWholeFile;
using testing::runProgram;

// Separate folders for the working directory and the profile let a test tell which of the two
// received the log.
class ProgramTest : public ::testing::Test {
protected:
    TempFolder work_;     // the current folder of the program
    TempFolder profile_;  // its user profile folder
};

TEST_F(ProgramTest, RunWritesTheLogThatTheConsoleShows) {
    const ProgramRun run = runProgram(work_, "USERPROFILE='" + profile_.str() + "'", "sq 160x120 nowait");
    // Everything below needs a finished run, so a failure stops here and prints the console text.
    ASSERT_EQ(run.exitCode, 0) << run.console;

    const std::vector<fs::path> logs = logFiles(profile_.path());
    ASSERT_EQ(logs.size(), 1u);
    // The pattern must match the whole file name, not just a part of it.
    EXPECT_TRUE(std::regex_match(logs[0].filename().string(),
                                 std::regex(R"(OrvoBenchLog \d{4}-\d\d-\d\d \d\d-\d\d-\d\d\.txt)")));
    const std::string path = logs[0].string();
    const std::string log = readWholeFile(logs[0]);

    // The log is the console without the two lines that name the log itself.
    const size_t bannerEnd = log.find("\n\n");
    // Without a blank line the position would be npos, and adding 2 to it would wrap around to 1.
    ASSERT_NE(bannerEnd, std::string::npos);
    // The console shows the banner before the log is announced, yet the log holds it too.
    // Splitting after the blank line allows the announcement to be inserted at that point.
    const std::string banner = log.substr(0, bannerEnd + 2);
    EXPECT_EQ(run.console, banner + "Log will be saved to " + path + "\n\n\n" +
                               log.substr(bannerEnd + 2) + "\n\nLog has been saved to " + path +
                               "\n\n");

    // Searching backwards from position 0 can match just at the start, so this is a prefix test.
    EXPECT_EQ(banner.substr(0, banner.find('\n')).rfind("Orvo Bench (Orvo Image ", 0), 0u);
    EXPECT_NE(banner.find(") Linux x64\n"), std::string::npos);
    // Four line breaks are three lines of text and the blank line that ends the banner.
    EXPECT_EQ(std::count(banner.begin(), banner.end(), '\n'), 4);

    const std::string rest = log.substr(bannerEnd + 2);
    EXPECT_EQ(rest.rfind("GPU detection log:\n\n", 0), 0u);
    // The run must find the CPU alone, so the result depends on the machine that executes the
    // test.
    EXPECT_NE(rest.find("CPU alone.\n\n\nOrvo Image benchmark:\n\n"), std::string::npos);
    EXPECT_NE(rest.find("Detecting the best combination of performance settings:"), std::string::npos);
    EXPECT_EQ(run.console.find("Press Enter to exit"), std::string::npos);
}

// Without "nowait" the program asks for Enter, but runProgram gives it empty input, so the test
// does not hang there.
TEST_F(ProgramTest, WithoutArgumentsRunsTheVideoBenchmarkAndAsksForEnter) {
    const ProgramRun run = runProgram(work_, "HOME='" + profile_.str() + "'", "");
    ASSERT_EQ(run.exitCode, 0) << run.console;
    ASSERT_EQ(logFiles(profile_.path()).size(), 1u);  // HOME stands in for USERPROFILE
    const std::string log = readWholeFile(logFiles(profile_.path())[0]);
    EXPECT_NE(log.find("Orvo Video benchmark:\n"), std::string::npos);
    const std::string ask = "Press Enter to exit";
    // Guards the unsigned subtraction below, which would wrap for a console text shorter than the
    // prompt.
    ASSERT_GE(run.console.size(), ask.size());
    EXPECT_EQ(run.console.substr(run.console.size() - ask.size()), ask);
}

// runProgram removes both profile variables and starts the program inside work_. That folder also
// holds the captured console text, but logFiles counts just names that begin with the log prefix.
TEST_F(ProgramTest, WithoutProfileVariablesTheLogGoesToTheCurrentFolder) {
    const ProgramRun run = runProgram(work_, "", "nowait");
    ASSERT_EQ(run.exitCode, 0) << run.console;
    EXPECT_EQ(logFiles(work_.path()).size(), 1u);
}

// A radius is refused after "sq". Checking just the end of the console allows text before the
// message but none after it, and no log file may exist by then.
TEST_F(ProgramTest, RejectedCommandLineEndsWithCodeTwoBeforeAnyLog) {
    const ProgramRun run = runProgram(work_, "USERPROFILE='" + profile_.str() + "'", "sq 5");
    EXPECT_EQ(run.exitCode, 2);
    const std::string expected = "Could not parse parameter 2: 5\n\n" + usageText();
    ASSERT_GE(run.console.size(), expected.size());
    EXPECT_EQ(run.console.substr(run.console.size() - expected.size()), expected);
    EXPECT_EQ(run.console.find("GPU detection log:"), std::string::npos);
    EXPECT_TRUE(logFiles(profile_.path()).empty());
}

// The profile folder is missing, which must end the program with 1, apart from the 2 of a rejected
// command line.
TEST_F(ProgramTest, UnopenableLogEndsWithCodeOne) {
    const std::string missing = profile_.str() + "/missing";
    const ProgramRun run = runProgram(work_, "USERPROFILE='" + missing + "'", "sq nowait");
    EXPECT_EQ(run.exitCode, 1);
    // [^] matches line breaks too, which a dot would not, so any text may come before the message
    // while nothing may follow it.
    const std::regex failure("[^]*\nCould not open output file: " + missing +
                             R"(/OrvoBenchLog [0-9 -]+\.txt\n)");
    EXPECT_TRUE(std::regex_match(run.console, failure)) << run.console;
    EXPECT_EQ(run.console.find("GPU detection log:"), std::string::npos);
}

}  // namespace
}  // namespace orvo
