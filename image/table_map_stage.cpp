/*
 * Looks up three channel values in their tables, mixes them with a 3 x 3 matrix and takes a
 * guarded square root of each sum. Eight or more samples go to the vector form if the processor
 * allows it; the rest run one by one here.
 */
#include "image/table_map_stage.h"

#include <cmath>

#include "image/kernel_paths.h"

namespace orvo {

namespace detail {
void tableMapStageAvx2(const float* const in[3], const float* const table[3], float* const out[3],
                       const float* matrix, int64_t n);
}

namespace {

int tableIndex(float x) {
    if (!(x > 0.0f)) return 0;
    if (x >= 255.0f) return 255;
    return static_cast<int>(std::lrintf(x));
}

}  // namespace

void tableMapStage(const float* in0, const float* in1, const float* in2, const float* table0, const float* table1,
                   const float* table2, float* out0, float* out1, float* out2, const float* matrix, int64_t n) {
    if (n <= 0) return;
    const float* in[3] = {in0, in1, in2};
    const float* table[3] = {table0, table1, table2};
    float* out[3] = {out0, out1, out2};
    if (n >= 8 && pathHasAvx2Fma(simdPath())) {
        detail::tableMapStageAvx2(in, table, out, matrix, n);
        return;
    }
    // Keeps the division defined at s = 0, where it gives 0 instead of NaN. For ordinary sums it
    // vanishes in rounding: s = 4 gives 4 / 2 = 2.
    const float tiny = std::ldexp(1.0f, -126);
    for (int64_t j = 0; j < n; ++j) {
        float v[3];
        for (int c = 0; c < 3; ++c) v[c] = table[c][tableIndex(in[c][j])];
        for (int r = 0; r < 3; ++r) {
            const float* m = matrix + 3 * r;
            float s = std::fma(m[2], v[2], std::fma(m[1], v[1], m[0] * v[0]));
            out[r][j] = s / std::sqrt(s + tiny);
        }
    }
}

}  // namespace orvo
