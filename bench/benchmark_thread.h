#pragma once
// The pooled thread on which one benchmark runs.
#include "bench/benchmark_output.h"
#include "bench/benchmark_settings.h"
#include "runtime/sq_thread.h"

namespace orvo {

class BenchmarkThread : public SQThread {
public:
    BenchmarkThread(Benchmark* benchmark, BenchmarkOutput output, DeviceMode deviceMode)
        : SQThread(-1, -1), benchmark(benchmark), output(output), deviceMode(deviceMode) {}

    void run() override;

    Benchmark* benchmark;    // not owned
    BenchmarkOutput output;  // handed to the benchmark
    DeviceMode deviceMode;
};

// What the benchmark thread prints while the benchmark classes are not part of the build.
extern const char* const kBenchmarkNotBuiltText;

}  // namespace orvo
