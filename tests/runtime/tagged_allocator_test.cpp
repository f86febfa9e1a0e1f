/*
 * Checks memory blocks that carry a 24-byte header just below the address handed out. The tests
 * read that header raw to see where a block came from, its size, its underlying start and which
 * GPU apis locked it. Plain blocks lie on 128-byte boundaries; with an api loaded, pinned blocks
 * lie on page boundaries and are locked and unlocked through fake apis. The tag decides what a
 * failed request does: kTagMayFail gives null, while the other tags used here end the process.
 */
#include "runtime/tagged_allocator.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "runtime/tagged_buffer.h"
#include "support/fake_gpu_api.h"

namespace orvo {
namespace {

using test::FakeGpuApi;
using test::FakeGpuCall;
using test::ScopedGpuApiEntry;

constexpr uint32_t kTag = 0xA110CA7Eu;

uintptr_t addr(const void* p) { return reinterpret_cast<uintptr_t>(p); }

// The 24 header bytes below a block, read at their fixed positions.
struct RawHeader {
    // Not an overlay of the memory: readHeader copies each field from its own offset, whatever
    // padding this struct has.
    int32_t kind;
    uint8_t cuda, opencl;
    int64_t size;
    uintptr_t raw;
};
RawHeader readHeader(const void* block) {
    const uint8_t* b = static_cast<const uint8_t*>(block);
    RawHeader h;
    std::memcpy(&h.kind, b - 24, 4);
    h.cuda = b[-20];
    h.opencl = b[-19];
    std::memcpy(&h.size, b - 16, 8);
    std::memcpy(&h.raw, b - 8, 8);
    return h;
}

TEST(TaggedAllocator, HeaderAndAlignment) {
    for (int64_t size : {int64_t{0}, int64_t{1}, int64_t{127}, int64_t{128}, int64_t{1000}, int64_t{65537}}) {
        for (int repeat = 0; repeat < 8; ++repeat) {
            void* p = mallocTagged(size, kTag);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(addr(p) % 128, 0u);
            RawHeader h = readHeader(p);
            EXPECT_EQ(h.kind, kBlockFromHeap);
            EXPECT_EQ(h.cuda, 0);
            EXPECT_EQ(h.opencl, 0);
            EXPECT_EQ(h.size, size);
            // The header takes 24 bytes and alignment up to 127 more. A raw address 104 past a
            // 128-byte boundary gives a distance of 24, one at 105 gives 151.
            EXPECT_GE(addr(p) - h.raw, 24u);
            EXPECT_LE(addr(p) - h.raw, 151u);
            std::memset(p, 0xAB, static_cast<size_t>(size));  // the whole block is usable
            freeTagged(p);
        }
    }
}

TEST(TaggedAllocator, HeapAndSystemThreshold) {
    // The switch to system memory goes by the size requested, not by the size with the header
    // added.
    void* heap = mallocTagged(3999999, kTag);
    void* system = mallocTagged(4000000, kTag);
    ASSERT_NE(heap, nullptr);
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(readHeader(heap).kind, kBlockFromHeap);
    EXPECT_EQ(readHeader(system).kind, kBlockFromSystem);
    EXPECT_EQ(readHeader(system).raw % 4096, 0u);  // straight from the system's pages
    // The raw start is page-aligned, so the 24 header bytes round up to the first 128-byte
    // boundary.
    EXPECT_EQ(addr(system) - readHeader(system).raw, 128u);
    std::memset(system, 1, 4000000);
    freeTagged(heap);
    freeTagged(system);
    freeTagged(nullptr);
}

TEST(TaggedAllocator, RefusedSizes) {
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    EXPECT_EQ(mallocTagged(-1, kTagMayFail), nullptr);
    EXPECT_EQ(mallocTagged(kMax - 100, kTagMayFail), nullptr);  // size + 152 would overflow
    EXPECT_EQ(mallocTagged(int64_t{1} << 48, kTagMayFail), nullptr);  // beyond any address space
    EXPECT_EQ(mallocPinned(-5, kTagMayFail), nullptr);
    // Without kTagMayFail a refused size ends the process with code 3.
    EXPECT_EXIT(mallocTagged(-1, kTag), testing::ExitedWithCode(3), "Assertion failed");
    EXPECT_EXIT(mallocTagged(kMax, kTag), testing::ExitedWithCode(3), "Assertion failed");
}

TEST(TaggedAllocator, OutOfMemoryIsReportedThreeTimesThenFatal) {
    // Three reporting boxes with a retry after each, then the fatal one: four texts.
    auto fourReports = [](const std::string& err) {
        // The byte count is 2 to the power 48, the size requested below, and the tag appears in
        // lower-case hex.
        const std::string text =
            "[Error]\nLine: 283 Func: Malloc\nError: Orvo Bench (64 bit) cannot get free memory block from the "
            "operating system (or plug-in host).\n(281474976710656-byte memory block is requested from: 95fc21f5)"
            "\n\nPlease make more memory available for application and retry.\nID1: 0x0 ID2: 0x0";
        int n = 0;
        // Searching on from at + 1 finds each further occurrence; more or fewer than four fails.
        for (size_t at = err.find(text); at != std::string::npos; at = err.find(text, at + 1)) ++n;
        return n == 4;
    };
    EXPECT_EXIT(mallocTagged(int64_t{1} << 48, 0x95FC21F5u), testing::ExitedWithCode(3),
                testing::Truly(fourReports));
}

TEST(TaggedAllocator, PinnedWithoutGpuIsPlain) {
    // Entries 0 and 1 are null, so there is no api to lock with, and the size gets no page
    // padding.
    ScopedGpuApiEntry none0(0, nullptr), none1(1, nullptr);
    void* p = mallocPinned(5000, kTag);
    RawHeader h = readHeader(p);
    EXPECT_EQ(addr(p) % 128, 0u);
    EXPECT_LE(addr(p) - h.raw, 151u);  // laid out as mallocTagged, not on a page boundary
    EXPECT_EQ(h.size, 5000);
    freeTagged(p);
}

TEST(TaggedAllocator, PinnedBlocksAreLockedWithEveryLoadedApi) {
    FakeGpuApi cuda(kGpuApiCuda), opencl(kGpuApiOpenCL);
    opencl.setPinAccepted(false);  // a refusal leaves the block unlocked for that api
    ScopedGpuApiEntry e0(0, &cuda), e1(1, &opencl);
    for (int64_t size : {int64_t{1}, int64_t{4096}, int64_t{10000}, int64_t{5000000}}) {
        void* p = mallocPinned(size, kTag);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(addr(p) % 4096, 0u);
        RawHeader h = readHeader(p);
        EXPECT_EQ(h.cuda, 1);
        EXPECT_EQ(h.opencl, 0);
        // With an api loaded, 8,192 bytes are added and the header keeps the enlarged size. The
        // heap threshold applies to it too: 5,000,000 bytes go to the system, the other sizes stay
        // on the heap.
        EXPECT_EQ(h.size, size + 8192);
        EXPECT_EQ(h.kind, size + 8192 <= 3999999 ? kBlockFromHeap : kBlockFromSystem);
        // The locked length is whole pages: 1 and 4,096 bytes lock 4,096, and 10,000 lock 12,288.
        const uint64_t locked = (static_cast<uint64_t>(size) + 4095) / 4096 * 4096;
        auto pins = cuda.records(FakeGpuCall::PinMemory);
        ASSERT_FALSE(pins.empty());
        EXPECT_EQ(pins.back().address, addr(p));
        EXPECT_EQ(pins.back().bytes, locked);
        EXPECT_EQ(opencl.records(FakeGpuCall::PinMemory).back().bytes, locked);
        // The rounded-up range has to end inside the allocation, or pinning would reach memory
        // outside the block.
        EXPECT_LE(addr(p) + locked, h.raw + static_cast<uintptr_t>(h.size) + 152);
        std::memset(p, 3, static_cast<size_t>(size));
        freeTagged(p);
        EXPECT_EQ(cuda.pinnedHostBlocks(), 0u);
    }
    EXPECT_EQ(cuda.count(FakeGpuCall::UnpinMemory), 4);
    EXPECT_EQ(opencl.count(FakeGpuCall::UnpinMemory), 0);  // never locked there
    EXPECT_EQ(cuda.invalidAccesses(), 0);
    EXPECT_EQ(mallocPinned(int64_t{1} << 48, kTagMayFail), nullptr);
}

TEST(TaggedAllocator, ThreadsAllocateAndPinAtOnce) {
    FakeGpuApi cuda(kGpuApiCuda);
    ScopedGpuApiEntry e0(0, &cuda), e1(1, nullptr);
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 100; ++i) {
                // Thirteen sizes from 1,000 to 12,964 bytes mix across the threads; 6 threads with
                // 100 rounds make the 600 locks and unlocks below.
                const int64_t size = 1000 + 997 * ((t * 100 + i) % 13);
                void* plain = mallocTagged(size, kTag);
                void* pinned = mallocPinned(size, kTag);
                std::memset(plain, t, static_cast<size_t>(size));
                std::memset(pinned, t, static_cast<size_t>(size));
                freeTagged(pinned);
                freeTagged(plain);
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(cuda.count(FakeGpuCall::PinMemory), 600);
    EXPECT_EQ(cuda.count(FakeGpuCall::UnpinMemory), 600);
    EXPECT_EQ(cuda.pinnedHostBlocks(), 0u);
    EXPECT_EQ(cuda.invalidAccesses(), 0);
}

TEST(TaggedAllocator, StandardAllocatorIsTheTaggedAllocator) {
    BaseAllocator& a = standardAllocator();
    void* p = a.allocate(300, kTag);
    EXPECT_EQ(readHeader(p).size, 300);
    a.free(p);
}

TEST(TaggedBuffer, AssignReleaseAndMove) {
    TaggedBuffer source, target;
    const char text[] = "tagged bytes";
    // The buffer takes a block from mallocTagged; its size of 13 includes the closing zero.
    source.data = static_cast<uint8_t*>(mallocTagged(sizeof text, kTag));
    source.size = sizeof text;
    std::memcpy(source.data, text, sizeof text);

    assignTaggedBuffer(target, source);
    ASSERT_NE(target.data, nullptr);
    // A different address with equal bytes: the target holds a copy.
    EXPECT_NE(target.data, source.data);
    EXPECT_EQ(target.size, source.size);
    EXPECT_EQ(std::memcmp(target.data, text, sizeof text), 0);
    assignTaggedBuffer(target, target);  // assigning a buffer to itself keeps its bytes
    EXPECT_EQ(std::memcmp(target.data, text, sizeof text), 0);

    TaggedBuffer empty;
    // An empty source clears the target instead of leaving its old bytes.
    assignTaggedBuffer(target, empty);
    EXPECT_EQ(target.data, nullptr);
    EXPECT_EQ(target.size, 0);

    TaggedBuffer moved(std::move(source));
    // The move empties the source, so the block is not held by two buffers.
    EXPECT_EQ(source.data, nullptr);
    EXPECT_EQ(moved.size, static_cast<int64_t>(sizeof text));
    releaseTaggedBuffer(moved);
    EXPECT_EQ(moved.data, nullptr);
    EXPECT_EQ(moved.size, 0);
}

}  // namespace
}  // namespace orvo
