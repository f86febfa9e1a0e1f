/*
 * Checks that the dither table is one shared, 16-byte aligned instance with known first values,
 * range and row length.
 */
#include "runtime/dither_data.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace orvo {
namespace {

TEST(DitherTable, ReferenceValuesRangeAndAlignment) {
    const DitherData& d = ditherData();
    EXPECT_EQ(&d, &ditherData());
    const float* v = d.values();
    EXPECT_EQ(reinterpret_cast<uintptr_t>(v) & 15u, 0u);
    EXPECT_EQ(v[0], -0.06640625f);
    EXPECT_EQ(v[1], -0.2265625f);
    EXPECT_EQ(v[2], -0.0859375f);
    EXPECT_EQ(v[3], 0.140625f);
    float lo = 1, hi = -1;
    for (size_t i = 0; i < DitherData::kCount; ++i) {
        lo = std::min(lo, v[i]);
        hi = std::max(hi, v[i]);
        // The cast drops any fraction, so equality proves a whole multiple of 1/256; 0.1 would
        // give 25.6 against 25.
        ASSERT_EQ(v[i] * 256.0f, static_cast<float>(static_cast<int>(v[i] * 256.0f))) << i;
    }
    EXPECT_EQ(lo, -63.0f / 256);
    EXPECT_EQ(hi, 64.0f / 256);
    EXPECT_EQ(d.row(1), v + 256);
}

}  // namespace
}  // namespace orvo
