/*
 * Hands out aligned blocks whose header, just below the block, records the source, the raw address
 * and the page locks. mallocTagged tries the heap for smaller requests and the system otherwise.
 * mallocPinned asks it for a larger block, moves the start up to a page boundary and copies the
 * header there. freeTagged therefore needs only the block address to undo either kind.
 */
#include "runtime/tagged_allocator.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "gpu/gpu_api.h"
#include "platform/os_memory.h"
#include "runtime/fatal_error.h"
#include "runtime/sq_static.h"

namespace orvo {

namespace {

// Serialises page locking through the GPU interfaces; key 5, so it outlives every other
// global object at exit.
constinit SQStatic<StaticLock> g_pinLock{5, 0x30CB9A13};

// Attempts 0, 1 and 2 report and try again; a failure of attempt 3 is fatal, so a request is tried
// four times at most.
constexpr int kOutOfMemoryRetries = 3;
constexpr uint64_t kOversizeId = 0x6A110C01u;

void* fromHeap(size_t bytes) { return std::malloc(bytes); }

void reportOutOfMemory(int64_t size, uint32_t tag, bool fatal) {
    char text[512];
    std::snprintf(text, sizeof text,
                  "Orvo Bench (64 bit) cannot get free memory block from the operating system (or plug-in host).\n"
                  "(%" PRId64 "-byte memory block is requested from: %x)\n\n"
                  "Please make more memory available for application and retry.",
                  size, tag);
    if (fatal) fatalErrorExit("Error", text, "Malloc", 283, 0, 0);
    // This form has to return, because mallocTagged tries again after it.
    fatalError("Error", text, "Malloc", 283, 0, 0);
}

// Works only when a is a power of two, as the mask relies on it. With v = 4097 and a = 4096 the
// sum is 8192, which the mask keeps; v = 4096 stays 4096.
uintptr_t alignUp(uintptr_t v, uintptr_t a) { return (v + a - 1) & ~(a - 1); }

}  // namespace

void* mallocTagged(int64_t size, uint32_t tag) {
    // The upper bound keeps size + 152 from overflowing in the addition below.
    if (size < 0 || size > std::numeric_limits<int64_t>::max() - kTaggedBlockOverhead) {
        if (tag == kTagMayFail) return nullptr;
        ORVO_CHECK(false, kOversizeId, static_cast<uint64_t>(size));
    }
    const size_t bytes = static_cast<size_t>(size + kTaggedBlockOverhead);
    for (int attempt = 0;; ++attempt) {
        int32_t kind = kBlockFromHeap;
        // The limit is compared with the requested size, not with bytes: a request of 3999999
        // still goes to the heap, as 4000151 bytes. When the heap fails, the system is tried
        // before the attempt counts as failed.
        void* raw = size <= kHeapBlockLimit ? fromHeap(bytes) : nullptr;
        if (!raw) {
            raw = os::allocateSystemMemory(bytes);
            kind = kBlockFromSystem;
        }
        if (raw) {
            // (raw + 151) rounded down to 128 leaves 24..151 bytes below the block for the
            // header and keeps size bytes above it inside the raw area.
            void* block = reinterpret_cast<void*>((reinterpret_cast<uintptr_t>(raw) + 151) &
                                                  ~uintptr_t{kTaggedBlockAlignment - 1});
            TaggedBlockHeader* h = taggedBlockHeader(block);
            h->kind = kind;
            h->pinnedCuda = 0;
            h->pinnedOpenCL = 0;
            h->reserved = 0;
            h->unused = 0;
            // Excludes the overhead; freeTagged adds it again to get the byte count that the
            // system allocation was made with.
            h->size = size;
            h->raw = raw;
            return block;
        }
        if (tag == kTagMayFail) return nullptr;
        reportOutOfMemory(size, tag, attempt >= kOutOfMemoryRetries);
    }
}

void* mallocPinned(int64_t size, uint32_t tag) {
    GPUApi* cuda = gpuApiAt(kGpuApiCuda);
    GPUApi* opencl = gpuApiAt(kGpuApiOpenCL);
    if (!cuda && !opencl && !gpuApiAt(2)) return mallocTagged(size, tag);
    if (size < 0 || size > std::numeric_limits<int64_t>::max() - kTaggedBlockOverhead - kPinnedBlockExtra) {
        if (tag == kTagMayFail) return nullptr;
        ORVO_CHECK(false, kOversizeId, static_cast<uint64_t>(size));
    }
    // Page locking works on whole pages: the 4096-byte alignment must cover the system's.
    ORVO_CHECK(kPinnedBlockAlignment % os::pageSize() == 0, 0x6A110C02u, os::pageSize());

    void* b = mallocTagged(size + kPinnedBlockExtra, tag);
    // Null comes back only for tag 1, since any other tag retries or ends in a fatal error.
    if (!b) return nullptr;
    // Taken by value, because the header of q may overlap the one below b. Its size already
    // includes the 8192 extra bytes, so freeTagged computes the full system allocation from it.
    const TaggedBlockHeader inner = *taggedBlockHeader(b);
    // Starting from raw + 24 leaves room for the header even when the result needs no rounding. At
    // most 24 + 4095 bytes are skipped, which the extra room covers together with the rounded-up
    // locked length.
    void* q = reinterpret_cast<void*>(alignUp(reinterpret_cast<uintptr_t>(inner.raw) + 24, kPinnedBlockAlignment));
    *taggedBlockHeader(q) = inner;

    // Whole pages are locked: 5000 bytes become 8192, while size 0 stays 0 and requests no lock.
    const uint64_t lockedBytes = alignUp(static_cast<uint64_t>(size), kPinnedBlockAlignment);
    if (lockedBytes > 0) {
        os::LockGuard guard(*g_pinLock);
        TaggedBlockHeader* h = taggedBlockHeader(q);
        // A refused lock is no error: the flag stays 0, the block is still returned, and
        // freeTagged does not unlock it for that interface.
        if (cuda && cuda->pinMemory(q, lockedBytes)) h->pinnedCuda = 1;
        if (opencl && opencl->pinMemory(q, lockedBytes)) h->pinnedOpenCL = 1;
    }
    return q;
}

void freeTagged(void* block) {
    if (!block) return;
    TaggedBlockHeader* h = taggedBlockHeader(block);
    // The pages are unlocked before the memory goes back to its source, because the unlock call
    // still needs the block's address.
    if (h->pinnedCuda) {
        if (GPUApi* cuda = gpuApiAt(kGpuApiCuda)) {
            cuda->unpinMemory(block);
            h->pinnedCuda = 0;
        }
    }
    if (h->pinnedOpenCL) {
        if (GPUApi* opencl = gpuApiAt(kGpuApiOpenCL)) {
            opencl->unpinMemory(block);
            h->pinnedOpenCL = 0;
        }
    }
    if (h->kind == kBlockFromSystem)
        os::freeSystemMemory(h->raw, static_cast<size_t>(h->size + kTaggedBlockOverhead));
    else if (h->kind == kBlockFromHeap)
        std::free(h->raw);
}

StandardAllocator& standardAllocator() {
    static StandardAllocator instance;
    return instance;
}

}  // namespace orvo
