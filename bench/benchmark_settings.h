#pragma once
// The command-line settings of the program and the filter record they select.
#include <cstdint>

#include "filter/filter_settings.h"

namespace orvo {

// Which combinations of CPU threads and GPUs a search tries.
enum class DeviceMode : int32_t { all = 0, cpu = 1, gpu = 2, fast = 3 };

// Benchmark kinds of BenchmarkSettings::mode.
constexpr int32_t kStillImageMode = 1;
constexpr int32_t kVideoMode = 2;

// Filled once from the command line at start-up, read-only afterwards.
// -1 marks a value that the command line did not give.
struct BenchmarkSettings {
    int32_t mode = kVideoMode;
    int64_t width = -1;
    int64_t height = -1;
    bool interlaced = false;
    int32_t bitDepthIndex = 2;  // 0 8-bit, 1 16-bit, 2 float samples (video)
    int64_t radius = -1;        // temporal radius 0..5 (video)
    int64_t gpuMemoryPercent = 100;
    bool nowait = false;
    DeviceMode deviceMode = DeviceMode::all;
    int64_t quality = -1;           // 0..2
    int64_t lowFrequencyMode = -1;  // 0 vlf and ulf off, 1 vlf on, 2 vlf and ulf on
    int64_t detailRecovery = -1;    // 1 on, 0 off
    int64_t artifactRemoval = -1;   // 1 on, 0 off
    int64_t runCount = -1;          // total runs per combination
    int64_t warmupCount = -1;       // warm-up runs per combination

    bool operator==(const BenchmarkSettings&) const = default;
};

// The program's one settings record.
BenchmarkSettings& benchmarkSettings();

// Writes the filter record of the settings' mode into out: the mode's default record with
// the command line's choices applied. Leaves out untouched for a mode other than 1 and 2.
void applyModeDefaults(const BenchmarkSettings& settings, FilterSettings& out);

}  // namespace orvo
