#pragma once
// The one device interface through which every GPU user works: device enumeration and
// acceptance, per-thread contexts and streams, events, device memory, host page-locking and
// copies. Implemented over the CUDA driver interface and over OpenCL; at most one object of
// each exists, kept in gpuApis (index 0 CUDA, 1 OpenCL; the index is the API index that
// error records and device slots carry).
//
// Every per-thread operation works on the calling thread's thread data, found by the
// thread's id: a worker first creates, adopts or acquires a context for one device, and
// afterwards all its copies, launches, streams and events go to that device without naming
// it. A thread operation called by a thread without thread data is a fatal check.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os_lock.h"

namespace orvo {

// Native handles, opaque to everything but the back end that made them.
struct GpuStreamObject;
using GpuStream = GpuStreamObject*;  // CUDA stream or OpenCL command queue; null: default stream
struct GpuEventObject;
using GpuEvent = GpuEventObject*;
struct GpuContextObject;
using GpuNativeContext = GpuContextObject*;
enum class GpuNativeDevice : uint64_t {};  // CUDA device ordinal or OpenCL device id
using GpuDeviceHandle = uint64_t;          // device pointer (CUDA) or buffer object (OpenCL)

constexpr uint8_t kNoDevice = 255;
constexpr int kGpuApiCount = 3;
constexpr int kGpuApiCuda = 0;
constexpr int kGpuApiOpenCL = 1;
constexpr size_t kDeviceLabelSize = 128;  // label buffers: 127 characters and the terminator
constexpr int kMaxDeviceSlots = 32;

// How filter code names device memory: a buffer, an offset in elements and the element-size
// shift (log2 of the element size). The scratch stacks call it GpuBufferView; one record.
// A kernel receives a view as two 64-bit arguments, handle then offset.
struct DeviceBufferView {
    uint64_t handle = 0;  // device pointer (CUDA) or buffer object (OpenCL)
    uint64_t offset = 0;  // offset from the handle in elements
    uint8_t shift = 0;    // log2 of the element size in bytes
};
static_assert(sizeof(DeviceBufferView) == 24);
static_assert(offsetof(DeviceBufferView, offset) == 8 && offsetof(DeviceBufferView, shift) == 16);

inline uint64_t viewByteOffset(const DeviceBufferView& v) { return v.offset << (v.shift & 63); }

// A host callback that createEvent queues behind an event: run on a driver thread with the
// native status when the stream reaches the event. The record must stay valid until done is
// set. Callers may put their own fields behind these.
struct GPUHostCallback {
    std::atomic<uint8_t> pending{0};  // 1 once the callback has been queued
    std::atomic<uint8_t> done{0};     // 1 after the function has run
    void (*function)(int32_t status, GPUHostCallback* record) = nullptr;
};
static_assert(offsetof(GPUHostCallback, done) == 1 && offsetof(GPUHostCallback, function) == 8);

class GPUApi;

// The process-wide table of loaded interfaces (the runtime calls it gpuApiTable): entry 0
// CUDA, entry 1 OpenCL, entry 2 unused. Set by the GPU manager when an interface is loaded
// and initialised, null again when it is dropped.
extern std::atomic<GPUApi*> gpuApis[kGpuApiCount];

// The loaded interface with that API index, or null (also for an index out of range).
GPUApi* gpuApiAt(int32_t apiIndex);

class GPUApi {
public:
    // One per context that the api created or adopted.
    class BaseThreadData {
    public:
        BaseThreadData() = default;
        BaseThreadData(const BaseThreadData&) = delete;
        BaseThreadData& operator=(const BaseThreadData&) = delete;
        virtual GpuNativeContext nativeContext() const = 0;
        virtual ~BaseThreadData() = default;

        // Thread that holds the context now; 0 while it is parked (free to acquire).
        std::atomic<uint64_t> ownerThreadId{0};
        uint8_t slotIndex = 0;    // the GPU manager's device slot (0..31) it was made for
        uint8_t adopted = 0;      // 1: adopted from another component's stream, never destroyed here
        uint8_t deviceIndex = 0;  // the device in the api's list; every error raised here carries it
    };

    // One per enumerated device, in device order.
    class BaseDeviceInfo {
    public:
        static constexpr size_t kMaxNameLength = 127;
        BaseDeviceInfo() = default;
        BaseDeviceInfo(const BaseDeviceInfo&) = delete;
        BaseDeviceInfo& operator=(const BaseDeviceInfo&) = delete;
        virtual ~BaseDeviceInfo() = default;

        // Names longer than 127 characters are cut.
        void setName(std::string_view text) { name = text.substr(0, kMaxNameLength); }
        void setAlternativeName(std::string_view text) { alternativeName = text.substr(0, kMaxNameLength); }

