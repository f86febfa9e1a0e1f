/*
 * Resamples dense float planes by two, forms pyramid residuals, and places or selects plane data.
 * Doubling and residual share one scheme: strip kernels cover the even 2w x 2h part, planes too
 * small for them take a direct path, and an odd last column and then an odd last row are filled in
 * afterwards. That order matters, because the row step also fills the corner from the column
 * step's result.
 */
#include "filter/pyramid_helpers.h"

#include <cstring>

#include "filter/box_mean_drivers.h"
#include "image/resample2x.h"
#include "runtime/fatal_error.h"
#include "runtime/float_array_ops.h"

namespace orvo {

void downsamplePlane2x2(const float* src, float* dst, int64_t w, int64_t h) {
    // Output rows are packed at w / 2: a 5 x 5 source gives 2 x 2 values, from source rows 0 to 3.
    const int64_t dw = w / 2;
    for (int64_t i = 0; i < h / 2; ++i) downsample2x2Row(src + 2 * i * w, dst + i * dw, w);
}

namespace {

// Covers a source plane of width w >= 4 with strips as the strip kernels want them.
template <class Strip>
void coverSourceStrips(int64_t w, Strip strip) {
    int64_t x = 0;
    if (w > 7 && avx2FmaKernelsUsable()) {
        for (; x + 8 <= w; x += 8) strip(8, x, x == 0, x + 8 == w);
    }
    for (; x + 4 <= w; x += 4) strip(4, x, x == 0, x + 4 == w);
    // Moves the last strip left so that it ends at the edge. With w = 14 and the wide kernels
    // usable, strips start at 0 (8 wide), 8 and 10 (4 wide), and columns 10 and 11 are computed
    // twice. The left flag is false because w is at least 5 here; a width below 4 would give a
    // negative start.
    if (x < w) strip(4, w - 4, false, true);
}

// The doubled plane evaluated directly, for planes too small for the strip kernels: each
// output is (9 a + 3 b + 3 c + d) / 16 of its nearest source sample a, the horizontal and
// vertical neighbours b and c on its side (the edge sample when there is none) and the
// diagonal one d.
void upsampleDirect(const float* src, float* dst, int64_t w, int64_t h, int64_t W) {
    for (int64_t oy = 0; oy < 2 * h; ++oy) {
        const int64_t i = oy / 2;
        // Even outputs lean towards the previous sample and odd ones towards the next, clamped at
        // the edges. A single row 0, 16 becomes 0, 4, 12, 16: the second value is (9 * 0 + 3 * 16
        // + 3 * 0 + 16) / 16 = 4.
        int64_t in = (oy & 1) ? i + 1 : i - 1;
        if (in < 0) in = 0;
        if (in >= h) in = h - 1;
        for (int64_t ox = 0; ox < 2 * w; ++ox) {
            const int64_t j = ox / 2;
            int64_t jn = (ox & 1) ? j + 1 : j - 1;
            if (jn < 0) jn = 0;
            if (jn >= w) jn = w - 1;
            const float a = src[i * w + j], b = src[i * w + jn], c = src[in * w + j],
                        d = src[in * w + jn];
            dst[oy * W + ox] = (9.0f * a + 3.0f * b + 3.0f * c + d) * 0.0625f;
        }
    }
}

}  // namespace

void upsamplePlane2x(const float* src, float* dst, int64_t w, int64_t h, bool oddW, bool oddH) {
    // W is the full output row length including the odd column, so the strips step over that
    // column and leave it to the loop below.
    const int64_t W = 2 * w + (oddW ? 1 : 0);
    if (w <= 0 || h <= 0) return;
    if (w >= 4 && h >= 2) {
        coverSourceStrips(w, [&](int c, int64_t x, bool l, bool r) {
            if (c == 8) upsample2xAvx(src + x, dst + 2 * x, w, h, W, l, r);
            else upsample2xSse(src + x, dst + 2 * x, w, h, W, l, r);
        });
    } else {
        upsampleDirect(src, dst, w, h, W);
    }
    if (oddW) {
        for (int64_t y = 0; y < 2 * h; ++y) dst[y * W + 2 * w] = dst[y * W + 2 * w - 1];
    }
    if (oddH) std::memcpy(dst + 2 * h * W, dst + (2 * h - 1) * W, static_cast<size_t>(W) * sizeof(float));
}

void pyramidResidual(const float* coarse, const float* fine, float* dst, int64_t w, int64_t h,
                     bool oddW, bool oddH) {
    // fine is read again after parts of dst are written, by overlapping strips and by the odd
    // column and row steps, so a shared buffer would feed residuals back in as input.
    ORVO_CHECK(dst != fine, 0x4B1E2D04u, 0);
    const int64_t W = 2 * w + (oddW ? 1 : 0);
    const int64_t H = 2 * h + (oddH ? 1 : 0);
    if (w <= 0 || h <= 0) return;
    if (w < 4 || h < 2) {
        upsamplePlane2x(coarse, dst, w, h, oddW, oddH);
        subtractArrays(fine, dst, dst, W * H);
        return;
    }
    coverSourceStrips(w, [&](int c, int64_t x, bool l, bool r) {
        if (c == 8) upsampleResidualAvx(coarse + x, fine + 2 * x, dst + 2 * x, w, h, W, l, r);
        else upsampleResidualSse(coarse + x, fine + 2 * x, dst + 2 * x, w, h, W, l, r);
    });
    if (oddW) {
        for (int64_t y = 0; y < 2 * h; ++y) {
            float* row = dst + y * W;
            const float* f = fine + y * W;
            // row - f at the neighbour is minus the upsampled value there, which the odd column
            // repeats. With upsampled 10, fine 12 and residual 2 at the neighbour and fine 15
            // here, the result is 2 - 12 + 15 = 5, which is 15 - 10.
            row[2 * w] = row[2 * w - 1] - f[2 * w - 1] + f[2 * w];
        }
    }
    if (oddH) {
        const float* prev = dst + (2 * h - 1) * W;
        const float* fprev = fine + (2 * h - 1) * W;
        const float* frow = fine + 2 * h * W;
        float* row = dst + 2 * h * W;
        for (int64_t x = 0; x < W; ++x) row[x] = (prev[x] - fprev[x]) + frow[x];
    }
}

void placeRegion(const void* src, void* dst, int64_t W, int64_t H, const PlaceRect& rect,
                 int64_t elementSize) {
    ORVO_CHECK(rect.x0 >= 0 && rect.y0 >= 0 && rect.width >= 0 && rect.height >= 0 &&
                   rect.x0 + rect.width <= W && rect.y0 + rect.height <= H &&
                   (elementSize == 1 || elementSize == 4),
               0x4B1E2D05u, static_cast<uint64_t>(elementSize));
    auto* out = static_cast<uint8_t*>(dst);
    const auto* in = static_cast<const uint8_t*>(src);
    const int64_t e = elementSize;
    const int64_t total = W * H;
    // With height 0 the loop below would not run, leaving everything from the rectangle's start
    // onwards unwritten.
    if (rect.width == 0 || rect.height == 0) {
        std::memset(out, 0, static_cast<size_t>(total * e));
        return;
    }
    const int64_t o = rect.y0 * W + rect.x0;
    std::memset(out, 0, static_cast<size_t>(o * e));
    for (int64_t i = 0; i < rect.height; ++i) {
        const int64_t at = o + i * W;
        std::memcpy(out + at * e, in + i * rect.width * e, static_cast<size_t>(rect.width * e));
        // Offsets count elements, and each gap runs to the start of the next rectangle row, or to
        // the plane's end after the last. For a 2 x 2 rectangle at x0 = 1, y0 = 1 in a 5 x 4
        // plane, elements 0 to 5, 8 to 10 and 13 to 19 are zeroed.
        const int64_t gapEnd = i + 1 < rect.height ? at + W : total;
        std::memset(out + (at + rect.width) * e, 0, static_cast<size_t>((gapEnd - at - rect.width) * e));
    }
}

// Each index must name a plane that the stack holds, as no plane count is passed in. With
// planeStep 100, index 2 at pixel 7 reads stack[207].
void selectByIndex(const uint8_t* index, const float* stack, float* dst, int64_t planeStep,
                   int64_t n) {
    int64_t i = 0;
    for (; i + 2 <= n; i += 2) {
        const float a = stack[i + planeStep * index[i]];
        const float b = stack[i + 1 + planeStep * index[i + 1]];
        dst[i] = a;
        dst[i + 1] = b;
    }
    if (i < n) dst[i] = stack[i + planeStep * index[i]];
}

}  // namespace orvo
