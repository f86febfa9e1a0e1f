#include "runtime/memory_stack_gpu.h"

#include <atomic>
#include <cstdio>
#include <vector>

#include "gpu/gpu_error.h"
#include "runtime/fatal_error.h"

namespace orvo {

namespace {

std::atomic<bool> g_balanceReported{false};

// Larger requests could overflow the rounding and the growth steps; no device has them.
constexpr uint64_t kMaxPieceBytes = uint64_t{1} << 56;

uint64_t roundUp(uint64_t v, uint64_t step) { return (v + step - 1) / step * step; }

void closeFrame(GrowingMemoryStackGPU& s, int64_t elements) {
    s.frameElements[s.frameCount] = elements;
    s.frameIds[s.frameCount] = ++s.frameIdCounter;
    ++s.frameCount;
}

void checkFrameRoom(const GrowingMemoryStackGPU& s) {
    ORVO_CHECK_MSG(s.frameCount < kGpuStackFrames, "GPU Memory frames overflow!", 0x0A19E483u, s.frameCount);
}

void fillView(DeviceBufferView& view, const GpuPiece& piece) {
    view.handle = piece.buffer;
    view.offset = static_cast<uint64_t>(static_cast<int64_t>(piece.offset) >> (view.shift & 63));
}

void clearView(DeviceBufferView& view) {
    view.handle = 0;
    view.offset = 0;
}

// Allocates the pieces of one frame; on a GPUError the partial frame is popped, the views
// cleared and the error passed on.
template <class SizeAt, class ViewAt>
void pushFrame(GrowingMemoryStackGPU& s, int64_t count, SizeAt sizeAt, ViewAt viewAt) {
    checkFrameRoom(s);
    int64_t elements = 0;
    try {
        for (int64_t k = 0; k < count; ++k) {
            DeviceBufferView& view = viewAt(k);
            const uint64_t bytes = sizeAt(k);
            if (bytes == 0) {
                clearView(view);
                continue;
            }
            fillView(view, allocateGPU(s, bytes));
            ++elements;
        }
    } catch (const GPUError&) {
        closeFrame(s, elements);
        popBlockGPU(s);
        for (int64_t k = 0; k < count; ++k) clearView(viewAt(k));
        throw;
    }
    closeFrame(s, elements);
}

}  // namespace

GrowingMemoryStackGPU::GrowingMemoryStackGPU(GPUApi* gpu, DeviceBufferView& firstRegion,
                                             DeviceBufferView& secondRegion)
    : api(gpu) {
    ORVO_CHECK(api != nullptr, 0x0A19E484u, 0);
    const GpuDeviceHandle a = api->mallocGPU(kGpuGrowthStep);
    GpuDeviceHandle b = 0;
    try {
        b = api->mallocGPU(kGpuGrowthStep);
    } catch (const GPUError&) {
        api->freeGPU(a);
        throw;
    }
    blocks[0] = {a, 0};
    used[0] = 0x10000;
    capacity[0] = 0x300000;
    blocks[1] = {a, 0};
    used[1] = 0x400000;
    capacity[1] = 0x700000;
    blocks[2] = {b, 0};
    used[2] = 0x1000;
    capacity[2] = 0x580000;
    blockCount = 3;
    fillView(firstRegion, {a, 0});
    fillView(secondRegion, {b, 0});
}

GrowingMemoryStackGPU::~GrowingMemoryStackGPU() {
    if (blockCount >= 3) blocks[1].buffer = 0;  // buffer A is freed once, through arena 0
    if (elementCount > 0 && !g_balanceReported.exchange(true)) {
        char text[64];
        std::snprintf(text, sizeof text, "Balance: %lld", static_cast<long long>(frameCount));
        fatalError("Error", text, "~GrowingMemoryStackGPU", 762, 0, 0);
    }
    for (int64_t i = blockCount - 1; i >= 0; --i) {
        used[i] = 0;
        api->freeGPU(blocks[i].buffer);
        blocks[i] = {};
    }
    blockCount = 0;
}

void setGrowthSizeGPU(GrowingMemoryStackGPU& s, uint64_t size) {
    if (size > kMaxPieceBytes) size = kMaxPieceBytes;
    s.growthSize = size < kGpuGrowthStep ? kGpuGrowthStep : roundUp(size, kGpuGrowthStep);
}

GpuPiece allocateGPU(GrowingMemoryStackGPU& s, uint64_t size) {
    ORVO_CHECK(size <= kMaxPieceBytes, 0x0A19E485u, size);
    size = roundUp(size, kGpuPieceAlignment);

    int64_t best = -1;
    for (int64_t i = 0; i < s.blockCount; ++i) {
        const uint64_t room = s.capacity[i] - s.used[i];
        if (room >= size && (best < 0 || room < s.capacity[best] - s.used[best])) best = i;
    }
    if (best < 0) {
        ORVO_CHECK_MSG(s.blockCount < kGpuStackArenas, "GPU Memory blocks overflow!", 0x0A19E482u, 0);
        while (size > s.growthSize && s.blockCount > 0 && s.used[s.blockCount - 1] == 0) {
            const int64_t last = --s.blockCount;
            s.api->freeGPU(s.blocks[last].buffer);
            s.blocks[last] = {};
            s.capacity[last] = 0;
        }
        while (size > s.growthSize) s.growthSize = roundUp(s.growthSize + s.growthSize / 4, kGpuGrowthStep);
        const GpuDeviceHandle buffer = s.api->mallocGPU(s.growthSize);
        best = s.blockCount++;
        s.blocks[best] = {buffer, 0};
        s.used[best] = 0;
        s.capacity[best] = s.growthSize;
    }

    const GpuPiece piece{s.blocks[best].buffer, s.blocks[best].offset + s.used[best]};
    s.used[best] += size;
    ORVO_CHECK_MSG(s.elementCount < kGpuStackElements, "GPU Memory elements overflow!", 0x51CE8A04u, 0);
    s.elementSizes[s.elementCount] = size;
    s.elementBlocks[s.elementCount] = best;
    ++s.elementCount;
    return piece;
}

GpuPiece pushSingleBlockGPU(GrowingMemoryStackGPU& s, uint64_t size) {
    checkFrameRoom(s);
    const GpuPiece piece = allocateGPU(s, size);
    closeFrame(s, 1);
    return piece;
}

int64_t pushBlockListGPU(GrowingMemoryStackGPU& s, std::initializer_list<GpuBlockRequest> requests) {
    const GpuBlockRequest* r = requests.begin();
    for (const GpuBlockRequest& q : requests) ORVO_CHECK(q.view != nullptr, 0x0A19E486u, 0);
    pushFrame(
        s, static_cast<int64_t>(requests.size()), [&](int64_t k) { return r[k].bytes; },
        [&](int64_t k) -> DeviceBufferView& { return *r[k].view; });
    return topFrameIdGPU(s);
}

void pushBlockArrayGPU(GrowingMemoryStackGPU& s, int64_t count, const uint64_t* sizes, DeviceBufferView* views) {
    ORVO_CHECK(count >= 0, 0x0A19E487u, static_cast<uint64_t>(count));
    pushFrame(
        s, count, [&](int64_t k) { return sizes[k]; }, [&](int64_t k) -> DeviceBufferView& { return views[k]; });
}

void popBlockGPU(GrowingMemoryStackGPU& s) {
    if (s.frameCount < 1) {
        fatalError("Assertion failed", "GPU stack imbalance", nullptr, 0, 0x581054CEu, 0);
        if (s.frameCount < 1) return;
    }
    const int64_t top = --s.frameCount;
    const int64_t n = s.frameElements[top];
    s.frameElements[top] = 0;
    bool smallArenaEmptied = false;
    for (int64_t k = 0; k < n; ++k) {
        ORVO_CHECK_MSG(s.elementCount >= 1, "ElemsCount out of range", 0x410C1AE0u, 0);
        const int64_t e = --s.elementCount;
        const int64_t arena = s.elementBlocks[e];
        s.used[arena] -= s.elementSizes[e];
        s.elementSizes[e] = 0;
        s.elementBlocks[e] = 0;
        if (s.used[arena] == 0 && s.capacity[arena] < s.growthSize) smallArenaEmptied = true;
    }
    if (smallArenaEmptied) trimFreeBlocksGPU(s);
}

void trimFreeBlocksGPU(GrowingMemoryStackGPU& s) {
    while (s.blockCount > 0 && s.used[s.blockCount - 1] == 0) {
        const int64_t last = --s.blockCount;
        s.api->freeGPU(s.blocks[last].buffer);
        s.blocks[last] = {};
        s.capacity[last] = 0;
    }
}

uint64_t totalBlockBytesGPU(const GrowingMemoryStackGPU& s) {
    uint64_t total = 0;
    for (int64_t i = 0; i < s.blockCount; ++i) total += s.capacity[i];
    return total;
}

int64_t topFrameIdGPU(const GrowingMemoryStackGPU& s) {
    return s.frameCount > 0 ? s.frameIds[s.frameCount - 1] : -1;
}

}  // namespace orvo
