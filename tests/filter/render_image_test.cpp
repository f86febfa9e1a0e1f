// The still-image render end to end: a real filter (noise down, edges kept, flat stays
// flat, zero strength is the identity), its shaping of the output, the copy of small
// images, determinism over worker counts and vector paths, and its failures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "filter/noise_profile_builder.h"
#include "filter/render_fixture.h"
#include "filter/render_image.h"
#include "filter/terminate_notifier.h"
#include "gpu/gpu_manager.h"
#include "gpu/gpu_subsystem.h"
#include "image/image.h"
#include "image/test_content.h"
#include "runtime/simd_path.h"

namespace orvo::test {
namespace {

constexpr int64_t kW = 256;
constexpr int64_t kH = 192;

// Both vectors are indexed by channel. The clean planes are the reference for PSNR and edge
// contrast; the noisy ones hold whole numbers from 0 to 255.
struct NoisyScene {
    std::vector<Plane> clean;
    std::vector<Plane> noisy;
};

NoisyScene makeScene(int64_t w, int64_t h, float sigma, uint64_t seed) {
    NoisyScene s;
    for (int c = 0; c < 3; ++c) {
        s.clean.push_back(piecewiseSmoothScene(w, h, c));
        // The noisy image is stored in 8 bits, as the benchmark's input is.
        Plane noisy = addGaussianNoise(s.clean.back(), sigma, seed + c);
        const std::vector<uint8_t> bytes = toBytes(noisy);
        // Writing the rounded values back makes the plane equal to what the image will hold, so a
        // test can compare a copied output with it exactly.
        for (size_t i = 0; i < noisy.size(); ++i) noisy[i] = bytes[i];
        s.noisy.push_back(noisy);
    }
    return s;
}

class RenderImageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The benchmark's command-line defaults: detail recovery off.
        f.settings.detailRecovery = 0;
    }
    // GoogleTest builds a new test object for each test, so changes to the settings or the profile
    // do not carry over to the next one.
    RenderFixture f;
};

TEST_F(RenderImageTest, WithoutProfileFailsAndLeavesOutputUntouched) {
    Image input, output;
    fillImage(input, {Plane(64 * 64, 50.0f), Plane(64 * 64, 50.0f), Plane(64 * 64, 50.0f)}, 64, 64, 0);
    // No buildProfile call comes before this, so the engine still has the fixture's unfilled
    // record.
    EXPECT_FALSE(f.render(input, output, 0, 2));
    EXPECT_FALSE(output.valid);
}

TEST_F(RenderImageTest, FlatImageStaysExactlyFlat) {
    f.buildProfile(10.0f);
    Image input, out8, outF;
    const int64_t w = 200, h = 130;
    fillImage(input, {Plane(w * h, 100.0f), Plane(w * h, 60.0f), Plane(w * h, 180.0f)}, w, h, 0);
    ASSERT_TRUE(f.render(input, out8, 0, 4));
    ASSERT_TRUE(f.render(input, outF, 2, 4));
    // Three different levels reveal swapped planes or an inexact colour transform, which equal
    // grays could hide.
    const float levels[3] = {100.0f, 60.0f, 180.0f};
    for (int c = 0; c < 3; ++c) {
        const Plane p8 = planeOf(out8, c);
        const Plane pf = planeOf(outF, c);
        for (int64_t i = 0; i < w * h; ++i) {
            // ASSERT stops at the first bad sample instead of reporting up to 26000 of them per
            // plane.
            ASSERT_EQ(p8[i], levels[c]) << "plane " << c << " sample " << i;
            ASSERT_NEAR(pf[i], levels[c], 0.01f) << "plane " << c << " sample " << i;
        }
    }
}

TEST_F(RenderImageTest, ZeroStrengthGivesTheInputBack) {
    f.buildProfile(10.0f);
    // The engine was given the address of these settings, so the change applies to the renders
    // below without another setFilterSettings call.
    for (float& a : f.settings.levelAmounts) a = 0.0f;
    const NoisyScene s = makeScene(kW, kH, 10.0f, 5);
    Image input, out8, outF;
    fillImage(input, s.noisy, kW, kH, 0);
    ASSERT_TRUE(f.render(input, out8, 0, 3));
    ASSERT_TRUE(f.render(input, outF, 2, 3));
    for (int c = 0; c < 3; ++c) {
        // Eight-bit output must match byte for byte, one byte per sample: the tiny transform error
        // checked below disappears when values are rounded to bytes.
        EXPECT_EQ(0, std::memcmp(out8.planes[c], input.planes[c], kW * kH)) << "plane " << c;
        const Plane pf = planeOf(outF, c);
        // The colour transform there and back is exact to a few thousandths.
        for (int64_t i = 0; i < kW * kH; ++i) ASSERT_NEAR(pf[i], s.noisy[c][i], 0.01f);
    }
}

