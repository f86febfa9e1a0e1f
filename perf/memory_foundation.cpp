// Speed of the memory and hashing foundation: the block hash in its vector and scalar forms
// over an image plane, and steady-state pushes and pops of a worker's scratch stack.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "runtime/hashes.h"
#include "runtime/memory_stack.h"
#include "runtime/range_coder.h"

namespace {

std::vector<uint8_t> plane(size_t n) {
    std::vector<uint8_t> data(n);
    for (size_t i = 0; i < n; ++i) data[i] = static_cast<uint8_t>(i * 2654435761u >> 24);
    return data;
}

void BM_HashBlocks(benchmark::State& state) {
    auto data = plane(static_cast<size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(orvo::hashBlocks(data.data(), data.size()));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_HashBlocks)->Arg(4096)->Arg(4 << 20);

void BM_HashBlocksScalar(benchmark::State& state) {
    auto data = plane(static_cast<size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(orvo::hashBlocksScalar(data.data(), data.size()));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_HashBlocksScalar)->Arg(4096)->Arg(4 << 20);

void BM_HashBuffer(benchmark::State& state) {
    auto data = plane(static_cast<size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(orvo::hashBuffer(data.data(), data.size()));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_HashBuffer)->Arg(4096)->Arg(4 << 20);

// A worker's frame: a few buffers of the same sizes every time, served from cached blocks.
void BM_ScratchStackFrame(benchmark::State& state) {
    orvo::GrowingMemoryStack stack;
    for (auto _ : state) {
        float *a, *b, *c;
        orvo::pushBlocks(stack, 0x9E7F0001u, {{a, 64 << 10}, {b, 64 << 10}, {c, 4096}});
        void* d = orvo::pushSingleBlock(stack, 1 << 20, 0x9E7F0002u);
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(d);
        orvo::popBlock(stack);
        orvo::popBlock(stack);
    }
}
BENCHMARK(BM_ScratchStackFrame);

void BM_DeltaRangeEncode(benchmark::State& state) {
    auto data = plane(1 << 16);
    std::vector<uint8_t> out(data.size() * 2);
    for (auto _ : state) benchmark::DoNotOptimize(orvo::deltaRangeEncode(data.data(), data.size(), out.data(), out.size()));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(data.size()));
}
BENCHMARK(BM_DeltaRangeEncode);

}  // namespace
