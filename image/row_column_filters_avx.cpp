// AVX forms of the column and row box means, the 3-tap row mean and the column maximum.
#include "image/row_column_filter_kernels.h"
#include "image/row_column_filter_paths.h"

namespace orvo {

void boxFilterVert16Avx(const float* src, float* dst, int64_t stride, int64_t rows, int r, bool zeroPad) {
    boxVertColumns<VecAvx, 16>(src, dst, stride, rows, r, zeroPad);
}

void boxFilterRowAvx(const float* src, float* dst, int64_t length, int r, bool zeroPad) {
    boxRow<VecAvx>(src, dst, length, r, zeroPad);
}

void average3HorizAvxPath(const float* src, float* dst, int64_t width, int64_t rows, bool zeroPad) {
    average3Rows<VecAvx>(src, dst, width, rows, zeroPad);
}

int64_t columnArgMaxAvx(const float* src, uint8_t* indexOut, float* maxOut, int64_t columns, int64_t stride,
                        int planes) {
    return columnArgMaxGroups<VecAvx, 16>(src, indexOut, maxOut, columns, stride, planes);
}

}  // namespace orvo
