#pragma once
// Layout of a six-level float pyramid inside one buffer. Level k + 1 halves level k (integer
// division); every level starts at a multiple of 16 floats, and the same layout serves every
// pyramid of one size (bands, noise maps, per-level planes), so a level is found at the same
// offset in each of them.
#include <cstdint>

namespace orvo {

constexpr int kPyramidLayoutLevels = 6;

struct PyramidLayout {
    int64_t width[kPyramidLayoutLevels];
    uint8_t oddWidth[kPyramidLayoutLevels];   // width[k] & 1: doubling k + 1 adds a column
    int64_t height[kPyramidLayoutLevels];
    uint8_t oddHeight[kPyramidLayoutLevels];  // height[k] & 1
    int64_t offset[kPyramidLayoutLevels];     // start of level k in floats
    int64_t size[kPyramidLayoutLevels];       // width[k] * height[k]
};

// Rounds a float count up to a multiple of 16 floats (64 bytes).
inline int64_t roundUpFloats16(int64_t n) { return (n + 15) & ~int64_t{15}; }

void initPyramidLayout(PyramidLayout& layout, int64_t w, int64_t h);

}  // namespace orvo
