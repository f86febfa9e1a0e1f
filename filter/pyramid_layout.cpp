/*
 * Fills a layout by halving the base size from level to level, while a running offset places each
 * level behind the padded end of the one before.
 */
#include "filter/pyramid_layout.h"

#include "runtime/fatal_error.h"

namespace orvo {

void initPyramidLayout(PyramidLayout& layout, int64_t w, int64_t h) {
    ORVO_CHECK(w >= 0 && h >= 0 && w <= (int64_t{1} << 31) && h <= (int64_t{1} << 31),
               0x7A1E5C01u, static_cast<uint64_t>(w));
    int64_t offset = 0;
    for (int k = 0; k < kPyramidLayoutLevels; ++k) {
        layout.width[k] = w;
        layout.height[k] = h;
        layout.oddWidth[k] = static_cast<uint8_t>(w & 1);
        layout.oddHeight[k] = static_cast<uint8_t>(h & 1);
        layout.size[k] = w * h;
        layout.offset[k] = offset;
        // A 5 x 5 level holds 25 floats, so the next one starts 32 floats further on.
        offset += roundUpFloats16(w * h);
        w /= 2;
        h /= 2;
    }
}

}  // namespace orvo
