#pragma once
// The host scratch stack of a worker: work buffers are pushed in frames and popped in the
// reverse order, and the blocks behind them stay cached for the next push, so steady-state
// filtering allocates nothing. Pool 0 holds plain blocks (mallocTagged), pool 1 page-locked
// ones (mallocPinned). A stack belongs to one thread at a time and has no lock.
#include <cstdint>
#include <initializer_list>

namespace orvo {

constexpr int kStackPools = 2;
constexpr int kStackSlots = 384;   // cached blocks per pool
constexpr int kStackFrames = 384;  // open frames

struct GrowingMemoryStack {
    void* blocks[kStackPools][kStackSlots] = {};
    uint64_t sizes[kStackPools][kStackSlots] = {};  // 0 = empty slot; cached blocks fill 0.. up to the first empty one
    int64_t inUse[kStackPools] = {};                // blocks of each pool held by open frames (the pool's top)
    int64_t frameCount = 0;
    int64_t frameHolds[kStackFrames] = {};  // per open frame: 1 if it holds a block
    int32_t framePool[kStackFrames] = {};   // per open frame: the pool of its block

    GrowingMemoryStack() = default;
    // Reports open frames (once per process), then frees every cached block above the tops.
    ~GrowingMemoryStack();
    GrowingMemoryStack(const GrowingMemoryStack&) = delete;
    GrowingMemoryStack& operator=(const GrowingMemoryStack&) = delete;
};

// A block of at least size bytes from the pool, raising the pool's top by one; tag is the
// allocator tag of a new block. Opens no frame by itself.
void* pushBlock(GrowingMemoryStack& stack, int64_t size, int pool, uint32_t tag);

// A block from pool 0 as a frame of its own.
void* pushSingleBlock(GrowingMemoryStack& stack, int64_t size, uint32_t tag);
// A page-locked block (pool 1) as a frame of its own.
void* pushSingleBlockPinned(GrowingMemoryStack& stack, int64_t size, uint32_t tag);

// One request of pushBlocks: where the buffer's address goes and its size in bytes.
struct StackBlockRequest {
    template <class T>
    StackBlockRequest(T*& outPointer, int64_t bytes) : out(reinterpret_cast<void**>(&outPointer)), size(bytes) {}
    void** out;
    int64_t size;
};

// One frame holding several buffers carved from one block: every size is rounded up to a
// multiple of 128 and each out receives the block plus the rounded sizes before it (null for
// a size of 0). A frame of total 0 holds no block. Returns the block (null when none).
void* pushBlocks(GrowingMemoryStack& stack, uint32_t tag, std::initializer_list<StackBlockRequest> requests);

// Closes the top frame; returns the new frame count. A pop without an open frame is
// reported ("CPU stack imbalance") and ignored.
int64_t popBlock(GrowingMemoryStack& stack);

// Frees every cached block above the top of each pool.
void trimFreeBlocks(GrowingMemoryStack& stack);

}  // namespace orvo
