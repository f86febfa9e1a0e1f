/*
 * Runs readDecimal over a table of texts: leading blanks and a sign are allowed, reading stops at
 * the first other character, and text without a number gives 0.
 */
#include "bench/number_reading.h"

#include <gtest/gtest.h>

#include <limits>

namespace orvo {
namespace {

// The rows straddle both limits: 9223372036854775807 is exact, and one more gives the same value.
// In "- 5" the blank after the sign ends the number.
TEST(NumberReading, DecimalPrefixWithSaturation) {
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    const struct {
        const char* text;
        int64_t value;
    } cases[] = {
        {"", 0},
        {"abc", 0},
        {"42", 42},
        {"  \t+7x", 7},
        {"-12", -12},
        {"50abc", 50},
        {"- 5", 0},
        {"9223372036854775807", kMax},
        {"9223372036854775808", kMax},
        {"99999999999999999999999999", kMax},
        {"-9223372036854775808", kMin},
        {"-9223372036854775809", kMin},
    };
    for (const auto& c : cases) EXPECT_EQ(readDecimal(c.text), c.value) << c.text;
}

}  // namespace
}  // namespace orvo
