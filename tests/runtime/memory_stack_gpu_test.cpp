/*
 * Drives the GPU memory stack against a fake device that records mallocs and frees, so that arena
 * choice, growth, undo and release can be checked by address. The stack starts with three arenas
 * over two device buffers and adds another when a piece fits nowhere. A push opens a frame of
 * pieces and a pop closes the newest frame. Only ImbalanceAndOpenFramesAreReported lets a stack
 * die with open frames in this process, because the destructor's balance report comes once per
 * process and that test needs it.
 */
#include "runtime/memory_stack_gpu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "gpu/gpu_error.h"
#include "support/fake_gpu_api.h"

namespace orvo {
namespace {

using test::FakeGpuApi;
using test::FakeGpuCall;
using test::FakeGpuDevice;

constexpr uint64_t MB = 1 << 20;

// The context exists before the test body starts and is destroyed after it ends, so a stack held
// in a local pointer frees its buffers while the context is still there. The stack keeps working
// through &api and must not outlive the fixture.
class GpuStackTest : public testing::Test {
protected:
    GpuStackTest() : api(kGpuApiCuda, {FakeGpuDevice("Stack GPU")}) {
        std::string log;
        api.init(log);
        api.createContext(0, 2);
    }
    ~GpuStackTest() override { api.destroyContext(); }

    // The constructor writes the caller's two regions into first and second, so making another
    // stack overwrites the views of the one before.
    std::unique_ptr<GrowingMemoryStackGPU> makeStack() {
        return std::make_unique<GrowingMemoryStackGPU>(&api, first, second);
    }
    // Both values are offsets from the start of the device buffer, not sizes of the arena. Arena 1
    // runs from 0x400000 to 0x700000, which gives a room of 0x300000.
    uint64_t room(const GrowingMemoryStackGPU& s, int arena) { return s.capacity[arena] - s.used[arena]; }

