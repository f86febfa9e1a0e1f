#pragma once
// Reading decimal integers from command-line texts.
#include <cstdint>
#include <string_view>

namespace orvo {

// Leading white space, an optional sign, then decimal digits; reading stops at the first
// other character and a text without leading digits reads as 0. A value beyond the int64
// range saturates at its bound, so an over-long number can never wrap into a valid one.
int64_t readDecimal(std::string_view text);

}  // namespace orvo
