#include "bench/sq_benchmark.h"

#include "bench/report_texts.h"
#include "bench/test_image.h"
#include "filter/noise_profile_builder.h"
#include "filter/render_image.h"

namespace orvo {

float SQBenchmark::workPerRun() const { return float(height * width) / 1e6f; }

bool SQBenchmark::prepare(BenchmarkOutput out) {
    Benchmark::prepare(out);
    if (!input.allocate(uint64_t(width), uint64_t(height), 0, false, false, true)) {
        out(this, "Could not allocate the test image", true);
        return false;
    }
    synthesizeTestImage(input);

    Image crop;
    copyRect(input, 0, 0, uint64_t(profileCropSide(width)), uint64_t(profileCropSide(height)), crop, 0);
    // A profile that could not be built leaves the engine without one: every render then
    // fails and each combination's line says "error".
    if (!buildNoiseProfile(engine, crop, true) && !stop.load()) {
        out(this, "Could not build the noise profile of the test image", true);
    }
    return true;
}

void SQBenchmark::finish() {
    input.release();
    output.release();
    Benchmark::finish();
}

bool SQBenchmark::runOnce() { return renderImage(engine, input, output, input.sampleType); }

int64_t SQBenchmark::warmupRunCount(const GPUUsageTable& usage) const {
    if (warmupCount >= 0) return warmupCount;
    return usage.enabledCount > 0 ? 2 : 1;
}

int64_t SQBenchmark::totalRunCount(const GPUUsageTable& usage) const {
    if (runCount >= 0) return runCount;
    return warmupRunCount(usage) + (usage.enabledCount > 0 ? 3 : 1);
}

bool SQBenchmark::usesDefaultRunCounts() const { return runCount == -1 && warmupCount == -1; }

std::string SQBenchmark::formatSpeed(float speed) const { return formatSpeedText(speed, "MPix/sec"); }

std::string SQBenchmark::describeRun(const std::string& text) const {
    return text + " (image: " + std::to_string(width) + "x" + std::to_string(height) + ")";
}

std::string SQBenchmark::formatSettingsTable() const { return stillSettingsTable(settings, width, height); }

}  // namespace orvo
