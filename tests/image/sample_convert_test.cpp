/*
 * Checks the conversions between bytes, words and floats, with optional scaling, accumulation and
 * dithering, on the paths forEachPath selects. Widening is tested over every 8-bit and 16-bit
 * input against double arithmetic. Narrowing is compared with the scalar floatToByte, which a few
 * literal results then pin to absolute values. Source and destination offsets and uneven lengths
 * make vector steps and leftover samples meet the same data.
 */
#include "image/sample_convert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "image/path_helpers.h"

namespace orvo {
namespace {

using test::forEachPath;

// Offsets 0..3 of the arrays and lengths below, at and above the vector widths.
constexpr int64_t kLengths[] = {0, 1, 7, 8, 15, 16, 17, 33, 70};

TEST(SampleConvert, EveryByteAndWordWidensExactly) {
    // The three spare elements let the source start at index 3, off any vector boundary, and leave
    // room for destination offsets up to 3.
    std::vector<uint8_t> bytes(256 + 3);
    std::vector<uint16_t> words(65536 + 3);
    for (int k = 0; k < 256; ++k) bytes[k + 3] = static_cast<uint8_t>(k);
    for (int k = 0; k < 65536; ++k) words[k + 3] = static_cast<uint16_t>(k);
    std::vector<float> a(65536 + 3), b(65536 + 3), dst(65536 + 3);
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> u(-2.0f, 2.0f);
    for (auto& x : a) x = u(rng);
    for (auto& x : b) x = u(rng);
    // These factors map bytes to at most about 0.74 and words to about 254.75. Float spacing is
    // far coarser near 255 than near 1, which is why the word checks below allow larger errors
    // than the byte checks.
    const float k1 = 0.0038910506f, k0 = -0.25f;
    forEachPath([&](SimdPath) {
        for (int off = 0; off < 4; ++off) {
            bytesToFloat(bytes.data() + 3, dst.data() + off, 256);
            for (int k = 0; k < 256; ++k) ASSERT_EQ(dst[off + k], float(k));

            addAffineBytes(bytes.data() + 3, k1, k0, a.data() + off, dst.data() + off, 256);
            for (int k = 0; k < 256; ++k)
                ASSERT_NEAR(dst[off + k], double(k1) * k + k0 + a[off + k], 4e-7) << k;
            affineBytesMulAdd(bytes.data() + 3, k1, k0, a.data() + off, b.data() + off, dst.data() + off, 256);
            for (int k = 0; k < 256; ++k)
                ASSERT_NEAR(dst[off + k], (double(k1) * k + k0) * a[off + k] + b[off + k], 1e-6) << k;
        }
        addAffineWords(words.data() + 3, k1, k0, a.data() + 1, dst.data() + 1, 65536);
        for (int k = 0; k < 65536; ++k)
            ASSERT_NEAR(dst[1 + k], double(k1) * k + k0 + a[1 + k], 4e-5) << k;
        affineWordsMulAdd(words.data() + 3, k1, k0, a.data() + 1, b.data() + 1, dst.data() + 1, 65536);
        for (int k = 0; k < 65536; ++k)
            ASSERT_NEAR(dst[1 + k], (double(k1) * k + k0) * a[1 + k] + b[1 + k], 1e-4) << k;
    });
}

TEST(SampleConvert, ZeroCountTouchesNothing) {
    uint8_t bytes[4] = {1, 2, 3, 4};
    float f[4] = {9, 9, 9, 9};
    forEachPath([&](SimdPath) {
        bytesToFloat(bytes, f, 0);
        // Negative counts must behave like zero. The same array serves as input and output, so any
        // processing would change f[0] from 9 to 20.
        addAffineBytes(bytes, 1, 1, f, f, -3);
        floatToBytes(f, bytes, 0);
        ditherFloatToBytes(f, f, 0, bytes, -1);
        EXPECT_EQ(f[0], 9.0f);
        EXPECT_EQ(bytes[0], 1);
    });
}

// The order matters: the caller matches the first five values with a literal list and checks
// others by index. The set holds ties, signed zero, a denormal and values beyond the int32 range.
// 0.49999997f is there because adding 0.5f to it rounds to 1, so adding a half and truncating
// would give 1 instead of 0.
std::vector<float> floatEdgeSet() {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    return {-0.5f, 0.5f, 1.5f, 254.5f, 300.0f, nan, -nan, inf, -inf, 3e38f, -3e38f, 2.2e9f, -2.2e9f,
            255.49f, 255.5f, 0.49999997f, 1e-40f, -0.0f, 2.5f, 127.5f, 128.5f, 65535.0f, -1.0f, 254.50002f};
}

TEST(SampleConvert, FloatToBytesEdgeValuesAgreeOnEveryPath) {
    std::vector<float> edges = floatEdgeSet();
    // The edge set repeated at shifting positions so that vector steps and tails both see each.
    std::vector<float> src;
    for (int rep = 0; rep < 5; ++rep) {
        src.insert(src.end(), edges.begin(), edges.end());
        // The extra element makes the period 25, so each repetition moves an edge value by one
        // position within a group of eight.
        src.push_back(float(rep));
    }
    // Ties go to the even neighbour: 0.5 gives 0, 1.5 gives 2 and 254.5 gives 254. -0.5 and 300
    // end at the limits.
    const uint8_t listed[5] = {0, 0, 2, 254, 255};
    forEachPath([&](SimdPath) {
        for (int64_t n : kLengths) {
            for (int off = 0; off < 4 && off <= int64_t(src.size()) - n; ++off) {
                std::vector<uint8_t> dst(n + 1, 0xAB);
                floatToBytes(src.data() + off, dst.data(), n);
                for (int64_t i = 0; i < n; ++i) ASSERT_EQ(dst[i], floatToByte(src[off + i])) << i << " " << src[off + i];
                ASSERT_EQ(dst[n], 0xAB);
            }
        }
        uint8_t out[5];
        floatToBytes(edges.data(), out, 5);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(out[i], listed[i]);
        // NaN gives 0, the infinities and huge values saturate.
        std::vector<uint8_t> all(src.size());
        floatToBytes(src.data(), all.data(), int64_t(src.size()));
        EXPECT_EQ(all[5], 0);
        EXPECT_EQ(all[6], 0);
        EXPECT_EQ(all[7], 255);
        EXPECT_EQ(all[8], 0);
        // 2.2e9 exceeds the int32 maximum of 2147483647, so a plain conversion to int before
        // clamping would not give 255.
        EXPECT_EQ(all[11], 255);
        EXPECT_EQ(all[12], 0);
    });
}

TEST(SampleConvert, AffineFloatToBytesMatchesModel) {
    std::vector<float> src = floatEdgeSet();
    for (int k = -20; k < 300; ++k) src.push_back(k * 0.37f);
    // Doubling is exact unless it overflows, so fused and separate multiply-add round alike. 3e38
    // doubles to infinity, which still saturates to 255.
    const float k1 = 2.0f, k0 = -1.0f;  // exact products: no rounding differences between paths
    forEachPath([&](SimdPath) {
        std::vector<uint8_t> dst(src.size());
        affineFloatToBytes(src.data(), k1, k0, dst.data(), int64_t(src.size()));
        for (size_t i = 0; i < src.size(); ++i) {
            float y = k1 * src[i] + k0;
            ASSERT_EQ(dst[i], floatToByte(y)) << i << " " << src[i];
        }
    });
}

// Sample i takes row entry (phase + i) & 255. With phase 248, sample 8 wraps to entry 0; with
// phase 0 the wrap comes at sample 256, reached only by the length of 300. Phases 3 and 255 start
// off a 16-byte boundary, the others on one.
TEST(SampleConvert, DitherAddsTheRowFromThePhaseAndWraps) {
    alignas(16) float row[256];
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> u(-0.25f, 0.25f);
    for (float& x : row) x = u(rng);
    alignas(16) float zeros[256] = {};
    std::vector<float> src(300);
    // The ramp runs from -1.5 to about 257.2, so both ends of the clamp are exercised.
    for (size_t i = 0; i < src.size(); ++i) src[i] = float(i % 260) * 0.999f - 1.5f;
    forEachPath([&](SimdPath) {
        for (int phase : {0, 8, 248, 3, 255}) {
            for (int64_t n : {int64_t(5), int64_t(8), int64_t(17), int64_t(300)}) {
                std::vector<uint8_t> dst(n), plain(n);
                ditherFloatToBytes(src.data(), row, phase, dst.data(), n);
                for (int64_t i = 0; i < n; ++i)
                    ASSERT_EQ(dst[i], floatToByte(src[i] + row[(phase + i) & 255])) << phase << " " << i;
                // An all-zero row must reduce dithering to plain conversion, whatever the phase.
                ditherFloatToBytes(src.data(), zeros, phase, dst.data(), n);
                floatToBytes(src.data(), plain.data(), n);
                ASSERT_EQ(dst, plain);
            }
        }
    });
}

}  // namespace
}  // namespace orvo