// One noise level on the 8-bit scale and the PSNR gain it must exceed. A gain of 4 dB means that
// the mean squared error falls to about 40 percent.
struct SigmaCase {
    float sigma;
    double minGainDb;
};

class RenderNoiseLevelTest : public RenderImageTest, public ::testing::WithParamInterface<SigmaCase> {};

TEST_P(RenderNoiseLevelTest, RaisesPsnrAndKeepsEdgesBetterThanABoxBlur) {
    const SigmaCase sc = GetParam();
    f.buildProfile(sc.sigma);
    const NoisyScene s = makeScene(kW, kH, sc.sigma, 11);
    Image input, output;
    fillImage(input, s.noisy, kW, kH, 0);
    ASSERT_TRUE(f.render(input, output, 2, 4));
    for (int c = 0; c < 3; ++c) {
        const Plane out = planeOf(output, c);
        const double before = psnr(s.noisy[c], s.clean[c], kW, kH, 4);
        const double after = psnr(out, s.clean[c], kW, kH, 4);
        // Noise is measured in a strip within the left quarter of the plane, and the same strip
        // serves the input, the filter and the box blurs, so the figures can be compared.
        const double noiseOut = regionStdDev(out, kW, 8, 8, kW / 4 - 8, kH - 8);
        // The box blur whose flat-area noise comes closest to the filter's.
        int bestR = 1;
        // Larger than any real difference, so radius 1 is taken first and bestBox is filled before
        // it is used.
        double bestDiff = 1e9;
        Plane bestBox;
        // A blur can match the filter's noise reduction but smears edges. Picking the radius with
        // the closest remaining noise makes the edge comparison below one at roughly equal
        // smoothing.
        for (int r = 1; r <= 6; ++r) {
            Plane b = boxBlur(s.noisy[c], kW, kH, r);
            const double d = std::fabs(regionStdDev(b, kW, 8, 8, kW / 4 - 8, kH - 8) - noiseOut);
            if (d < bestDiff) {
                bestDiff = d;
                bestR = r;
                // The difference is already computed and b is rebuilt for the next radius, so its
                // samples can be moved out.
                bestBox = std::move(b);
            }
        }
        const double edgeFilter = edgeContrastKept(out, s.clean[c], kW, kH);
        const double edgeBox = edgeContrastKept(bestBox, s.clean[c], kW, kH);
        // Printed ahead of the expectations, so the figures are in the log whether or not the
        // plane passes.
        std::printf("sigma %.0f plane %d: PSNR %.2f -> %.2f dB (box r=%d %.2f dB); noise %.2f -> %.2f; "
                    "edge contrast kept %.3f (box %.3f)\n",
                    sc.sigma, c, before, after, bestR, psnr(bestBox, s.clean[c], kW, kH, 4),
                    regionStdDev(s.noisy[c], kW, 8, 8, kW / 4 - 8, kH - 8), noiseOut, edgeFilter, edgeBox);
        // Sigma and plane are part of the key, as in psnr_gain_sigma10_plane0, which keeps the
        // planes of one test from overwriting each other.
        RecordProperty("psnr_gain_sigma" + std::to_string(int(sc.sigma)) + "_plane" + std::to_string(c),
                       std::to_string(after - before));
        EXPECT_GT(after - before, sc.minGainDb) << "plane " << c;
        EXPECT_GT(edgeFilter, 0.85) << "plane " << c;
        // The two limits work together: with a box result of 0.60 the fixed 0.85 decides, while
        // with 0.70 the filter has to exceed 0.90. They cross at 0.65.
        EXPECT_GT(edgeFilter, edgeBox + 0.2) << "plane " << c;
    }
}

INSTANTIATE_TEST_SUITE_P(Sigmas, RenderNoiseLevelTest, ::testing::Values(SigmaCase{10.0f, 4.0}, SigmaCase{20.0f, 4.0}));

