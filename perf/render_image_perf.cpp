// renderImage on the still benchmark's 4000 x 3000 test image (a 389 x 389 tile of the
// test-content generator repeated, one tile per plane, 8-bit), with the benchmark's
// defaults and its profile crop, on one worker thread and on all of them. The counter
// MPix/s is the benchmark program's speed measure.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "filter/noise_profile_builder.h"
#include "filter/channel_params.h"
#include "filter/filter_engine.h"
#include "filter/filter_settings.h"
#include "filter/profile_record.h"
#include "filter/render_image.h"
#include "gpu/gpu_subsystem.h"
#include "image/image.h"
#include "image/test_content.h"
#include "runtime/cpu_info.h"

namespace orvo {
namespace {

constexpr int64_t kWidth = 4000;
constexpr int64_t kHeight = 3000;
constexpr int64_t kTile = 389;

struct StillSetup {
    StillSetup() : settings(stillFilterDefaults()) {
        detectCPU();
        if (!gpuManager()) initGPUSubsystem();
        settings.detailRecovery = 0;  // the command line's default (dr-)
        input.allocate(kWidth, kHeight, 0, false, false, false);
        uint32_t state = 0x137155BD;
        std::vector<uint8_t> tile(kTile * kTile);
        for (int c = 0; c < 3; ++c) {
            fillRandom8(tile.data(), kTile * kTile, &state);
            auto* plane = static_cast<uint8_t*>(input.planes[c]);
            for (int64_t y = 0; y < kHeight; ++y) {
                for (int64_t x = 0; x < kWidth; ++x) plane[y * kWidth + x] = tile[(y % kTile) * kTile + x % kTile];
            }
        }
        invalidateContentStamp(input);
        setFilterSettings(engine, &settings);
        setParameterTemplate(engine, &channelParamsTemplate());
        setProfileRecord(engine, &profile.record);
        Image crop;
        copyRect(input, 0, 0, 256, 256, crop, 0);
        buildNoiseProfile(engine, crop, true);
    }
    FilterSettings settings;
    ProfileRecordHolder profile;
    FilterEngine engine;
    Image input;
    Image output;
};

StillSetup& setup() {
    static StillSetup s;
    return s;
}

void BM_RenderImage(benchmark::State& state) {
    StillSetup& s = setup();
    const int64_t workers = state.range(0) == 0 ? cpuInfo().logicalProcessorCount : state.range(0);
    cpuInfo().workerThreadCount.store(workers);
    for (auto _ : state) {
        if (!renderImage(s.engine, s.input, s.output, 0)) state.SkipWithError("renderImage failed");
    }
    state.counters["workers"] = double(workers);
    state.counters["MPix/s"] = benchmark::Counter(double(kWidth * kHeight) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}
// 1 worker thread, then all of them (0 stands for the logical processor count).
BENCHMARK(BM_RenderImage)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace
}  // namespace orvo

