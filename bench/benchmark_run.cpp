#include "bench/benchmark_run.h"

#include <string>

#include "bench/benchmark_thread.h"
#include "bench/console_output.h"
#include "bench/log_file.h"

namespace orvo {

void runBenchmark(const BenchmarkSettings& settings, int32_t mode) {
    const std::string heading =
        mode == kStillImageMode ? "Orvo Image benchmark:\n" : "Orvo Video benchmark:\n";
    printConsoleLine(heading);
    writeLogText(heading + "\n");

    BenchmarkThread thread(nullptr, printBenchmarkLine, settings.deviceMode);
    waitAndRunThread(&thread);
    waitThread(&thread);
}

}  // namespace orvo
