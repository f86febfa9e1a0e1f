#pragma once
// A padded sample plane over memory that the caller allocates: where the memory is, how
// large it must be, how wide the border is and how far apart the rows lie. Sample (x, y)
// lies at origin + y * stride + x * sampleSize for -border <= x < width + border and
// -border <= y < height + border.
#include <cstdint>

namespace orvo {

struct PlaneBuffer {
    uint8_t* memory;    // block attached by attachPlaneMemory; not owned
    int64_t byteSize;   // bytes to allocate: alignment + stride * (height + 2 * border)
    uint8_t* origin;    // sample (0, 0) of the image area
    int64_t width;      // samples per image row
    int64_t height;     // image rows
    int64_t border;     // margin, in samples and rows, on every side
    int64_t stride;     // bytes from one row to the next
    int64_t sampleSize; // bytes per sample: 1, 2 or 4
    int64_t rowBytes;   // width * sampleSize
    int64_t alignment;  // alignment of rows and of the origin (a power of two)
};

// Every field except alignment to zero or null.
void clearPlaneBuffer(PlaneBuffer* plane);
// Stores the geometry; stride = sampleSize * (width + 2 * border) rounded up to alignment,
// byteSize = alignment + stride * (height + 2 * border); memory and origin become null.
// Negative sizes, an alignment that is not a power of two and sizes that overflow are
// fatal checks.
void initPlaneGeometry(PlaneBuffer* plane, int64_t width, int64_t height, int64_t border, int64_t sampleSize,
                       int64_t alignment);
// memory = block; origin = block + border * (stride + sampleSize) rounded up to alignment.
void attachPlaneMemory(PlaneBuffer* plane, uint8_t* block);
// Copies all fields, then sets the destination's memory and origin to null.
void copyPlaneGeometry(PlaneBuffer* dst, const PlaneBuffer* src);

// Mirror fills about the edge row / column (which is not repeated): row -k gets row k and
// row height - 1 + k gets row height - 1 - k (image columns only); column -k gets column k
// and column width - 1 + k gets column width - 1 - k, on rows -n .. height - 1 + n.
// n >= height, n >= width or n > border is a fatal check (the mirror would read outside the
// image or write outside the memory); n <= 0 does nothing.
void mirrorPlaneBorders(PlaneBuffer* plane, int64_t n);
void mirrorPlaneColumns(PlaneBuffer* plane, int64_t n);
// mirrorPlaneBorders then mirrorPlaneColumns, so that the corners are filled too.
void extendPlaneBorders(PlaneBuffer* plane, int64_t n);

// Copies dst.height rows of dst.rowBytes bytes from src's rows to dst's rows, last row first.
void copyPlaneRows(PlaneBuffer* dst, const PlaneBuffer* src);
// The image rows back to back (rowBytes apart) into / from a packed block.
void copyPlaneToPacked(const PlaneBuffer* plane, void* block);
void copyPlaneFromPacked(PlaneBuffer* plane, const void* block);
// Swaps row y with row height - 1 - y.
void flipPlaneVertical(PlaneBuffer* plane);
// Reverses the samples of every image row (sample sizes 1, 2 and 4; any other size reports
// "FlipHor: Unsupported image shape" and leaves the plane as it is).
void FlipHor(PlaneBuffer* plane);

}  // namespace orvo
