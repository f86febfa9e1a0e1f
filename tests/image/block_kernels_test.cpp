/*
 * Compares the block kernels for absolute differences, sums, weighted accumulation and row copies
 * with plain scalar loops. The checks run inside forEachPath, so the same inputs go through each
 * SIMD path it selects, mostly at aligned and unaligned addresses. Inputs come from generators
 * with fixed seeds, which makes a failure repeatable. Integer results and float accumulations must
 * match exactly; the float block sums are allowed a small tolerance.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "image/block_accumulate.h"
#include "image/block_sad.h"
#include "image/block_sum.h"
#include "image/path_helpers.h"

namespace orvo {
namespace {

using test::forEachPath;

// A 16-byte aligned byte area with rows `step` apart, filled at random.
struct Area {
    // The 64 spare bytes cover up to 15 bytes skipped for alignment, plus columns that run past
    // the last row's step.
    Area(int64_t stepBytes, int64_t rowCount, uint32_t seed) : step(stepBytes), bytes(stepBytes * rowCount + 64) {
        std::mt19937 rng(seed);
        for (auto& b : bytes) b = static_cast<uint8_t>(rng());
    }
    // Offsets count from the first 16-byte boundary inside the buffer. An address ending in 5
    // skips (16 - 5) & 15 = 11 bytes; for one already aligned the outer mask turns 16 into 0. The
    // offset itself is not checked against the buffer size.
    uint8_t* at(int64_t offset) {
        auto base = reinterpret_cast<uintptr_t>(bytes.data());
        return bytes.data() + ((16 - (base & 15)) & 15) + offset;
    }
    int64_t step;
    std::vector<uint8_t> bytes;
};

uint32_t sadModel(const uint8_t* a, const uint8_t* b, int64_t step, int size) {
    uint32_t s = 0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) s += std::abs(int(a[y * step + x]) - int(b[y * step + x]));
    return s;
}

TEST(BlockSad, EveryKernelMatchesTheModelOnEveryPath) {
    // The size leaves room for the farthest block: c2 starts in row 7 and its 32 rows end at row
    // 38 of 40, while b ends at most at column 32 + 16 + 32 = 80 of 96.
    Area area(96, 40, 1);
    forEachPath([&](SimdPath) {
        for (int64_t offA : {0, 5}) {
            for (int64_t offB : {0, 16, 3}) {  // b aligned and unaligned
                const uint8_t* a = area.at(offA);
                const uint8_t* b = area.at(32 + offB);
                const uint8_t* c2 = area.at(7 * 96 + 1);
                EXPECT_EQ(blockSad16x16(a, b, 96), sadModel(a, b, 96, 16));
                EXPECT_EQ(blockSad16x16Prefetch(a, b, 96), sadModel(a, b, 96, 16));
                EXPECT_EQ(blockSad32x32(a, b, 96), sadModel(a, b, 96, 32));
                EXPECT_EQ(blockSad32x32Prefetch(a, b, 96), sadModel(a, b, 96, 32));
                uint32_t out[2];
                // The pair kernels compare two candidates with one reference, store both sums in
                // argument order and return the index of the smaller.
                int w = blockSad16x16Pair(a, c2, b, 96, out);
                EXPECT_EQ(out[0], sadModel(a, b, 96, 16));
                EXPECT_EQ(out[1], sadModel(c2, b, 96, 16));
                EXPECT_EQ(w, out[1] < out[0] ? 1 : 0);
                w = blockSad32x32Pair(a, c2, b, 96, out);
                EXPECT_EQ(out[0], sadModel(a, b, 96, 32));
                EXPECT_EQ(out[1], sadModel(c2, b, 96, 32));
                EXPECT_EQ(w, out[1] < out[0] ? 1 : 0);
            }
        }
    });
}

TEST(BlockSad, ExtremesAndTies) {
    std::vector<uint8_t> zeros(32 * 32, 0), full(32 * 32, 255), near(32 * 32, 254);
    forEachPath([&](SimdPath) {
        EXPECT_EQ(blockSad16x16(zeros.data(), zeros.data(), 32), 0);
        // 256 pixels times 255 give 65280, which still fits an unsigned 16-bit sum. The 32x32
        // maximum of 1024 * 255 = 261120 does not, so that kernel needs wider totals.
        EXPECT_EQ(blockSad16x16(zeros.data(), full.data(), 32), 65280);
        EXPECT_EQ(blockSad32x32(zeros.data(), full.data(), 32), 261120u);
        // The preset 7 shows whether the kernel writes both sums, which it must do on a tie as
        // well.
        uint32_t out[2] = {7, 7};
        EXPECT_EQ(blockSad16x16Pair(zeros.data(), zeros.data(), full.data(), 32, out), 0);  // a tie keeps c1
        EXPECT_EQ(out[0], 65280u);
        EXPECT_EQ(out[1], 65280u);
        EXPECT_EQ(blockSad32x32Pair(zeros.data(), near.data(), full.data(), 32, out), 1);
        EXPECT_EQ(out[0], 261120u);
        // Near differs from full by 1 in each of the 1024 pixels, so the second candidate wins.
        EXPECT_EQ(out[1], 1024u);
    });
}

TEST(BlockSum, SumsMatchTheModel) {
    Area area(160, 34, 2);
    std::mt19937 rng(3);
    std::vector<uint16_t> words(40 * 40);
    for (auto& w : words) w = static_cast<uint16_t>(rng());
    std::vector<float> floats(40 * 40);
    std::uniform_real_distribution<float> u(-300.0f, 300.0f);
    for (auto& f : floats) f = u(rng);
    std::vector<uint8_t> full(16 * 16, 255);
    forEachPath([&](SimdPath) {
        for (int64_t off : {0, 1}) {
            const uint8_t* b = area.at(off);
            uint32_t s = 0;
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x) s += b[y * 160 + x];
            EXPECT_EQ(blockSum16x16U8(b, 160), s);
            uint32_t sw = 0;
            double s16 = 0, s32 = 0;
            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < 32; ++x) {
                    // The 16x16 sums are collected from the top left corner of the same 32x32
                    // walk. Rows are 40 elements apart.
                    if (y < 16 && x < 16) sw += words[y * 40 + x + off], s16 += floats[y * 40 + x + off];
                    s32 += floats[y * 40 + x + off];
                }
            // Strides are given in bytes: 40 elements are 80 bytes for words and 160 bytes for
            // floats.
            EXPECT_EQ(blockSum16x16U16(words.data() + off, 80), sw);
            // The model adds in double, while a float kernel rounds as it goes and may add in
            // another order, so an exact comparison would be too strict.
            EXPECT_NEAR(blockSum16x16Float(floats.data() + off, 160), s16, 0.05);
            EXPECT_NEAR(blockSum32x32Float(floats.data() + off, 160), s32, 0.2);
        }
        EXPECT_EQ(blockSum16x16U8(full.data(), 16), 65280);
    });
}

template <class Acc, class Src, class W>
void accumulateModel(const std::vector<Src>& src, int64_t srcStride, const std::vector<W>& w, std::vector<Acc>& acc,
                     int64_t accStride, int64_t column) {
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            Acc& a = acc[y * accStride + column + x];
            if constexpr (std::is_same_v<Acc, float>) {
                // The product is added directly in float, and the caller compares for equality, so
                // a kernel has to round in the same way.
                a += src[y * srcStride + x] * w[y * 32 + x];
            } else {
                using U = std::make_unsigned_t<Acc>;
                // Unsigned arithmetic makes wrapping well defined, where a signed 32-bit product
                // could overflow. For int16_t, 255 * -32768 becomes 255 * 32768 = 8355840, which
                // leaves 32768 modulo 65536 and reads as -32768 when cast back.
                a = static_cast<Acc>(U(a) + U(U(src[y * srcStride + x]) * U(w[y * 32 + x])));
            }
        }
}

template <class Acc, class Src, class W, class Kernel>
void checkWeighted(Kernel kernel, W wLo, W wHi, Src sHi) {
    std::mt19937 rng(4);
    const int64_t srcStride = 40, accStride = 48;
    std::vector<Src> src(32 * srcStride);
    for (auto& s : src) s = static_cast<Src>(std::uniform_real_distribution<double>(0, double(sHi))(rng));
    // The weights are handed over 16-byte aligned and packed 32 to a row. The array is static per
    // instantiation and is refilled on each call.
    alignas(16) static W weights[32 * 32];
    for (auto& w : weights) w = static_cast<W>(std::uniform_real_distribution<double>(double(wLo), double(wHi))(rng));
    std::vector<W> wv(weights, weights + 32 * 32);
    forEachPath([&](SimdPath) {
        for (int64_t column : {0, 3, 8}) {
            std::vector<Acc> acc(32 * accStride + 16), model;
            for (auto& a : acc) a = static_cast<Acc>(std::uniform_real_distribution<double>(double(wLo), double(wHi))(rng));
            // The model copies the starting values before the kernel changes them, so both add to
            // the same numbers.
            model = acc;
            std::vector<Acc*> rows(32);
            for (int y = 0; y < 32; ++y) rows[y] = acc.data() + y * accStride;
            // The source stride is converted to bytes, but column counts elements and is applied
            // to each row pointer. The largest column, 8, ends at 8 + 32 = 40 within the 48
            // elements of a row.
            kernel(src.data(), srcStride * int64_t(sizeof(Src)), weights, rows.data(), column);
            accumulateModel(src, srcStride, wv, model, accStride, column);
            ASSERT_EQ(acc, model) << column;
        }
    });
}

TEST(BlockAccumulate, WeightedBlocksWrapLikeTheirIntegerTypes) {
    // Weights spanning the whole range make the 16-bit and 32-bit sums wrap.
    checkWeighted<int16_t, uint8_t, int16_t>(accumulateWeightedBlock8, int16_t(-32768), int16_t(32767), uint8_t(255));
    checkWeighted<int32_t, uint16_t, int32_t>(accumulateWeightedBlock16, int32_t(-2147483647), int32_t(2147483647),
                                              uint16_t(65535));
    // Floats do not wrap; the small weights keep the totals moderate, and equality is still
    // required.
    checkWeighted<float, float, float>(accumulateWeightedBlockFloat, -2.0f, 2.0f, 255.0f);
}

TEST(BlockAccumulate, ScaledBlocksAndCopies) {
    std::mt19937 rng(6);
    std::uniform_real_distribution<float> u(-4.0f, 4.0f);
    std::vector<float> src(32 * 36), dst(32 * 40);
    alignas(16) float weights[32 * 32];
    for (auto& x : src) x = u(rng);
    for (auto& x : weights) x = u(rng);
    for (auto& x : dst) x = u(rng);
    const float k = 0.37f;
    forEachPath([&](SimdPath) {
        for (int size : {16, 32}) {
            for (int off : {0, 1}) {
                std::vector<float> d = dst, model = dst;
                if (size == 16) accumulateScaledBlock16x16(src.data(), 36 * 4, d.data() + off, 40 * 4, weights, k);
                else accumulateScaledBlock32x32(src.data(), 36 * 4, d.data() + off, 40 * 4, weights, k);
                // The factors multiply from left to right, source by weight and then by k. Another
                // grouping could round differently and fail the exact comparison. Weights are
                // packed by block size, so a 16x16 block uses the first 256.
                for (int y = 0; y < size; ++y)
                    for (int x = 0; x < size; ++x) model[y * 40 + off + x] += src[y * 36 + x] * weights[y * size + x] * k;
                ASSERT_EQ(d, model) << size << " " << off;
            }
        }
        Area from(80, 16, 7), to(96, 16, 8);
        for (int64_t off : {0, 1}) {  // aligned and unaligned blocks
            std::fill(to.bytes.begin(), to.bytes.end(), 0);
            copyBlockRows8x32(from.at(off), 80, to.at(off), 96);
            for (int y = 0; y < 16; ++y) {
                // Rows 0 to 7 must equal the source, and rows 8 to 15 must differ because they are
                // still zero against random data. This catches a copy of too many rows as well as
                // too few.
                EXPECT_EQ(std::memcmp(to.at(off + y * 96), from.at(off + y * 80), 32) == 0, y < 8) << y;
                // The byte just behind the 32 copied ones must still be zero, so a kernel may not
                // write wider than its block.
                EXPECT_EQ(to.at(off + y * 96)[32], 0);
            }
            // The target is not cleared in between: the 16 full rows are written over the first
            // half-width copy, and column 64 must still be untouched.
            copyBlockRows16x64(from.at(off), 80, to.at(off), 96);
            for (int y = 0; y < 16; ++y) {
                EXPECT_EQ(std::memcmp(to.at(off + y * 96), from.at(off + y * 80), 64), 0) << y;
                EXPECT_EQ(to.at(off + y * 96)[64], 0);
            }
        }
    });
}

}  // namespace
}  // namespace orvo
