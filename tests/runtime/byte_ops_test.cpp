// copyBytes in its three modes and fillPattern on every vector path, at every pair of byte
// offsets that matters for the aligned, streaming and AVX branches, with guard bytes.
#include "runtime/byte_ops.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "support/simd_test_support.h"

namespace orvo {
namespace {

using test::GuardedBuffer;

std::vector<int64_t> byteCounts() {
    std::vector<int64_t> counts;
    for (int64_t n = 0; n <= 300; ++n) counts.push_back(n);
    for (int64_t n : {1023, 4096, 10000}) counts.push_back(n);
    return counts;
}

TEST(CopyBytes, CopiesExactlyTheRangeInEveryModeAndPath) {
    std::mt19937 rng(5);
    for (SimdPath path : test::testSimdPaths()) {
        ScopedSimdPath forced(path);
        for (int mode : {kCopyNormal, kCopyStreaming, kCopyLarge}) {
            for (int64_t n : byteCounts()) {
                // Every source offset, with destination offsets that are 32-, 16- and unaligned.
                for (size_t srcOff = 0; srcOff < 32; ++srcOff) {
                    // 7 and 48 share no factor, so for a given n the 32 source offsets lead to 32
                    // different destination offsets. Source offset 5 with n = 100 gives (35 + 16)
                    // % 48 = 3.
                    const size_t dstOff = (srcOff * 7 + (n % 3) * 16) % 48;
                    GuardedBuffer src(static_cast<size_t>(n), srcOff), dst(static_cast<size_t>(n), dstOff);
                    for (int64_t i = 0; i < n; ++i) src.bytes()[i] = static_cast<uint8_t>(rng());
                    std::memset(dst.bytes(), 0, static_cast<size_t>(n));
                    copyBytes(dst.bytes(), src.bytes(), n, mode);
                    // ASSERT stops at the first mismatch; with 3 modes, 304 counts and 32 offsets
                    // there are 29184 copies per path that could each report one.
                    ASSERT_EQ(std::memcmp(dst.bytes(), src.bytes(), static_cast<size_t>(n)), 0)
                        << simdPathName(path) << " mode " << mode << " n " << n << " offsets " << srcOff << "/"
                        << dstOff;
                    ASSERT_TRUE(dst.guardsIntact() && src.guardsIntact())
                        << simdPathName(path) << " mode " << mode << " n " << n;
                }
            }
        }
    }
}

TEST(CopyBytes, NonPositiveCountCopiesNothing) {
    // No source byte is zero, so a single copied byte would show in the zeroed destination.
    uint8_t src[8] = {1, 2, 3, 4, 5, 6, 7, 8}, dst[8] = {};
    copyBytes(dst, src, 0, kCopyNormal);
    copyBytes(dst, src, -8, kCopyLarge);
    for (uint8_t b : dst) EXPECT_EQ(b, 0);
}

TEST(FillPattern, RepeatsThePatternAndEndsWithItsFirstBytes) {
    const uint8_t pattern[4] = {0x11, 0x22, 0x33, 0x44};
    for (SimdPath path : test::testSimdPaths()) {
        ScopedSimdPath forced(path);
        for (int64_t n : byteCounts()) {
            // Offsets such as 1, 3, 17 and 45 are no multiples of the pattern length, so the
            // address and the pattern phase disagree.
            for (size_t off : {0, 1, 3, 16, 17, 32, 45}) {
                GuardedBuffer dst(static_cast<size_t>(n), off);
                std::memset(dst.bytes(), 0, static_cast<size_t>(n));
                fillPattern(dst.bytes(), pattern, n);
                // The phase counts from the start of the range, not from the address: six bytes
                // are 11 22 33 44 11 22 at any offset.
                for (int64_t i = 0; i < n; ++i)
                    ASSERT_EQ(dst.bytes()[i], pattern[i % 4]) << simdPathName(path) << " n " << n << " at " << i;
                ASSERT_TRUE(dst.guardsIntact()) << simdPathName(path) << " n " << n << " offset " << off;
            }
        }
    }
}

}  // namespace
}  // namespace orvo