// The benchmark's test image: a 389 x 389 tile of the test-content generator repeated over
// the image, one tile per plane; its profile from the top-left crop.
TEST_F(RenderImageTest, FlattensTheBenchmarksSyntheticNoiseImage) {
    // The width exceeds the tile by 11 columns, so column 389 repeats column 0; the height stays
    // within one tile.
    const int64_t w = 400, h = 300, t = 389;
    uint32_t state = 0x137155BD;
    std::vector<Plane> planes(3, Plane(w * h));
    std::vector<uint8_t> tile(t * t);
    for (int c = 0; c < 3; ++c) {
        // The generator state carries over from plane to plane, so the three tiles differ.
        fillRandom8(tile.data(), t * t, &state);
        for (int64_t y = 0; y < h; ++y) {
            for (int64_t x = 0; x < w; ++x) planes[c][y * w + x] = tile[(y % t) * t + (x % t)];
        }
    }
    Image input, crop, output;
    fillImage(input, planes, w, h, 0);
    copyRect(input, 0, 0, w / 2, h / 2, crop, 0);
    // The profile is measured from the top-left 200 x 150 of this very image instead of the cached
    // Gaussian patches, and goes into the record the fixture gave its engine.
    buildNoiseProfile(f.engine, crop, true);
    ASSERT_TRUE(f.render(input, output, 2, 4));
    for (int c = 0; c < 3; ++c) {
        const Plane out = planeOf(output, c);
        // The content is nothing but noise, so the deviation can be taken over the whole plane
        // without a scene adding to it.
        const double sIn = regionStdDev(planes[c], w, 0, 0, w, h);
        const double sOut = regionStdDev(out, w, 0, 0, w, h);
        std::printf("synthetic noise image plane %d: std %.2f -> %.2f\n", c, sIn, sOut);
        EXPECT_LT(sOut, 0.5 * sIn) << "plane " << c;
    }
}

TEST_F(RenderImageTest, OutputIsBitIdenticalForAnyWorkerCount) {
    f.buildProfile(10.0f);
    const int64_t w = 333, h = 270;  // several tiles, clipped ones at the right and bottom
    const NoisyScene s = makeScene(w, h, 10.0f, 3);
    Image input;
    fillImage(input, s.noisy, w, h, 0);
    Image reference;
    // With one worker the pass has no job threads, which makes this the reference for the threaded
    // runs.
    ASSERT_TRUE(f.render(input, reference, 2, 1));
    // The second run with 8 workers looks for differences that depend on thread timing and not on
    // the count.
    for (int64_t workers : {2, 8, 8}) {
        Image out;
        ASSERT_TRUE(f.render(input, out, 2, workers));
        for (int c = 0; c < 3; ++c) {
            // Comparing bytes instead of values allows no rounding difference at all, so results
            // must not depend on which thread handles a tile or when.
            EXPECT_EQ(0, std::memcmp(out.planes[c], reference.planes[c], sizeof(float) * w * h))
                << workers << " workers, plane " << c;
        }
    }
}

// A label and a change to the settings. The plain function pointer accepts the lambdas below
// because they capture nothing.
struct Variant {
    const char* name;
    void (*apply)(FilterSettings&);
};

class RenderVariantTest : public RenderImageTest, public ::testing::WithParamInterface<Variant> {};

