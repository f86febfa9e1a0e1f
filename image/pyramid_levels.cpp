/*
 * Builds the table of level sizes and block counts for a frame, keeping it between calls while the
 * frame size stays the same.
 */
#include "image/pyramid_levels.h"

#include "runtime/fatal_error.h"

namespace orvo {

void clearPyramidLevels(PyramidLevels* levels) {
    levels->frameCount = 0;
    levels->levelCount = 0;
    levels->width = 0;
    levels->height = 0;
    levels->sampleType = 0;
    levels->singlePlane = 0;
    levels->channel = 0;
    levels->planeCount = 0;
    levels->flag = 0;
    levels->alignment = 0;
}

void initPyramidLevels(PyramidLevels* levels, int64_t width, int64_t height, int32_t sampleType, bool singlePlane,
                       int64_t frameCount, int32_t channel, uint8_t flag, int64_t alignment) {
    ORVO_CHECK_MSG(width >= 0 && height >= 0, "PyramidLevels: negative size", 0x9B1A0020u, 0);
    levels->sampleType = sampleType;
    levels->singlePlane = singlePlane ? 1 : 0;
    levels->frameCount = frameCount;
    levels->channel = channel;
    levels->planeCount = channel != 0 ? 2 : 1;
    levels->flag = flag;
    levels->alignment = alignment;
    // The caller's values are stored before this return, so they are refreshed even when the level
    // arrays are kept.
    if (width == levels->width && height == levels->height) return;
    levels->width = width;
    levels->height = height;
    levels->levelCount = 0;
    int64_t w = width, h = height;
    for (int k = 0; k < kMaxPyramidLevels; ++k) {
        levels->levelWidth[k] = w;
        levels->levelHeight[k] = h;
        // Rounds up so that a partial block counts: 100 samples need 7 blocks.
        levels->blocksX[k] = (w + 15) / 16;
        levels->blocksY[k] = (h + 15) / 16;
        levels->levelCount = k + 1;
        // Tested after the level is stored, so the first level with a side under 32 is kept: 100 x
        // 80 gives 100 x 80, 50 x 40 and 25 x 20.
        if (w < 32 || h < 32) break;
        w /= 2;
        h /= 2;
    }
}

}  // namespace orvo
