/*
 * Checks the host memory stack, which hands out blocks in frames and keeps popped blocks in its
 * slots for later pushes. In each pool the slots below inUse belong to open frames, and filled
 * slots above it are cached until a push takes them or trimFreeBlocks releases them. The tests
 * read the stack's arrays and counters directly to pin this layout. Apart from the fatal limits
 * and the balance report test, stacks are emptied before they are destroyed, because that report
 * is printed once per process.
 */
#include "runtime/memory_stack.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "runtime/tagged_allocator.h"

namespace orvo {
namespace {

constexpr uint32_t kTag = 0x5EED0001u;

// True when the low seven bits are clear: 0x1080 passes, 0x1081 does not.
bool aligned128(const void* p) { return (reinterpret_cast<uintptr_t>(p) & 127) == 0; }

TEST(MemoryStack, PoppedBlocksAreReused) {
    GrowingMemoryStack s;
    void* a = pushSingleBlock(s, 100, kTag);
    EXPECT_EQ(popBlock(s), 0);
    // The cached block of 100 bytes is large enough for 50, so the same address comes back.
    EXPECT_EQ(pushSingleBlock(s, 50, kTag), a);
    popBlock(s);

    // 200 then 300 in two frames, both popped: a push of 250 takes the 300-byte block into
    // the lowest slot; the 200-byte block stays cached above it.
    GrowingMemoryStack t;
    void* b200 = pushSingleBlock(t, 200, kTag);
    void* b300 = pushSingleBlock(t, 300, kTag);
    popBlock(t);
    popBlock(t);
    EXPECT_EQ(pushSingleBlock(t, 250, kTag), b300);
    EXPECT_EQ(t.blocks[0][0], b300);
    // The slot records the block's real size, not the 250 asked for, so a later push can still use
    // all 300 bytes.
    EXPECT_EQ(t.sizes[0][0], 300u);
    EXPECT_EQ(t.blocks[0][1], b200);
    EXPECT_EQ(t.sizes[0][1], 200u);
    popBlock(t);
}

TEST(MemoryStack, PushBlocksCarvesOneBlock) {
    GrowingMemoryStack s;
    uint8_t* a = nullptr;
    // Starts as a non-null value, so the null expected below proves that the push wrote it.
    float* b = reinterpret_cast<float*>(1);
    int32_t* c = nullptr;
    // The numbers are bytes, whatever the pointer type. Each part is rounded up to 128: 1 takes
    // 128, 0 takes nothing and 129 takes 256, together the 384 checked below.
    void* block = pushBlocks(s, kTag, {{a, 1}, {b, 0}, {c, 129}});
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(aligned128(block));
    EXPECT_EQ(a, block);
    EXPECT_EQ(b, nullptr);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(c), static_cast<uint8_t*>(block) + 128);
    EXPECT_EQ(s.sizes[0][0], 384u);
    EXPECT_EQ(s.frameHolds[0], 1);

    // A frame of nothing holds no block but is still a frame.
    uint8_t* none = reinterpret_cast<uint8_t*>(1);
    EXPECT_EQ(pushBlocks(s, kTag, {{none, 0}}), nullptr);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(s.frameCount, 2);
    EXPECT_EQ(s.inUse[0], 1);
    // popBlock returns how many frames are still open, here 1 and then 0.
    EXPECT_EQ(popBlock(s), 1);
    EXPECT_EQ(popBlock(s), 0);
}

TEST(MemoryStack, ZeroSizePushKeepsItsSlot) {
    GrowingMemoryStack s;
    void* zero = pushSingleBlock(s, 0, kTag);
    ASSERT_NE(zero, nullptr);
    EXPECT_EQ(s.sizes[0][0], 1u);  // a recorded size of 0 would mark the slot empty
    // If the slot of the first push looked empty, this push could take it over while its frame is
    // still open.
    void* next = pushSingleBlock(s, 64, kTag);
    EXPECT_NE(next, zero);
    popBlock(s);
    popBlock(s);
    // After both pops the two slots are only cached, so the trim frees their blocks and clears the
    // pointers.
    trimFreeBlocks(s);
    EXPECT_EQ(s.blocks[0][0], nullptr);
    EXPECT_EQ(s.blocks[0][1], nullptr);
}

TEST(MemoryStack, ImbalanceIsReportedAndIgnored) {
    GrowingMemoryStack s;
    testing::internal::CaptureStderr();
    EXPECT_EQ(popBlock(s), 0);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("CPU stack imbalance"), std::string::npos) << err;
    EXPECT_NE(err.find("ID1: 0x91A98401"), std::string::npos) << err;
    // The extra pop must leave both counters at 0; a negative count would put the next push at a
    // wrong index.
    EXPECT_EQ(s.frameCount, 0);
    EXPECT_EQ(s.inUse[0], 0);
}

