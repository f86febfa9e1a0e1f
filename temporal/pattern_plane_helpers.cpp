/*
 * Maps the value range of a float plane linearly onto bytes, row by row, and separately adds a box
 * mean to a plane, using the destination as scratch until the final sum is written.
 */
#include "temporal/pattern_plane_helpers.h"

#include <cstring>

#include "filter/angle_line_table.h"
#include "filter/plane_box_mean.h"
#include "image/sample_convert.h"
#include "runtime/fatal_error.h"
#include "runtime/float_array_ops.h"
#include "temporal/pattern_stage_cpu.h"

namespace orvo {

void stretchPlaneToBytes(const float* f, PlaneBuffer& q) {
    const int64_t w = q.width, h = q.height;
    ORVO_CHECK(q.sampleSize == 1, 0x82BE03u, static_cast<uint64_t>(q.sampleSize));
    float mn = 0.0f, mx = 0.0f;
    minMaxArray(f, &mn, &mx, w * h);
    // Must return before the factors below, which would divide by zero.
    if (mx == mn) {
        std::memset(q.memory, 128, static_cast<size_t>(q.byteSize));
        return;
    }
    // For values from 2 to 12, k1 is 25.5 and k0 is -51, so 2 maps to 0 and 12 to 255.
    const float k1 = 255.0f / (mx - mn);
    const float k0 = -mn * 255.0f / (mx - mn);
    for (int64_t y = 0; y < h; ++y) affineFloatToBytes(f + y * w, k1, k0, planeByteAt(q, 0, y), w);
}

void addBoxMean3x3(PatternStageCpu& stage, const float* src, float* dst, float* tmp) {
    const int64_t w = stage.width, h = stage.height;
    AngleLineTable geometry;
    initAxisTable(geometry, w, h, false);
    float* box = tmp;
    float* work = dst;
    boxMeanPlane(geometry, src, &box, &work, 1, true);
    // src is neither buffer, so the mean lands in tmp (dst serves as the row pass's scratch).
    addArrays(src, box, dst, w * h);
}

}  // namespace orvo