    FakeGpuApi api;
    DeviceBufferView first, second;
};

TEST_F(GpuStackTest, FreshStackArenas) {
    // The caller picks the shift; the constructor fills in handle and offset but has to leave this
    // value alone.
    first.shift = 2;
    auto s = makeStack();
    ASSERT_EQ(api.count(FakeGpuCall::MallocGPU), 2);
    const GpuDeviceHandle a = api.records(FakeGpuCall::MallocGPU)[0].address;
    const GpuDeviceHandle b = api.records(FakeGpuCall::MallocGPU)[1].address;
    EXPECT_EQ(api.records(FakeGpuCall::MallocGPU)[0].bytes, 8 * MB);
    EXPECT_EQ(first.handle, a);
    EXPECT_EQ(first.offset, 0u);
    EXPECT_EQ(first.shift, 2);
    EXPECT_EQ(second.handle, b);
    EXPECT_EQ(s->blockCount, 3);
    // Arena 0 ends at 0x300000 and its first 0x10000 bytes are the caller's, which leaves
    // 0x2F0000. Arena 2 likewise loses 0x1000 of its 0x580000 bytes.
    EXPECT_EQ(room(*s, 0), 0x2F0000u);
    EXPECT_EQ(room(*s, 1), 0x300000u);
    EXPECT_EQ(room(*s, 2), 0x57F000u);
    EXPECT_EQ(s->blocks[1].buffer, a);
    EXPECT_EQ(totalBlockBytesGPU(*s), 0x300000u + 0x700000u + 0x580000u);
    EXPECT_EQ(topFrameIdGPU(*s), -1);

    // Best fit: the smallest room that holds the piece; pieces are rounded up to 256.
    GpuPiece p1 = allocateGPU(*s, 1), p2 = allocateGPU(*s, 1);
    EXPECT_EQ(p1.buffer, a);
    EXPECT_EQ(p1.offset, 0x10000u);
    EXPECT_EQ(p2.buffer, a);
    EXPECT_EQ(p2.offset, 0x10100u);
    // The two small pieces took 0x200 bytes, so arena 0 has 0x2EFE00 left, just too little. Arena
    // 1 with 0x300000 is a tighter fit than arena 2 with 0x57F000.
    GpuPiece big = allocateGPU(*s, 0x2F0000);  // fits arena 1 only now
    EXPECT_EQ(big.offset, 0x400000u);
    EXPECT_EQ(s->elementCount, 3);
    EXPECT_EQ(s->elementBlocks[2], 1);

    // 6 MB fits no arena: a fourth arena of 8 MB.
    GpuPiece six = allocateGPU(*s, 6 * MB);
    EXPECT_EQ(s->blockCount, 4);
    EXPECT_EQ(s->capacity[3], 8 * MB);
    EXPECT_EQ(six.offset, 0u);
    EXPECT_EQ(six.buffer, api.records(FakeGpuCall::MallocGPU).back().address);

    // The raw pieces belong to no frame: forget them, so that destroying this stack does not
    // use up the once-per-process balance report that another test checks in this process.
    s->elementCount = 0;
}

TEST_F(GpuStackTest, GrowthSteps) {
    auto s = makeStack();
    pushSingleBlockGPU(*s, 6 * MB);  // arena 3, 8 MB
    popBlockGPU(*s);                 // empty, but not below the growth size: kept
    EXPECT_EQ(s->blockCount, 4);
    // Save the handle now, because the 24 MB arena below takes over this entry of blocks.
    const GpuDeviceHandle eight = s->blocks[3].buffer;

    // 20 MB: the empty trailing arena is dropped, growthSize 8 -> 16 -> 24 MB.
    pushSingleBlockGPU(*s, 20 * MB);
    EXPECT_EQ(s->growthSize, 24 * MB);
    EXPECT_EQ(s->blockCount, 4);
    EXPECT_EQ(s->capacity[3], 24 * MB);
    auto frees = api.records(FakeGpuCall::FreeGPU);
    ASSERT_EQ(frees.size(), 1u);
    EXPECT_EQ(frees[0].address, eight);
    EXPECT_EQ(api.records(FakeGpuCall::MallocGPU).back().bytes, 24 * MB);
    popBlockGPU(*s);
    EXPECT_EQ(s->blockCount, 4);  // 24 MB is not below the growth size

    // A larger growth size makes the emptied arena "small": the next pop frees it.
    pushSingleBlockGPU(*s, 1 * MB);  // best fit: arena 0
    // 30 MB rounds up to the next multiple of 8 MB. The 24 MB arena is now below the growth size,
    // but it stays until a pop leaves it empty.
    setGrowthSizeGPU(*s, 30 * MB);
    EXPECT_EQ(s->growthSize, 32 * MB);
    // The first three arenas each have less than 6 MB of room, so this piece lands in the 24 MB
    // arena and the pop empties it again.
    pushSingleBlockGPU(*s, 10 * MB);  // arena 3
    popBlockGPU(*s);
    EXPECT_EQ(s->blockCount, 3);
    // Closes the 1 MB frame in arena 0, so that the stack is destroyed in balance.
    popBlockGPU(*s);

    setGrowthSizeGPU(*s, 8 * MB);
    EXPECT_EQ(s->growthSize, 8 * MB);
    setGrowthSizeGPU(*s, 0);  // a growth size of 0 could never grow
    EXPECT_EQ(s->growthSize, 8 * MB);
    setGrowthSizeGPU(*s, 8 * MB + 1);
    EXPECT_EQ(s->growthSize, 16 * MB);
}

TEST_F(GpuStackTest, FramesAndViews) {
    auto s = makeStack();
    // none starts with handle and offset 7, so the zeros expected below prove that a piece of size
    // 0 has its view cleared.
    DeviceBufferView a{0, 0, 2}, none{7, 7, 2}, c{0, 0, 0};
    EXPECT_EQ(pushBlockListGPU(*s, {{&a, 100}, {&none, 0}, {&c, 300}}), 1);
    EXPECT_EQ(topFrameIdGPU(*s), 1);
    EXPECT_EQ(a.handle, first.handle);
    EXPECT_EQ(a.offset, 0x10000u >> 2);  // offset in elements of the view's shift
    EXPECT_EQ(none.handle, 0u);
    EXPECT_EQ(none.offset, 0u);
    // The 100 bytes of a occupy 256, so c starts 0x100 further on. The piece of size 0 takes
    // neither room nor an element.
    EXPECT_EQ(c.offset, 0x10100u);
    EXPECT_EQ(s->frameElements[0], 2);

    uint64_t sizes[2] = {256, 512};
    DeviceBufferView views[2] = {{0, 0, 1}, {0, 0, 1}};
    pushBlockArrayGPU(*s, 2, sizes, views);
    EXPECT_EQ(topFrameIdGPU(*s), 2);
    // The 300 bytes of c round up to 512, so the next free byte is 0x10100 + 0x200 = 0x10300,
    // which a view with shift 1 stores as 0x8180.
    EXPECT_EQ(views[0].offset, 0x10300u >> 1);
    EXPECT_EQ(views[1].offset, 0x10400u >> 1);
    popBlockGPU(*s);
    EXPECT_EQ(topFrameIdGPU(*s), 1);
    popBlockGPU(*s);
    EXPECT_EQ(topFrameIdGPU(*s), -1);
    EXPECT_EQ(s->used[0], 0x10000u);
    pushSingleBlockGPU(*s, 1);
    EXPECT_EQ(topFrameIdGPU(*s), 3);  // identifiers are never reused
    popBlockGPU(*s);
}

TEST_F(GpuStackTest, FailedPushUndoesItsFrame) {
    auto s = makeStack();
    pushSingleBlockGPU(*s, 1000);
    const int64_t frames = s->frameCount, elements = s->elementCount;
    const uint64_t used0 = s->used[0];
    DeviceBufferView a{0, 0, 0}, b{0, 0, 0}, c{0, 0, 0};
    // The count runs from this call on: the constructor's two mallocs are past, so the very next
    // one fails.
    api.failCall(FakeGpuCall::MallocGPU, 1);  // the 6 MB piece needs a new arena
    EXPECT_THROW(pushBlockListGPU(*s, {{&a, 4096}, {&b, 6 * MB}, {&c, 16}}), GPUError);
    // Piece a comes before the failing one in the list, so its bytes, its element and the new
    // frame must all be gone again, and its view must not point at memory the stack considers
    // free.
    EXPECT_EQ(s->frameCount, frames);
    EXPECT_EQ(s->elementCount, elements);
    EXPECT_EQ(s->used[0], used0);
    EXPECT_EQ(a.handle, 0u);
    EXPECT_EQ(topFrameIdGPU(*s), 1);
    // The stack goes on working.
    EXPECT_EQ(pushBlockListGPU(*s, {{&a, 4096}, {&b, 6 * MB}}), 3);
    popBlockGPU(*s);
    popBlockGPU(*s);
}

// C++ runs no destructor for an object whose constructor throws, so the constructor itself has to
// free the first buffer before the error leaves it.
TEST_F(GpuStackTest, ConstructorFreesFirstBufferWhenSecondFails) {
    api.failCall(FakeGpuCall::MallocGPU, 2);
    EXPECT_THROW(makeStack(), GPUError);
    EXPECT_EQ(api.liveDeviceBlocks(), 0u);
}

TEST_F(GpuStackTest, DestructorFreesEveryBufferOnce) {
    {
        auto s = makeStack();
        // The growth size steps from 8 to 16 MB to hold 10 MB. That makes four arenas but three
        // buffers, since arenas 0 and 1 share one, and freeing per arena would release that one
        // twice.
        pushSingleBlockGPU(*s, 10 * MB);
        popBlockGPU(*s);
        EXPECT_EQ(api.liveDeviceBlocks(), 3u);
    }
    EXPECT_EQ(api.liveDeviceBlocks(), 0u);
    EXPECT_EQ(api.count(FakeGpuCall::FreeGPU), 3);  // A once, B, and the 16 MB arena
    EXPECT_EQ(api.invalidAccesses(), 0);
}

TEST_F(GpuStackTest, ImbalanceAndOpenFramesAreReported) {
    testing::internal::CaptureStderr();
    {
        auto s = makeStack();
        // No frame is open yet. The balance of 2 expected below shows that this pop did not push
        // the frame count below zero.
        popBlockGPU(*s);
        pushSingleBlockGPU(*s, 64);
        pushSingleBlockGPU(*s, 64);
    }
    {
        // This stack also dies with a frame open, but the stack above has already used the report.
        auto s = makeStack();
        pushSingleBlockGPU(*s, 64);
    }
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("GPU stack imbalance"), std::string::npos) << err;
    size_t balance = err.find("Line: 762 Func: ~GrowingMemoryStackGPU\nError: Balance: 2");
    EXPECT_NE(balance, std::string::npos) << err;
    // "Balance:" begins 46 characters into the text matched above, so a search from 50 on skips
    // that one and finds only a second report.
    EXPECT_EQ(err.find("Balance:", balance + 50), std::string::npos) << err;  // once per process
    EXPECT_EQ(api.liveDeviceBlocks(), 0u);
}

// EXPECT_EXIT runs its statement in a child process, so neither the exit with code 3 nor the
// frames left open there reach the other tests.
TEST_F(GpuStackTest, LimitsAreFatal) {
    // Empty lists open frames without taking elements or arena room, so only the frame table can
    // run out.
    EXPECT_EXIT(
        {
            auto s = makeStack();
            for (int i = 0; i <= kGpuStackFrames; ++i) pushBlockListGPU(*s, {});
        },
        testing::ExitedWithCode(3), "GPU Memory frames overflow!");
    // allocateGPU adds an element without opening a frame, which keeps the frame limit out of the
    // way.
    EXPECT_EXIT(
        {
            auto s = makeStack();
            for (int i = 0; i <= kGpuStackElements; ++i) allocateGPU(*s, 1);
        },
        testing::ExitedWithCode(3), "GPU Memory elements overflow!");
    // 8 MB is too much for the three starting arenas and fills a new arena completely, so each
    // call needs another arena.
    EXPECT_EXIT(
        {
            auto s = makeStack();
            for (int i = 0; i < kGpuStackArenas; ++i) allocateGPU(*s, 8 * MB);
        },
        testing::ExitedWithCode(3), "GPU Memory blocks overflow!");
}

// Random frames of pieces against a model: the pieces of open frames never overlap each
// other or the two regions the caller owns, each lies inside its device buffer, and
// contents written through the fake device survive every later push and pop.
TEST_F(GpuStackTest, RandomFramesAgainstModel) {
    // size is the size asked for, not the one rounded up to 256, so fills and overlap checks cover
    // just the bytes a caller may use.
    struct Piece {
        GpuDeviceHandle buffer;
        uint64_t offset, size;
        uint8_t fill;
    };
    std::mt19937 rng(99);
    auto s = makeStack();
    std::vector<std::vector<Piece>> model;
    // Arenas 0 to 2 come from the constructor and must return to these offsets once all frames are
    // popped.
    const std::vector<uint64_t> initialUsed(s->used, s->used + 3);
    uint8_t nextFill = 1;
    auto randomSize = [&]() -> uint64_t {
        switch (rng() % 10) {
            case 0: return 0;
            // 4 to 13 MB: pieces of 6 MB and more fit none of the starting arenas and force
            // growth.
            case 1: return (4 + rng() % 10) * MB;
            case 2: return 256 * (1 + rng() % 4);
            default: return 1 + rng() % 200000;
        }
    };
    for (int step = 0; step < 1500; ++step) {
        if (model.empty() || (rng() % 2 == 0 && model.size() < 40)) {
            DeviceBufferView v[3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
            uint64_t sz[3] = {randomSize(), randomSize(), randomSize()};
            const int n = 1 + static_cast<int>(rng() % 3);
            int64_t before = s->elementCount;
            // A single piece of size 0 goes through the array push, whose cleared view is checked
            // below.
            if (n == 1 && sz[0] > 0) {
                GpuPiece p = pushSingleBlockGPU(*s, sz[0]);
                v[0] = {p.buffer, p.offset, 0};
            } else {
                pushBlockArrayGPU(*s, n, sz, v);
            }
            std::vector<Piece> frame;
            for (int k = 0; k < n; ++k) {
                if (sz[k] == 0) {
                    EXPECT_EQ(v[k].handle, 0u);
                    continue;
                }
                Piece p{v[k].handle, v[k].offset, sz[k], nextFill++};
                // The byte wraps from 255 to 0 and is moved on to 1, so no piece is filled with 0.
                if (nextFill == 0) nextFill = 1;
                uint8_t* host = api.hostAddress(p.buffer, p.offset, p.size);
                ASSERT_NE(host, nullptr) << "step " << step;
                std::memset(host, p.fill, p.size);
                frame.push_back(p);
            }
            EXPECT_EQ(s->elementCount - before, static_cast<int64_t>(frame.size()));
            model.push_back(frame);
        } else {
            popBlockGPU(*s);
            model.pop_back();
        }
        ASSERT_EQ(s->frameCount, static_cast<int64_t>(model.size()));

        std::vector<Piece> live = {{first.handle, 0, 0x10000, 0}, {second.handle, 0, 0x1000, 0}};
        for (const auto& f : model) live.insert(live.end(), f.begin(), f.end());
        // After sorting by buffer and offset it is enough to compare neighbours: if each piece
        // starts at or after the end of the one before it, no two in that buffer overlap.
        std::sort(live.begin(), live.end(), [](const Piece& x, const Piece& y) {
            return x.buffer != y.buffer ? x.buffer < y.buffer : x.offset < y.offset;
        });
        for (size_t i = 1; i < live.size(); ++i) {
            if (live[i].buffer == live[i - 1].buffer) {
                ASSERT_GE(live[i].offset, live[i - 1].offset + live[i - 1].size) << "overlap at step " << step;
            }
        }
        for (const auto& f : model)
            for (const Piece& p : f) {
                // The first, middle and last byte stand for the whole piece; for a size of 1 all
                // three are the same byte.
                const uint8_t* host = api.hostAddress(p.buffer, p.offset, p.size);
                ASSERT_EQ(host[0], p.fill);
                ASSERT_EQ(host[p.size / 2], p.fill);
                ASSERT_EQ(host[p.size - 1], p.fill);
            }
    }
    while (!model.empty()) {
        popBlockGPU(*s);
        model.pop_back();
    }
    EXPECT_EQ(s->elementCount, 0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(s->used[i], initialUsed[i]);
    // With no frame open, the trim has to drop every arena added by growth and keep the
    // constructor's three.
    trimFreeBlocksGPU(*s);
    EXPECT_EQ(s->blockCount, 3);
    EXPECT_EQ(api.invalidAccesses(), 0);
}

}  // namespace
}  // namespace orvo
