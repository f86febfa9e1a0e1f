#pragma once
// A fixed pseudo-random permutation: the order in which blocks are processed, the same in
// every run.
#include <cstdint>

namespace orvo {

// Fills values[0 .. n) with a fixed permutation of 0 .. n-1 (nothing for n <= 0).
void shuffledIndices(int64_t* values, int64_t n);

}  // namespace orvo