        std::string name;             // as the native interface reports it
        std::string alternativeName;  // a second name (OpenCL: the board name); empty when none
        std::string label;            // unique display label (buildDeviceLabels)
        uint8_t deviceIndex = kNoDevice;
        uint8_t usable = 0;  // all properties were read; testDevice rejects a device without it
    };

    GPUApi() = default;
    GPUApi(const GPUApi&) = delete;
    GPUApi& operator=(const GPUApi&) = delete;

    // The virtual operations, in slot order. "(thread)" marks the operations on the calling
    // thread's thread data. Native failures raise GPUError unless noted as only logged.

    /* 0 */ virtual BaseDeviceInfo& deviceInfo(uint8_t index);  // index checked (fatal)
    /* 1 */ virtual const BaseDeviceInfo& deviceInfo(uint8_t index) const;
    /* 2 */ virtual void memcpyHtoD(const void* src, GpuDeviceHandle dst, uint64_t dstOffset, uint64_t bytes) = 0;
    /* 3 */ virtual void memcpyHtoDRect(const void* src, uint64_t srcX, uint64_t srcY, uint64_t srcPitch,
                                        GpuDeviceHandle dst, uint64_t dstOffset, uint64_t dstX, uint64_t dstY,
                                        uint64_t dstPitch, uint64_t width, uint64_t height) = 0;
    /* 4 */ virtual void memcpyDtoH(GpuDeviceHandle src, uint64_t srcOffset, void* dst, uint64_t bytes) = 0;
    /* 5 */ virtual void memcpyDtoHRect(GpuDeviceHandle src, uint64_t srcOffset, uint64_t srcX, uint64_t srcY,
                                        uint64_t srcPitch, void* dst, uint64_t dstX, uint64_t dstY,
                                        uint64_t dstPitch, uint64_t width, uint64_t height) = 0;
    /* 6 */ virtual void memcpyDtoD(GpuDeviceHandle src, uint64_t srcOffset, GpuDeviceHandle dst,
                                    uint64_t dstOffset, uint64_t bytes) = 0;
    /* 7 */ virtual bool memcpyDtoDRect(GpuDeviceHandle src, uint64_t srcOffset, uint64_t srcX, uint64_t srcY,
                                        uint64_t srcPitch, GpuDeviceHandle dst, uint64_t dstOffset,
                                        uint64_t dstX, uint64_t dstY, uint64_t dstPitch, uint64_t width,
                                        uint64_t height) = 0;
    /* 8 */ virtual int apiKind() const = 0;            // 0 CUDA, 1 OpenCL
    /* 9 */ virtual const char* apiName() const = 0;    // "CUDA" or "OpenCL"
    /* 10 */ virtual int deviceCount() const;
    // Acceptance test of one device; the back ends call this base form first and add their
    // own checks. Appends its findings to log.
    /* 11 */ virtual bool testDevice(uint8_t index, const std::string& tempPath, std::string& log);
    // Memory of a device; available is all ones when unknown. With quiet set a native
    // failure is only logged and the result is false.
    /* 12 */ virtual bool getDeviceMemory(uint8_t index, bool& limitedTo32Bit, uint64_t& totalBytes,
                                          uint64_t& availableBytes, bool quiet) = 0;
    /* 13 */ virtual uint64_t getDeviceUID(GpuNativeDevice device) = 0;
    /* 14 */ virtual uint64_t getDeviceUID(GpuStream stream) = 0;
    /* 15 */ virtual const char* deviceName(uint8_t index) const;  // index checked (fatal)
    /* 16 */ virtual uint8_t deviceIndexOf(uint64_t uid) const = 0;  // 255 when unknown
    /* 17 */ virtual int32_t currentDeviceCapability() = 0;         // (thread)
    /* 18 */ virtual int32_t deviceCapability(uint8_t index) = 0;
    // Enumerates the devices once (a second call is fatal), sets the initialised flag and
    // builds the labels.
    /* 19 */ virtual void init(std::string& log) = 0;
    /* 20 */ virtual void createContext(uint8_t deviceIndex, uint8_t slotIndex) = 0;
    /* 21 */ virtual void adoptContext(GpuStream stream, uint8_t deviceIndex, uint8_t slotIndex) = 0;
    /* 22 */ virtual void acquireContext(GpuNativeContext context) = 0;
    /* 23 */ virtual void destroyContext() = 0;                              // (thread), only logs
    /* 24 */ virtual void releaseContext(GpuNativeContext* outContext) = 0;  // (thread), only logs
    /* 25 */ virtual GpuStream acquireStream() = 0;                          // (thread), at most 32
    /* 26 */ virtual void releaseStream(GpuStream stream) = 0;               // (thread), only logs
    /* 27 */ virtual GpuStream currentStream() = 0;                          // (thread)
    /* 28 */ virtual void setCurrentStream(GpuStream stream) = 0;            // (thread)
    /* 29 */ virtual int32_t flushCurrentStream() = 0;                       // (thread)
    /* 30 */ virtual int32_t flushStream(GpuStream stream) = 0;              // (thread)
    /* 31 */ virtual GpuEvent createEvent(GPUHostCallback* callback, uint8_t noTiming) = 0;  // (thread)
    /* 32 */ virtual void destroyEvent(GpuEvent* event) = 0;        // (thread), only logs
    /* 33 */ virtual void waitAndDestroy(GpuEvent* event) = 0;      // (thread)
    /* 34 */ virtual void waitOnCPUAndDestroy(GpuEvent* event) = 0; // (thread)
    /* 35 */ virtual int64_t timeBetweenEvents(GpuEvent start, GpuEvent end) = 0;  // (thread), us
    /* 36 */ virtual int64_t getEventTimestamp(GpuEvent event) = 0;
    /* 37 */ virtual bool getEventStatus(GpuEvent event) = 0;       // (thread)
    /* 38 */ virtual bool hasByteAddressableStore() = 0;            // (thread)
    /* 39 */ virtual void synchronize() = 0;                        // (thread)
    /* 40 */ virtual void ensureSynchronized() = 0;                 // (thread)
    /* 41 */ virtual void markSynchronized() = 0;                   // (thread)
    // Rounds the count up to a multiple of 16; 0 bytes give a null handle without a native
    // call; records the block in the allocation statistics.
    /* 42 */ virtual GpuDeviceHandle mallocGPU(uint64_t bytes) = 0;  // (thread)
    /* 43 */ virtual void freeGPU(GpuDeviceHandle handle) = 0;       // (thread); null ignored, only logs
    /* 44 */ virtual bool pinMemory(void* host, uint64_t bytes) = 0;  // only logs
    /* 45 */ virtual void unpinMemory(void* host) = 0;                // only logs
    /* 46 */ virtual bool directTransferFlag() = 0;                  // (thread)
    /* 47 */ virtual bool directTransferFlag2() = 0;                 // (thread)
    /* 48 */ virtual int32_t currentMaxThreadsPerBlock() = 0;        // (thread)
    /* 49 */ virtual uint8_t currentDeviceIndex() = 0;               // (thread)
    /* 50 */ virtual bool isOutOfMemoryError(int32_t nativeCode) const = 0;
    /* 51 */ virtual const char* errorString(int32_t nativeCode) const = 0;  // never null
    /* 52 */ virtual ~GPUApi();

