#pragma once
// The still-image benchmark: one run filters a synthetic RGB test image of the requested
// size with the filter engine; its speed is reported in megapixels per second.
#include <cstdint>
#include <string>

#include "bench/benchmark.h"
#include "image/image.h"

namespace orvo {

class SQBenchmark : public Benchmark {
public:
    explicit SQBenchmark(BenchmarkSystem& system = processBenchmarkSystem()) : Benchmark(system) {}
    ~SQBenchmark() override = default;

    float workPerRun() const override;
    // Base prepare, then the 8-bit test image and the noise profile of its top-left crop.
    bool prepare(BenchmarkOutput output) override;
    // Releases the input image's planes, then the output image's, then base finish.
    void finish() override;
    bool runOnce() override;
    // warmupCount when given; else 2 with GPUs in the table, 1 without.
    int64_t warmupRunCount(const GPUUsageTable& usage) const override;
    // runCount when given; else the warm-ups plus 3 with GPUs, plus 1 without.
    int64_t totalRunCount(const GPUUsageTable& usage) const override;
    bool usesDefaultRunCounts() const override;
    std::string formatSpeed(float speed) const override;
    std::string describeRun(const std::string& text) const override;
    std::string formatSettingsTable() const override;

    int64_t width = 4000;
    int64_t height = 3000;
    Image input;   // the test image
    Image output;  // receives the filtered result
};

}  // namespace orvo
