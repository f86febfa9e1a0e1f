#include "filter/noise_level_maps.h"

#include <cmath>
#include <cstring>

#include "filter/filter_engine.h"
#include "filter/noise_parameters.h"
#include "filter/noise_profile.h"
#include "filter/pyramid_helpers.h"
#include "filter/pyramid_layout.h"
#include "filter/scratch_frame.h"
#include "image/colour_transform.h"
#include "image/table_map_stage.h"
#include "runtime/fatal_error.h"
#include "runtime/float_array_ops.h"

namespace orvo {
namespace {

constexpr uint32_t kNoiseMapScratchTag = 0x2B0DC910;

}  // namespace

void noiseLevelMaps(const FilterEngine& engine, const float* c0, const float* c1, const float* c2, int64_t w,
                    int64_t h, const float* factor, float* out0, float* out1, float* out2, int firstLevel, int count,
                    GrowingMemoryStack& stack) {
    ORVO_CHECK(firstLevel >= 0 && count >= 0 && firstLevel + count <= 5 && w > 0 && h > 0, 0x2B0DC911u,
               firstLevel * 16 + count);
    const NoiseProfile& profile = engine.workingProfile().noiseProfile;
    float vw[9];
    forwardVarianceMatrix(static_cast<int32_t>(profile.colourMode), &vw[0], &vw[1], &vw[2], &vw[3], &vw[4], &vw[5],
                          &vw[6], &vw[7], &vw[8]);

    PyramidLayout layout;
    initPyramidLayout(layout, w, h);
    const int64_t n = w * h;
    const int64_t quarter = n / 4 + 16;

    // Halved planes of the three channels and of the factor (two buffers each, taking
    // turns) and outputs that were not requested.
    float* half[2][4] = {};
    float* spare[3] = {};
    ScratchFrame frame(stack, kNoiseMapScratchTag);
    for (int b = 0; b < 2; ++b) {
        for (int c = 0; c < 3; ++c) frame.add(&half[b][c], sizeof(float) * quarter);
        frame.add(&half[b][3], factor ? int64_t(sizeof(float)) * quarter : 0);
    }
    float* outs[3] = {out0, out1, out2};
    // An output that was not requested still receives the maps of every level.
    const int64_t pyramidFloats = layout.offset[count > 0 ? count - 1 : 0] + layout.size[count > 0 ? count - 1 : 0];
    for (int k = 0; k < 3; ++k) frame.add(&spare[k], outs[k] ? 0 : int64_t(sizeof(float)) * pyramidFloats);
    frame.push();

    const float* planes[4] = {c0, c1, c2, factor};
    for (int i = 0; i < count; ++i) {
        const int64_t lw = layout.width[i];
        const int64_t lh = layout.height[i];
        const int64_t ln = lw * lh;
        if (i > 0) {
            float* const* next = half[i & 1];
            for (int c = 0; c < 4; ++c) {
                if (!planes[c]) continue;
                downsamplePlane2x2(planes[c], next[c], layout.width[i - 1], layout.height[i - 1]);
                planes[c] = next[c];
            }
        }
        if (ln <= 0) continue;
        const int G = firstLevel + i;
        float q2[3];
        const float* tables[3];
        for (int c = 0; c < 3; ++c) {
            const float q = std::fabs(profile.planeNoise[c].bandRmsQ99[G]);
            q2[c] = q * q;
            tables[c] = engine.noiseTables[c][G];
        }
        // The mixing matrix: row k weighs channel c by w_kc q_c^2, normalised to sum 1, so
        // that a pixel whose tables read 1 has the level 1 in every transformed channel.
        float m[9];
        for (int k = 0; k < 3; ++k) {
            const double d = double(vw[3 * k]) * q2[0] + double(vw[3 * k + 1]) * q2[1] + double(vw[3 * k + 2]) * q2[2];
            for (int c = 0; c < 3; ++c) m[3 * k + c] = d > 0.0 ? float(double(vw[3 * k + c]) * q2[c] / d) : 0.0f;
            if (!(d > 0.0)) m[3 * k + k] = 1.0f;  // no statistics: neutral level of the table
        }
        float* dst[3];
        for (int k = 0; k < 3; ++k) dst[k] = (outs[k] ? outs[k] : spare[k]) + layout.offset[i];
        tableMapStage(planes[0], planes[1], planes[2], tables[0], tables[1], tables[2], dst[0], dst[1], dst[2], m, ln);
        if (planes[3]) {
            for (int k = 0; k < 3; ++k) {
                if (outs[k]) multiplyArrays(dst[k], planes[3], dst[k], ln);
            }
        }
    }
}

}  // namespace orvo
