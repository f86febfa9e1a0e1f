#pragma once
// The device scratch stack of one GPU: pieces of large device buffers (arenas) handed out
// as buffer plus offset, pushed in frames and popped in the reverse order. The arenas stay
// cached; only empty arenas smaller than the growth size are given back by a pop. A stack
// belongs to one thread at a time (the one whose context owns the device) and has no lock.
#include <cstdint>
#include <initializer_list>

#include "gpu/gpu_api.h"

namespace orvo {

constexpr int kGpuStackArenas = 192;
constexpr int kGpuStackElements = 384;
constexpr int kGpuStackFrames = 384;
constexpr uint64_t kGpuGrowthStep = 0x800000;  // 8 MB
constexpr uint64_t kGpuPieceAlignment = 256;

// A piece of device memory: a device buffer and a byte offset inside it.
struct GpuPiece {
    GpuDeviceHandle buffer = 0;
    uint64_t offset = 0;
};

class GrowingMemoryStackGPU {
public:
    // Allocates two 8 MB device buffers A and B on the calling thread's device and sets up
    // three arenas in them. The caller owns firstRegion (the 64 KB at the start of A) and
    // secondRegion (the 4 KB at the start of B) for the stack's lifetime; their views keep
    // the caller's element shift. A GPUError of the second allocation frees the first.
    GrowingMemoryStackGPU(GPUApi* api, DeviceBufferView& firstRegion, DeviceBufferView& secondRegion);
    // Reports recorded elements (once per process), then frees every arena.
    ~GrowingMemoryStackGPU();
    GrowingMemoryStackGPU(const GrowingMemoryStackGPU&) = delete;
    GrowingMemoryStackGPU& operator=(const GrowingMemoryStackGPU&) = delete;

    GPUApi* api = nullptr;
    int64_t blockCount = 0;                // arenas in use (at most 192)
    uint64_t growthSize = kGpuGrowthStep;  // size of the next device buffer; a multiple of 8 MB
    GpuPiece blocks[kGpuStackArenas];      // the arenas: a device buffer and the arena's offset in it
    uint64_t used[kGpuStackArenas] = {};      // fill position of each arena, in bytes from its offset
    uint64_t capacity[kGpuStackArenas] = {};  // end position of each arena
    int64_t frameCount = 0;
    int64_t frameElements[kGpuStackFrames] = {};  // pieces held by each open frame
    int64_t frameIdCounter = 0;                   // last frame identifier given out
    int64_t frameIds[kGpuStackFrames] = {};
    int64_t elementCount = 0;                     // pieces handed out and not yet popped
    uint64_t elementSizes[kGpuStackElements] = {};
    int64_t elementBlocks[kGpuStackElements] = {};  // arena of each piece
};

// growthSize := size rounded up to a multiple of 8 MB, and at least 8 MB (a growth size of 0
// could never grow). The GPU manager's shrinkGPU is this operation.
void setGrowthSizeGPU(GrowingMemoryStackGPU& stack, uint64_t size);

// A piece of size bytes rounded up to 256, best fit among the arenas, else in a new arena;
// recorded as one element, opens no frame. A GPUError of the device allocation passes
// through; the stack stays consistent and records no element.
GpuPiece allocateGPU(GrowingMemoryStackGPU& stack, uint64_t size);

// allocateGPU as a frame of its own.
GpuPiece pushSingleBlockGPU(GrowingMemoryStackGPU& stack, uint64_t size);

// One request of pushBlockListGPU: the view to fill (its shift set by the caller) and the
// size in bytes.
struct GpuBlockRequest {
    DeviceBufferView* view;
    uint64_t bytes;
};

// One frame with one element per non-zero size; each view receives its buffer and offset in
// elements (a zero size gives a null buffer, offset 0 and no element). When an allocation
// throws GPUError, the pieces allocated so far are popped as a frame, the views of the
// request are cleared and the error passes on. Returns the new frame's identifier.
int64_t pushBlockListGPU(GrowingMemoryStackGPU& stack, std::initializer_list<GpuBlockRequest> requests);
// The same over arrays; the identifier is available through topFrameIdGPU.
void pushBlockArrayGPU(GrowingMemoryStackGPU& stack, int64_t count, const uint64_t* sizes,
                       DeviceBufferView* views);

// Closes the top frame. Without an open frame it is reported ("GPU stack imbalance") and
// ignored.
void popBlockGPU(GrowingMemoryStackGPU& stack);

// Frees the trailing empty arenas.
void trimFreeBlocksGPU(GrowingMemoryStackGPU& stack);

// The sum of the capacities of all arenas.
uint64_t totalBlockBytesGPU(const GrowingMemoryStackGPU& stack);

// Identifier of the top frame, -1 when no frame is open.
int64_t topFrameIdGPU(const GrowingMemoryStackGPU& stack);

}  // namespace orvo
