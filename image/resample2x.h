#pragma once
// Two-times resampling of float planes (row strides in floats): halving by 2 x 2 means and
// doubling with the 0.75 / 0.25 weights of the nearer and the farther source sample.
#include <cstdint>

namespace orvo {

// src holds two rows of n floats back to back; dst[j] = ((r0[2j] + r1[2j]) +
// (r0[2j+1] + r1[2j+1])) * 0.25 for j < n / 2 (an odd last column is ignored). Every path
// sums the same pairs in the same order, so all give the same bits.
void downsample2x2Row(const float* src, float* dst, int64_t n);

// Doubles a strip of 4 (Sse) or 8 (Avx) source columns over rows source rows into 2c columns
// and 2 * rows rows of dst. The strip reads one column beyond itself on each side unless it
// lies at that edge of the plane (atLeftEdge / atRightEdge: the edge sample stands in).
// Top and bottom repeat the outermost source row. rows <= 0 writes nothing.
// The Avx forms use AVX with fused multiply-adds: call them only when AVX2 and FMA are
// present (results agree with the Sse forms to single-precision rounding).
void upsample2xSse(const float* src, float* dst, int64_t srcStride, int64_t rows, int64_t dstStride,
                   bool atLeftEdge, bool atRightEdge);
void upsample2xAvx(const float* src, float* dst, int64_t srcStride, int64_t rows, int64_t dstStride,
                   bool atLeftEdge, bool atRightEdge);

// dst = other - the doubled strip; other and dst share stride. dst must not be other: strips
// that overlap (the last strip of a plane is shifted left to end at its edge) would subtract
// twice in place, so that is a fatal check.
void upsampleResidualSse(const float* src, const float* other, float* dst, int64_t srcStride, int64_t rows,
                         int64_t stride, bool atLeftEdge, bool atRightEdge);
void upsampleResidualAvx(const float* src, const float* other, float* dst, int64_t srcStride, int64_t rows,
                         int64_t stride, bool atLeftEdge, bool atRightEdge);

}  // namespace orvo
