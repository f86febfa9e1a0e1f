// The still-image benchmark: its synthetic test image, crop, run counts and texts.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "bench/sq_benchmark.h"
#include "bench/test_image.h"
#include "fake_benchmark_system.h"
#include "image/test_content.h"

namespace orvo {
namespace {

using testing::FakeBenchmarkSystem;
using testing::freshCapture;

// T follows from the tiles, so the same check serves 8-bit, 16-bit and float planes. Rows are
// taken as packed, with image.width samples per row. In a 500 wide image the sample at x = 400, y
// = 390 must equal tile entry 1 * 389 + 11 = 400.
template <typename T>
void expectTiledFromTiles(const Image& image, const std::vector<T> (&tiles)[3]) {
    for (int p = 0; p < 3; ++p) {
        const T* plane = static_cast<const T*>(image.planes[p]);
        // Mismatches are counted rather than reported one by one, so a wrong plane gives a single
        // failure with its number.
        int64_t mismatches = 0;
        for (uint64_t y = 0; y < image.height; ++y)
            for (uint64_t x = 0; x < image.width; ++x)
                mismatches += plane[y * image.width + x] != tiles[p][(y % 389) * 389 + x % 389];
        EXPECT_EQ(mismatches, 0) << "plane " << p;
    }
    // Different tiles also make sure that a plane filled from another plane's tile would be
    // noticed.
    EXPECT_NE(tiles[0], tiles[1]);
    EXPECT_NE(tiles[1], tiles[2]);
}

TEST(SynthesizeTestImage, RepeatsOneTilePerPlaneWithPeriod389) {
    // The generator state must be copied before the image is made, since synthesizing moves it on;
    // the replay below starts from this copy.
    const uint32_t state = testContentState;
    Image image;
    ASSERT_TRUE(image.allocate(500, 400, 0, false, false, false));
    setContentStamp(image, 77);
    synthesizeTestImage(image);
    // Filling the image replaces its content, so the stamp set just above must no longer count as
    // known.
    EXPECT_EQ(image.stampKnown.load(), 0);

    uint32_t replay = state;
    std::vector<uint8_t> tiles[3];
    // One replay state runs through all three tiles, so the order of the planes matters: plane 1
    // continues the random sequence where plane 0 stopped.
    for (auto& tile : tiles) {
        tile.resize(389 * 389);
        fillRandom8(tile.data(), int64_t(tile.size()), &replay);
    }
    EXPECT_EQ(testContentState, replay);  // the shared generator kept running
    expectTiledFromTiles(image, tiles);

    // The next image gets other content.
    Image next;
    ASSERT_TRUE(next.allocate(500, 400, 0, false, false, false));
    synthesizeTestImage(next);
    EXPECT_NE(std::memcmp(image.planes[0], next.planes[0], image.planeBytes()), 0);
}

TEST(SynthesizeTestImage, WiderSamplesAndImagesSmallerThanTheTile) {
    for (int32_t type : {1, 2}) {
        // The state is read again for each sample type, because the previous pass has advanced the
        // shared generator.
        uint32_t replay = testContentState;
        Image image;
        ASSERT_TRUE(image.allocate(1000, 7, type, false, false, false));
        synthesizeTestImage(image);
        if (type == 1) {
            std::vector<uint16_t> tiles[3];
            for (auto& tile : tiles) {
                // The image has just 7 rows, but a full 389 x 389 tile is still drawn for each
                // plane. A shorter replay would leave the generator at the wrong place for planes
                // 1 and 2.
                tile.resize(389 * 389);
                fillRandom16(tile.data(), int64_t(tile.size()), &replay);
            }
            expectTiledFromTiles(image, tiles);
        } else {
            std::vector<float> tiles[3];
            for (auto& tile : tiles) {
                tile.resize(389 * 389);
                fillRandomFloat(tile.data(), int64_t(tile.size()), &replay);
            }
            expectTiledFromTiles(image, tiles);
        }
    }
}

TEST(SQBenchmark, ProfileCropSides) {
    // The side is half the image side, rounded down and capped at 256: 514 / 2 = 257 is cut to
    // 256, 513 / 2 gives 256 by rounding, and 49 gives 24.
    EXPECT_EQ(profileCropSide(1920), 256);
    EXPECT_EQ(profileCropSide(1080), 256);
    EXPECT_EQ(profileCropSide(514), 256);
    EXPECT_EQ(profileCropSide(513), 256);
    EXPECT_EQ(profileCropSide(300), 150);
    EXPECT_EQ(profileCropSide(200), 100);
    EXPECT_EQ(profileCropSide(49), 24);
}

TEST(SQBenchmark, RunCountsWorkAndTexts) {
    FakeBenchmarkSystem system(4, 1);
    SQBenchmark benchmark(system);
    GPUUsageTable cpuOnly;
    initUsageTable(cpuOnly);
    GPUUsageTable oneGpu = cpuOnly;
    // The table holds both the flag per GPU and their count, so the two are set together.
    oneGpu.enabled[0] = 1;
    oneGpu.enabledCount = 1;

    EXPECT_TRUE(benchmark.usesDefaultRunCounts());
    EXPECT_EQ(benchmark.warmupRunCount(cpuOnly), 1);
    EXPECT_EQ(benchmark.totalRunCount(cpuOnly), 2);
    EXPECT_EQ(benchmark.warmupRunCount(oneGpu), 2);
    EXPECT_EQ(benchmark.totalRunCount(oneGpu), 5);
    benchmark.runCount = 6;
    benchmark.warmupCount = 2;
    EXPECT_FALSE(benchmark.usesDefaultRunCounts());
    EXPECT_EQ(benchmark.warmupRunCount(oneGpu), 2);
    // An explicit run count applies to CPU-only tables too, and it is the total: the result is 6,
    // not 6 plus the 2 warm-ups.
    EXPECT_EQ(benchmark.totalRunCount(cpuOnly), 6);

    // Work is measured in megapixels, so 1920 x 1080 = 2073600 pixels gives 2.0736 below.
    EXPECT_FLOAT_EQ(benchmark.workPerRun(), 12.0f);  // 4000 x 3000
    benchmark.width = 1920;
    benchmark.height = 1080;
    EXPECT_FLOAT_EQ(benchmark.workPerRun(), 2.0736f);
    EXPECT_EQ(benchmark.describeRun("Run"), "Run (image: 1920x1080)");
    EXPECT_EQ(benchmark.formatSpeed(12.3456f), "12.3 MPix/sec");
    EXPECT_EQ(benchmark.formatSettingsTable().rfind("Image Size:\t1920x1080\n", 0), 0u);
    EXPECT_EQ(std::memcmp(&benchmark.settings, &stillFilterDefaults(), sizeof(FilterSettings)), 0);
}

TEST(SQBenchmark, PrepareMakesTheTestImageAndFinishReleasesIt) {
    FakeBenchmarkSystem system(2, 0);
    SQBenchmark benchmark(system);
    benchmark.width = 300;
    benchmark.height = 200;
    ASSERT_TRUE(benchmark.prepare(freshCapture()));
    EXPECT_TRUE(benchmark.input.valid);
    EXPECT_EQ(benchmark.input.width, 300u);
    EXPECT_EQ(benchmark.input.height, 200u);
    EXPECT_EQ(benchmark.input.sampleType, 0);
    // The engine points at members of the benchmark itself rather than at copies, so the benchmark
    // has to stay in place while the engine uses them.
    EXPECT_EQ(benchmark.engine.profile, &benchmark.profile.record);
    EXPECT_EQ(benchmark.engine.settings, &benchmark.settings);
    // The profile was built from the top-left 150 x 100 crop.
    EXPECT_EQ(benchmark.profile.record.noiseProfile.profileValid, 1);
    // Both image sides are below 512, so the crop is plain half of each, 300 / 2 and 200 / 2, and
    // the cap of 256 plays no part.
    EXPECT_EQ(benchmark.profile.record.sampleWidth, 150);
    EXPECT_EQ(benchmark.profile.record.sampleHeight, 100);
    benchmark.finish();
    EXPECT_FALSE(benchmark.input.valid);
    EXPECT_FALSE(benchmark.output.valid);
}

}  // namespace
}  // namespace orvo
