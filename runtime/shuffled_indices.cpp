#include "runtime/shuffled_indices.h"

#include <bit>
#include <utility>

namespace orvo {

void shuffledIndices(int64_t* values, int64_t n) {
    if (n <= 0) return;
    // m = 2^k - 1 for the bit length k of n (n < 2^63, so the shift stays in range).
    const uint64_t m = (uint64_t{1} << std::bit_width(static_cast<uint64_t>(n))) - 1;
    for (int64_t i = 0; i < n; ++i) values[i] = i;
    uint32_t s = 123;
    for (int64_t j = 0; j < n; ++j) {
        std::swap(values[j], values[static_cast<int64_t>((m & s) % static_cast<uint64_t>(n))]);
        uint32_t t = ((s + (s >> 16)) * 257u + (s >> 24)) & 0xFFFFu;
        s = (t << 16) | (s >> 16);
    }
}

}  // namespace orvo
