/*
 * Prints the heading, then runs the chosen benchmark on a BenchmarkThread and waits for it. A
 * still-image run gets its settings, size and run counts first; any other mode passes a null
 * benchmark, for which the thread only prints a notice.
 */
#include "bench/benchmark_run.h"

#include <string>

#include "bench/benchmark_thread.h"
#include "bench/console_output.h"
#include "bench/log_file.h"
#include "bench/sq_benchmark.h"

namespace orvo {

namespace {

// The run counts of the command line when they form a valid pair (both -1 keeps the
// benchmark's own defaults).
void applyRunCounts(const BenchmarkSettings& settings, Benchmark& benchmark) {
    const bool defaults = settings.runCount == -1 && settings.warmupCount == -1;
    // At least one run must remain after the warm-ups: 5 runs with 4 warm-ups pass, 5 with 5 do
    // not. An invalid pair, or only one of the two given, leaves the benchmark's own values.
    const bool given = settings.runCount >= 1 && settings.runCount <= 100 && settings.warmupCount >= 0 &&
                       settings.warmupCount <= settings.runCount - 1;
    if (!defaults && !given) return;
    benchmark.runCount = settings.runCount;
    benchmark.warmupCount = settings.warmupCount;
}

}  // namespace

void runBenchmark(const BenchmarkSettings& settings, int32_t mode) {
    const std::string heading =
        mode == kStillImageMode ? "Orvo Image benchmark:\n" : "Orvo Video benchmark:\n";
    printConsoleLine(heading);
    writeLogText(heading + "\n");

    if (mode == kStillImageMode) {
        SQBenchmark benchmark;
        if (!benchmark.running.load()) {
            applyModeDefaults(settings, benchmark.settings);
            benchmark.width = settings.width == -1 ? 4000 : settings.width;
            benchmark.height = settings.height == -1 ? 3000 : settings.height;
        }
        applyRunCounts(settings, benchmark);
        // The thread keeps a plain pointer to the local benchmark, so the wait must end before
        // this scope does.
        BenchmarkThread thread(&benchmark, printBenchmarkLine, settings.deviceMode);
        waitAndRunThread(&thread);
        waitThread(&thread);
        return;
    }

    BenchmarkThread thread(nullptr, printBenchmarkLine, settings.deviceMode);
    waitAndRunThread(&thread);
    waitThread(&thread);
}

}  // namespace orvo
