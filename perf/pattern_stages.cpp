// The repeated-pattern stages on one band: the analysis of the noise profile (a 256 x 256
// band, as the profile crop's finest band), and the removal and filter that the level filter
// runs per tile (a 128 x 128 band with the analysed words).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "filter/noise_parameters.h"
#include "runtime/cpu_info.h"
#include "runtime/memory_stack.h"
#include "temporal/pattern_stage_cpu.h"
#include "temporal/repeated_pattern_analysis.h"
#include "temporal/repeated_pattern_filter.h"
#include "temporal/repeated_pattern_removal.h"

namespace orvo {
namespace {

// A 10 x 10 noise tile repeated, plus white noise.
std::vector<float> patternBand(int64_t w, int64_t h) {
    std::mt19937 rng(3);
    std::normal_distribution<float> g(0.0f, 5.0f);
    std::vector<float> tile(100), band(static_cast<size_t>(w * h));
    for (float& v : tile) v = g(rng);
    for (int64_t y = 0; y < h; ++y)
        for (int64_t x = 0; x < w; ++x) band[static_cast<size_t>(y * w + x)] = tile[(y % 10) * 10 + x % 10] + 0.5f * g(rng);
    return band;
}

void BM_AnalyzeRepeatedPattern(benchmark::State& state) {
    detectCPU();
    const int64_t w = 256, h = 256;
    const std::vector<float> band = patternBand(w, h);
    GrowingMemoryStack stack;
    for (auto _ : state) {
        NoiseParameters words;
        ScopedPatternStage stage(w, h, stack);
        analyzeRepeatedPattern(*stage, band.data(), band.data(), w, h, 0, words);
        benchmark::DoNotOptimize(words.patternScores[0][0]);
    }
}
BENCHMARK(BM_AnalyzeRepeatedPattern)->Unit(benchmark::kMillisecond);

void BM_RemoveAndFilterRepeatedPattern(benchmark::State& state) {
    detectCPU();
    const int64_t w = 128, h = 128, n = w * h;
    const std::vector<float> band = patternBand(w, h);
    GrowingMemoryStack stack;
    NoiseParameters words;
    {
        ScopedPatternStage stage(w, h, stack);
        analyzeRepeatedPattern(*stage, band.data(), band.data(), w, h, 0, words);
    }
    std::vector<float> removed(n), acc(n), scratch(n), guide(n);
    for (auto _ : state) {
        ScopedPatternStage stage(w, h, stack);
        removeRepeatedPattern(*stage, band.data(), removed.data(), 0, acc.data(), scratch.data(), words);
        removeRepeatedPattern(*stage, band.data(), guide.data(), 0, nullptr, scratch.data(), words);
        filterRepeatedPattern(*stage, removed.data(), guide.data(), removed.data(), 0, words, 1.0f, 1.0f);
        benchmark::DoNotOptimize(removed[0]);
    }
    state.counters["MPix/s"] = benchmark::Counter(double(n) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_RemoveAndFilterRepeatedPattern)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orvo
