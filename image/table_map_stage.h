#pragma once
// Per-pixel lookup-and-mix: turns per-intensity noise variance tables of three channels
// into the noise levels of the transformed channels.
#include <cstdint>

namespace orvo {

// For each sample: v_c = table_c[round(clamp(in_c, 0, 255))] (ties to even; NaN counts as 0),
// s_i = m_i0 v_0 + m_i1 v_1 + m_i2 v_2 (matrix row-major), out_i = s_i / sqrt(s_i + 2^-126).
// The AVX2+FMA form (8 per step, rsqrt approximation) runs when the processor has both and
// n >= 8; it recomputes the last 8 samples when n is not a multiple of 8, so the outputs must
// not overlap the inputs. Other calls take the exact scalar form. Tables hold 256 floats.
void tableMapStage(const float* in0, const float* in1, const float* in2, const float* table0, const float* table1,
                   const float* table2, float* out0, float* out1, float* out2, const float* matrix, int64_t n);

}  // namespace orvo
