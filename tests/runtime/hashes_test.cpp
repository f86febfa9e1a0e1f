/*
 * Pins the results of the hash and shuffle routines and checks properties that fixed values cannot
 * show. A change to either algorithm fails here even if the new results still agree among
 * themselves. hashBlocksScalar is the reference for hashBlocks, which is compared with it first on
 * its default path and then with the scalar path forced.
 */
#include "runtime/hashes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "runtime/shuffled_indices.h"
#include "runtime/simd_path.h"

namespace orvo {
namespace {

TEST(Hashes, ReferenceValues) {
    EXPECT_EQ(hashBuffer("abc", 3), 0x6737466999D89067ull);
    EXPECT_EQ(hashBuffer(nullptr, 0), 0x0720B65F2A2666DEull);
    EXPECT_EQ(hashString(nullptr), 0x3B02967CA5E321F9ull);
    EXPECT_EQ(hashString(""), hashBuffer("", 0));
    EXPECT_EQ(hashString("abc"), hashBuffer("abc", 3));
}

TEST(Hashes, EveryByteAndLengthMatters) {
    // Word loop (8 bytes), byte tail and block loop (64 bytes) each take part.
    std::vector<uint8_t> data(200, 0x5A);
    // The lengths sit on and beside the 8-byte and 64-byte limits: 65 is one block and one byte,
    // 199 is three blocks and 7 bytes.
    for (size_t n : {size_t{7}, size_t{8}, size_t{9}, size_t{64}, size_t{65}, size_t{199}}) {
        uint64_t base = hashBuffer(data.data(), n);
        uint64_t blocks = hashBlocks(data.data(), n);
        EXPECT_NE(base, hashBuffer(data.data(), n - 1)) << n;
        EXPECT_NE(blocks, hashBlocks(data.data(), n - 1)) << n;
        for (size_t i : {size_t{0}, n / 2, n - 1}) {
            data[i] ^= 1;
            EXPECT_NE(base, hashBuffer(data.data(), n)) << n << " " << i;
            EXPECT_NE(blocks, hashBlocks(data.data(), n)) << n << " " << i;
            // Undo the flip, since base and blocks were taken from the unflipped data and later
            // lengths use it again.
            data[i] ^= 1;
        }
    }
}

TEST(Hashes, BlocksVectorFormEqualsScalarForm) {
    std::mt19937 rng(7);
    // The 16 spare bytes keep the largest read inside the vector: offset 15 plus 300 bytes ends at
    // 315 of 316.
    std::vector<uint8_t> data(300 + 16);
    for (auto& b : data) b = static_cast<uint8_t>(rng());
    for (size_t offset : {size_t{0}, size_t{1}, size_t{3}, size_t{15}}) {
        for (size_t n = 0; n <= 300; ++n) {
            const uint8_t* p = data.data() + offset;
            uint64_t scalar = hashBlocksScalar(p, n);
            uint64_t vector = hashBlocks(p, n);
            ASSERT_EQ(vector, scalar) << "n=" << n << " offset=" << offset;
            ScopedSimdPath forced(SimdPath::Scalar);
            ASSERT_EQ(hashBlocks(p, n), scalar);
        }
    }
}

TEST(ShuffledIndices, ReferenceLists) {
    struct Case {
        int64_t n;
        std::vector<int64_t> expected;
    };
    const Case cases[] = {
        {1, {0}},
        {2, {0, 1}},
        {3, {2, 0, 1}},
        {5, {1, 2, 4, 3, 0}},
        {8, {1, 2, 0, 6, 7, 3, 5, 4}},
    };
    for (const Case& c : cases) {
        // -1 is no valid index, so an entry left unwritten shows in the comparison.
        std::vector<int64_t> v(static_cast<size_t>(c.n), -1);
        shuffledIndices(v.data(), c.n);
        EXPECT_EQ(v, c.expected) << "n=" << c.n;
    }
}

TEST(ShuffledIndices, AlwaysAPermutation) {
    for (int64_t n = 1; n <= 600; ++n) {
        std::vector<int64_t> v(static_cast<size_t>(n));
        shuffledIndices(v.data(), n);
        std::vector<bool> seen(static_cast<size_t>(n), false);
        for (int64_t x : v) {
            // The range check comes first because x is the subscript of seen. With n values in
            // range and no repeat, the list must be a permutation.
            ASSERT_TRUE(x >= 0 && x < n) << n;
            ASSERT_FALSE(seen[static_cast<size_t>(x)]) << n;
            seen[static_cast<size_t>(x)] = true;
        }
    }
    shuffledIndices(nullptr, 0);  // nothing to fill
}

}  // namespace
}  // namespace orvo