TEST(MemoryStack, DestructionWithOpenFramesReportsOnce) {
    void* leftOpen[3];
    testing::internal::CaptureStderr();
    {
        GrowingMemoryStack s;
        leftOpen[0] = pushSingleBlock(s, 1000, kTag);
        pushSingleBlock(s, 10, kTag);
        popBlock(s);  // cached above the top: freed by the destructor
        // Together with the 1000-byte block this leaves two frames open, the balance expected in
        // the report.
        leftOpen[2] = pushSingleBlock(s, 10, kTag);
    }
    {
        GrowingMemoryStack s;
        leftOpen[1] = pushSingleBlock(s, 1000, kTag);
    }
    std::string err = testing::internal::GetCapturedStderr();
    size_t first = err.find("Balance: 2");
    ASSERT_NE(first, std::string::npos) << err;
    EXPECT_NE(err.find("Line: 653 Func: ~GrowingMemoryStack"), std::string::npos) << err;
    // The second stack died with one frame open, yet no other report may follow. Searching from
    // first + 1 skips the match already found.
    EXPECT_EQ(err.find("Balance:", first + 1), std::string::npos) << err;
    // The blocks of open frames are left to their owner.
    freeTagged(leftOpen[0]);
    freeTagged(leftOpen[1]);
    freeTagged(leftOpen[2]);
}

TEST(MemoryStack, FrameAndSlotLimitsAreFatal) {
    EXPECT_EXIT(
        {
            GrowingMemoryStack s;
            for (int i = 0; i <= kStackFrames; ++i) pushBlocks(s, kTag, {});  // frames without blocks
        },
        testing::ExitedWithCode(3), "frames overflow");
    // The loop fills the slots of the pool, so the push after it finds none left.
    EXPECT_EXIT(
        {
            GrowingMemoryStack s;
            for (int i = 0; i < kStackSlots; ++i) pushBlock(s, 8, 0, kTag);
            pushBlock(s, 8, 0, kTag);
        },
        testing::ExitedWithCode(3), "Memory stack overflow!");
    // A negative size ends the process instead of returning null, so callers must check computed
    // sizes before they push.
    EXPECT_EXIT(
        {
            GrowingMemoryStack s;
            pushSingleBlock(s, -1, kTag);
        },
        testing::ExitedWithCode(3), "Assertion failed");
}