    // The calling thread's thread data: null when the api is not initialised or the thread
    // owns none.
    BaseThreadData* currentThreadData();

    // A display text of a device into out (kDeviceLabelSize characters): kind 0 the name;
    // 1 the alternative name, else the name; 2 the label, else the name, else the
    // alternative name; any other kind, or when all of those are empty, "<api> device <i>".
    // The index must be below deviceCount (fatal check).
    void deviceLabel(uint8_t index, char* out, int kind) const;

    // Gives every device a unique label: equal display names get " #1", " #2", ...
    void buildDeviceLabels();

    // Destroys every parked context (owner 0): acquires it on the calling thread, then
    // destroys it. The calling thread must own no context itself.
    void releaseParkedContexts();

    bool initialized() const { return initialized_.load(std::memory_order_acquire) != 0; }
    int64_t threadDataCount();

protected:
    // For the back ends.
    void markInitialized() { initialized_.store(1, std::memory_order_release); }
    void requireInitialized(uint32_t siteId) const;
    void checkDeviceIndex(uint8_t index, uint32_t siteId) const;
    void addDevice(std::unique_ptr<BaseDeviceInfo> device);

    // The calling thread's thread data; fatal check when it has none.
    BaseThreadData& requireThreadData(uint32_t siteId);
    // Registers a new thread data owned by the calling thread; fatal check when the thread
    // already has one.
    BaseThreadData& addThreadData(std::unique_ptr<BaseThreadData> data);
    // Removes (and deletes) a thread data.
    void removeThreadData(BaseThreadData* data);
    // Makes the calling thread the owner of the parked thread data whose native context is
    // `context`; fatal check when the thread already has one or none matches.
    BaseThreadData& claimParkedThreadData(GpuNativeContext context);
    // Parks a thread data: owner 0, free to acquire.
    void parkThreadData(BaseThreadData& data);

    std::vector<std::unique_ptr<BaseDeviceInfo>> devices_;

private:
    BaseThreadData* findOwnedLocked(uint64_t threadId);

    std::atomic<uint8_t> initialized_{0};
    std::list<std::unique_ptr<BaseThreadData>> threadData_;  // guarded by lock_
    mutable os::CriticalSection lock_;
};

}  // namespace orvo
