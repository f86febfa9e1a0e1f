#pragma once
// A machine of any shape for the benchmark search: processor and GPU counts, GPU names and
// memory, a usage table that records what is applied, and a microsecond clock that only
// moves when a test moves it.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bench/benchmark.h"
#include "bench/benchmark_system.h"
#include "bench/report_texts.h"
#include "gpu/gpu_error.h"

namespace orvo::testing {

class FakeBenchmarkSystem : public BenchmarkSystem {
public:
    FakeBenchmarkSystem(int64_t cpus, int64_t gpus) : cpus(cpus), workers(cpus) {
        initUsageTable(usage);
        for (int64_t g = 0; g < gpus; ++g) {
            names.push_back("Device " + std::string(1, char('A' + g)));
            memory.push_back(GpuMemoryFigures{uint64_t(1) << 33, uint64_t(3) << 30, true});
        }
    }

    int64_t logicalProcessorCount() const override { return cpus; }
    std::string cpuBrand() const override { return brand; }
    int64_t workerThreadCount() const override { return workers; }
    void setWorkerThreadCount(int64_t count) override { workers = count; }
    int64_t gpuCount() const override { return int64_t(names.size()); }
    int64_t cudaDeviceCount() const override { return cuda; }
    std::string gpuDeviceName(int64_t gpu) const override { return names.at(size_t(gpu)); }
    GpuMemoryFigures gpuMemoryInfo(int64_t gpu) const override {
        const std::optional<GpuMemoryFigures>& figures = memory.at(size_t(gpu));
        if (figures) return *figures;
        GPUError error;
        initErrorInfo(error, 0, uint8_t(gpu), gekNativeError, 2, nullptr, "getDeviceMemory");
        raiseGPUError(error);
    }
    GPUUsageTable currentUsage() const override { return usage; }
    bool applyUsageTable(const GPUUsageTable& table) override {
        ++applyCalls;
        if (applyCalls == refuseApplyCall) return false;
        usage = table;
        return true;
    }
    uint64_t readClock() override { return now; }
    int64_t microsecondsSince(uint64_t start) override { return int64_t(now - start); }

    int64_t cpus;
    int64_t workers;
    int64_t cuda = 0;
    std::string brand = "  Test Processor 9000  ";
    std::vector<std::string> names;
    std::vector<std::optional<GpuMemoryFigures>> memory;  // none: the query throws
    GPUUsageTable usage;
    int64_t applyCalls = 0;
    int64_t refuseApplyCall = -1;  // the call (counted from 1) that is refused
    uint64_t now = 1000;           // microseconds
};

// A benchmark whose runs take scripted times on the fake clock. Each run calls the hook
// (when set) with the combination's number (from 1) and the run's number within it (from
// 0); the hook may set flags of the benchmark and decides whether the run succeeds.
class ScriptedBenchmark : public Benchmark {
public:
    explicit ScriptedBenchmark(FakeBenchmarkSystem& system) : Benchmark(system), fake(system) {}

    float workPerRun() const override { return 2.0f; }
    bool prepare(BenchmarkOutput output) override {
        ++prepareCalls;
        Benchmark::prepare(output);
        return prepareResult;
    }
    void finish() override {
        ++finishCalls;
        Benchmark::finish();
    }
    bool runOnce() override {
        // Every combination applies its usage table once before its runs.
        if (fake.applyCalls != lastApplyCall) {
            lastApplyCall = fake.applyCalls;
            runInCombination = 0;
        }
        const int64_t run = runInCombination++;
        workersSeen.push_back(fake.workers);
        if (!durations.empty()) fake.now += uint64_t(durations[size_t(runsDone % int64_t(durations.size()))]);
        else fake.now += 10;
        ++runsDone;
        return hook ? hook(fake.applyCalls, run) : true;
    }
    int64_t warmupRunCount(const GPUUsageTable&) const override { return warmupCount >= 0 ? warmupCount : 1; }
    int64_t totalRunCount(const GPUUsageTable&) const override { return runCount >= 0 ? runCount : 2; }
    bool usesDefaultRunCounts() const override { return false; }
    std::string formatSpeed(float speed) const override { return formatSpeedText(speed, "MPix/sec"); }
    std::string describeRun(const std::string& text) const override { return text; }
    std::string formatSettingsTable() const override { return "Table:\tscripted\n\n"; }

    FakeBenchmarkSystem& fake;
    std::vector<int64_t> durations;  // microseconds of the runs, cycled
    std::function<bool(int64_t combination, int64_t run)> hook;
    bool prepareResult = true;
    int64_t prepareCalls = 0;
    int64_t finishCalls = 0;
    int64_t runsDone = 0;
    int64_t lastApplyCall = -1;
    int64_t runInCombination = 0;
    std::vector<int64_t> workersSeen;  // the worker count at every run
};

}  // namespace orvo::testing

namespace orvo::testing {

// Output callback that keeps whole lines: the pieces of a line are joined.
struct CapturedOutput {
    std::vector<std::string> lines;
    std::string pending;
};
inline CapturedOutput& capturedOutput() {
    static CapturedOutput output;
    return output;
}
inline void captureOutput(Benchmark*, const char* text, bool endOfLine) {
    CapturedOutput& out = capturedOutput();
    out.pending += text;
    if (!endOfLine) return;
    out.lines.push_back(out.pending);
    out.pending.clear();
}
// Empties the capture and returns the callback.
inline BenchmarkOutput freshCapture() {
    capturedOutput() = CapturedOutput{};
    return captureOutput;
}

}  // namespace orvo::testing
