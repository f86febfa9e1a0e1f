#pragma once
// An in-process GPUApi for tests: device memory lives in host memory, every device
// allocation, free, pin and unpin (and the other operations) is recorded, and any call can
// be made to fail with a GPUError on demand. It behaves like a back end towards its users:
// thread data per calling thread, allocation statistics, only-logged failures of releases.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "gpu/gpu_api.h"

namespace orvo::test {

enum class FakeGpuCall {
    Any,  // for failure injection: counts every recorded call
    MemcpyHtoD,
    MemcpyHtoDRect,
    MemcpyDtoH,
    MemcpyDtoHRect,
    MemcpyDtoD,
    MemcpyDtoDRect,
    GetDeviceMemory,
    CreateContext,
    AdoptContext,
    AcquireContext,
    DestroyContext,
    ReleaseContext,
    AcquireStream,
    ReleaseStream,
    FlushStream,
    CreateEvent,
    DestroyEvent,
    WaitEvent,
    Synchronize,
    MallocGPU,
    FreeGPU,
    PinMemory,
    UnpinMemory,
};

const char* fakeGpuCallName(FakeGpuCall call);

struct FakeGpuDevice {
    explicit FakeGpuDevice(std::string deviceName = "Fake GPU", std::string alternative = "")
        : name(std::move(deviceName)), alternativeName(std::move(alternative)) {}
    std::string name;
    std::string alternativeName;
    uint64_t totalBytes = uint64_t{4} << 30;
    uint64_t availableBytes = uint64_t{3} << 30;  // all ones: unknown
    bool limitedTo32Bit = false;
    bool usable = true;
    int32_t capability = 610;
    uint64_t uid = 0;  // 0: 0x1000 + index
    int32_t maxThreadsPerBlock = 1024;
};

struct FakeGpuRecord {
    FakeGpuCall call;
    uint64_t address;  // device handle or host address
    uint64_t bytes;
};

class FakeGpuApi final : public GPUApi {
public:
    // kind 0 presents itself as "CUDA", kind 1 as "OpenCL".
    explicit FakeGpuApi(int kind = kGpuApiCuda, std::vector<FakeGpuDevice> devices = {FakeGpuDevice()});
    ~FakeGpuApi() override;

    // --- test controls ---
    // The nth call (1-based) of `call` (Any: of all recorded calls) from now on fails with
    // the native code: operations that raise throw a GPUError, those that only log return
    // their failure quietly.
    void failCall(FakeGpuCall call, int nth, int32_t nativeCode = 2);
    void clearFailures();
    void setPinAccepted(bool accepted) { pinAccepted_ = accepted; }
    // Host callbacks of createEvent run at once on the calling thread (the default), or,
    // when deferred, wait until runHostCallbacks (from any thread, like a driver thread) or
    // a synchronize of the thread that queued them.
    void deferHostCallbacks(bool deferred);
    // Runs the queued host callbacks; returns how many ran.
    int runHostCallbacks();
    std::vector<FakeGpuRecord> records() const;
    std::vector<FakeGpuRecord> records(FakeGpuCall call) const;
    int64_t count(FakeGpuCall call) const;
    size_t liveDeviceBlocks() const;
    uint64_t liveDeviceBytes() const;
    size_t pinnedHostBlocks() const;
    // Failures that were only logged (releases, pins) and refused accesses outside blocks.
    int64_t loggedFailures() const;
    int64_t invalidAccesses() const;
    // Host address of a device piece (handle + byte offset), null outside any block.
    uint8_t* hostAddress(GpuDeviceHandle handle, uint64_t offset, uint64_t bytes) const;

