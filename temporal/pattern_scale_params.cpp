/*
 * Holds one constant row of settings and kernels per block scale, so that the stages can run the
 * same code for both sizes.
 */
#include "temporal/pattern_scale_params.h"

#include "image/block_accumulate.h"
#include "image/block_sad.h"

namespace orvo {

namespace {

uint32_t sad16(const uint8_t* a, const uint8_t* b, int64_t step) { return blockSad16x16(a, b, step); }
uint32_t sad32(const uint8_t* a, const uint8_t* b, int64_t step) { return blockSad32x32(a, b, step); }

}  // namespace

// Values are positional and must follow the struct's field order. The second row doubles the match
// counts, search radii and sector count.
const PatternScaleParams patternScaleParams[2] = {
    {1, 16, 16, 64, 1, 8, 8, 16, sad16, blockSad16x16Pair, accumulateScaledBlock16x16, copyBlockRows8x32, 8, 1,
     0.5f, 0.85f, {1, 1, 1, 0, 0}, {5, 3.5f, 3.5f, 0, 0}, 3, 2, 4, 8, 0.4f, 0},
    {1, 32, 32, 128, 2, 16, 16, 32, sad32, blockSad32x32Pair, accumulateScaledBlock32x32, copyBlockRows16x64, 16,
     1, 0.5f, 0.85f, {1, 1, 1, 0, 0}, {5, 3.5f, 3.5f, 0, 0}, 3, 2, 4, 8, 0.4f, 1},
};

}  // namespace orvo
