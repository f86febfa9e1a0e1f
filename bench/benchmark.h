#pragma once
// The base of the two benchmarks: it owns the filter engine, the noise-profile record and
// the filter settings, and carries the search for the best combination of CPU worker
// threads and GPUs. Every admissible combination is applied, the subclass's filtration is
// run several times and timed, the lower median of the measured runs is the combination's
// speed, and the fastest combination is reported. The search runs on the benchmark thread
// and prints every line through its output callback.
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "bench/benchmark_output.h"
#include "bench/benchmark_settings.h"
#include "bench/benchmark_system.h"
#include "bench/combination.h"
#include "filter/filter_engine.h"
#include "filter/filter_settings.h"
#include "filter/profile_record.h"

namespace orvo {

// What measureCombination found for one combination.
struct Measurement {
    float speed = 0.0f;  // lower median of the measured runs, in work units per second
    // A run's filtration reported failure, or no run beyond the warm-ups was recorded
    // without a stop or a device failure: there is no speed to show.
    bool failed = false;
};

class Benchmark {
public:
    // Snapshots the system's worker thread count and usage table.
    explicit Benchmark(BenchmarkSystem& system = processBenchmarkSystem());
    virtual ~Benchmark();
    Benchmark(const Benchmark&) = delete;
    Benchmark& operator=(const Benchmark&) = delete;

    // Work units of one run (megapixels, frames).
    virtual float workPerRun() const = 0;
    // Hands the engine its records, raises the process priority and prints the header.
    // Subclasses then build their test content; false when that failed (said on output).
    virtual bool prepare(BenchmarkOutput output);
    // Restores the process priority; subclasses release their content first.
    virtual void finish();
    // One filtration; false when it failed.
    virtual bool runOnce() = 0;
    virtual int64_t warmupRunCount(const GPUUsageTable& usage) const = 0;
    virtual int64_t totalRunCount(const GPUUsageTable& usage) const = 0;
    virtual bool usesDefaultRunCounts() const = 0;
    // The progress of the engine's current render.
    virtual float engineValue() const;
    virtual std::string formatSpeed(float speed) const = 0;
    virtual std::string describeRun(const std::string& text) const = 0;
    virtual std::string formatSettingsTable() const = 0;
    // 64-bit key of the configured devices, cores and normalised settings.
    virtual uint64_t configurationKey() const;

    // The whole search, from prepare to the "Best combination" line.
    void findBestCombination(BenchmarkOutput output);

    CombinationSpace combinationSpace() const;
    int64_t countCombinations(DeviceMode mode) const;
    bool firstCombination(Combination& c, DeviceMode mode) const;
    bool nextCombination(Combination& c, DeviceMode mode) const;
    std::string describeCombination(const Combination& c) const;
    // Runs the combination's runs (the usage table and worker count must be applied).
    Measurement measureCombination(const Combination& c, std::vector<float>& speeds);

    // A combination from the system's current state: CPU only, the current worker count and
    // usage table.
    Combination snapshotCombination() const;

    BenchmarkSystem& system() const { return system_; }

    std::atomic<bool> stop{false};  // once set, the search ends after the current run
    Combination saved;              // worker count and usage table before the search
    Combination best;               // the fastest combination so far
    FilterEngine engine;
    ProfileRecordHolder profile;    // destroyed before the engine
    FilterSettings settings;
    Combination configured;         // its usage table carries the memory shares of every try
    float bestSpeed = 0.0f;
    std::atomic<int32_t> running{0};
    DeviceMode deviceMode = DeviceMode::all;
    int64_t runCount = -1;     // -1: the subclass's default
    int64_t warmupCount = -1;  // -1: the subclass's default

private:
    BenchmarkSystem& system_;
};

}  // namespace orvo