    // --- GPUApi ---
    void memcpyHtoD(const void* src, GpuDeviceHandle dst, uint64_t dstOffset, uint64_t bytes) override;
    void memcpyHtoDRect(const void* src, uint64_t srcX, uint64_t srcY, uint64_t srcPitch, GpuDeviceHandle dst,
                        uint64_t dstOffset, uint64_t dstX, uint64_t dstY, uint64_t dstPitch, uint64_t width,
                        uint64_t height) override;
    void memcpyDtoH(GpuDeviceHandle src, uint64_t srcOffset, void* dst, uint64_t bytes) override;
    void memcpyDtoHRect(GpuDeviceHandle src, uint64_t srcOffset, uint64_t srcX, uint64_t srcY, uint64_t srcPitch,
                        void* dst, uint64_t dstX, uint64_t dstY, uint64_t dstPitch, uint64_t width,
                        uint64_t height) override;
    void memcpyDtoD(GpuDeviceHandle src, uint64_t srcOffset, GpuDeviceHandle dst, uint64_t dstOffset,
                    uint64_t bytes) override;
    bool memcpyDtoDRect(GpuDeviceHandle src, uint64_t srcOffset, uint64_t srcX, uint64_t srcY, uint64_t srcPitch,
                        GpuDeviceHandle dst, uint64_t dstOffset, uint64_t dstX, uint64_t dstY, uint64_t dstPitch,
                        uint64_t width, uint64_t height) override;
    int apiKind() const override { return kind_; }
    const char* apiName() const override { return kind_ == kGpuApiCuda ? "CUDA" : "OpenCL"; }
    bool testDevice(uint8_t index, const std::string& tempPath, std::string& log) override;
    bool getDeviceMemory(uint8_t index, bool& limitedTo32Bit, uint64_t& totalBytes, uint64_t& availableBytes,
                         bool quiet) override;
    uint64_t getDeviceUID(GpuNativeDevice device) override;
    uint64_t getDeviceUID(GpuStream stream) override;
    uint8_t deviceIndexOf(uint64_t uid) const override;
    int32_t currentDeviceCapability() override;
    int32_t deviceCapability(uint8_t index) override;
    void init(std::string& log) override;
    void createContext(uint8_t deviceIndex, uint8_t slotIndex) override;
    void adoptContext(GpuStream stream, uint8_t deviceIndex, uint8_t slotIndex) override;
    void acquireContext(GpuNativeContext context) override;
    void destroyContext() override;
    void releaseContext(GpuNativeContext* outContext) override;
    GpuStream acquireStream() override;
    void releaseStream(GpuStream stream) override;
    GpuStream currentStream() override;
    void setCurrentStream(GpuStream stream) override;
    int32_t flushCurrentStream() override;
    int32_t flushStream(GpuStream stream) override;
    GpuEvent createEvent(GPUHostCallback* callback, uint8_t noTiming) override;
    void destroyEvent(GpuEvent* event) override;
    void waitAndDestroy(GpuEvent* event) override;
    void waitOnCPUAndDestroy(GpuEvent* event) override;
    int64_t timeBetweenEvents(GpuEvent start, GpuEvent end) override;
    int64_t getEventTimestamp(GpuEvent event) override;
    bool getEventStatus(GpuEvent event) override;
    bool hasByteAddressableStore() override;
    void synchronize() override;
    void ensureSynchronized() override;
    void markSynchronized() override;
    GpuDeviceHandle mallocGPU(uint64_t bytes) override;
    void freeGPU(GpuDeviceHandle handle) override;
    bool pinMemory(void* host, uint64_t bytes) override;
    void unpinMemory(void* host) override;
    bool directTransferFlag() override;
    bool directTransferFlag2() override;
    int32_t currentMaxThreadsPerBlock() override;
    uint8_t currentDeviceIndex() override;
    bool isOutOfMemoryError(int32_t nativeCode) const override { return nativeCode == 2; }
    const char* errorString(int32_t nativeCode) const override;

    static constexpr int kMaxStreams = 32;

private:
    class ThreadData;
    class DeviceInfo;

    ThreadData& thread(uint32_t siteId);
    static void runHostCallback(GPUHostCallback* callback);
    // Records the call; returns the native code of an injected failure, 0 otherwise.
    int32_t record(FakeGpuCall call, uint64_t address, uint64_t bytes);
    // Records the call and raises a GPUError for an injected failure.
    void recordOrRaise(FakeGpuCall call, uint64_t address, uint64_t bytes, uint8_t device);
    [[noreturn]] void raise(int32_t code, FakeGpuCall call, uint8_t device);
    uint8_t* checkedAddress(GpuDeviceHandle handle, uint64_t offset, uint64_t bytes, FakeGpuCall call);
    void copyRect(const uint8_t* src, uint64_t srcPitch, uint8_t* dst, uint64_t dstPitch, uint64_t width,
                  uint64_t height);
    const FakeGpuDevice& fakeDevice(uint8_t index) const;

    struct Failure {
        FakeGpuCall call;
        int64_t atCount;  // fails when the call's count reaches this
        int32_t code;
    };

    const int kind_;
    std::vector<FakeGpuDevice> fakeDevices_;
    mutable std::mutex mutex_;  // guards everything below
    std::vector<FakeGpuRecord> records_;
    std::map<FakeGpuCall, int64_t> counts_;
    std::vector<Failure> failures_;
    // Device memory, keyed by handle. Zero-filled on demand (calloc), so that large fake
    // devices cost no host memory until touched.
    struct Block {
        struct Free {
            void operator()(uint8_t* p) const { std::free(p); }
        };
        std::unique_ptr<uint8_t, Free> data;
        uint64_t size = 0;
    };
    std::map<uint64_t, Block> blocks_;
    std::map<uint64_t, uint64_t> pinned_;              // host address -> bytes
    std::map<GpuStream, uint8_t> streamDevice_;
    uint64_t nextHandle_ = 1;
    int64_t loggedFailures_ = 0;
    int64_t invalidAccesses_ = 0;
    bool pinAccepted_ = true;
    bool deferCallbacks_ = false;
    std::vector<GPUHostCallback*> queuedCallbacks_;
};

// Installs an api in gpuApis for the lifetime of the object (the previous entry comes back).
class ScopedGpuApiEntry {
public:
    ScopedGpuApiEntry(int index, GPUApi* api) : index_(index), previous_(gpuApis[index].exchange(api)) {}
    ~ScopedGpuApiEntry() { gpuApis[index_].store(previous_); }
    ScopedGpuApiEntry(const ScopedGpuApiEntry&) = delete;
    ScopedGpuApiEntry& operator=(const ScopedGpuApiEntry&) = delete;

private:
    int index_;
    GPUApi* previous_;
};

// A context of the calling thread on one device for the lifetime of the object.
class ScopedGpuContext {
public:
    ScopedGpuContext(GPUApi& api, uint8_t device = 0, uint8_t slot = 0) : api_(api) { api.createContext(device, slot); }
    ~ScopedGpuContext() {
        if (api_.currentThreadData()) api_.destroyContext();
    }
    ScopedGpuContext(const ScopedGpuContext&) = delete;
    ScopedGpuContext& operator=(const ScopedGpuContext&) = delete;

private:
    GPUApi& api_;
};

}  // namespace orvo::test
