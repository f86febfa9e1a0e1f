/*
 * Hashes the three planes of an image on first demand and caches the result in the image. The
 * value is stored before the flag is released, so a reader that acquires the flag also sees the
 * value. Changed samples are not detected here: code that writes them has to invalidate or set the
 * stamp.
 */
#include <atomic>

#include "image/image.h"
#include "runtime/hashes.h"

namespace orvo {

namespace {
std::atomic<uint64_t> g_computations{0};
}

void computeContentStamp(Image& image) {
    // The flag stays clear for an invalid image, and contentStamp then returns whatever stamp
    // holds.
    if (!image.valid) return;
    const size_t n = static_cast<size_t>(image.planeBytes());
    uint64_t s = hashBlocks(image.planes[0], n) + hashBlocks(image.planes[1], n) + hashBlocks(image.planes[2], n) + 1;
    if (s < 2) s = 0x5E150319u;  // 0 and 1 are never computed stamps (1 marks a missing frame)
    image.stamp.store(s, std::memory_order_relaxed);
    image.stampKnown.store(1, std::memory_order_release);
    g_computations.fetch_add(1, std::memory_order_relaxed);
}

uint64_t contentStamp(Image& image) {
    if (image.stampKnown.load(std::memory_order_acquire)) return image.stamp.load(std::memory_order_relaxed);
    {
        os::LockGuard guard(image.stampLock);
        // Tested again under the lock: a thread that waited here finds the flag set and skips the
        // hashing.
        if (!image.stampKnown.load(std::memory_order_acquire)) computeContentStamp(image);
    }
    return image.stamp.load(std::memory_order_relaxed);
}

void setContentStamp(Image& image, uint64_t value) {
    image.stamp.store(value, std::memory_order_relaxed);
    image.stampKnown.store(1, std::memory_order_release);
}

void invalidateContentStamp(Image& image) {
    image.stampKnown.store(0, std::memory_order_relaxed);
    image.stamp.store(0, std::memory_order_relaxed);
}

uint64_t contentStampComputations() { return g_computations.load(std::memory_order_relaxed); }

}  // namespace orvo
