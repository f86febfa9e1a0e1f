/*
 * Tests conversion of whole images between 8-bit, 16-bit and float samples, where steps are given
 * in bytes and widths in samples. Known values and full integer ranges fix the scaling, and copies
 * with different steps show that padding is left alone. The dithering tests replay the generator
 * beside the converter, so the order in which random values are drawn is part of the expected
 * result. The first test pins the random fills used as test content.
 */
#include "image/sample_rows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "image/path_helpers.h"
#include "image/sample_convert.h"
#include "image/test_content.h"
#include "runtime/byte_ops.h"
#include "runtime/dither_data.h"

namespace orvo {
namespace {

using test::forEachPath;

// Both the bytes and the final state are pinned, since a caller may continue a sequence from the
// state it gets back.
TEST(TestContent, ReferenceSequences) {
    uint32_t s = 0x137155BD;
    uint8_t b[6];
    fillRandom8(b, 6, &s);
    EXPECT_EQ(std::vector<int>(b, b + 6), (std::vector<int>{76, 141, 167, 129, 98, 57}));
    EXPECT_EQ(s, 0x98955B4Eu);
    s = 0x12345678;
    fillRandom8(b, 6, &s);
    EXPECT_EQ(std::vector<int>(b, b + 6), (std::vector<int>{166, 142, 143, 96, 159, 84}));
    EXPECT_EQ(s, 0x507EEDB0u);
    // The three fills give the same values, 16-bit ones scaled by 257.
    uint32_t s8 = 77, s16 = 77, sf = 77;
    std::vector<uint8_t> v8(500);
    std::vector<uint16_t> v16(500);
    std::vector<float> vf(500);
    fillRandom8(v8.data(), 500, &s8);
    fillRandom16(v16.data(), 500, &s16);
    fillRandomFloat(vf.data(), 500, &sf);
    EXPECT_EQ(s8, s16);
    EXPECT_EQ(s8, sf);
    for (int i = 0; i < 500; ++i) {
        ASSERT_LE(v8[i], 248);
        ASSERT_EQ(v16[i], v8[i] * 257);
        ASSERT_EQ(vf[i], float(v8[i]));
    }
    // The fills above use their own state variables. This check needs testContentState to still
    // hold its seed, so code that advances it earlier in the process would make it fail.
    EXPECT_EQ(testContentState, kTestContentSeed);
}

TEST(SampleRows, ReferenceValuesAndEveryIntegerSample) {
    uint8_t b = 255;
    uint16_t w = 0;
    // Byte to word is a shift, so 255 becomes 65280 and not 65535. Float to word multiplies by 257
    // instead, so 255.0f does reach 65535 below.
    convertSampleRows(&b, kSample8, 1, &w, kSample16, 2, 1, 1, 0);
    EXPECT_EQ(w, 65280);
    w = 65535;
    convertSampleRows(&w, kSample16, 2, &b, kSample8, 1, 1, 1, 0);
    EXPECT_EQ(b, 255);
    float f[2] = {255.0f, -3.0f};
    uint16_t w2[2];
    convertSampleRows(f, kSampleFloat, 8, w2, kSample16, 4, 2, 1, 0);
    EXPECT_EQ(w2[0], 65535);
    EXPECT_EQ(w2[1], 0);
    w = 257;
    convertSampleRows(&w, kSample16, 2, f, kSampleFloat, 4, 1, 1, 0);
    EXPECT_FLOAT_EQ(f[0], 1.0f);

    std::vector<uint16_t> words(65536);
    for (int k = 0; k < 65536; ++k) words[k] = static_cast<uint16_t>(k);
    std::vector<uint8_t> bytes(256);
    for (int k = 0; k < 256; ++k) bytes[k] = static_cast<uint8_t>(k);
    forEachPath([&](SimdPath) {
        // The steps used below equal the row sizes, 256 * 2 = 512 and 256 * 4 = 1024 bytes, so
        // rows lie end to end and one flat index k covers the output.
        std::vector<float> fl(65536);
        std::vector<uint8_t> b8(65536);
        std::vector<uint16_t> b16(256);
        // One row of 65536 and 256 rows of 256: the same values either way.
        convertSampleRows(words.data(), kSample16, 512, fl.data(), kSampleFloat, 1024, 256, 256, 0);
        convertSampleRows(words.data(), kSample16, 2 * 65536, b8.data(), kSample8, 65536, 65536, 1, 0);
        for (int k = 0; k < 65536; ++k) {
            // The comparison is exact, so each path must multiply once by this float constant;
            // dividing by 257 could differ in the last bit.
            ASSERT_EQ(fl[k], float(k) * 0.0038910505827516317f) << k;
            ASSERT_EQ(b8[k], k >> 8);
        }
        convertSampleRows(bytes.data(), kSample8, 256, fl.data(), kSampleFloat, 1024, 256, 1, 0);
        convertSampleRows(bytes.data(), kSample8, 256, b16.data(), kSample16, 512, 256, 1, 0);
        for (int k = 0; k < 256; ++k) {
            ASSERT_EQ(fl[k], float(k));
            ASSERT_EQ(b16[k], k << 8);
        }
    });
}

TEST(SampleRows, FloatEdgesToSixteenBitsOnEveryPath) {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> src = {0, 1, 255, 255.1f, -3, nan, inf, -inf, 3e38f, 0.5f / 257, 1.5f / 257, 100.25f,
                              254.998f, 1e-30f, -0.0f, 128, 64, 2, 3, 4, 5};
    forEachPath([&](SimdPath) {
        std::vector<uint16_t> out(src.size());
        // Steps of zero are enough here, because a single row never advances to another. The 21
        // samples leave a remainder after groups of four or eight.
        convertSampleRows(src.data(), kSampleFloat, 0, out.data(), kSample16, 0, int64_t(src.size()), 1, 0);
        for (size_t i = 0; i < src.size(); ++i) {
            float y = src[i] * 257.0f;
            // The negated test sends NaN to 0 along with negative values. 3e38 * 257 overflows to
            // infinity and takes the 65535 branch, while 100.25 * 257 = 25764.25 rounds to 25764.
            uint16_t want = !(y > 0) ? 0 : y >= 65535 ? 65535 : uint16_t(std::nearbyint(y));
            ASSERT_EQ(out[i], want) << i;
        }
    });
}

TEST(SampleRows, CopiesWholeOrRowByRowAndIgnoresBadArguments) {
    std::vector<float> src(6 * 5);
    for (size_t i = 0; i < src.size(); ++i) src[i] = float(i);
    std::vector<float> packed(4 * 3, -1.0f), padded(8 * 3, -1.0f);
    // Four of the six floats in each source row are copied, so packed[4] must be src[6]. The
    // streaming flag must not change the result.
    convertSampleRows(src.data(), kSampleFloat, 24, packed.data(), kSampleFloat, 16, 4, 3, kCopyStreaming);
    convertSampleRows(src.data(), kSampleFloat, 24, padded.data(), kSampleFloat, 32, 4, 3, 0);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            ASSERT_EQ(packed[y * 4 + x], src[y * 6 + x]);
            ASSERT_EQ(padded[y * 8 + x], src[y * 6 + x]);
            // The last four floats of each padded row lie beyond the copied width and must keep
            // their fill.
            ASSERT_EQ(padded[y * 8 + 4 + x], -1.0f);
        }
    std::vector<float> whole(30, 0.0f);
    convertSampleRows(src.data(), kSampleFloat, 24, whole.data(), kSampleFloat, 24, 6, 5, 0);
    EXPECT_EQ(whole, src);
    std::vector<float> untouched(30, 9.0f);
    // Zero rows, source type 3 and destination type 5 must each leave the output as it was.
    convertSampleRows(src.data(), kSampleFloat, 24, untouched.data(), kSampleFloat, 24, 6, 0, 0);
    convertSampleRows(src.data(), 3, 24, untouched.data(), kSampleFloat, 24, 6, 5, 0);
    convertFloatRowsDithered(src.data(), 24, untouched.data(), 5, 24, 6, 5);
    EXPECT_EQ(untouched, std::vector<float>(30, 9.0f));
}

TEST(SampleRows, DitheredBytesFollowTheTableRowsAndPhases) {
    const DitherData& dither = ditherData();
    EXPECT_EQ(dither.values()[0], -0.06640625f);
    EXPECT_EQ(dither.values()[3], 0.140625f);
    const int64_t w = 300, h = 9;
    std::vector<float> src(w * h);
    // Values run from -2 to about 260.4, so dithering is also tested where the result clamps.
    for (size_t i = 0; i < src.size(); ++i) src[i] = float(i % 263) - 2.0f + float(i % 7) * 0.0714f;
    forEachPath([&](SimdPath) {
        std::vector<uint8_t> out(w * h);
        convertFloatRowsDithered(src.data(), 4 * w, out.data(), kSample8, w, w, h);
        uint32_t g = 0x8C10FC91u;
        int phase = 0;
        for (int64_t y = 0; y < h; ++y) {
            const float* row = dither.values() + 256 * (y % 4);
            for (int64_t x = 0; x < w; ++x)
                ASSERT_EQ(out[y * w + x], floatToByte(src[y * w + x] + row[(phase + x) & 255])) << y << " " << x;
            // The phase is updated from g before g itself steps; swapping the two lines would
            // change every later row. The first g has 17 in its low seven bits, so row 1 starts at
            // (0 + 17 + 8) & 0xF8 = 24. The mask keeps phases at multiples of 8 up to 248.
            phase = int((uint32_t(phase) + g % 128 + 8) & 0xF8u);
            g = randomStep(g);
        }
    });
}

// An input of 1 scales to 257 and drops to 256 when its two random bits are both zero. Bits are
// taken from the right end of each row and carry over to the next row. The first word ends in
// 0x91, so the last three samples of row 0 get 257, 256 and 257, from right to left.
TEST(SampleRows, DitheredWordsUseTwoBitsPerSampleFromTheLast) {
    const int64_t w = 37, h = 3;
    std::vector<float> ones(w * h, 1.0f);
    ones[5] = std::numeric_limits<float>::quiet_NaN();
    ones[6] = 1e30f;
    ones[7] = -1e30f;
    std::vector<uint16_t> out(w * h);
    convertFloatRowsDithered(ones.data(), 4 * w, out.data(), kSample16, 2 * w, w, h);
    uint32_t g = 0x8C10FC91u, a = g;
    for (int64_t y = 0; y < h; ++y)
        for (int64_t x = w - 1; x >= 0; --x) {
            uint16_t want = (a & 3) == 0 ? 256 : 257;
            // The special samples override the expected value but still use up their two bits, so
            // the samples to their left stay in step.
            if (y == 0 && x == 5) want = 0;
            if (y == 0 && x == 6) want = 65535;
            if (y == 0 && x == 7) want = 0;
            ASSERT_EQ(out[y * w + x], want) << y << " " << x;
            a >>= 2;
            // A new word is drawn once the remaining bits are all zero, which can be before 16
            // samples: a word below 2^30 lasts 15 at most. Counting to 16 instead would lose step
            // with the converter.
            if (a == 0) a = g = randomStep(g);
        }
}

}  // namespace
}  // namespace orvo
