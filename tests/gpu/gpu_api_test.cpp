/*
 * Drives the GPU api through a fake driver whose devices are described by the test, so labels,
 * contexts, memory, transfers, streams and callbacks can be checked by exact value. The helpers
 * return an api after init and read a label as a string. Tests that touch device memory or streams
 * first make a context current on the calling thread, then act through the api or the free
 * transfer functions and read the outcome from the fake's counters and its host view of device
 * blocks. Broken preconditions end the process with code 3 and need death tests, while a refused
 * copy or stream throws GPUError.
 */
#include "gpu/gpu_api.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "gpu/gpu_error.h"
#include "gpu/gpu_transfer.h"
#include "support/fake_gpu_api.h"

namespace orvo {
namespace {

using test::FakeGpuApi;
using test::FakeGpuCall;
using test::FakeGpuDevice;
using test::ScopedGpuContext;

// Runs init before handing the api out, so callers can read deviceInfo at once; the text init
// writes is dropped. Devices keep their list order, which the indices in the tests rely on.
std::unique_ptr<FakeGpuApi> initialisedApi(std::vector<FakeGpuDevice> devices, int kind = kGpuApiCuda) {
    auto api = std::make_unique<FakeGpuApi>(kind, std::move(devices));
    std::string log;
    api->init(log);
    return api;
}

// The buffer is uninitialised, so deviceLabel has to write a terminating zero within
// kDeviceLabelSize characters, or the conversion to std::string would read past the array.
std::string label(GPUApi& api, uint8_t index, int kind) {
    char out[kDeviceLabelSize];
    api.deviceLabel(index, out, kind);
    return out;
}

TEST(GpuDeviceLabels, EqualNamesAreNumbered) {
    auto api = initialisedApi({FakeGpuDevice("X"), FakeGpuDevice("X"), FakeGpuDevice("Y"), FakeGpuDevice("", ""),
                               FakeGpuDevice("", "Board"), FakeGpuDevice("Board")});
    EXPECT_EQ(api->deviceInfo(0).label, "X #1");
    EXPECT_EQ(api->deviceInfo(1).label, "X #2");
    EXPECT_EQ(api->deviceInfo(2).label, "Y");
    // With both names empty the label is built from the api's name and the zero-based index.
    EXPECT_EQ(api->deviceInfo(3).label, "CUDA device 3");
    // The display name falls back to the alternative name, and is compared as such.
    EXPECT_EQ(api->deviceInfo(4).label, "Board #1");
    EXPECT_EQ(api->deviceInfo(5).label, "Board #2");
}

TEST(GpuDeviceLabels, LongNamesAreCutToFitTheNumber) {
    std::string longName(200, 'n');
    auto api = initialisedApi({FakeGpuDevice(longName), FakeGpuDevice(longName)}, kGpuApiOpenCL);
    const std::string& l = api->deviceInfo(1).label;
    EXPECT_EQ(l.size(), 127u);
    // The suffix " #2" takes 3 characters, so 124 of the 200 name characters are kept and the
    // label ends at 127. Cutting the name to 127 first and then appending would give 130.
    EXPECT_EQ(l, std::string(124, 'n') + " #2");
    EXPECT_EQ(api->deviceInfo(0).name.size(), 127u);  // names themselves are cut at 127
}

TEST(GpuDeviceLabels, LabelKinds) {
    auto api = initialisedApi({FakeGpuDevice("Name", "Alt"), FakeGpuDevice("", "Alt"), FakeGpuDevice("Solo", ""),
                               FakeGpuDevice("", "")},
                              kGpuApiOpenCL);
    struct Case {
        uint8_t index;
        int kind;
        const char* expected;
    };
    // Kind 0 takes the main name alone, so device 1 gets the generic text. Kind 1 prefers the
    // alternative name and falls back to the main one (device 2 gives "Solo"); kind 2 does the
    // reverse (device 1 gives "Alt"). Kind 7 yields the generic text even though device 0 has both
    // names.
    const Case cases[] = {
        {0, 0, "Name"}, {0, 1, "Alt"}, {0, 2, "Name"}, {0, 7, "OpenCL device 0"},
        {1, 0, "OpenCL device 1"}, {1, 1, "Alt"}, {1, 2, "Alt"},
        {2, 1, "Solo"}, {3, 0, "OpenCL device 3"}, {3, 1, "OpenCL device 3"}, {3, 2, "OpenCL device 3"},
    };
    // The index is widened to int because a uint8_t would be printed as a character.
    for (const Case& c : cases) EXPECT_EQ(label(*api, c.index, c.kind), c.expected) << int(c.index) << "/" << c.kind;
    EXPECT_EXIT(label(*api, 4, 0), testing::ExitedWithCode(3), "Assertion failed");
}

TEST(GpuTestDevice, BaseTexts) {
    FakeGpuDevice plain("Card"), named("Card", "Board"), unknown("Other"), limited("Small");
    // All bits set means the free amount is unknown, and the expected text then stops after "4096
    // MB total". The fields must be set before the api is built, since the device list takes
    // copies.
    unknown.availableBytes = ~uint64_t{0};
    limited.totalBytes = uint64_t{3} << 30;
    limited.availableBytes = uint64_t{1} << 30;
    limited.limitedTo32Bit = true;
    auto api = initialisedApi({plain, named, unknown, limited, FakeGpuDevice("Broken")});
    struct Case {
        uint8_t index;
        const char* expected;
    };
    // Texts count GPUs from 1 while the api counts from 0, so index 0 reads "GPU 1". The sizes are
    // bytes shifted down to MB: 3 << 30 bytes give 3072 MB.
    const Case cases[] = {
        {0, "Checking CUDA GPU 1:\nGPU device name is: Card\n4096 MB total (3072 MB available during initialization)\n"},
        {1, "Checking CUDA GPU 2:\nGPU device name is: Card (Board)\n4096 MB total (3072 MB available during initialization)\n"},
        {2, "Checking CUDA GPU 3:\nGPU device name is: Other\n4096 MB total\n"},
        {3, "Checking CUDA GPU 4:\nGPU device name is: Small\n3072 MB total (1024 MB available during initialization, "
            "limited to 2048 MB in 32-bit mode)\n"},
    };
    for (const Case& c : cases) {
        std::string log;
        EXPECT_TRUE(api->testDevice(c.index, "/tmp", log));
        EXPECT_EQ(log, c.expected);
    }
    // Armed after the loop so that the four good devices are done first. The failing test returns
    // false but keeps the header and name lines already written to the log.
    api->failCall(FakeGpuCall::GetDeviceMemory, 1);
    std::string log;
    EXPECT_FALSE(api->testDevice(4, "/tmp", log));
    EXPECT_EQ(log, "Checking CUDA GPU 5:\nGPU device name is: Broken\nCould not determine the amount of GPU memory\n");
}

TEST(GpuThreadData, ContextsBelongToTheirThreads) {
    auto api = initialisedApi({FakeGpuDevice("A"), FakeGpuDevice("B")});
    EXPECT_EQ(api->currentThreadData(), nullptr);
    api->createContext(1, 7);
    GPUApi::BaseThreadData* mine = api->currentThreadData();
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(mine->deviceIndex, 1);
    EXPECT_EQ(mine->slotIndex, 7);
    EXPECT_EQ(api->currentDeviceIndex(), 1);

    // Another thread has none of its own, makes one, and parks it for this thread.
    GpuNativeContext parked = nullptr;
    std::thread other([&] {
        EXPECT_EQ(api->currentThreadData(), nullptr);
        api->createContext(0, 3);
        // Given a pointer, releaseContext hands the context to the caller. Given null, as further
        // down, the api keeps it parked until releaseParkedContexts destroys it.
        api->releaseContext(&parked);
        EXPECT_EQ(api->currentThreadData(), nullptr);
    });
    // The join orders the other thread's write to parked before the reads below.
    other.join();
    ASSERT_NE(parked, nullptr);
    EXPECT_EQ(api->threadDataCount(), 2);

    api->releaseContext(nullptr);
    EXPECT_EQ(api->currentThreadData(), nullptr);
    // The context was created by the other thread for device 0 and becomes current here, so the
    // device index changes from 1 to 0: a context is not tied to its creating thread.
    api->acquireContext(parked);
    EXPECT_EQ(api->currentDeviceIndex(), 0);
    api->destroyContext();
    EXPECT_EQ(api->threadDataCount(), 1);

    api->releaseParkedContexts();  // the one parked by this thread
    EXPECT_EQ(api->threadDataCount(), 0);
    // One context went through destroyContext and the other through releaseParkedContexts,
    // matching the thread data count going from 2 to 1 to 0.
    EXPECT_EQ(api->count(FakeGpuCall::DestroyContext), 2);
}

TEST(GpuThreadData, OperationsWithoutAContextAreFatal) {
    auto api = initialisedApi({FakeGpuDevice("A")});
    // EXPECT_EXIT runs its statement in a child process, so the parent's api is unchanged and can
    // be used again after each of these fatal calls.
    EXPECT_EXIT(api->mallocGPU(16), testing::ExitedWithCode(3), "Assertion failed");
    EXPECT_EXIT(api->acquireStream(), testing::ExitedWithCode(3), "Assertion failed");
    EXPECT_EXIT(api->acquireContext(nullptr), testing::ExitedWithCode(3), "Assertion failed");
    api->createContext(0, 0);
    api->releaseContext(nullptr);  // released: the thread has no thread data any more
    EXPECT_EQ(api->currentThreadData(), nullptr);
    EXPECT_EXIT(api->currentStream(), testing::ExitedWithCode(3), "Assertion failed");
    api->releaseParkedContexts();
    ScopedGpuContext context(*api);
    EXPECT_EXIT(api->createContext(0, 0), testing::ExitedWithCode(3), "Assertion failed");  // already has one
    EXPECT_EXIT(api->deviceInfo(1), testing::ExitedWithCode(3), "Assertion failed");
}

TEST(GpuDeviceMemory, AllocationSizesAndIdentity) {
    auto api = initialisedApi({FakeGpuDevice("A")});
    ScopedGpuContext context(*api);
    EXPECT_EQ(api->mallocGPU(0), 0u);
    EXPECT_EQ(api->count(FakeGpuCall::MallocGPU), 0);  // no native call
    GpuDeviceHandle h = api->mallocGPU(1);
    ASSERT_NE(h, 0u);
    // A request for 1 byte reaches the driver as 16, which is why a 16-byte range is addressable
    // and a 17-byte one gives null.
    EXPECT_EQ(api->records(FakeGpuCall::MallocGPU).at(0).bytes, 16u);
    EXPECT_NE(api->hostAddress(h, 0, 16), nullptr);
    EXPECT_EQ(api->hostAddress(h, 0, 17), nullptr);
    api->freeGPU(0);  // ignored
    api->freeGPU(h);
    EXPECT_EQ(api->liveDeviceBlocks(), 0u);
    EXPECT_EQ(api->deviceIndexOf(0x1000), 0);
    EXPECT_EQ(api->deviceIndexOf(0xBAD), kNoDevice);
}

TEST(GpuTransfers, ViewsBecomeHandleAndByteOffset) {
    auto api = initialisedApi({FakeGpuDevice("A")});
    ScopedGpuContext context(*api);
    // A view holds a handle, an offset in elements and the element size as a power of two. The
    // byte offset is offset << shift: 10 << 2 = 40, 7 << 0 = 7, 8 << 3 = 64.
    GpuDeviceHandle a = api->mallocGPU(4096), b = api->mallocGPU(4096);
    std::vector<uint8_t> host(256);
    // The 256 bytes hold 256 different values, so data copied from or to a wrong place cannot
    // match by accident.
    std::iota(host.begin(), host.end(), 0);

    DeviceBufferView floats{a, 10, 2};  // element 10 of a float buffer: byte 40
    transferHtoD(*api, host.data(), floats, 100);
    EXPECT_EQ(std::memcmp(api->hostAddress(a, 40, 100), host.data(), 100), 0);

    DeviceBufferView bytes{b, 7, 0};
    transferDtoD(*api, floats, bytes, 100);
    std::vector<uint8_t> back(100);
    transferDtoH(*api, DeviceBufferView{b, 7, 0}, back.data(), 100);
    EXPECT_EQ(std::memcmp(back.data(), host.data(), 100), 0);

    // 2-D: a 3x4 rectangle from (2, 1) of a 16-pitch host image to (1, 2) of a 32-pitch
    // device image at byte offset 64 (element 8 of 8-byte elements).
    DeviceBufferView image{a, 8, 3};
    // Both sides take x, y and pitch, followed by the shared width and height. The first byte
    // moves from host 1 * 16 + 2 = 18 to device byte 64 + 2 * 32 + 1 = 129.
    transferHtoDRect(*api, host.data(), 2, 1, 16, image, 1, 2, 32, 3, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(*api->hostAddress(a, 64 + (2 + y) * 32 + 1 + x, 1), host[(1 + y) * 16 + 2 + x]);
    DeviceBufferView copy{b, 0, 0};
    // A pitch equal to the width of 3 packs the four rows into 12 adjacent bytes, which the last
    // copy brings back to the host.
    transferDtoDRect(*api, image, 1, 2, 32, copy, 0, 0, 3, 3, 4);
    std::vector<uint8_t> rect(12, 0);
    transferDtoHRect(*api, copy, 0, 0, 3, rect.data(), 0, 0, 3, 3, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(rect[y * 3 + x], host[(1 + y) * 16 + 2 + x]);

    // A copy past the end of a block is refused like a driver would.
    EXPECT_THROW(transferHtoD(*api, host.data(), DeviceBufferView{a, 4000, 0}, 200), GPUError);
    // 4000 + 200 exceeds the 4096-byte block. A count of exactly 1 also shows that the transfers
    // above stayed within their blocks.
    EXPECT_EQ(api->invalidAccesses(), 1);
    api->freeGPU(a);
    api->freeGPU(b);
}

TEST(GpuStreams, ThirtyThirdStreamIsRefused) {
    auto api = initialisedApi({FakeGpuDevice("A")});
    ScopedGpuContext context(*api);
    // None of the streams is released, so 32 are in use when the next one is requested.
    for (int i = 0; i < 32; ++i) api->acquireStream();
    try {
        api->acquireStream();
        FAIL() << "no error";
    } catch (const GPUError& e) {
        EXPECT_EQ(e.kind, gekTooManyStreams);
        EXPECT_STREQ(e.operation, "acquireStream");
    }
}

TEST(GpuHostCallback, RecordLayoutAndRun) {
    auto api = initialisedApi({FakeGpuDevice("A")});
    ScopedGpuContext context(*api);
    struct Mark : GPUHostCallback {
        int runs = 0;
    } mark;
    // The lambda captures nothing and finds its state through the record pointer. The downcast is
    // valid because both records given to createEvent in this test are Mark objects.
    mark.function = [](int32_t status, GPUHostCallback* record) {
        EXPECT_EQ(status, 0);
        static_cast<Mark*>(record)->runs++;
    };
    // Without deferral the callback has run by the time createEvent returns. Pending stays 1
    // afterwards, so completion must be read from done.
    GpuEvent e = api->createEvent(&mark, 1);
    EXPECT_EQ(mark.pending.load(), 1);
    EXPECT_EQ(mark.done.load(), 1);
    EXPECT_EQ(mark.runs, 1);
    api->destroyEvent(&e);
    EXPECT_EQ(e, nullptr);
    // These two flags must stay the first bytes of the record; a member placed before them would
    // break the layout.
    const auto* bytes = reinterpret_cast<const uint8_t*>(&mark);
    EXPECT_EQ(bytes[0], 1);  // pending flag: the first byte
    EXPECT_EQ(bytes[1], 1);  // done flag: the second byte

    // Deferred: queued behind the event, run later on another thread.
    Mark later;
    later.function = mark.function;
    api->deferHostCallbacks(true);
    GpuEvent e2 = api->createEvent(&later, 0);
    EXPECT_EQ(later.pending.load(), 1);
    EXPECT_EQ(later.done.load(), 0);
    // runHostCallbacks returns how many callbacks it ran. Until it has run, later must stay alive,
    // because the queue refers to it by address.
    std::thread driver([&] { EXPECT_EQ(api->runHostCallbacks(), 1); });
    driver.join();
    EXPECT_EQ(later.done.load(), 1);
    EXPECT_EQ(later.runs, 1);
    api->destroyEvent(&e2);
}

}  // namespace
}  // namespace orvo
