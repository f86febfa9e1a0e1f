// The texts a benchmark prints: settings tables, header and speeds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bench/command_line.h"
#include "bench/report_texts.h"
#include "fake_benchmark_system.h"

namespace orvo {
namespace {

using testing::FakeBenchmarkSystem;
using testing::ScriptedBenchmark;

// The filter record that the command line (after the program name) selects.
FilterSettings settingsFor(std::vector<const char*> words) {
    // checkCommandLine gets its words in argv form, with the program name first, so the name goes
    // in front of the words under test. The list is taken by value, so this insertion doesn't
    // reach the case table of the caller.
    words.insert(words.begin(), "orvobench");
    BenchmarkSettings settings;
    const CommandLineCheck check = checkCommandLine(int(words.size()), words.data(), settings);
    EXPECT_TRUE(check.accepted) << check.message;
    FilterSettings record = stillFilterDefaults();
    // Parsing has to come first: it fills settings, and this call then lays the choices found
    // there over a record that starts from the still defaults. A rejected command line fails the
    // expectation above but still gives a record back, so the table comparison runs as well.
    applyModeDefaults(settings, record);
    return record;
}

TEST(SettingsTables, StillImageTables) {
    struct Case {
        std::vector<const char*> words;
        const char* quality;
        const char* frequencies;
        const char* detailRecovery;
    };
    // The last three rows pin how the two low-frequency words combine. "vlf-" drops both Very Low
    // and Ultra Low, and "ulf-" alone gives the same list. Very Low stays without Ultra Low when
    // "vlf+" is given together with "ulf-".
    const Case cases[] = {
        {{"sq"}, "High", "High, Mid, Low, Very Low, Ultra Low", "Disabled"},
        {{"sq", "q2", "dr+"}, "Highest", "High, Mid, Low, Very Low, Ultra Low", "Enabled"},
        {{"sq", "vlf-"}, "High", "High, Mid, Low", "Disabled"},
        {{"sq", "ulf-"}, "High", "High, Mid, Low", "Disabled"},
        {{"sq", "vlf+", "ulf-"}, "High", "High, Mid, Low, Very Low", "Disabled"},
    };
    for (const Case& c : cases) {
        // The second word serves as the label of a failing case, such as "q2" or "vlf-"; the row
        // with just the mode word is labelled "defaults".
        SCOPED_TRACE(c.words.size() > 1 ? c.words[1] : "defaults");
        // The whole table is compared as one string, so the row order, the tab after each title,
        // the four-space indent and the closing blank line are all part of what is checked. The
        // filter row has an empty value here because its details follow as indented rows.
        const std::string expected = std::string("Image Size:\t4000x3000\n") + "Quality Mode:\t" + c.quality +
                                     "\n" + "Filter:\t\n" + "    Frequencies:\t" + c.frequencies + "\n" +
                                     "    Artifact Removal:\tEnabled\n" + "    Detail Recovery:\t" +
                                     c.detailRecovery + "\n" + "    Edge Smoothing:\tDisabled\n" +
                                     "    Sharpening:\tDisabled\n" + "\n";
        EXPECT_EQ(stillSettingsTable(settingsFor(c.words), 4000, 3000), expected);
    }

    // Detail recovery without the highest quality does not take effect.
    FilterSettings lower = stillFilterDefaults();
    lower.detailRecovery = 1;
    EXPECT_NE(stillSettingsTable(lower, 48, 48).find("Detail Recovery:\tDisabled\n"), std::string::npos);

    FilterSettings off = stillFilterDefaults();
    // With the spatial filter off, "Disabled" takes the place of the empty value and the indented
    // rows disappear, while the quality row stays.
    off.spatialEnabled = 0;
    EXPECT_EQ(stillSettingsTable(off, 640, 480), "Image Size:\t640x480\nQuality Mode:\tHigh\nFilter:\tDisabled\n\n");
}

TEST(SettingsTables, VideoTables) {
    const std::string defaults =
        "Frame Size:\t1920x1080 progressive\n"
        "Bitdepth:\t32 bits per channel\n"
        "Mix with Original:\tDisabled\n"
        "Temporal Filter:\tEnabled\n"
        "    Quality Mode:\tNormal\n"
        "    Radius:\t2 frames\n"
        "    Dust and Scratches:\tDisabled\n"
        "    Repeat Rate:\t0% of repeated frames\n"
        "    Jitter Filtration:\tNormal\n"
        "Spatial Filter:\tEnabled\n"
        "    Quality Mode:\tNormal\n"
        "    Frequencies:\tHigh, Mid, Low, Very Low\n"
        "    Artifact Removal:\tEnabled\n"
        "    Edge Smoothing:\tDisabled\n"
        "    Sharpening:\tDisabled\n"
        "\n";
    // The last argument selects the bit depth row: 2 prints 32 bits, and the calls below use 0 for
    // 8 bits and 1 for 16. The flag before it chooses between progressive and interlaced.
    EXPECT_EQ(videoSettingsTable(videoFilterDefaults(), 1920, 1080, false, 2), defaults);

    FilterSettings s = videoFilterDefaults();
    s.temporalRadius = 1;
    s.dustAndScratches = 1;
    s.dustMode = 1;
    // The row prints the complement of this value: 0.75 becomes (1 - 0.75) * 100 = 25% of repeated
    // frames.
    s.repeatRate = 0.75f;
    s.vectorSmoothing = 1;
    s.mixWithOriginal = 1;
    // Index 0 at 1.0 adds no channel by itself, so the row is built from the other entries: 1 and
    // 3 at 0.5 give "Luminance, Cb". Index 2 keeps its default and Cr is not listed.
    s.mixFactors[0] = 1.0f;
    s.mixFactors[1] = 0.5f;
    s.mixFactors[3] = 0.5f;
    const std::string table = videoSettingsTable(s, 720, 576, true, 0);
    for (const char* row : {"Frame Size:\t720x576 interlaced\n", "Bitdepth:\t8 bits per channel\n",
                            "Mix with Original:\tLuminance, Cb\n", "    Radius:\t1 frame\n",
                            "    Dust and Scratches:\tAggressive\n", "    Repeat Rate:\t25% of repeated frames\n",
                            "    Jitter Filtration:\tExtended\n"}) {
        EXPECT_NE(table.find(row), std::string::npos) << row;
    }
    // Zero takes the plural, "0 frames", unlike the "1 frame" of the table before.
    s.temporalRadius = 0;
    // The automatic rate wins over the number: repeatRate is still 0.75, yet the row reads "Auto".
    s.repeatRateAuto = 1;
    // Once index 0 drops below 1.0 the row reads "All channels", even though entries 1 and 3 are
    // still 0.5.
    s.mixFactors[0] = 0.75f;
    const std::string second = videoSettingsTable(s, 720, 576, false, 1);
    for (const char* row : {"Bitdepth:\t16 bits per channel\n", "Mix with Original:\tAll channels\n",
                            "    Radius:\t0 frames\n", "    Repeat Rate:\tAuto\n"}) {
        EXPECT_NE(second.find(row), std::string::npos) << row;
    }
    // Switching the temporal filter off removes its indented rows. "Radius" occurs in no spatial
    // row, so its absence from the text is enough to show this.
    s.temporalEnabled = 0;
    EXPECT_EQ(videoSettingsTable(s, 720, 576, false, 1).find("Radius"), std::string::npos);
}

TEST(ReportTexts, SmallPieces) {
    EXPECT_EQ(countText(1, "core"), "1 core");
    EXPECT_EQ(countText(0, "core"), "0 cores");
    EXPECT_EQ(countText(16, "GPU"), "16 GPUs");
    // The flags stand for luminance, Cr and Cb in this order, and the names are joined with commas
    // in the same order. No flag set gives an empty string.
    EXPECT_EQ(channelList(true, true, true), "Luminance, Cr, Cb");
    EXPECT_EQ(channelList(false, true, false), "Cr");
    EXPECT_EQ(channelList(false, false, false), "");
    EXPECT_EQ(tableRow("A:", "b"), "A:\tb\n");
    EXPECT_EQ(indentedTableRow("A:", ""), "    A:\t\n");
}

// Values below 100 keep three significant digits without trailing zeros, so 12.3456 gives 12.3 and
// 99.95 rounds up to 100. Larger ones are rounded to a whole number. The cases around 999.5 guard
// the boundary, where a plain three-digit %g would turn to 1e+03.
TEST(ReportTexts, SpeedsKeepEveryIntegerDigitAndNeverAnExponent) {
    const struct {
        double speed;
        const char* text;
    } cases[] = {
        {12.3456, "12.3 MPix/sec"}, {0.5, "0.5 MPix/sec"},      {12345.6, "12346 MPix/sec"},
        {999.4, "999 MPix/sec"},    {999.5, "1000 MPix/sec"},   {999.99, "1000 MPix/sec"},
        {1000.0, "1000 MPix/sec"},  {9999.6, "10000 MPix/sec"}, {123456789.0, "123456789 MPix/sec"},
        {0.0, "0 MPix/sec"},        {99.95, "100 MPix/sec"},
    };
    for (const auto& c : cases) EXPECT_EQ(formatSpeedText(c.speed, "MPix/sec"), c.text) << c.speed;
    EXPECT_EQ(formatSpeedText(2.25, "frames/sec"), "2.25 frames/sec");
}

TEST(BenchmarkHeader, CpuOnlyMachine) {
    // One core and no GPU: the header uses the singular "core", leaves out the GPU clause and
    // prints no GPU lines.
    FakeBenchmarkSystem system(1, 0);
    ScriptedBenchmark benchmark(system);
    EXPECT_EQ(headerTexts(benchmark),
              (std::vector<std::string>{"Table:\tscripted\n\n", "Detecting the best combination of performance settings:",
                                        "running the test data set on up to 1 CPU core", "",
                                        "CPU Model: Test Processor 9000", ""}));
}

TEST(BenchmarkHeader, OneLinePerGpuWithItsInterfaceMemoryAndShare) {
    FakeBenchmarkSystem system(8, 3);
    system.cuda = 1;
    // Byte counts are cut down to whole MB: 8 GB plus 5 bytes prints 8192, and 3 GB less one byte
    // prints 3071, not 3072.
    system.memory[0] = GpuMemoryFigures{(uint64_t(8) << 30) + 5, (uint64_t(3) << 30) - 1, true};
    // The false flag marks the available amount as not known, so the bracketed part is left out
    // instead of showing 0 MB.
    system.memory[1] = GpuMemoryFigures{uint64_t(2) << 30, 0, false};
    system.memory[2].reset();  // the query throws
    // The index counts from 0 while the texts count from 1, so this share shows up on the "GPU 2"
    // line; the other two lines show 100%.
    system.usage.memoryShare[1] = 40;
    ScriptedBenchmark benchmark(system);
    const std::vector<std::string> texts = headerTexts(benchmark);
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "Table:\tscripted\n\n", "Detecting the best combination of performance settings:",
                         "running the test data set on up to 8 CPU cores and on up to 3 GPUs", "",
                         "CPU Model: Test Processor 9000",
                         "GPU 1: Device A (CUDA): 8192 MB total (3071 MB currently available), using up to 100%",
                         "GPU 2: Device B (OpenCL): 2048 MB total, using up to 40%",
                         "GPU 3: Device C (OpenCL): ? MB total, using up to 100%", ""}));
}

}  // namespace
}  // namespace orvo