TEST_P(RenderVariantTest, RunsAndRemovesNoise) {
    // Must come before the render. Its order against buildProfile does not matter, because the
    // profile is measured with a separate engine that is not given these settings.
    GetParam().apply(f.settings);
    f.buildProfile(12.0f);
    const NoisyScene s = makeScene(kW, kH, 12.0f, 21);
    Image input, output;
    fillImage(input, s.noisy, kW, kH, 0);
    ASSERT_TRUE(f.render(input, output, 2, 4)) << GetParam().name;
    const Plane out = planeOf(output, 0);
    const double gain = psnr(out, s.clean[0], kW, kH, 4) - psnr(s.noisy[0], s.clean[0], kW, kH, 4);
    std::printf("%s: PSNR gain of plane 0 %.2f dB\n", GetParam().name, gain);
    // The bar is lower than in the noise level test because it has to hold for every variant,
    // including those with parts of the filter switched off.
    EXPECT_GT(gain, 2.0) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Options, RenderVariantTest,
    ::testing::Values(Variant{"defaults", [](FilterSettings&) {}},
                      Variant{"q0", [](FilterSettings& s) { s.spatialQuality = 0; }},
                      Variant{"q2", [](FilterSettings& s) { s.spatialQuality = 2; }},
                      Variant{"q2 dr+", [](FilterSettings& s) {
                                  s.spatialQuality = 2;
                                  // SetUp turned detail recovery off, so this is the one variant
                                  // that runs with it, and "defaults" means the defaults without
                                  // it.
                                  s.detailRecovery = 1;
                              }},
                      Variant{"vlf-", [](FilterSettings& s) {
                                  s.veryLowFrequencies() = 0.0f;
                                  s.ultraLowFrequencies() = 0.0f;
                              }},
                      Variant{"vlf+ ulf-", [](FilterSettings& s) { s.ultraLowFrequencies() = 0.0f; }},
                      Variant{"ar-", [](FilterSettings& s) { s.artifactRemoval = 0; }},
                      Variant{"mix", [](FilterSettings& s) { s.mixWithOriginal = 1; }}),
    [](const ::testing::TestParamInfo<Variant>& info) {
        std::string n;
        // GoogleTest accepts only letters, digits and underscores in these names, so "vlf+ ulf-"
        // becomes "vlf__ulf_". Labels must still differ after this step. The cast is needed
        // because isalnum is undefined for negative char values.
        for (const char* p = info.param.name; *p; ++p) n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return n;
    });

TEST_F(RenderImageTest, ImagesBelow48AreCopiedAnd48IsFiltered) {
    f.buildProfile(10.0f);
    {
        // One side below 48 is enough for the copy, however long the other is.
        const NoisyScene s = makeScene(47, 1000, 10.0f, 8);
        Image input, output;
        fillImage(input, s.noisy, 47, 1000, 0);
        // The manager is process-wide and may have served earlier renders, so only the change in
        // its count says anything.
        const int64_t sessions = gpuManager()->sessionCount();
        ASSERT_TRUE(f.render(input, output, 2, 4));
        EXPECT_EQ(gpuManager()->sessionCount(), sessions);  // copied without a GPU session
        ASSERT_EQ(output.width, 47u);
        ASSERT_EQ(output.height, 1000u);
        // Exact equality works because the noisy planes hold whole 8-bit values, which floats
        // represent exactly.
        for (int c = 0; c < 3; ++c) EXPECT_EQ(planeOf(output, c), s.noisy[c]) << "plane " << c;
    }
    {
        const NoisyScene s = makeScene(48, 48, 10.0f, 9);
        Image input, output;
        fillImage(input, s.noisy, 48, 48, 0);
        const int64_t sessions = gpuManager()->sessionCount();
        ASSERT_TRUE(f.render(input, output, 2, 4));
        // The smallest filtered size opens exactly one session; the checks below confirm that the
        // samples changed and that the noise fell.
        EXPECT_EQ(gpuManager()->sessionCount(), sessions + 1);
        const Plane out = planeOf(output, 0);
        EXPECT_NE(out, s.noisy[0]);
        EXPECT_LT(regionStdDev(out, 48, 2, 2, 10, 46), regionStdDev(s.noisy[0], 48, 2, 2, 10, 46));
    }
}

TEST_F(RenderImageTest, AlphaIsConvertedAndNeverFiltered) {
    f.buildProfile(10.0f);
    const int64_t w = 120, h = 90;
    const NoisyScene s = makeScene(w, h, 10.0f, 4);
    Image input;
    // fillImage allocates no alpha plane, so this test allocates the image and fills its planes
    // itself.
    input.allocate(w, h, 0, false, true, false);
    for (int c = 0; c < 3; ++c) {
        const std::vector<uint8_t> b = toBytes(s.noisy[c]);
        std::memcpy(input.planes[c], b.data(), b.size());
    }
    auto* alpha = static_cast<uint8_t*>(input.alpha);
    // Neighbouring samples jump (0, 37, 74, ... 222, 8), so even light smoothing would change
    // them.
    for (int64_t i = 0; i < w * h; ++i) alpha[i] = static_cast<uint8_t>((i * 37) % 251);
    invalidateContentStamp(input);
    Image output;
    ASSERT_TRUE(f.render(input, output, 1, 3));
    ASSERT_NE(output.alpha, nullptr);
    const auto* a16 = static_cast<const uint16_t*>(output.alpha);
    // Alpha is widened by a plain shift: 250 becomes 64000, where scaling by 257 would give 64250.
    for (int64_t i = 0; i < w * h; ++i) ASSERT_EQ(a16[i], uint16_t(alpha[i] << 8)) << i;
}

