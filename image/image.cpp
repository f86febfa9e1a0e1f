/*
 * Manages the sample planes of an Image, from allocation and reuse through attached foreign
 * buffers to release, and copies or converts samples between images. Ownership hangs on two flags:
 * release frees blocks only when the image is valid and not attached. allocate, release and
 * attachPlanes all end in a fatal error while useCount is not 0. The copy functions size their
 * destination through allocate, so its old buffers may be kept.
 */
#include "image/image.h"

#include "image/sample_rows.h"
#include "runtime/byte_ops.h"
#include "runtime/fatal_error.h"
#include "runtime/tagged_allocator.h"

namespace orvo {

namespace {

std::atomic<uint64_t> g_planeAllocations{0};

void reportInUse(const Image& image, uint64_t id1) {
    if (image.useCount.load(std::memory_order_acquire) != 0)
        fatalError("Assertion failed", "Image is still in use", nullptr, 0, id1, 0);
}

// width * height * bytes, or false when it does not fit a signed 64-bit size.
bool planeSize(uint64_t width, uint64_t height, int64_t bytes, int64_t* out) {
    // Formed in 128 bits so that 2^32 x 2^32 one-byte samples show up as 2^64, over the limit,
    // where a 64-bit product would wrap to 0.
    unsigned __int128 n = static_cast<unsigned __int128>(width) * height * static_cast<uint64_t>(bytes);
    if (n > static_cast<unsigned __int128>(INT64_MAX)) return false;
    *out = static_cast<int64_t>(n);
    return true;
}

void checkSampleType(int32_t sampleType, uint32_t site) {
    ORVO_CHECK_MSG(sampleType >= 0 && sampleType <= 2, "Image: sample type outside 0..2", site, sampleType);
}

}  // namespace

Image::Image() = default;

Image::~Image() { release(); }

bool Image::allocate(uint64_t w, uint64_t h, int32_t type, bool single, bool withAlpha, bool mayFail) {
    reportInUse(*this, 0xCE0B9916u);
    checkSampleType(type, 0xCE0B9917u);
    const bool shapeMatches = type == sampleType && single == (singlePlane != 0) && withAlpha == (alpha != nullptr) &&
                              (pinnedRequested != 0) == (pinnedInUse != 0);
    // Another size lays the kept bytes out as a different picture, so the stamp has to go even
    // when the buffers stay.
    if (!(shapeMatches && w == width && h == height)) {
        stampKnown.store(0, std::memory_order_relaxed);
        stamp.store(0, std::memory_order_relaxed);
    }
    if (valid) {
        // Reuse owned buffers for any size of 90 % to 100 % of the old one in each direction;
        // foreign (attached) planes are never taken over.
        using U = unsigned __int128;
        // Judged against the current size, in integers: from width 1000, 900 is kept (9000 >=
        // 9000) and 899 is not. Growing reallocates, even back to a size the buffers once had,
        // because no capacity is recorded.
        bool keep = shapeMatches && !attached && width >= w && U(10) * w >= U(9) * width && height >= h &&
                    U(10) * h >= U(9) * height;
        if (keep) {
            width = w;
            height = h;
            return true;
        }
        release();
    }
    const int64_t bps = kBytesPerSample[type];
    int64_t n = 0;
    if (!planeSize(w, h, bps, &n)) {
        ORVO_CHECK_MSG(mayFail, "Image: plane size overflows", 0xCE0B9918u, 0);
        return false;
    }
    sampleType = type;
    bytesPerSample = bps;
    width = w;
    height = h;
    pinnedInUse = pinnedRequested;
    singlePlane = single ? 1 : 0;
    attached = 0;
    g_planeAllocations.fetch_add(1, std::memory_order_relaxed);
    const uint32_t tag = mayFail ? 1u : kImagePlaneTag;
    auto take = [&](int64_t bytes) { return pinnedInUse ? mallocPinned(bytes, tag) : mallocTagged(bytes, tag); };
    if (single) {
        // One block behind three pointers, which is why release frees it only through planes[0].
        planes[0] = planes[1] = planes[2] = take(n);
    } else {
        planes[0] = take(n);
        planes[1] = take(n);
        planes[2] = take(n);
    }
    if (withAlpha) alpha = mallocTagged(n, tag);
    // Set before the null test because release frees nothing for an invalid image: the blocks
    // obtained before a failed one would leak.
    valid = 1;
    if (!planes[0] || !planes[1] || !planes[2] || (withAlpha && !alpha)) {
        release();
        return false;
    }
    return true;
}

void Image::release() {
    reportInUse(*this, 0xCE0B9915u);
    if (valid && !attached) {
        // Only the blocks that were obtained: a failed allocation leaves some null.
        if (!singlePlane) {
            if (planes[2]) freeTagged(planes[2]);
            if (planes[1]) freeTagged(planes[1]);
        }
        if (planes[0]) freeTagged(planes[0]);
        if (alpha) freeTagged(alpha);
    }
    planes[0] = planes[1] = planes[2] = nullptr;
    alpha = nullptr;
    stampKnown.store(0, std::memory_order_relaxed);
    stamp.store(0, std::memory_order_relaxed);
    attached = 0;
    width = 0;
    height = 0;
    valid = 0;
}

void Image::attachPlanes(void* plane0, void* plane1, void* plane2, void* alphaPlane, uint64_t w, uint64_t h,
                         int32_t type, bool single) {
    checkSampleType(type, 0xCE0B9919u);
    // Has to run before the fields are set, since it clears the pointers, the size and both flags.
    release();
    planes[0] = plane0;
    planes[1] = plane1;
    planes[2] = plane2;
    alpha = alphaPlane;
    width = w;
    height = h;
    sampleType = type;
    bytesPerSample = kBytesPerSample[type];
    singlePlane = single ? 1 : 0;
    attached = 1;
    valid = 1;
}

// The next allocate sees that the requested and current kinds differ and gives up the old buffers
// even for the same size. Alpha comes from mallocTagged either way.
void Image::setPinnedAllocation(bool flag) { pinnedRequested = flag ? 1 : 0; }

uint64_t imagePlaneAllocations() { return g_planeAllocations.load(std::memory_order_relaxed); }

void copyImageFrom(Image& dst, const Image& src, bool withAlpha) {
    // Without this, a self-copy that drops alpha would make allocate release the very planes to be
    // read.
    if (&dst == &src) return;
    if (src.valid) {
        dst.allocate(src.width, src.height, src.sampleType, src.singlePlane != 0, withAlpha && src.alpha, false);
        const int64_t n = static_cast<int64_t>(src.planeBytes());
        copyBytes(dst.planes[0], src.planes[0], n, kCopyNormal);
        if (!src.singlePlane) {
            copyBytes(dst.planes[1], src.planes[1], n, kCopyNormal);
            copyBytes(dst.planes[2], src.planes[2], n, kCopyNormal);
        }
        if (dst.alpha) copyBytes(dst.alpha, src.alpha, n, kCopyNormal);
    } else {
        dst.release();
    }
    dst.Field = src.Field;
    dst.Gamma = src.Gamma;
    dst.stamp.store(src.stamp.load(std::memory_order_relaxed), std::memory_order_relaxed);
    dst.stampKnown.store(src.stampKnown.load(std::memory_order_acquire), std::memory_order_release);
}

void copyRect(const Image& src, uint64_t x, uint64_t y, uint64_t w, uint64_t h, Image& dst, int32_t dstType) {
    if (!src.valid) return;
    // Written with subtractions because x + w could wrap: x = 10 with w = 2^64 - 5 sums to 5 and
    // would pass. x <= width is tested first so that width - x cannot wrap either.
    ORVO_CHECK_MSG(x <= src.width && w <= src.width - x && y <= src.height && h <= src.height - y,
                   "copyRect: rectangle outside the image", 0xCE0B991Au, 0);
    checkSampleType(dstType, 0xCE0B991Bu);
    // allocate would free or reshape the planes still to be read.
    ORVO_CHECK_MSG(&dst != &src, "copyRect: source and destination are one image", 0xCE0B991Cu, 0);
    dst.allocate(w, h, dstType, src.singlePlane != 0, src.alpha != nullptr, false);
    const int64_t bps = src.bytesPerSample;
    const int64_t srcStep = static_cast<int64_t>(src.width) * bps;
    const int64_t dstStep = static_cast<int64_t>(w) * kBytesPerSample[dstType];
    // Byte position of the first sample: x = 8, y = 2 in a 640-wide 16-bit image gives (8 + 1280)
    // * 2 = 2576.
    const int64_t offset = static_cast<int64_t>(x + y * src.width) * bps;
    auto convert = [&](const void* from, void* to) {
        convertSampleRows(static_cast<const uint8_t*>(from) + offset, src.sampleType, srcStep, to, dstType, dstStep,
                          static_cast<int64_t>(w), static_cast<int64_t>(h), kCopyNormal);
    };
    convert(src.planes[0], dst.planes[0]);
    if (!src.singlePlane) {
        convert(src.planes[1], dst.planes[1]);
        convert(src.planes[2], dst.planes[2]);
    }
    if (src.alpha) convert(src.alpha, dst.alpha);
}

void copyPlanesToFloat(const Image& src, float* out0, float* out1, float* out2) {
    if (!src.valid) return;
    // Rows have no gaps, so a whole plane is converted as one row of n samples. A single-plane
    // image is converted three times, once for each output.
    const int64_t n = static_cast<int64_t>(src.width * src.height);
    float* outs[3] = {out0, out1, out2};
    for (int c = 0; c < 3; ++c)
        convertSampleRows(src.planes[c], src.sampleType, n * src.bytesPerSample, outs[c], kSampleFloat, 4 * n, n, 1,
                          kCopyNormal);
}

}  // namespace orvo
