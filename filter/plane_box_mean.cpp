#include "filter/plane_box_mean.h"

#include <cstring>
#include <utility>

#include "filter/box_mean_drivers.h"
#include "image/row_column_filters.h"
#include "runtime/fatal_error.h"
#include "runtime/float_array_ops.h"

namespace orvo {

namespace {

// Covers a plane of width w (w >= 4) with column strips from left to right: 8-column
// strips while the AVX2 kernels may run, then 4-column strips; a last strip that would
// pass the right edge is moved left to end at it (its outputs repeat identical values).
template <class Strip8, class Strip4>
void coverWithStrips(int64_t w, Strip8 strip8, Strip4 strip4) {
    int64_t x = 0;
    if (w > 7 && avx2KernelsUsable()) {
        for (; x + 8 <= w; x += 8) strip8(x, x == 0, x + 8 == w);
    }
    for (; x + 4 <= w; x += 4) strip4(x, x == 0, x + 4 == w);
    if (x < w) strip4(w - 4, w == 4, true);
}

}  // namespace

void boxMeanPlane(const AngleLineTable& geometry, const float* src, float** dst, float** tmp,
                  int64_t r, bool zeroPad) {
    const int64_t w = geometry.width;
    const int64_t h = geometry.height;
    ORVO_CHECK(r >= 0, 0x4B1E2D02u, static_cast<uint64_t>(r));
    if (w <= 0 || h <= 0) return;
    if (r == 0) {
        if (src != *dst) std::memcpy(*dst, src, static_cast<size_t>(w * h) * sizeof(float));
        return;
    }
    if (r == 1 && w > 3 && h > 1) {
        if (src == *dst) std::swap(*dst, *tmp);
        float* out = *dst;
        coverWithStrips(
            w,
            [&](int64_t x, bool l, bool rt) { boxMean3x3Strip8(src + x, out + x, w, h, zeroPad, l, rt); },
            [&](int64_t x, bool l, bool rt) { boxMean3x3Strip4(src + x, out + x, w, h, zeroPad, l, rt); });
        return;
    }
    boxMeanRows(geometry, src, *tmp, r, zeroPad);
    boxMeanColumns(geometry, *tmp, *dst, r, zeroPad);
}

void boxRmsPlane(const AngleLineTable& geometry, const float* src, float** dst, float** tmp,
                 float k, int64_t r, bool zeroPad) {
    const int64_t w = geometry.width;
    const int64_t h = geometry.height;
    ORVO_CHECK(r >= 1, 0x4B1E2D03u, static_cast<uint64_t>(r));
    if (w <= 0 || h <= 0) return;
    if (r == 1 && w >= 4 && h >= 2) {
        if (src == *dst) std::swap(*dst, *tmp);
        float* out = *dst;
        coverWithStrips(
            w,
            [&](int64_t x, bool l, bool rt) { boxRms3x3Strip8(src + x, out + x, k, w, h, zeroPad, l, rt); },
            [&](int64_t x, bool l, bool rt) { boxRms3x3Strip4(src + x, out + x, k, w, h, zeroPad, l, rt); });
        return;
    }
    squareArray(src, *tmp, w * h);
    boxMeanRows(geometry, *tmp, *dst, r, zeroPad);
    boxMeanColumns(geometry, *dst, *tmp, r, zeroPad);
    scaledSqrtAbsArray(*tmp, *dst, k, w * h);
}

}  // namespace orvo
