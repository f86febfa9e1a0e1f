#pragma once
// The allocator behind all large memory of the program: 128-byte aligned blocks with a small
// header below them, and a tag per allocation site that names the site when memory runs
// out. mallocPinned also page-locks its blocks with every loaded GPU interface so that
// transfers from and to them run asynchronously. freeTagged frees both kinds.
#include <cstddef>
#include <cstdint>

namespace orvo {

// Tag 1 marks a request that may fail: it returns null without any message.
constexpr uint32_t kTagMayFail = 1;

constexpr int64_t kHeapBlockLimit = 3999999;   // larger requests go straight to the system
constexpr int64_t kTaggedBlockOverhead = 152;  // header and alignment room of every block
constexpr int64_t kPinnedBlockExtra = 8192;    // page-alignment room of a pinned block
constexpr size_t kTaggedBlockAlignment = 128;
constexpr size_t kPinnedBlockAlignment = 4096;

enum TaggedBlockKind : int32_t {
    kBlockFromHeap = 0,
    kBlockReservedKind = 1,
    kBlockFromSystem = 2,
};

// The 24 bytes immediately below every block.
struct TaggedBlockHeader {
    int32_t kind;          // TaggedBlockKind
    uint8_t pinnedCuda;    // page-locked with the CUDA interface
    uint8_t pinnedOpenCL;  // page-locked with the OpenCL interface
    uint8_t reserved;      // 0
    uint8_t unused;
    int64_t size;          // bytes requested from the source, less the 152 bytes of overhead
    void* raw;             // address the source returned, to be given back to it
};
static_assert(sizeof(TaggedBlockHeader) == 24);
static_assert(offsetof(TaggedBlockHeader, pinnedCuda) == 4 && offsetof(TaggedBlockHeader, pinnedOpenCL) == 5 &&
              offsetof(TaggedBlockHeader, size) == 8 && offsetof(TaggedBlockHeader, raw) == 16);

inline TaggedBlockHeader* taggedBlockHeader(void* block) {
    return reinterpret_cast<TaggedBlockHeader*>(static_cast<uint8_t*>(block) - sizeof(TaggedBlockHeader));
}

// A block of at least size bytes at a multiple of 128. Out of memory: null for tag 1;
// otherwise the out-of-memory report is shown and the request retried, three times, and
// then it is fatal. A negative size, or one whose overhead would overflow, is refused the
// same way (null for tag 1, otherwise a fatal check).
void* mallocTagged(int64_t size, uint32_t tag);

// As mallocTagged, but when a GPU interface is loaded the block is at a multiple of 4096
// and page-locked with each loaded interface that accepts it. With no interface loaded it
// is exactly mallocTagged(size, tag).
void* mallocPinned(int64_t size, uint32_t tag);

// Frees a block of either kind (unlocking its pages first); null is ignored.
void freeTagged(void* block);

class BaseAllocator {
public:
    virtual void* allocate(int64_t size, uint32_t tag) = 0;
    virtual void free(void* block) = 0;
    virtual ~BaseAllocator() = default;
};

// The tagged allocator as a class; keeps no state.
class StandardAllocator final : public BaseAllocator {
public:
    void* allocate(int64_t size, uint32_t tag) override { return mallocTagged(size, tag); }
    void free(void* block) override { freeTagged(block); }
};

// The one instance.
StandardAllocator& standardAllocator();

}  // namespace orvo
