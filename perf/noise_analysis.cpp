// Speed of the noise measurement: the whole plane analysis of a profile sample, the
// approximate quantile against a selection by partial sorting, and the box mean along
// oblique lines against the row box mean.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "filter/angle_line_table.h"
#include "filter/approximate_quantile.h"
#include "filter/line_box_mean.h"
#include "filter/noise_analysis.h"
#include "filter/noise_parameters.h"
#include "runtime/cpu_info.h"
#include "runtime/memory_stack.h"

namespace {

std::vector<float> noise(int64_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::normal_distribution<float> d(100.0f, 8.0f);
    std::vector<float> v(n);
    for (float& x : v) x = d(rng);
    return v;
}

void BM_AnalyzeNoisePlane(benchmark::State& state) {
    orvo::detectCPU();
    const int64_t side = state.range(0);
    const int64_t set = state.range(1);
    const auto plane = noise(side * side, 1u);
    orvo::GrowingMemoryStack stack;
    auto record = std::make_unique<orvo::NoiseParameters>();
    for (auto _ : state) {
        orvo::analyzeNoisePlane(plane.data(), side, side, *record, side > 32 ? 5 : 2, set, stack);
        benchmark::DoNotOptimize(record.get());
    }
}
BENCHMARK(BM_AnalyzeNoisePlane)->Args({32, 2})->Args({256, 2})->Args({256, -1})->Unit(benchmark::kMillisecond);

void BM_ApproximateQuantile(benchmark::State& state) {
    const auto v = noise(state.range(0), 2u);
    for (auto _ : state)
        benchmark::DoNotOptimize(orvo::approximateQuantile(v.data(), 0.99f, nullptr, true, 4, state.range(0)));
}
BENCHMARK(BM_ApproximateQuantile)->Arg(4096)->Arg(65536);

// The exact quantile by partial sorting of a copy, for comparison.
void BM_NthElementQuantile(benchmark::State& state) {
    const auto v = noise(state.range(0), 2u);
    std::vector<float> copy(v.size());
    for (auto _ : state) {
        copy = v;
        auto k = copy.begin() + static_cast<int64_t>(0.99 * static_cast<double>(copy.size()));
        std::nth_element(copy.begin(), k, copy.end());
        benchmark::DoNotOptimize(*k);
    }
}
BENCHMARK(BM_NthElementQuantile)->Arg(4096)->Arg(65536);

// Radius-4 box mean of a 256 x 256 plane along rows (0) and along an oblique direction (1).
void BM_LineBoxMean(benchmark::State& state) {
    orvo::detectCPU();
    const float angle = state.range(0) ? 0.4636476f : 0.0f;
    const auto src = noise(256 * 256, 3u);
    std::vector<float> dst(src.size());
    auto table = std::make_unique<orvo::AngleLineTable>();
    orvo::initAngleLineTable(*table, 256, 256, angle);
    for (auto _ : state) {
        orvo::lineBoxMean(*table, src.data(), dst.data(), 4, true);
        benchmark::DoNotOptimize(dst.data());
    }
}
BENCHMARK(BM_LineBoxMean)->Arg(0)->Arg(1);

}  // namespace
