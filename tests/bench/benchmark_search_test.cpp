// The best-combination search against a fake machine and clock: scoring, the lines it
// prints, and that every way out puts the machine back and finishes the benchmark.
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/benchmark.h"
#include "fake_benchmark_system.h"

namespace orvo {
namespace {

using testing::FakeBenchmarkSystem;
using testing::ScriptedBenchmark;
using testing::capturedOutput;
using testing::freshCapture;
using Lines = std::vector<std::string>;

// The lines after the header (which ends with an empty line after the CPU or GPU lines).
Lines searchLines() {
    const Lines& all = capturedOutput().lines;
    size_t at = 0;
    while (at < all.size() && all[at].rfind("CPU Model: ", 0) != 0) ++at;
    while (at < all.size() && !all[at].empty()) ++at;
    // The + 1 steps over the empty line that closes the header. If the header is missing or has no
    // such line, at has reached all.size(), and the min then yields an empty result instead of a
    // range past the end.
    return Lines(all.begin() + std::min(at + 1, all.size()), all.end());
}

struct ScoringCase {
    const char* name;
    int64_t runs;
    int64_t warmups;
    std::vector<int64_t> durations;  // microseconds
    float speed;                     // work 2 per run: 2e6 / microseconds
};

TEST(BenchmarkScoring, LowerMedianOfTheRunsAfterTheWarmUps) {
    // The median is taken over speeds, not over times, which matters for an even count. In the
    // 6-run case the runs after the warm-ups take 10, 20, 40 and 80 us, giving 200000, 100000,
    // 50000 and 25000; the lower of the two middle speeds is 50000, which belongs to the 40 us
    // run.
    const ScoringCase cases[] = {
        {"2 runs, 1 warm-up: the second run", 2, 1, {10, 20}, 100000.0f},
        {"5 runs, 2 warm-ups: middle of the last three", 5, 2, {1, 1, 40, 10, 20}, 100000.0f},
        {"10 runs, 7 warm-ups", 10, 7, {1, 1, 1, 1, 1, 1, 1, 10, 40, 20}, 100000.0f},
        {"even count: the lower median", 6, 2, {1, 1, 10, 20, 40, 80}, 50000.0f},
        {"elapsed 0 counts as 1 us", 2, 1, {0, 0}, 2e6f},
    };
    for (const ScoringCase& c : cases) {
        SCOPED_TRACE(c.name);
        FakeBenchmarkSystem system(1, 0);
        ScriptedBenchmark benchmark(system);
        benchmark.runCount = c.runs;
        benchmark.warmupCount = c.warmups;
        benchmark.durations = c.durations;
        // Starts with three old values so that the size check below proves the call replaces the
        // contents: with 2 runs the vector has to shrink, with 5 it has to grow, and appending
        // would give 5 and 8.
        std::vector<float> speeds(3, 7.0f);
        const Measurement m = benchmark.measureCombination(benchmark.configured, speeds);
        EXPECT_FALSE(m.failed);
        EXPECT_FLOAT_EQ(m.speed, c.speed);
        EXPECT_EQ(speeds.size(), size_t(c.runs));
        EXPECT_EQ(benchmark.runsDone, c.runs);
    }
}

TEST(BenchmarkScoring, FailedRendersAndFlagsStopTheRunsWithoutASpeed) {
    FakeBenchmarkSystem system(1, 0);
    ScriptedBenchmark benchmark(system);
    benchmark.runCount = 5;
    benchmark.warmupCount = 1;
    std::vector<float> speeds;

    // A failed render after the warm-up is not timed into a speed, however fast it was.
    benchmark.durations = {10, 0, 10};
    // Runs are numbered from 0, so run 0 is the warm-up and the failure hits the first timed run.
    // The measurement ends there, with 2 runs done out of 5.
    benchmark.hook = [](int64_t, int64_t run) { return run != 1; };
    Measurement m = benchmark.measureCombination(benchmark.configured, speeds);
    EXPECT_TRUE(m.failed);
    EXPECT_EQ(benchmark.runsDone, 2);

    // A device failure ends the runs; the failure flags are cleared before the next try.
    benchmark.runsDone = 0;
    // Put back together with runsDone, so that the hook sees this measurement's runs from 0 again
    // and the run total covers this measurement alone.
    benchmark.runInCombination = 0;
    benchmark.hook = [&](int64_t, int64_t run) {
        if (run == 2) benchmark.engine.deviceRetry.store(1);
        return true;
    };
    // A flag left over from earlier. It must read 0 afterwards, while deviceRetry, raised during
    // run 2, must still be 1: flags are cleared before the runs and not after them, so the caller
    // can still see why a measurement failed.
    benchmark.engine.grantDiffers = 1;
    m = benchmark.measureCombination(benchmark.configured, speeds);
    EXPECT_EQ(benchmark.runsDone, 3);
    EXPECT_EQ(benchmark.engine.deviceRetry.load(), 1);
    EXPECT_EQ(benchmark.engine.grantDiffers, 0);

    benchmark.hook = nullptr;
    benchmark.runsDone = 0;
    benchmark.runInCombination = 0;
    // The deviceRetry left at 1 by the measurement before must not count against this one, which
    // completes its 5 runs.
    m = benchmark.measureCombination(benchmark.configured, speeds);
    EXPECT_EQ(benchmark.engine.deviceRetry.load(), 0);
    EXPECT_EQ(benchmark.runsDone, 5);
    EXPECT_FALSE(m.failed);
}

class BenchmarkSearch : public ::testing::Test {
protected:
    // Runs the search on a machine with the given counts; initial worker count 3 and a
    // recognisable usage table, so that the restore can be seen.
    void search(ScriptedBenchmark& benchmark, DeviceMode mode) {
        benchmark.deviceMode = mode;
        // Each search writes to a fresh capture, so searchLines() returns the lines of the latest
        // search alone, also in tests that loop over several cases.
        benchmark.findBestCombination(freshCapture());
    }
    // The snapshot in before has to be taken after the test has set up the table and before the
    // search starts, otherwise the comparison proves nothing.
    static void expectRestored(const FakeBenchmarkSystem& system, const GPUUsageTable& before, int64_t workers) {
        EXPECT_EQ(system.workers, workers);
        EXPECT_TRUE(sameGPUUsage(system.usage, before));
    }
};

TEST_F(BenchmarkSearch, WithoutGpusEveryCoreCountIsTriedAndTheFastestReported) {
    FakeBenchmarkSystem system(3, 0);
    // Differs from 3, the last core count the search tries, so the check for 2 at the end can pass
    // only if the count was really put back.
    system.workers = 2;
    ScriptedBenchmark benchmark(system);
    // The entries go in pairs, a warm-up of 5 us and then the timed run, as each core count gets
    // two runs. Two cores are scored by their 10 us alone: 2e6 / 10 = 200000.
    benchmark.durations = {5, 40, 5, 10, 5, 20};  // 1 core 50000, 2 cores 200000, 3 cores 100000
    search(benchmark, DeviceMode::all);
    EXPECT_EQ(searchLines(), (Lines{"1 core: 50000 MPix/sec", "2 cores: 200000 MPix/sec",
                                    "3 cores: 100000 MPix/sec", "", "Best combination: 2 cores: 200000 MPix/sec"}));
    EXPECT_EQ(benchmark.workersSeen, (std::vector<int64_t>{1, 1, 2, 2, 3, 3}));
    EXPECT_EQ(system.workers, 2);
    EXPECT_EQ(benchmark.prepareCalls, 1);
    EXPECT_EQ(benchmark.finishCalls, 1);
    EXPECT_EQ(benchmark.engine.exclusiveUse, 1);  // the engine's benchmark flag
}

TEST_F(BenchmarkSearch, TiesKeepTheEarlierCombination) {
    FakeBenchmarkSystem system(2, 0);
    ScriptedBenchmark benchmark(system);
    search(benchmark, DeviceMode::cpu);
    // With no durations scripted, both core counts reach 200000, so a later combination has to be
    // strictly faster to replace the best one.
    EXPECT_EQ(searchLines().back(), "Best combination: 1 core: 200000 MPix/sec");
}

TEST_F(BenchmarkSearch, CombinationTextsNameTheGpusInTheManagersOrder) {
    FakeBenchmarkSystem system(3, 2);
    const GPUUsageTable before = system.usage;
    ScriptedBenchmark benchmark(system);
    search(benchmark, DeviceMode::all);
    const Lines lines = searchLines();
    const Lines expected = {
        "CPU only (1 core): ",  "CPU only (2 cores): ", "CPU only (3 cores): ",
        "GPU only (Device A): ", "GPU only (Device B): ", "GPU only (Device A, Device B): ",
        "CPU (2 cores) and GPU (Device A): ", "CPU (3 cores) and GPU (Device A): ",
        "CPU (2 cores) and GPU (Device B): ", "CPU (3 cores) and GPU (Device B): ",
        "CPU (3 cores) and GPU (Device A, Device B): ",
    };
    // The two extra lines are the empty one and the best combination. This has to be an ASSERT,
    // because the loop below indexes lines by the size of expected.
    ASSERT_EQ(lines.size(), expected.size() + 2);
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(lines[i], expected[i] + "200000 MPix/sec");
    EXPECT_EQ(lines.back(), "Best combination: CPU only (1 core): 200000 MPix/sec");
    expectRestored(system, before, 3);

    freshCapture();
    search(benchmark, DeviceMode::cpu);  // GPUs present, but only CPU-only combinations
    EXPECT_EQ(searchLines().size(), 3u + 2u);
    // The wording depends on the machine and not on the mode: with GPUs present the line says "CPU
    // only", where a machine without any prints just "3 cores". The count above is three
    // combinations plus the empty line and the best one.
    EXPECT_EQ(searchLines()[2], "CPU only (3 cores): 200000 MPix/sec");
}

TEST_F(BenchmarkSearch, FastModeSaysWhichCoreCountsItSkips) {
    struct Case {
        int64_t cpus;
        const char* skipLine;  // null: none
        const char* firstLine;
    };
    // Fast mode starts at a quarter of the cores, rounded up: 4 cores start at 1 and skip nothing,
    // 8 start at 2, and 16 start at 4, which skips 1 to 3.
    const Case cases[] = {
        {4, nullptr, "1 core: 200000 MPix/sec"},
        {8, "Skipping CPU only mode with 1 core", "2 cores: 200000 MPix/sec"},
        {16, "Skipping CPU only modes with 1 - 3 cores", "4 cores: 200000 MPix/sec"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cpus);
        FakeBenchmarkSystem system(c.cpus, 0);
        ScriptedBenchmark benchmark(system);
        search(benchmark, DeviceMode::fast);
        const Lines lines = searchLines();
        Lines expectedStart;
        if (c.skipLine) expectedStart.push_back(c.skipLine);
        expectedStart.push_back(c.firstLine);
        ASSERT_GE(lines.size(), expectedStart.size());
        EXPECT_EQ(Lines(lines.begin(), lines.begin() + std::ptrdiff_t(expectedStart.size())), expectedStart);
        // The third line from the end is the last combination tried, followed by the empty line
        // and the best one. Fast mode leaves out low core counts but still goes up to the full
        // machine.
        EXPECT_EQ(lines[lines.size() - 3], std::to_string(c.cpus) + " cores: 200000 MPix/sec");
    }
}

TEST_F(BenchmarkSearch, GpuModeWithoutGpusPrintsNoCombination) {
    FakeBenchmarkSystem system(4, 0);
    ScriptedBenchmark benchmark(system);
    search(benchmark, DeviceMode::gpu);
    // With nothing to try there is neither a best combination nor a message about termination, yet
    // preparing and finishing still take place once each.
    EXPECT_TRUE(searchLines().empty());
    EXPECT_EQ(benchmark.prepareCalls, 1);
    EXPECT_EQ(benchmark.finishCalls, 1);
}

TEST_F(BenchmarkSearch, FailuresEndTheirLineWithErrorAndTheSearchGoesOn) {
    FakeBenchmarkSystem system(4, 0);
    ScriptedBenchmark benchmark(system);
    // Combinations are numbered from 1, so here the number equals the core count, and run 1 is the
    // timed run after the warm-up. The 4-core line has a speed again, which shows that the flag
    // raised for 2 cores does not reach later combinations.
    benchmark.hook = [&](int64_t combination, int64_t run) {
        if (combination == 2 && run == 1) benchmark.engine.deviceRetry.store(1);  // a device gave up
        return combination != 3;                                                  // a render failed
    };
    search(benchmark, DeviceMode::cpu);
    EXPECT_EQ(searchLines(), (Lines{"1 core: 200000 MPix/sec", "2 cores: error", "3 cores: error",
                                    "4 cores: 200000 MPix/sec", "", "Best combination: 1 core: 200000 MPix/sec"}));
}

TEST_F(BenchmarkSearch, EveryWayOutRestoresTheMachineAndFinishes) {
    struct Case {
        const char* name;
        std::function<void(FakeBenchmarkSystem&, ScriptedBenchmark&)> arrange;
        Lines lines;
    };
    const Case cases[] = {
        {"a stop during the runs",
         [](FakeBenchmarkSystem&, ScriptedBenchmark& b) {
             // On 3 cores and one GPU the order is three CPU-only combinations, one GPU-only, then
             // the mixed ones, so number 5 is 2 cores with Device A. Its line ends in
             // "terminated", and no best combination is reported although four had a speed.
             b.hook = [&b](int64_t combination, int64_t) {
                 if (combination == 5) b.stop.store(true);
                 return true;
             };
         },
         {"CPU only (1 core): 200000 MPix/sec", "CPU only (2 cores): 200000 MPix/sec",
          "CPU only (3 cores): 200000 MPix/sec", "GPU only (Device A): 200000 MPix/sec",
          "CPU (2 cores) and GPU (Device A): terminated", "Detection of best combination terminated"}},
        {"the usage table cannot be changed",
         [](FakeBenchmarkSystem& s, ScriptedBenchmark&) { s.refuseApplyCall = 2; },
         {"CPU only (1 core): 200000 MPix/sec", "CPU only (2 cores): error",
          "Could not change parameters - filtration is in progress", "Detection of best combination terminated"}},
        {"the devices are busy",
         [](FakeBenchmarkSystem&, ScriptedBenchmark& b) {
             // Number 4 is the first combination that uses the GPU. Unlike deviceRetry, which
             // costs just its own line, grantDiffers ends the whole search.
             b.hook = [&b](int64_t combination, int64_t) {
                 if (combination == 4) b.engine.grantDiffers = 1;
                 return true;
             };
         },
         {"CPU only (1 core): 200000 MPix/sec", "CPU only (2 cores): 200000 MPix/sec",
          "CPU only (3 cores): 200000 MPix/sec", "GPU only (Device A): error", "GPU busy - filtration is in progress",
          "Detection of best combination terminated"}},
        {"preparing fails",
         [](FakeBenchmarkSystem&, ScriptedBenchmark& b) { b.prepareResult = false; },
         {"Detection of best combination terminated"}},
        {"stopped before the search",
         [](FakeBenchmarkSystem&, ScriptedBenchmark& b) { b.stop.store(true); },
         {"Detection of best combination terminated"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeBenchmarkSystem system(3, 1);
        // A worker count below the machine's 3 and a memory share of 60 make the starting state
        // recognisable, so a restore to general defaults would be noticed.
        system.workers = 2;
        system.usage.memoryShare[0] = 60;
        const GPUUsageTable before = system.usage;
        ScriptedBenchmark benchmark(system);
        c.arrange(system, benchmark);
        search(benchmark, DeviceMode::all);
        EXPECT_EQ(searchLines(), c.lines);
        expectRestored(system, before, 2);
        // Finishing is expected exactly once in every case, also when preparing failed or the stop
        // came before the first combination.
        EXPECT_EQ(benchmark.finishCalls, 1);
        // Every tried combination carried the configured memory share.
        EXPECT_EQ(system.usage.memoryShare[0], 60);
    }
}

TEST_F(BenchmarkSearch, AThrownErrorStillRestoresAndFinishes) {
    FakeBenchmarkSystem system(2, 1);
    const GPUUsageTable before = system.usage;
    ScriptedBenchmark benchmark(system);
    benchmark.hook = [](int64_t combination, int64_t) -> bool {
        // On 2 cores and one GPU, number 3 is the GPU-only combination, so the exception passes
        // while the usage table is changed and the restore has real work to do.
        if (combination == 3) throw std::runtime_error("device lost");
        return true;
    };
    benchmark.deviceMode = DeviceMode::all;
    EXPECT_THROW(benchmark.findBestCombination(freshCapture()), std::runtime_error);
    expectRestored(system, before, 2);
    EXPECT_EQ(benchmark.finishCalls, 1);
}

TEST(BenchmarkConfigurationKey, FollowsTheConfigurationButNotReservedBytes) {
    FakeBenchmarkSystem system(4, 2);
    ScriptedBenchmark benchmark(system);
    const uint64_t key = benchmark.configurationKey();

    // Equal settings must give equal keys whatever the unused bytes hold, so the key cannot be
    // taken over the raw memory of the whole table.
    std::memset(benchmark.configured.usage.reserved, 0xA5, sizeof benchmark.configured.usage.reserved);
    EXPECT_EQ(benchmark.configurationKey(), key);

    benchmark.configured.usage.memoryShare[1] = 50;
    const uint64_t withShare = benchmark.configurationKey();
    EXPECT_NE(withShare, key);

    // Each step changes one thing and compares with the key just before it, so a failure points at
    // the one field that is not part of the key.
    benchmark.configured.cores = 3;
    EXPECT_NE(benchmark.configurationKey(), withShare);
    benchmark.configured.usage.gpuOnly = 1;
    const uint64_t gpuOnly = benchmark.configurationKey();
    // The key in gpuOnly was taken with 3 cores, and going to 4 must leave it unchanged.
    benchmark.configured.cores = 4;  // GPU-only: the cores do not count
    EXPECT_EQ(benchmark.configurationKey(), gpuOnly);

    benchmark.settings.spatialQuality = 2;
    EXPECT_NE(benchmark.configurationKey(), gpuOnly);
}

}  // namespace
}  // namespace orvo
