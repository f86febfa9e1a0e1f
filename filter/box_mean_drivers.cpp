#include "filter/box_mean_drivers.h"

#include <cstdint>

#include "image/row_column_filters.h"
#include "runtime/cpu_info.h"
#include "runtime/fatal_error.h"
#include "runtime/simd_path.h"

namespace orvo {

bool avx2KernelsUsable() { return cpuInfo().avx2 && simdPath() >= SimdPath::Avx; }
bool avxKernelsUsable() { return cpuInfo().avx && simdPath() >= SimdPath::Avx; }
bool avx2FmaKernelsUsable() { return avx2KernelsUsable() && cpuInfo().fma && simdPath() >= SimdPath::AvxFma; }

namespace {

bool aligned16(const void* p) { return (reinterpret_cast<uintptr_t>(p) & 15u) == 0; }

// One line of n samples, step apart, whose window (2r >= n) reaches past both ends: a
// prefix sum in double precision over the samples, with the outside positions counted as
// the edge samples (edge mode) or as 0.
void longWindowLine(const float* src, float* dst, int64_t n, int64_t step, int64_t r,
                    bool zeroPad) {
    const double first = zeroPad ? 0.0 : src[0];
    const double last = zeroPad ? 0.0 : src[(n - 1) * step];
    const float f = 1.0f / static_cast<float>(2 * r + 1);
    // Running sum of the window [x - r, x + r], clipped to the line, plus the outside part.
    double inside = 0.0;
    int64_t lo = 0, hi = -1;  // samples lo..hi are in the sum
    for (int64_t x = 0; x < n; ++x) {
        const int64_t wantLo = x - r < 0 ? 0 : x - r;
        const int64_t wantHi = x + r > n - 1 ? n - 1 : x + r;
        while (hi < wantHi) inside += src[++hi * step];
        while (lo < wantLo) inside -= src[lo++ * step];
        const double outsideLeft = static_cast<double>(r - x > 0 ? r - x : 0) * first;
        const double outsideRight = static_cast<double>(x + r - (n - 1) > 0 ? x + r - (n - 1) : 0) * last;
        dst[x * step] = static_cast<float>((inside + outsideLeft + outsideRight) * f);
    }
}

}  // namespace

void boxMeanRows(const AngleLineTable& geometry, const float* src, float* dst, int64_t r,
                 bool zeroPad) {
    const int64_t w = geometry.width;
    const int64_t h = geometry.height;
    ORVO_CHECK(r >= 1, 0x3C7D1B01u, static_cast<uint64_t>(r));
    if (w <= 0 || h <= 0) return;
    if (2 * r < w) {
        if (r == 1 && w > 15 && avx2KernelsUsable()) {
            average3HorizAvx(src, dst, w, h, zeroPad);
        } else if (r == 1 && w >= 12 && w % 4 == 0 && aligned16(src) && aligned16(dst)) {
            average3HorizSse(src, dst, w, h, zeroPad);
        } else {
            int64_t y = 0;
            for (; y + 1 < h; y += 2) boxFilterRow2(src + y * w, dst + y * w, w, r, zeroPad);
            if (y < h) boxFilterRow(src + y * w, dst + y * w, w, r, zeroPad);
        }
        return;
    }
    for (int64_t y = 0; y < h; ++y) longWindowLine(src + y * w, dst + y * w, w, 1, r, zeroPad);
}

void boxMeanColumns(const AngleLineTable& geometry, const float* src, float* dst, int64_t r,
                    bool zeroPad) {
    const int64_t w = geometry.width;
    const int64_t h = geometry.height;
    ORVO_CHECK(r >= 1, 0x3C7D1B02u, static_cast<uint64_t>(r));
    if (w <= 0 || h <= 0) return;
    if (2 * r < h) {
        int64_t x = 0;
        if (w > 15 && avxKernelsUsable()) {
            for (; x + 16 <= w; x += 16) boxFilterVert16(src + x, dst + x, w, h, r, zeroPad);
        }
        if (w % 4 == 0) {
            // The 8-column kernel needs 16-byte aligned columns; a plane whose start is not
            // aligned takes the 4-column kernel instead.
            for (; x + 8 <= w && aligned16(src + x); x += 8)
                boxFilterVert8(src + x, dst + x, w, h, r, zeroPad);
        }
        for (; x + 4 <= w; x += 4) boxFilterVert4(src + x, dst + x, w, h, r, zeroPad);
        for (; x < w; ++x) boxFilterVert1(src + x, dst + x, w, h, r, zeroPad);
        return;
    }
    for (int64_t x = 0; x < w; ++x) longWindowLine(src + x, dst + x, h, w, r, zeroPad);
}

}  // namespace orvo
