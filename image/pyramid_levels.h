#pragma once
// The resolution pyramid of a frame: the size of each level (halved from the full size
// until a side drops below 32, at most 16 levels) and the count of 16-sample blocks.
#include <cstdint>

namespace orvo {

constexpr int kMaxPyramidLevels = 16;

struct PyramidLevels {
    int64_t frameCount;  // supplied by the caller
    int64_t levelCount;  // valid levels, 1 to 16
    int64_t width, height;  // full-resolution size
    int32_t sampleType;  // the source image's sample type (0 8-bit, 1 16-bit, 2 float)
    uint8_t singlePlane;
    int64_t levelWidth[kMaxPyramidLevels], levelHeight[kMaxPyramidLevels];
    int64_t blocksX[kMaxPyramidLevels], blocksY[kMaxPyramidLevels];  // (size + 15) / 16
    int32_t channel;     // channel selector supplied by the caller
    int64_t planeCount;  // 2 when channel is not 0, else 1
    uint8_t flag;        // supplied by the caller
    int64_t alignment;   // row alignment of every level's PlaneBuffer
};

// Sets everything but the level arrays to zero.
void clearPyramidLevels(PyramidLevels* levels);
// Stores the caller's values on every call; rebuilds the levels only when width or height
// changed. Negative sizes are a fatal check.
void initPyramidLevels(PyramidLevels* levels, int64_t width, int64_t height, int32_t sampleType, bool singlePlane,
                       int64_t frameCount, int32_t channel, uint8_t flag, int64_t alignment);

}  // namespace orvo