TEST_F(RenderImageTest, SinglePlaneImageKeepsItsFilteredPlane) {
    f.buildProfile(10.0f);
    const NoisyScene s = makeScene(kW, kH, 10.0f, 6);
    Image input, output;
    // With singlePlane set, fillImage reads only the first entry, so a list of one plane is
    // enough.
    fillImage(input, {s.noisy[0]}, kW, kH, 0, true);
    ASSERT_TRUE(f.render(input, output, 2, 4));
    ASSERT_TRUE(output.singlePlane);
    const Plane out = planeOf(output, 0);
    const double gain = psnr(out, s.clean[0], kW, kH, 4) - psnr(s.noisy[0], s.clean[0], kW, kH, 4);
    std::printf("single plane: PSNR gain %.2f dB\n", gain);
    EXPECT_GT(gain, 3.0);
}

class CancelAfter final : public TerminateNotifier {
public:
    explicit CancelAfter(int64_t calls) : left_(calls) {}
    // fetch_sub returns the value before the subtraction. Starting from 3, the calls see 3, 2 and
    // 1 and return false, then 0 and return true; the count keeps falling, so later calls return
    // true as well. The atomic step gives each concurrent caller its own count.
    bool cancelRequested(uint64_t) override { return left_.fetch_sub(1) <= 0; }

private:
    std::atomic<int64_t> left_;
};

TEST_F(RenderImageTest, CancelledRenderReturnsFalse) {
    f.buildProfile(10.0f);
    const NoisyScene s = makeScene(kW, kH, 10.0f, 7);
    Image input, output;
    fillImage(input, s.noisy, kW, kH, 0);
    // Cancels at the first query, after a few, and well into the work. The last case also needs
    // the render to ask more than 40 times, or it would finish and return true.
    for (int64_t calls : {0, 3, 40}) {
        CancelAfter cancel(calls);
        f.engine.outerNotifier = &cancel;
        EXPECT_FALSE(f.render(input, output, 0, 4)) << calls;
        // The notifier lives for one pass of the loop, so the engine must drop the pointer before
        // it goes out of scope. EXPECT above, unlike ASSERT, lets a failing case still reach this
        // line.
        f.engine.outerNotifier = nullptr;
    }
    // The same engine and output must work again after three cancelled renders.
    EXPECT_TRUE(f.render(input, output, 0, 4));
}

// Every vector path (the aligned SSE ones included) runs the filter on tiles whose packed
// rows start at any offset, and they all filter alike.
TEST_F(RenderImageTest, EveryVectorPathFiltersAlike) {
    f.buildProfile(10.0f);
    const int64_t w = 151, h = 101;
    const NoisyScene s = makeScene(w, h, 10.0f, 12);
    Image input;
    fillImage(input, s.noisy, w, h, 0);
    SimdPath paths[5];
    const int count = availableSimdPaths(paths);
    double firstGain = 0.0;
    for (int i = 0; i < count; ++i) {
        // Declared inside the loop, so each forced path ends with its own iteration.
        ScopedSimdPath forced(paths[i]);
        Image output;
        ASSERT_TRUE(f.render(input, output, 2, 3)) << simdPathName(paths[i]);
        const Plane out = planeOf(output, 0);
        const double gain = psnr(out, s.clean[0], w, h, 4) - psnr(s.noisy[0], s.clean[0], w, h, 4);
        std::printf("%s: PSNR gain %.2f dB\n", simdPathName(paths[i]), gain);
        // Set before the comparison below, so the first path is compared with itself and the
        // others with it.
        if (i == 0) firstGain = gain;
        EXPECT_GT(gain, 3.0) << simdPathName(paths[i]);
        // Paths may round differently, so they are compared by gain and not bit for bit: if the
        // first reaches 6.0 dB, the others must lie between 5.7 and 6.3.
        EXPECT_NEAR(gain, firstGain, 0.3) << simdPathName(paths[i]);
    }
}

}  // namespace
}  // namespace orvo::test
