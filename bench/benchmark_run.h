#pragma once
// Running the one benchmark that the command line chose.
#include "bench/benchmark_settings.h"

namespace orvo {

// Prints the benchmark's heading and runs it on a pooled BenchmarkThread, waiting for it
// in 100 ms polls. mode is kStillImageMode or kVideoMode.
void runBenchmark(const BenchmarkSettings& settings, int32_t mode);

}  // namespace orvo
