#pragma once
// Halving and doubling of dense float planes, the pyramid residual, the expansion of a
// packed rectangle into a whole plane and the per-pixel selection from a stack of planes.
//
// Building one Laplacian pyramid level: s = boxMeanPlane(level k, radius 1, edge mode);
// next = downsamplePlane2x2(s); band k = pyramidResidual(next, level k) with the sizes and
// odd flags of PyramidLayout levels k + 1 and k.
#include <cstdint>

namespace orvo {

// dst (w/2 x h/2, integer division) = 2 x 2 means of src (w x h); an odd last row or
// column of src is ignored.
void downsamplePlane2x2(const float* src, float* dst, int64_t w, int64_t h);

// dst ((2w + oddW) x (2h + oddH)) = src (w x h) doubled with the 0.75 / 0.25 weights, the
// edge samples standing in for missing neighbours; the odd last column and row repeat
// their neighbours.
void upsamplePlane2x(const float* src, float* dst, int64_t w, int64_t h, bool oddW, bool oddH);

// dst = fine - upsamplePlane2x(coarse); w x h is the coarse size, fine and dst are
// (2w + oddW) x (2h + oddH). dst must not be fine.
void pyramidResidual(const float* coarse, const float* fine, float* dst, int64_t w, int64_t h,
                     bool oddW, bool oddH);

// Writes the packed rows of src into the rectangle (y0, x0, width, height) of the W x H
// plane dst and zeros every other element of dst; elementSize is 4 for floats, 1 for bytes.
struct PlaceRect {
    int64_t y0, x0, width, height;
};
void placeRegion(const void* src, void* dst, int64_t W, int64_t H, const PlaceRect& rect,
                 int64_t elementSize);

// dst[i] = stack[i + planeStep * index[i]] for i < n.
void selectByIndex(const uint8_t* index, const float* stack, float* dst, int64_t planeStep,
                   int64_t n);

}  // namespace orvo