// Random pushes and pops against a model of the open frames. Every buffer of an open frame
// is filled with its own byte and checked after every step, so overlapping or re-used live
// memory shows at once.
TEST(MemoryStack, RandomFramesAgainstModel) {
    struct Buffer {
        uint8_t* p;
        int64_t size;
        uint8_t fill;
    };
    // holds tells whether the frame took a slot of its pool. A pushBlocks frame whose sizes are
    // all 0 took none, while a single push of size 0 did.
    struct Frame {
        std::vector<Buffer> buffers;
        int pool;
        bool holds;
    };
    std::mt19937 rng(2024);
    GrowingMemoryStack s;
    std::vector<Frame> model;
    uint8_t nextFill = 1;
    auto fill = [](Frame& f) {
        for (Buffer& b : f.buffers) std::memset(b.p, b.fill, static_cast<size_t>(b.size));
    };
    // Yields 0, sizes below one 128-byte unit, large blocks of 100000 to 149999 bytes, or else 1
    // to 5000.
    auto randomSize = [&]() -> int64_t {
        switch (rng() % 8) {
            case 0: return 0;
            case 1: return 1 + rng() % 127;
            case 2: return 100000 + rng() % 50000;
            default: return 1 + rng() % 5000;
        }
    };
    for (int step = 0; step < 3000; ++step) {
        // 0 to 3 push a single block, 4 and 5 push a carved one, 6 to 8 pop and 9 trims. With no
        // frame open every value pushes a single block; with 60 open, 0 to 8 all pop.
        const unsigned op = rng() % 10;
        if ((op < 4 || model.empty()) && model.size() < 60) {
            Frame f;
            int64_t size = randomSize();
            f.pool = (op % 2 == 1) ? 1 : 0;
            void* p = f.pool ? pushSingleBlockPinned(s, size, kTag) : pushSingleBlock(s, size, kTag);
            ASSERT_NE(p, nullptr);
            f.holds = true;
            // A push of size 0 returns a pointer but no byte that may be written, so only the slot
            // is counted.
            if (size > 0) f.buffers.push_back({static_cast<uint8_t*>(p), size, nextFill++});
            fill(f);
            model.push_back(f);
        } else if (op < 6 && model.size() < 60) {
            uint8_t *a, *b, *c;
            int64_t sa = randomSize(), sb = randomSize(), sc = randomSize();
            void* block = pushBlocks(s, kTag, {{a, sa}, {b, sb}, {c, sc}});
            Frame f{{}, 0, block != nullptr};
            // The block is null exactly when all three sizes are 0; one non-empty part is enough
            // to need a slot.
            EXPECT_EQ(block == nullptr, sa + sb + sc == 0);
            for (auto [p, size] : {std::pair{a, sa}, std::pair{b, sb}, std::pair{c, sc}}) {
                EXPECT_EQ(p == nullptr, size == 0);
                if (p) f.buffers.push_back({p, size, nextFill++});
            }
            fill(f);
            model.push_back(f);
        } else if (op < 9 && !model.empty()) {
            // The model still contains the frame being popped, hence the minus 1.
            EXPECT_EQ(popBlock(s), static_cast<int64_t>(model.size()) - 1);
            model.pop_back();
        } else {
            trimFreeBlocks(s);
        }
        if (nextFill == 0) nextFill = 1;
        ASSERT_EQ(s.frameCount, static_cast<int64_t>(model.size()));
        int64_t held[2] = {0, 0};
        for (const Frame& f : model) {
            if (f.holds) ++held[f.pool];
            for (const Buffer& b : f.buffers) {
                ASSERT_TRUE(aligned128(b.p));
                // This is a sample, and the last byte is checked separately because the stride can
                // step over it: a size of 100 probes only bytes 0 and 61.
                for (int64_t i = 0; i < b.size; i += 61) ASSERT_EQ(b.p[i], b.fill) << "step " << step;
                ASSERT_EQ(b.p[b.size - 1], b.fill) << "step " << step;
            }
        }
        for (int pool = 0; pool < 2; ++pool) {
            ASSERT_EQ(s.inUse[pool], held[pool]);
            // Cached blocks fill the slots from 0 up to the first empty one.
            int64_t i = 0;
            while (i < kStackSlots && s.sizes[pool][i] != 0) ++i;
            // i is now the number of filled slots before the first gap. Blocks in use must lie
            // within them, and beyond the gap no pointer may remain.
            ASSERT_GE(i, s.inUse[pool]);
            for (; i < kStackSlots; ++i) ASSERT_EQ(s.blocks[pool][i], nullptr);
        }
    }
    // Close what is still open, so the destructor has no balance to report.
    while (!model.empty()) {
        popBlock(s);
        model.pop_back();
    }
}

TEST(MemoryStack, SteadyStateAllocatesNothing) {
    GrowingMemoryStack s;
    const int64_t sizes[] = {5000, 128, 70000, 3, 4096, 900};
    std::vector<void*> first, second;
    for (int64_t n : sizes) first.push_back(pushSingleBlock(s, n, kTag));
    for (size_t i = 0; i < std::size(sizes); ++i) popBlock(s);
    // Popping leaves the blocks in their slots in push order, so each request finds its old block
    // in the lowest free slot. Equal addresses show that the second round needed no new block.
    for (int64_t n : sizes) second.push_back(pushSingleBlock(s, n, kTag));
    EXPECT_EQ(first, second);
    for (size_t i = 0; i < std::size(sizes); ++i) popBlock(s);
}

}  // namespace
}  // namespace orvo
