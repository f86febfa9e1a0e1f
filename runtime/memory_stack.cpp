#include "runtime/memory_stack.h"

#include <atomic>
#include <cstdio>
#include <limits>
#include <utility>

#include "runtime/fatal_error.h"
#include "runtime/tagged_allocator.h"

namespace orvo {

namespace {

std::atomic<bool> g_balanceReported{false};

void freeAbove(GrowingMemoryStack& s, int pool) {
    for (int64_t i = s.inUse[pool]; i < kStackSlots && s.sizes[pool][i] != 0; ++i) {
        freeTagged(s.blocks[pool][i]);
        s.blocks[pool][i] = nullptr;
        s.sizes[pool][i] = 0;
    }
}

void openFrame(GrowingMemoryStack& s, int64_t holds, int pool) {
    s.frameHolds[s.frameCount] = holds;
    s.framePool[s.frameCount] = pool;
    ++s.frameCount;
}

// More than kStackFrames open frames would write past the frame arrays.
void checkFrameRoom(const GrowingMemoryStack& s) {
    ORVO_CHECK_MSG(s.frameCount < kStackFrames, "Memory stack frames overflow!", 0x1491A015u, s.frameCount);
}

}  // namespace

GrowingMemoryStack::~GrowingMemoryStack() {
    if (frameCount > 0 && !g_balanceReported.exchange(true)) {
        char text[64];
        std::snprintf(text, sizeof text, "Balance: %lld", static_cast<long long>(frameCount));
        fatalError("Error", text, "~GrowingMemoryStack", 653, 0, 0);
    }
    // The blocks of open frames may still be in use by their owner; they are not freed.
    for (int pool = 0; pool < kStackPools; ++pool) freeAbove(*this, pool);
}

void* pushBlock(GrowingMemoryStack& s, int64_t size, int pool, uint32_t tag) {
    ORVO_CHECK(pool == 0 || pool == 1, 0x1491A016u, static_cast<uint64_t>(pool));
    ORVO_CHECK(size >= 0, 0x1491A017u, static_cast<uint64_t>(size));
    const int64_t i = s.inUse[pool];
    ORVO_CHECK_MSG(i < kStackSlots, "Memory stack overflow!", 0x1491A014u, 0);
    // A size of 0 marks an empty slot, so every block records at least one byte.
    const uint64_t need = size > 0 ? static_cast<uint64_t>(size) : 1;
    uint64_t* sizes = s.sizes[pool];
    void** blocks = s.blocks[pool];
    if (sizes[i] < need) {
        int64_t best = -1;
        for (int64_t j = i + 1; j < kStackSlots && sizes[j] != 0; ++j)
            if (sizes[j] >= need && (best < 0 || sizes[j] < sizes[best])) best = j;
        if (best >= 0) {
            std::swap(sizes[i], sizes[best]);
            std::swap(blocks[i], blocks[best]);
        }
    }
    if (sizes[i] < need) {
        if (blocks[i]) freeTagged(blocks[i]);
        blocks[i] = pool == 0 ? mallocTagged(static_cast<int64_t>(need), tag)
                              : mallocPinned(static_cast<int64_t>(need), tag);
        sizes[i] = blocks[i] ? need : 0;
        if (!blocks[i]) {
            // Tag 1 may give null: close the hole with the last cached block, so that the
            // cached blocks still end at the first empty slot.
            int64_t last = i;
            while (last + 1 < kStackSlots && sizes[last + 1] != 0) ++last;
            if (last > i) {
                std::swap(sizes[i], sizes[last]);
                std::swap(blocks[i], blocks[last]);
            }
            return nullptr;
        }
    }
    s.inUse[pool] = i + 1;
    return blocks[i];
}

void* pushSingleBlock(GrowingMemoryStack& s, int64_t size, uint32_t tag) {
    checkFrameRoom(s);
    void* block = pushBlock(s, size, 0, tag);
    openFrame(s, block ? 1 : 0, 0);
    return block;
}

void* pushSingleBlockPinned(GrowingMemoryStack& s, int64_t size, uint32_t tag) {
    checkFrameRoom(s);
    void* block = pushBlock(s, size, 1, tag);
    openFrame(s, block ? 1 : 0, 1);
    return block;
}

void* pushBlocks(GrowingMemoryStack& s, uint32_t tag, std::initializer_list<StackBlockRequest> requests) {
    checkFrameRoom(s);
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max() - 127;
    int64_t total = 0;
    for (const StackBlockRequest& r : requests) {
        ORVO_CHECK(r.size >= 0 && r.size <= kMax - total, 0x1491A018u, static_cast<uint64_t>(r.size));
        total += (r.size + 127) & ~int64_t{127};
    }
    uint8_t* block = total > 0 ? static_cast<uint8_t*>(pushBlock(s, total, 0, tag)) : nullptr;
    int64_t offset = 0;
    for (const StackBlockRequest& r : requests) {
        *r.out = (r.size > 0 && block) ? block + offset : nullptr;
        offset += (r.size + 127) & ~int64_t{127};
    }
    openFrame(s, block ? 1 : 0, 0);
    return block;
}

int64_t popBlock(GrowingMemoryStack& s) {
    if (s.frameCount < 1) {
        fatalError("Assertion failed", "CPU stack imbalance", nullptr, 0, 0x91A98401u, 0);
        if (s.frameCount < 1) return s.frameCount;
    }
    const int64_t top = --s.frameCount;
    s.inUse[s.framePool[top]] -= s.frameHolds[top];
    s.frameHolds[top] = 0;
    return s.frameCount;
}

void trimFreeBlocks(GrowingMemoryStack& s) {
    for (int pool = 0; pool < kStackPools; ++pool) freeAbove(s, pool);
}

}  // namespace orvo
