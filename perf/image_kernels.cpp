// Micro-benchmarks of the image kernels on every vector path of this processor. The scalar
// path (argument 0) is the plain loop of each kernel, so the speed-up of a path reads as the
// ratio of its time to that one.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "image/block_sad.h"
#include "image/colour_transform.h"
#include "image/resample2x.h"
#include "image/sample_convert.h"
#include "runtime/cpu_info.h"
#include "runtime/simd_path.h"

namespace orvo {
namespace {

struct Data {
    std::vector<uint8_t> bytes = std::vector<uint8_t>(64 * 1024);
    std::vector<float> floats = std::vector<float>(3 * 4096), out = std::vector<float>(4 * 4096);
    std::vector<uint8_t> narrow = std::vector<uint8_t>(4096);
    Data() {
        std::mt19937 rng(1);
        for (auto& b : bytes) b = static_cast<uint8_t>(rng());
        std::uniform_real_distribution<float> u(-10.0f, 265.0f);
        for (auto& f : floats) f = u(rng);
    }
};
Data& data() {
    static Data d;
    return d;
}

// Runs the body with the path of the benchmark's argument, or skips a path this processor lacks.
template <class F> void onPath(benchmark::State& state, F&& body) {
    detectCPU();
    auto path = static_cast<SimdPath>(state.range(0));
    if (path > detectedSimdPath()) {
        state.SkipWithError("path not offered by this processor");
        return;
    }
    ScopedSimdPath forced(path);
    state.SetLabel(simdPathName(path));
    for (auto _ : state) body();
}

void BM_BlockSad16x16(benchmark::State& state) {
    Data& d = data();
    onPath(state, [&] { benchmark::DoNotOptimize(blockSad16x16(d.bytes.data() + 3, d.bytes.data() + 64, 128)); });
}
void BM_BlockSad32x32(benchmark::State& state) {
    Data& d = data();
    onPath(state, [&] { benchmark::DoNotOptimize(blockSad32x32(d.bytes.data() + 3, d.bytes.data() + 64, 128)); });
}
void BM_FloatToBytes(benchmark::State& state) {
    Data& d = data();
    onPath(state, [&] {
        floatToBytes(d.floats.data(), d.narrow.data(), 4096);
        benchmark::ClobberMemory();
    });
}
void BM_RgbToLumaChroma(benchmark::State& state) {
    Data& d = data();
    const float* f = d.floats.data();
    float* o = d.out.data();
    onPath(state, [&] {
        rgbToLumaChroma(f, f + 4096, f + 8192, o, o + 4096, o + 8192, 4096);
        benchmark::ClobberMemory();
    });
}
void BM_Upsample2xStrips(benchmark::State& state) {
    Data& d = data();
    onPath(state, [&] {
        // A 64 x 64 plane doubled strip by strip, as the pyramid does.
        for (int x = 0; x < 64; x += 4)
            upsample2xSse(d.floats.data() + x, d.out.data() + 2 * x, 64, 32, 128, x == 0, x == 60);
        benchmark::ClobberMemory();
    });
}

BENCHMARK(BM_BlockSad16x16)->DenseRange(0, 4);
BENCHMARK(BM_BlockSad32x32)->DenseRange(0, 4);
BENCHMARK(BM_FloatToBytes)->DenseRange(0, 4);
BENCHMARK(BM_RgbToLumaChroma)->DenseRange(0, 4);
BENCHMARK(BM_Upsample2xStrips)->Arg(1);

}  // namespace
}  // namespace orvo
