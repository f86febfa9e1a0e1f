/*
 * Computes the layout of a padded plane, binds it to a caller's block, and fills, copies or flips
 * its samples. Geometry comes first, because the byte size it yields tells the caller how much to
 * allocate; attaching that block then sets the origin, from which every later row address is
 * derived. Mirroring writes only the margin, while the copies and flips touch only the image area,
 * so margins filled earlier go stale when the image changes.
 */
#include "image/plane_buffer.h"

#include <cstring>
#include <utility>

#include "runtime/byte_ops.h"
#include "runtime/fatal_error.h"

namespace orvo {

namespace {

uint8_t* rowAt(const PlaneBuffer* p, int64_t y) { return p->origin + y * p->stride; }

// Adding alignment - 1 and clearing the low bits works only for a power of two: 70 with alignment
// 32 becomes 101, then 96.
int64_t roundUp(int64_t v, int64_t alignment) { return (v + alignment - 1) & ~(alignment - 1); }

// The farthest mirror reads index n and size - 1 - n, so n must stay below both sides: a width of
// 8 allows n = 7, which reads columns 7 and 0.
void checkMirror(const PlaneBuffer* p, int64_t n, uint32_t site) {
    ORVO_CHECK_MSG(p->origin != nullptr, "PlaneBuffer: no memory attached", site, 0);
    ORVO_CHECK_MSG(n < p->height && n < p->width && n <= p->border, "PlaneBuffer: mirror wider than plane or border",
                   site, n);
}

// Starts at row -n so that the corners are filled from border rows, which must already hold their
// mirrored samples. T only has to match the sample size, since whole samples are moved and no
// arithmetic is done on them.
template <class T> void mirrorColumnsOf(PlaneBuffer* p, int64_t n) {
    const int64_t w = p->width;
    for (int64_t y = -n; y < p->height + n; ++y) {
        T* row = reinterpret_cast<T*>(rowAt(p, y));
        for (int64_t k = 1; k <= n; ++k) {
            row[-k] = row[k];
            row[w - 1 + k] = row[w - 1 - k];
        }
    }
}

template <class T> void flipRowsOf(PlaneBuffer* p) {
    for (int64_t y = p->height - 1; y >= 0; --y) {
        T* row = reinterpret_cast<T*>(rowAt(p, y));
        for (int64_t i = 0, j = p->width - 1; i < j; ++i, --j) std::swap(row[i], row[j]);
    }
}

}  // namespace

void clearPlaneBuffer(PlaneBuffer* plane) {
    // Saved across the memset, which would otherwise wipe it with the other fields.
    int64_t alignment = plane->alignment;
    std::memset(static_cast<void*>(plane), 0, sizeof(*plane));
    plane->alignment = alignment;
}

void initPlaneGeometry(PlaneBuffer* plane, int64_t width, int64_t height, int64_t border, int64_t sampleSize,
                       int64_t alignment) {
    ORVO_CHECK_MSG(width >= 0 && height >= 0 && border >= 0 && sampleSize > 0, "PlaneBuffer: negative geometry",
                   0x9B1A0001u, 0);
    ORVO_CHECK_MSG(alignment > 0 && (alignment & (alignment - 1)) == 0, "PlaneBuffer: alignment not a power of two",
                   0x9B1A0002u, alignment);
    // Planes are image-sized: anything near 2^62 bytes is a corrupt size, not a plane.
    const int64_t limit = int64_t(1) << 40;
    // These bounds also keep the 64-bit products for rowBytes and stride below from overflowing.
    ORVO_CHECK_MSG(width < limit && height < limit && border < limit && sampleSize <= 16 && alignment < limit,
                   "PlaneBuffer: geometry too large", 0x9B1A0003u, 0);
    plane->width = width;
    plane->height = height;
    plane->border = border;
    plane->sampleSize = sampleSize;
    plane->alignment = alignment;
    plane->rowBytes = width * sampleSize;
    // With width 100, border 8, sample size 2 and alignment 32, a padded row takes 2 * 116 = 232
    // bytes and the stride becomes 256.
    plane->stride = roundUp(sampleSize * (width + 2 * border), alignment);
    // Stride times padded height can pass 64 bits even within the limits above, so it is formed in
    // 128 bits and narrowed only after the check.
    __int128 bytes = __int128(plane->stride) * (height + 2 * border) + alignment;
    ORVO_CHECK_MSG(bytes < (__int128(1) << 62), "PlaneBuffer: size overflows", 0x9B1A0004u, 0);
    plane->byteSize = static_cast<int64_t>(bytes);
    plane->memory = nullptr;
    plane->origin = nullptr;
}

void attachPlaneMemory(PlaneBuffer* plane, uint8_t* block) {
    plane->memory = block;
    // Skips border rows and border samples, then rounds up; the extra alignment bytes in byteSize
    // absorb that shift. Border 8, stride 256 and sample size 2 give offset 2064, or 2080 from a
    // block aligned to 32. As stride is a multiple of alignment, sample 0 of every row is aligned
    // too.
    auto at = reinterpret_cast<uintptr_t>(block) + uintptr_t(plane->border * (plane->stride + plane->sampleSize));
    auto a = uintptr_t(plane->alignment);
    plane->origin = reinterpret_cast<uint8_t*>((at + a - 1) & ~(a - 1));
}

void copyPlaneGeometry(PlaneBuffer* dst, const PlaneBuffer* src) {
    *dst = *src;
    // Without this, both planes would point into the same block.
    dst->memory = nullptr;
    dst->origin = nullptr;
}

void mirrorPlaneBorders(PlaneBuffer* plane, int64_t n) {
    if (n <= 0) return;
    checkMirror(plane, n, 0x9B1A0010u);
    const int64_t h = plane->height;
    for (int64_t k = 1; k <= n; ++k) {
        // Copies rowBytes only, leaving the corners to the column pass.
        copyBytes(rowAt(plane, -k), rowAt(plane, k), plane->rowBytes, kCopyNormal);
        copyBytes(rowAt(plane, h - 1 + k), rowAt(plane, h - 1 - k), plane->rowBytes, kCopyNormal);
    }
}

void mirrorPlaneColumns(PlaneBuffer* plane, int64_t n) {
    if (n <= 0) return;
    checkMirror(plane, n, 0x9B1A0011u);
    switch (plane->sampleSize) {
        case 1: mirrorColumnsOf<uint8_t>(plane, n); break;
        case 2: mirrorColumnsOf<uint16_t>(plane, n); break;
        case 4: mirrorColumnsOf<uint32_t>(plane, n); break;
        default: break;  // other sample sizes keep their columns
    }
}

void extendPlaneBorders(PlaneBuffer* plane, int64_t n) {
    // Rows must come first: the column pass reads the border rows to fill the corners.
    mirrorPlaneBorders(plane, n);
    mirrorPlaneColumns(plane, n);
}

void copyPlaneRows(PlaneBuffer* dst, const PlaneBuffer* src) {
    // Height and row length are taken from dst, so src must hold at least as many rows and bytes
    // per row.
    for (int64_t y = dst->height - 1; y >= 0; --y) copyBytes(rowAt(dst, y), rowAt(src, y), dst->rowBytes, kCopyNormal);
}

void copyPlaneToPacked(const PlaneBuffer* plane, void* block) {
    auto* out = static_cast<uint8_t*>(block);
    for (int64_t y = 0; y < plane->height; ++y)
        copyBytes(out + y * plane->rowBytes, rowAt(plane, y), plane->rowBytes, kCopyNormal);
}

void copyPlaneFromPacked(PlaneBuffer* plane, const void* block) {
    const auto* in = static_cast<const uint8_t*>(block);
    for (int64_t y = 0; y < plane->height; ++y)
        copyBytes(rowAt(plane, y), in + y * plane->rowBytes, plane->rowBytes, kCopyNormal);
}

void flipPlaneVertical(PlaneBuffer* plane) {
    // Stops when the indices meet, so the middle row of an odd height stays put.
    for (int64_t y = 0, z = plane->height - 1; y < z; ++y, --z) {
        uint8_t* a = rowAt(plane, y);
        uint8_t* b = rowAt(plane, z);
        for (int64_t i = 0; i < plane->rowBytes; ++i) std::swap(a[i], b[i]);
    }
}

void FlipHor(PlaneBuffer* plane) {
    switch (plane->sampleSize) {
        case 1: flipRowsOf<uint8_t>(plane); break;
        case 2: flipRowsOf<uint16_t>(plane); break;
        case 4: flipRowsOf<uint32_t>(plane); break;
        default:
            fatalError("Assertion failed", "FlipHor: Unsupported image shape", nullptr, 0, 0xB24492A3u, 0);
            break;
    }
}

}  // namespace orvo
