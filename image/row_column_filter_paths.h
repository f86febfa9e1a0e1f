#pragma once
// The AVX and AVX2 forms of the row, column and strip filters (row_column_filters_avx.cpp
// and row_column_filters_avx2.cpp); image/row_column_filters.cpp chooses among them.
#include <cstdint>

namespace orvo {

void boxFilterVert16Avx(const float* src, float* dst, int64_t stride, int64_t rows, int r, bool zeroPad);
void boxFilterRowAvx(const float* src, float* dst, int64_t length, int r, bool zeroPad);
void average3HorizAvxPath(const float* src, float* dst, int64_t width, int64_t rows, bool zeroPad);
int64_t columnArgMaxAvx(const float* src, uint8_t* indexOut, float* maxOut, int64_t columns, int64_t stride,
                        int planes);

void boxMean3x3Strip8Avx2(const float* src, float* dst, int64_t stride, int64_t rows, bool zeroPad,
                          bool atLeftEdge, bool atRightEdge);
void boxRms3x3Strip8Avx2(const float* src, float* dst, float k, int64_t stride, int64_t rows, bool zeroPad,
                         bool atLeftEdge, bool atRightEdge);
// Whole groups of 8 elements; returns the number of elements done.
int64_t bestMatchUpdate8Avx2(const float* a, float* b, const uint8_t* x, uint8_t* y, float* t, float* s,
                             const float* v, const float* w, bool carry, int64_t L, int64_t n);

}  // namespace orvo
