// The repeated-pattern pass of the still render end to end (spatial quality 2 with detail
// recovery): self-similar texture of the image is recovered as detail, while a repeated
// component of the noise that the profile measured is taken out like the rest of the noise.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "filter/noise_profile_builder.h"
#include "filter/render_fixture.h"
#include "filter/render_image.h"
#include "image/image.h"

namespace orvo::test {
namespace {

constexpr int64_t kTile = 12;
constexpr int64_t kW = 192;
constexpr int64_t kH = 144;

// A kTile x kTile tile of Gaussian noise repeated over w x h.
Plane repeatedTile(int64_t w, int64_t h, float sigma) {
    const Plane tile = addGaussianNoise(Plane(kTile * kTile, 0.0f), sigma, 77);
    Plane p(w * h);
    for (int64_t y = 0; y < h; ++y)
        for (int64_t x = 0; x < w; ++x) p[y * w + x] = tile[(y % kTile) * kTile + x % kTile];
    return p;
}

// base + extra + white noise, stored in 8 bits.
std::vector<Plane> noisyPlanes(const std::vector<Plane>& base, const Plane& extra, float sigma, uint64_t seed) {
    std::vector<Plane> planes;
    for (size_t c = 0; c < base.size(); ++c) {
        Plane p = base[c];
        for (size_t i = 0; i < p.size(); ++i) p[i] += extra[i];
        p = addGaussianNoise(p, sigma, seed + c);
        const std::vector<uint8_t> bytes = toBytes(p);
        for (size_t i = 0; i < p.size(); ++i) p[i] = bytes[i];
        planes.push_back(p);
    }
    return planes;
}

std::vector<Plane> scene(const Plane& extra) {
    std::vector<Plane> planes;
    for (int c = 0; c < 3; ++c) {
        planes.push_back(piecewiseSmoothScene(kW, kH, c));
        for (size_t i = 0; i < planes.back().size(); ++i) planes.back()[i] += extra[i];
    }
    return planes;
}

// The share of component c in out - reference: <out - reference, c> / <c, c> inside a margin.
double share(const Plane& out, const Plane& reference, const Plane& c) {
    double num = 0.0, den = 0.0;
    for (int64_t y = 16; y < kH - 16; ++y)
        for (int64_t x = 16; x < kW - 16; ++x) {
            const size_t i = static_cast<size_t>(y * kW + x);
            num += (double(out[i]) - reference[i]) * c[i];
            den += double(c[i]) * c[i];
        }
    return num / den;
}

struct Setting {
    int32_t quality;
    uint8_t detailRecovery;
};

// Plane 0 of the render of input with the setting and the given profile.
Plane render(const Image& input, Setting s, const ProfileRecord* profile, float whiteSigma) {
    RenderFixture f;
    f.settings.spatialQuality = s.quality;
    f.settings.detailRecovery = s.detailRecovery;
    if (profile) {
        copyProfileRecord(f.profile.record, *profile);
    } else {
        f.buildProfile(whiteSigma);
    }
    Image output;
    EXPECT_TRUE(f.render(input, output, 2, 4));
    return planeOf(output, 0);
}

constexpr Setting kQ1{1, 0};
constexpr Setting kQ2{2, 0};
constexpr Setting kQ2Dr{2, 1};

TEST(RenderRepeatedPattern, DetailRecoveryKeepsRepeatedTextureOfTheImage) {
    const Plane texture = repeatedTile(kW, kH, 8.0f);
    const std::vector<Plane> clean = scene(texture);
    Image input;
    fillImage(input, noisyPlanes(clean, Plane(kW * kH, 0.0f), 8.0f, 900), kW, kH, 0);
    const Plane base = piecewiseSmoothScene(kW, kH, 0);
    const double q2 = share(render(input, kQ2, nullptr, 8.0f), base, texture);
    const double dr = share(render(input, kQ2Dr, nullptr, 8.0f), base, texture);
    std::printf("texture kept: q2 %.3f, q2 dr+ %.3f\n", q2, dr);
    EXPECT_GT(dr, q2 + 0.04);
}

TEST(RenderRepeatedPattern, RepeatedNoiseThatTheProfileMeasuredIsRemovedNotKept) {
    // Noise with a repeated component: one small noise tile repeated at a fixed displacement,
    // plus white noise.
    const float tileSigma = 6.0f, whiteSigma = 6.0f;
    ProfileRecordHolder measured;
    {
        const int64_t n = 256;
        const std::vector<Plane> flat(3, Plane(n * n, 128.0f));
        Image sample;
        fillImage(sample, noisyPlanes(flat, repeatedTile(n, n, tileSigma), whiteSigma, 500), n, n, 0);
        FilterEngine engine;
        setProfileRecord(engine, &measured.record);
        ASSERT_TRUE(buildNoiseProfile(engine, sample, true));
    }
    // The luma analysis found the pattern in its finest band.
    EXPECT_GT(measured.record.noiseProfile.planeNoise[3].patternScores[0][0], 0.5f);

    const Plane component = repeatedTile(kW, kH, tileSigma);
    const std::vector<Plane> clean = scene(Plane(kW * kH, 0.0f));
    Image input;
    fillImage(input, noisyPlanes(clean, component, whiteSigma, 900), kW, kH, 0);
    const double q1 = share(render(input, kQ1, &measured.record, 0.0f), clean[0], component);
    const double dr = share(render(input, kQ2Dr, &measured.record, 0.0f), clean[0], component);
    // A profile without the pattern (white noise of about the same strength) would recover
    // the repeated noise as detail.
    const double blind = share(render(input, kQ2Dr, nullptr, 8.0f), clean[0], component);
    std::printf("repeated noise left: q1 %.4f, q2 dr+ %.4f, q2 dr+ without the pattern %.4f\n", q1, dr, blind);
    EXPECT_LE(dr, q1 + 0.005);  // taken out at least as well as without the pass (to rounding)
    EXPECT_LT(dr, blind - 0.08);
}

}  // namespace
}  // namespace orvo::test
