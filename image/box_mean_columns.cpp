/*
 * Replaces each destination byte by the vertical mean of the source around it, plus 128, minus the
 * old byte. A window sum per column is built once and then slid down a row at a time, so the cost
 * per row does not grow with the radius.
 */
#include "image/box_mean_columns.h"

#include "image/box_mean_columns_shape.h"
#include "image/kernel_paths.h"
#include "runtime/fatal_error.h"

namespace orvo {

namespace detail {
void boxMeanColumns8x32Avx2(const uint8_t* src, uint8_t* dst, int64_t step, int64_t rows, int r);
}

namespace {

// At r = 63 the sum reaches 127 * 255 = 32385 and fits a signed word; r = 64 could reach 32895. At
// r = 0 the factor would be 65536, also too large.
void checkRadius(int r, uint32_t site) { ORVO_CHECK_MSG(r >= 1 && r <= 63, "boxMeanColumns: radius outside 1..63", site, r); }

void scalarColumns(const uint8_t* src, uint8_t* dst, int64_t step, int64_t rows, int r, int columns) {
    if (rows <= 0) return;
    // The factor truncates: for r = 1 it is 21845, so three samples of 100 give (300 * 21845) >>
    // 16 = 99.
    const int32_t recip = 65536 / (2 * r + 1);
    for (int x = 0; x < columns; ++x) {
        int32_t s = 0;
        for (int k = -r; k <= r; ++k) s += src[k * step + x];
        for (int64_t y = 0; y < rows; ++y) {
            uint8_t& d = dst[y * step + x];
            int32_t v = ((s * recip) >> 16) + 128 - d;
            d = static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
            if (y + 1 == rows) break;
            // The leaving row is read after dst rows were written, so src and dst must not
            // overlap.
            s += src[(y + r + 1) * step + x] - src[(y - r) * step + x];
        }
    }
}

bool aligned16(const void* p) { return (reinterpret_cast<uintptr_t>(p) & 15u) == 0; }

}  // namespace

void boxMeanColumns8x16(const uint8_t* src, uint8_t* dst, int64_t step, int64_t rows, int r) {
    checkRadius(r, 0xB0C01016u);
    SimdPath p = simdPath();
    if (!pathHasSse(p)) return scalarColumns(src, dst, step, rows, r, 16);
    if (p != SimdPath::SseUnaligned && aligned16(src) && aligned16(dst) && (step & 15) == 0)
        boxMeanColumnsBody<SseBytes, true>(src, dst, step, rows, r);
    else
        boxMeanColumnsBody<SseBytes, false>(src, dst, step, rows, r);
}

void boxMeanColumns8x32(const uint8_t* src, uint8_t* dst, int64_t step, int64_t rows, int r) {
    checkRadius(r, 0xB0C01032u);
    if (pathHasAvx2(simdPath())) return detail::boxMeanColumns8x32Avx2(src, dst, step, rows, r);
    // Without AVX2, two 16-column halves cover the same columns.
    boxMeanColumns8x16(src, dst, step, rows, r);
    boxMeanColumns8x16(src + 16, dst + 16, step, rows, r);
}

void boxMeanColumns8x1(const uint8_t* src, uint8_t* dst, int64_t step, int64_t rows, int r) {
    checkRadius(r, 0xB0C01001u);
    scalarColumns(src, dst, step, rows, r, 1);
}

}  // namespace orvo
