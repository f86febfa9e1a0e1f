// The command-line grammar as one table of accepted and rejected lines.
#include "bench/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bench/usage_text.h"

namespace orvo {
namespace {

// Argument positions count from 1, because argv[0] is the program name, so 0 is free to mean that
// no single argument is to blame.
constexpr int kUnsupported = 0;  // rejected as an unsupported combination

// One command line and its outcome. Accepted rows need a function in expect, since the test calls
// it without a null check; rejected rows leave it null.
struct Case {
    // The arguments without the program name, which check() puts in front.
    std::vector<std::string> args;
    bool accepted;
    // For a rejected argument this must lie between 1 and args.size(), because the test reads
    // args[rejectedAt - 1] to build the expected message.
    int rejectedAt;  // position of the rejected argument, kUnsupported, or -1 when accepted
    // A plain function pointer, so a lambda in the table cannot capture anything. It receives
    // freshly constructed settings and sets just the fields that differ from the defaults.
    void (*expect)(BenchmarkSettings&);  // turns default settings into the expected ones
};

// For accepted lines that leave every setting at its default, such as "both" or "p".
void none(BenchmarkSettings&) {}

// Each row is checked with fresh settings, so the order of rows carries no meaning. Many rows sit
// in pairs around a limit: 5% passes and 4% fails, width 48 passes and 47 fails, height 10000
// passes and 10001 fails. A bare number is told apart by its value: after "tz", 5 is a radius, 16
// is a bit depth with index 1, and 6 is neither. The long numbers are 2^64 plus 50, 48 and 3, so
// 64-bit wrapping would turn them into acceptable values.
const Case kCases[] = {
    // Accepted lines and the settings they give.
    {{}, true, -1, none},
    {{"sq"}, true, -1, [](BenchmarkSettings& s) { s.mode = 1; }},
    {{"both"}, true, -1, none},
    {{"both", "sq"}, true, -1, [](BenchmarkSettings& s) { s.mode = 1; }},
    {{"tz", "0"}, true, -1, [](BenchmarkSettings& s) { s.radius = 0; }},
    {{"tz", "00"}, true, -1, [](BenchmarkSettings& s) { s.radius = 0; }},
    {{"tz", "5"}, true, -1, [](BenchmarkSettings& s) { s.radius = 5; }},
    {{"tz", "16"}, true, -1, [](BenchmarkSettings& s) { s.bitDepthIndex = 1; }},
    {{"8"}, true, -1, [](BenchmarkSettings& s) { s.bitDepthIndex = 0; }},
    {{"tz", "3", "16"}, true, -1, [](BenchmarkSettings& s) { s.radius = 3; s.bitDepthIndex = 1; }},
    {{"50%"}, true, -1, [](BenchmarkSettings& s) { s.gpuMemoryPercent = 50; }},
    {{"5%"}, true, -1, [](BenchmarkSettings& s) { s.gpuMemoryPercent = 5; }},
    {{"50abc%"}, true, -1, [](BenchmarkSettings& s) { s.gpuMemoryPercent = 50; }},
    {{"1920x1080"}, true, -1, [](BenchmarkSettings& s) { s.width = 1920; s.height = 1080; }},
    {{"sq", "48X10000"}, true, -1,
     [](BenchmarkSettings& s) { s.mode = 1; s.width = 48; s.height = 10000; }},
    {{"*10-3"}, true, -1, [](BenchmarkSettings& s) { s.runCount = 10; s.warmupCount = 3; }},
    {{"Q1", "NOWAIT"}, true, -1, [](BenchmarkSettings& s) { s.quality = 1; s.nowait = true; }},
    {{"tz", "I"}, true, -1, [](BenchmarkSettings& s) { s.interlaced = true; }},
    {{"p"}, true, -1, none},
    {{"FAST"}, true, -1, [](BenchmarkSettings& s) { s.deviceMode = DeviceMode::fast; }},
    {{"cpu"}, true, -1, [](BenchmarkSettings& s) { s.deviceMode = DeviceMode::cpu; }},
    {{"sq", "q2", "dr+"}, true, -1,
     [](BenchmarkSettings& s) { s.mode = 1; s.quality = 2; s.detailRecovery = 1; }},
    {{"dr-", "ar"}, true, -1, [](BenchmarkSettings& s) { s.detailRecovery = 0; s.artifactRemoval = 1; }},
    {{"ar-"}, true, -1, [](BenchmarkSettings& s) { s.artifactRemoval = 0; }},
    // One low-frequency form decides the whole mode.
    {{"vlf+"}, true, -1, [](BenchmarkSettings& s) { s.lowFrequencyMode = 1; }},
    {{"vlf-"}, true, -1, [](BenchmarkSettings& s) { s.lowFrequencyMode = 0; }},
    {{"ulf"}, true, -1, [](BenchmarkSettings& s) { s.lowFrequencyMode = 2; }},
    {{"ulf-"}, true, -1, [](BenchmarkSettings& s) { s.lowFrequencyMode = 0; }},
    {{"vlf", "ulf-"}, true, -1, [](BenchmarkSettings& s) { s.lowFrequencyMode = 1; }},
    {{"vlf+", "ulf+"}, true, -1, [](BenchmarkSettings& s) { s.lowFrequencyMode = 2; }},

    // Rejected at an argument.
    {{"sq", "tz"}, false, 2, nullptr},
    {{"sq", "sq"}, false, 2, nullptr},
    {{"tz", "nowait", "SQ"}, false, 3, nullptr},
    {{"sq", "5"}, false, 2, nullptr},
    {{"sq", "i"}, false, 2, nullptr},
    {{"tz", "0a"}, false, 2, nullptr},
    {{"tz", ""}, false, 2, nullptr},
    {{"tz", "6"}, false, 2, nullptr},
    {{"tz", "-1"}, false, 2, nullptr},
    {{"tz", "2", "3"}, false, 3, nullptr},
    {{"tz", "16", "8"}, false, 3, nullptr},
    {{"%50"}, false, 1, nullptr},
    {{"5%0"}, false, 1, nullptr},
    {{"4%"}, false, 1, nullptr},
    {{"101%"}, false, 1, nullptr},
    {{"50%", "60%"}, false, 2, nullptr},
    {{"50%x"}, false, 1, nullptr},
    {{"47x100"}, false, 1, nullptr},
    {{"100x10001"}, false, 1, nullptr},
    {{"1920x1080x2"}, false, 1, nullptr},
    {{"1920x1080", "640x480"}, false, 2, nullptr},
    {{"x100"}, false, 1, nullptr},
    // Numbers too long for 64 bits saturate instead of wrapping into the valid range.
    {{"18446744073709551666%"}, false, 1, nullptr},
    {{"18446744073709551664x100"}, false, 1, nullptr},
    {{"tz", "18446744073709551619"}, false, 2, nullptr},
    {{"vlf-", "ulf+"}, false, 2, nullptr},
    {{"ulf+", "vlf-"}, false, 2, nullptr},
    {{"vlf+", "vlf"}, false, 2, nullptr},
    {{"ulf-", "ulf+"}, false, 2, nullptr},
    {{"ar+", "ar-"}, false, 2, nullptr},
    {{"dr", "dr"}, false, 2, nullptr},
    {{"*10-0"}, false, 1, nullptr},
    {{"*10-10"}, false, 1, nullptr},
    {{"*101-1"}, false, 1, nullptr},
    {{"*5"}, false, 1, nullptr},
    {{"*5-2-1"}, false, 1, nullptr},
    {{"*10-3", "*10-3"}, false, 2, nullptr},
    {{"cpu", "gpu"}, false, 2, nullptr},
    {{"nowait", "nowait"}, false, 2, nullptr},
    {{"q3"}, false, 1, nullptr},
    {{"q1", "q0"}, false, 2, nullptr},
    {{"tz", "i", "p"}, false, 3, nullptr},
    {{"bogus"}, false, 1, nullptr},

    // Rejected as a whole: detail recovery needs q2, which only the still image has.
    {{"dr+"}, false, kUnsupported, nullptr},
    {{"sq", "dr+", "q1"}, false, kUnsupported, nullptr},
    {{"tz", "q2"}, false, kUnsupported, nullptr},
};

// Quotes every argument so that an empty one stays visible in a failure: {"tz", ""} becomes 'tz'
// '' with a space after each.
std::string lineText(const std::vector<std::string>& args) {
    std::string text;
    for (const std::string& a : args) text += "'" + a + "' ";
    return text;
}

// Lays the arguments out as main() would receive them and returns the verdict, while settings
// receives the parsed values. The count includes the program name, so {"sq", "5"} gives 3 and "5"
// sits at index 2, the position its rejection reports.
CommandLineCheck check(const std::vector<std::string>& args, BenchmarkSettings& settings) {
    std::vector<const char*> argv{"orvobench"};
    // The pointers borrow the characters of args, which must stay unchanged until the call below
    // returns. No null pointer closes the array, so the count alone marks its end.
    for (const std::string& a : args) argv.push_back(a.c_str());
    return checkCommandLine(static_cast<int>(argv.size()), argv.data(), settings);
}

TEST(CommandLine, TableOfLines) {
    for (const Case& c : kCases) {
        // Adds the arguments to every failure reported in this pass of the loop; without it a
        // failure would not tell which row it came from.
        SCOPED_TRACE(lineText(c.args));
        BenchmarkSettings settings;
        const CommandLineCheck result = check(c.args, settings);
        // A wrong verdict ends the whole test here, so the rows after it are not checked in that
        // run.
        ASSERT_EQ(result.accepted, c.accepted);
        if (c.accepted) {
            BenchmarkSettings expected;
            c.expect(expected);
            // Comparing whole settings also catches an argument that changes a field its row does
            // not mention. A failure prints no field values, just the row from the trace.
            EXPECT_TRUE(settings == expected);
            EXPECT_TRUE(result.message.empty());
        } else if (c.rejectedAt == kUnsupported) {
            // This message names no argument: each one is valid alone, and the combination is
            // refused.
            EXPECT_EQ(result.message,
                      "Unsupported combination of command line parameters\n\n" + usageText());
        } else {
            // The position counts from 1 and the vector from 0: for {"tz", "nowait", "SQ"}
            // position 3 reads args[2]. The message must show "SQ" as typed, not in lower case.
            const std::string expected = "Could not parse parameter " +
                                         std::to_string(c.rejectedAt) + ": " +
                                         c.args[c.rejectedAt - 1] + "\n\n" + usageText();
            EXPECT_EQ(result.message, expected);
        }
    }
}

// The argument consists of printf conversions. If the message were used as a format string, %s
// would read an argument that was never passed and %n would try to write through one.
TEST(CommandLine, RejectedArgumentIsShownLiterallyNeverAsFormat) {
    BenchmarkSettings settings;
    const CommandLineCheck result = check({"tz", "%s%n%x%"}, settings);
    ASSERT_FALSE(result.accepted);
    // Cuts the message at its first line break, so the usage text that follows stays out of this
    // comparison.
    EXPECT_EQ(result.message.substr(0, result.message.find('\n')),
              "Could not parse parameter 2: %s%n%x%");
}

// The other tests build their expectations from usageText() itself and would accept any wording;
// this one pins every character. The limits written here, such as radius 0..5 and 5..100 percent,
// are repeated by hand in the table above and must change together with it.
TEST(CommandLine, UsageTextIsExact) {
    EXPECT_EQ(usageText(),
              "Allowed parameters:\n"
              "    Option 1: sq [<width>x<height>]\n"
              "              [vlf+|vlf-] [ulf+|ulf-] [q0|q1|q2] [ar+|ar-] [dr+|dr-]\n"
              "              [cpu|gpu|all|fast]\n"
              "              [<GPU memory usage percentage (5..100)>%] [nowait]\n"
              "\n"
              "    Default:  sq 4000x3000 vlf+ ulf+ q1 ar+ dr- all 100%\n"
              "\n"
              "    Option 2: [tz|both] [<width>x<height>] [radius (0..5)] [P|I] [8|16|32]\n"
              "              [vlf+|vlf-] [ulf+|ulf-] [q0|q1] [ar+|ar-]\n"
              "              [cpu|gpu|all|fast]\n"
              "              [<GPU memory usage percentage (5..100)>%] [nowait]\n"
              "\n"
              "    Default:  tz 1920x1080 2 P 32 vlf+ ulf- q0 ar+ all 100%\n");
}

}  // namespace
}  // namespace orvo
