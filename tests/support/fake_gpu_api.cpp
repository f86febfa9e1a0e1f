/*
 * Imitates a GPU back end in host memory so that tests can observe calls and make them fail. An
 * operation typically looks up the calling thread's data, then goes through record, which logs it,
 * advances the counters and reports an injected failure; the caller raises that failure or, for
 * releases, only counts it. Copies turn handles into host pointers through checkedAddress. init
 * must precede contexts, and a context must exist before calls that need thread data. One
 * non-recursive mutex guards the shared bookkeeping, so it is taken in short scopes and released
 * before host callbacks run.
 */
#include "fake_gpu_api.h"

#include <cstring>

#include "gpu/gpu_alloc_stats.h"
#include "gpu/gpu_error.h"
#include "runtime/fatal_error.h"

namespace orvo::test {

namespace {

constexpr int32_t kInvalidValue = 1;  // native code of a refused access
uint64_t g_nextObject = 0x7000;       // fake contexts, streams and events (distinct pointers)
std::mutex g_objectMutex;

// The value serves only as an identity and points to no object. Steps of 0x10 make the first one
// 0x7010 and give timeBetweenEvents its unit. The separate mutex lets callers use this without
// holding mutex_.
template <class T>
T newObject() {
    std::lock_guard<std::mutex> guard(g_objectMutex);
    g_nextObject += 0x10;
    return reinterpret_cast<T>(g_nextObject);
}

}  // namespace

const char* fakeGpuCallName(FakeGpuCall call) {
    switch (call) {
        case FakeGpuCall::Any: return "any";
        case FakeGpuCall::MemcpyHtoD: return "memcpyHtoD";
        case FakeGpuCall::MemcpyHtoDRect: return "memcpyHtoDRect";
        case FakeGpuCall::MemcpyDtoH: return "memcpyDtoH";
        case FakeGpuCall::MemcpyDtoHRect: return "memcpyDtoHRect";
        case FakeGpuCall::MemcpyDtoD: return "memcpyDtoD";
        case FakeGpuCall::MemcpyDtoDRect: return "memcpyDtoDRect";
        case FakeGpuCall::GetDeviceMemory: return "getDeviceMemory";
        case FakeGpuCall::CreateContext: return "createContext";
        case FakeGpuCall::AdoptContext: return "adoptContext";
        case FakeGpuCall::AcquireContext: return "acquireContext";
        case FakeGpuCall::DestroyContext: return "destroyContext";
        case FakeGpuCall::ReleaseContext: return "releaseContext";
        case FakeGpuCall::AcquireStream: return "acquireStream";
        case FakeGpuCall::ReleaseStream: return "releaseStream";
        case FakeGpuCall::FlushStream: return "flushStream";
        case FakeGpuCall::CreateEvent: return "createEvent";
        case FakeGpuCall::DestroyEvent: return "destroyEvent";
        case FakeGpuCall::WaitEvent: return "waitEvent";
        case FakeGpuCall::Synchronize: return "synchronize";
        case FakeGpuCall::MallocGPU: return "mallocGPU";
        case FakeGpuCall::FreeGPU: return "freeGPU";
        case FakeGpuCall::PinMemory: return "pinMemory";
        case FakeGpuCall::UnpinMemory: return "unpinMemory";
    }
    return "?";
}

class FakeGpuApi::ThreadData final : public GPUApi::BaseThreadData {
public:
    GpuNativeContext nativeContext() const override { return context; }
    GpuNativeContext context = nullptr;
    std::vector<GpuStream> streams;  // the thread's stream table
    // Entries below this index are handed out; those from it to the end of streams are idle and
    // get reused by acquireStream.
    int64_t streamsInUse = 0;
    GpuStream current = nullptr;
    // Cleared by copies into device memory and by createEvent, set again by synchronize or
    // markSynchronized. releaseContext and ensureSynchronized read it to decide whether to
    // synchronize.
    bool synchronized = true;
};

class FakeGpuApi::DeviceInfo final : public GPUApi::BaseDeviceInfo {};

FakeGpuApi::FakeGpuApi(int kind, std::vector<FakeGpuDevice> devices) : kind_(kind), fakeDevices_(std::move(devices)) {
    // Gives devices without a uid a distinct one by position, so index 2 becomes 0x1002. Explicit
    // uids are kept.
    for (size_t i = 0; i < fakeDevices_.size(); ++i)
        if (fakeDevices_[i].uid == 0) fakeDevices_[i].uid = 0x1000 + i;
}

// Done in this destructor, while the members of this class still exist and virtual calls still
// reach its overrides.
FakeGpuApi::~FakeGpuApi() { releaseParkedContexts(); }

// --- test controls ---

void FakeGpuApi::failCall(FakeGpuCall call, int nth, int32_t nativeCode) {
    std::lock_guard<std::mutex> guard(mutex_);
    // Turns the relative position into an absolute count: after 3 recorded calls, nth 1 is stored
    // as 4. A call not yet recorded starts from 0, since the map creates its counter here.
    failures_.push_back({call, counts_[call] + nth, nativeCode});
}

void FakeGpuApi::clearFailures() {
    std::lock_guard<std::mutex> guard(mutex_);
    failures_.clear();
}

std::vector<FakeGpuRecord> FakeGpuApi::records() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return records_;
}

std::vector<FakeGpuRecord> FakeGpuApi::records(FakeGpuCall call) const {
    std::lock_guard<std::mutex> guard(mutex_);
    std::vector<FakeGpuRecord> out;
    for (const auto& r : records_)
        if (r.call == call) out.push_back(r);
    return out;
}

// Passing Any returns the total over all recorded calls. A lookup with find leaves the map
// unchanged for calls not recorded so far.
int64_t FakeGpuApi::count(FakeGpuCall call) const {
    std::lock_guard<std::mutex> guard(mutex_);
    auto it = counts_.find(call);
    return it == counts_.end() ? 0 : it->second;
}

size_t FakeGpuApi::liveDeviceBlocks() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return blocks_.size();
}

uint64_t FakeGpuApi::liveDeviceBytes() const {
    std::lock_guard<std::mutex> guard(mutex_);
    uint64_t total = 0;
    for (const auto& [handle, block] : blocks_) total += block.size;
    return total;
}

size_t FakeGpuApi::pinnedHostBlocks() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return pinned_.size();
}

int64_t FakeGpuApi::loggedFailures() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return loggedFailures_;
}

int64_t FakeGpuApi::invalidAccesses() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return invalidAccesses_;
}

// The lock covers only the lookup, so the returned pointer is usable just as long as the block is
// not freed.
uint8_t* FakeGpuApi::hostAddress(GpuDeviceHandle handle, uint64_t offset, uint64_t bytes) const {
    std::lock_guard<std::mutex> guard(mutex_);
    auto it = blocks_.find(handle);
    // Testing the offset first keeps the subtraction from wrapping, and comparing with the
    // remainder avoids overflow in offset + bytes. In a 16-byte block, offset 8 allows 8 bytes and
    // refuses 9; zero bytes at offset 16 are accepted.
    if (it == blocks_.end() || offset > it->second.size || bytes > it->second.size - offset) return nullptr;
    return it->second.data.get() + offset;
}

void FakeGpuApi::deferHostCallbacks(bool deferred) {
    std::lock_guard<std::mutex> guard(mutex_);
    deferCallbacks_ = deferred;
}

int FakeGpuApi::runHostCallbacks() {
    std::vector<GPUHostCallback*> queued;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        // Takes the whole queue under the lock and runs it afterwards, so a callback may call back
        // into the fake without deadlock. Callbacks queued meanwhile wait for the next run.
        queued.swap(queuedCallbacks_);
    }
    for (GPUHostCallback* callback : queued) runHostCallback(callback);
    return static_cast<int>(queued.size());
}

void FakeGpuApi::runHostCallback(GPUHostCallback* callback) {
    if (callback->function) callback->function(0, callback);
    // Stored after the function returns, with release order, so a thread that reads done with
    // acquire order also sees the function's effects. A callback without a function is still
    // marked done.
    callback->done.store(1, std::memory_order_release);
}

// --- helpers ---

FakeGpuApi::ThreadData& FakeGpuApi::thread(uint32_t siteId) {
    return static_cast<ThreadData&>(requireThreadData(siteId));
}

int32_t FakeGpuApi::record(FakeGpuCall call, uint64_t address, uint64_t bytes) {
    std::lock_guard<std::mutex> guard(mutex_);
    records_.push_back({call, address, bytes});
    // Each call advances its own counter and the Any counter, so an injection can target one kind
    // of call or the overall sequence.
    const int64_t n = ++counts_[call];
    const int64_t all = ++counts_[FakeGpuCall::Any];
    for (auto it = failures_.begin(); it != failures_.end(); ++it) {
        if ((it->call == call && it->atCount == n) || (it->call == FakeGpuCall::Any && it->atCount == all)) {
            int32_t code = it->code;
            // An injected failure fires once. The code is copied first because erasing invalidates
            // the iterator.
            failures_.erase(it);
            return code;
        }
    }
    return 0;
}

void FakeGpuApi::raise(int32_t code, FakeGpuCall call, uint8_t device) {
    failGPU(kind_, device, gekNativeError, code, "", fakeGpuCallName(call));
}

void FakeGpuApi::recordOrRaise(FakeGpuCall call, uint64_t address, uint64_t bytes, uint8_t device) {
    // record has released mutex_ by the time it returns, so the error is raised without the lock.
    // A code of 0 means success, so an injected code must be nonzero to have an effect.
    if (int32_t code = record(call, address, bytes)) raise(code, call, device);
}

// Either returns a usable pointer or raises, so callers need no null test. The range is relative
// to the block, and the error names the calling thread's device, which requires thread data.
uint8_t* FakeGpuApi::checkedAddress(GpuDeviceHandle handle, uint64_t offset, uint64_t bytes, FakeGpuCall call) {
    uint8_t* p = hostAddress(handle, offset, bytes);
    if (!p) {
        {
            std::lock_guard<std::mutex> guard(mutex_);
            ++invalidAccesses_;
        }
        raise(kInvalidValue, call, thread(0xFA4E0001u).deviceIndex);
    }
    return p;
}

void FakeGpuApi::copyRect(const uint8_t* src, uint64_t srcPitch, uint8_t* dst, uint64_t dstPitch, uint64_t width,
                          uint64_t height) {
    // Pitches are distances between row starts, so row 2 with pitches 16 and 8 goes from src + 32
    // to dst + 16. Bytes between rows stay untouched, and memmove permits overlap within a row.
    for (uint64_t y = 0; y < height; ++y) std::memmove(dst + y * dstPitch, src + y * srcPitch, width);
}

const FakeGpuDevice& FakeGpuApi::fakeDevice(uint8_t index) const {
    checkDeviceIndex(index, 0xFA4E0002u);
    return fakeDevices_[index];
}

// Extent in bytes of a rectangle at (x, y) with the pitch: where its last row ends.
static uint64_t rectExtent(uint64_t x, uint64_t y, uint64_t pitch, uint64_t width, uint64_t height) {
    // The last row counts only to its final used byte, not to the full pitch, so a tightly sized
    // block is accepted. With x 4, y 1, pitch 16, width 8 and height 2 the extent is 2 * 16 + 4 +
    // 8 = 44.
    return height == 0 ? 0 : (y + height - 1) * pitch + x + width;
}

// --- copies ---

void FakeGpuApi::memcpyHtoD(const void* src, GpuDeviceHandle dst, uint64_t dstOffset, uint64_t bytes) {
    ThreadData& t = thread(0xFA4E0010u);
    // Recording comes before the range check, so a refused copy still appears in the records. An
    // injected failure raises before any byte is written.
    recordOrRaise(FakeGpuCall::MemcpyHtoD, dst, bytes, t.deviceIndex);
    std::memcpy(checkedAddress(dst, dstOffset, bytes, FakeGpuCall::MemcpyHtoD), src, bytes);
    t.synchronized = false;
}

void FakeGpuApi::memcpyHtoDRect(const void* src, uint64_t srcX, uint64_t srcY, uint64_t srcPitch,
                                GpuDeviceHandle dst, uint64_t dstOffset, uint64_t dstX, uint64_t dstY,
                                uint64_t dstPitch, uint64_t width, uint64_t height) {
    ThreadData& t = thread(0xFA4E0011u);
    // The recorded size is the payload, width times height, without offsets or pitch padding.
    recordOrRaise(FakeGpuCall::MemcpyHtoDRect, dst, width * height, t.deviceIndex);
    // Empty rectangles are recorded and can still fail by injection, but their handle is not
    // looked up. The plain copies differ: they check the handle even for zero bytes.
    if (width == 0 || height == 0) return;
    uint8_t* d = checkedAddress(dst, dstOffset, rectExtent(dstX, dstY, dstPitch, width, height),
                                FakeGpuCall::MemcpyHtoDRect);
    // d already includes dstOffset, so only the rectangle's own row and column are added here.
    copyRect(static_cast<const uint8_t*>(src) + srcY * srcPitch + srcX, srcPitch, d + dstY * dstPitch + dstX,
             dstPitch, width, height);
    t.synchronized = false;
}

void FakeGpuApi::memcpyDtoH(GpuDeviceHandle src, uint64_t srcOffset, void* dst, uint64_t bytes) {
    ThreadData& t = thread(0xFA4E0012u);
    recordOrRaise(FakeGpuCall::MemcpyDtoH, src, bytes, t.deviceIndex);
    // The source range is checked before memcpy starts, so a refusal leaves the host buffer as it
    // was. Downloads do not change the synchronized flag.
    std::memcpy(dst, checkedAddress(src, srcOffset, bytes, FakeGpuCall::MemcpyDtoH), bytes);
}

void FakeGpuApi::memcpyDtoHRect(GpuDeviceHandle src, uint64_t srcOffset, uint64_t srcX, uint64_t srcY,
                                uint64_t srcPitch, void* dst, uint64_t dstX, uint64_t dstY, uint64_t dstPitch,
                                uint64_t width, uint64_t height) {
    ThreadData& t = thread(0xFA4E0013u);
    recordOrRaise(FakeGpuCall::MemcpyDtoHRect, src, width * height, t.deviceIndex);
    if (width == 0 || height == 0) return;
    const uint8_t* s = checkedAddress(src, srcOffset, rectExtent(srcX, srcY, srcPitch, width, height),
                                      FakeGpuCall::MemcpyDtoHRect);
    copyRect(s + srcY * srcPitch + srcX, srcPitch, static_cast<uint8_t*>(dst) + dstY * dstPitch + dstX, dstPitch,
             width, height);
}

void FakeGpuApi::memcpyDtoD(GpuDeviceHandle src, uint64_t srcOffset, GpuDeviceHandle dst, uint64_t dstOffset,
                            uint64_t bytes) {
    ThreadData& t = thread(0xFA4E0014u);
    // The record holds the source handle only; the destination does not appear in it.
    recordOrRaise(FakeGpuCall::MemcpyDtoD, src, bytes, t.deviceIndex);
    const uint8_t* s = checkedAddress(src, srcOffset, bytes, FakeGpuCall::MemcpyDtoD);
    // Both ranges are resolved before the move, and memmove allows them to overlap inside one
    // block.
    std::memmove(checkedAddress(dst, dstOffset, bytes, FakeGpuCall::MemcpyDtoD), s, bytes);
    t.synchronized = false;
}

bool FakeGpuApi::memcpyDtoDRect(GpuDeviceHandle src, uint64_t srcOffset, uint64_t srcX, uint64_t srcY,
                                uint64_t srcPitch, GpuDeviceHandle dst, uint64_t dstOffset, uint64_t dstX,
                                uint64_t dstY, uint64_t dstPitch, uint64_t width, uint64_t height) {
    ThreadData& t = thread(0xFA4E0015u);
    recordOrRaise(FakeGpuCall::MemcpyDtoDRect, src, width * height, t.deviceIndex);
    if (width == 0 || height == 0) return true;
    const uint8_t* s = checkedAddress(src, srcOffset, rectExtent(srcX, srcY, srcPitch, width, height),
                                      FakeGpuCall::MemcpyDtoDRect);
    // Checked before the first row is copied, so a destination that does not fit leaves no partial
    // result.
    uint8_t* d = checkedAddress(dst, dstOffset, rectExtent(dstX, dstY, dstPitch, width, height),
                                FakeGpuCall::MemcpyDtoDRect);
    copyRect(s + srcY * srcPitch + srcX, srcPitch, d + dstY * dstPitch + dstX, dstPitch, width, height);
    t.synchronized = false;
    return true;
}

// --- devices ---

bool FakeGpuApi::testDevice(uint8_t index, const std::string& tempPath, std::string& log) {
    bool ok = GPUApi::testDevice(index, tempPath, log);
    // usable was set by init from the fake device's own flag, which lets a test present a device
    // that fails its check.
    return ok && deviceInfo(index).usable;
}

bool FakeGpuApi::getDeviceMemory(uint8_t index, bool& limitedTo32Bit, uint64_t& totalBytes,
                                 uint64_t& availableBytes, bool quiet) {
    const FakeGpuDevice& d = fakeDevice(index);
    // Uses record directly because a quiet caller gets a logged error and false instead of an
    // exception. On either failure path the output arguments keep their old values.
    if (int32_t code = record(FakeGpuCall::GetDeviceMemory, index, 0)) {
        if (!quiet) raise(code, FakeGpuCall::GetDeviceMemory, index);
        GPUError e;
        initErrorInfo(e, kind_, index, gekNativeError, code, "", "getDeviceMemory");
        logGPUError(e, nullptr);
        return false;
    }
    limitedTo32Bit = d.limitedTo32Bit;
    totalBytes = d.totalBytes;
    availableBytes = d.availableBytes;
    return true;
}

uint64_t FakeGpuApi::getDeviceUID(GpuNativeDevice device) {
    // A native device is simply its index here.
    return fakeDevice(static_cast<uint8_t>(static_cast<uint64_t>(device))).uid;
}

uint64_t FakeGpuApi::getDeviceUID(GpuStream stream) {
    uint8_t device;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        auto it = streamDevice_.find(stream);
        ORVO_CHECK(it != streamDevice_.end(), 0xFA4E0020u, 0);
        // Copied out under the lock, so the device lookup below runs without it.
        device = it->second;
    }
    return fakeDevice(device).uid;
}

uint8_t FakeGpuApi::deviceIndexOf(uint64_t uid) const {
    // Only devices registered with the base class count, so a uid is not found before init has
    // added them. With duplicate uids the lowest index wins.
    for (size_t i = 0; i < fakeDevices_.size() && i < static_cast<size_t>(deviceCount()); ++i)
        if (fakeDevices_[i].uid == uid) return static_cast<uint8_t>(i);
    return kNoDevice;
}

int32_t FakeGpuApi::currentDeviceCapability() { return fakeDevice(thread(0xFA4E0021u).deviceIndex).capability; }

int32_t FakeGpuApi::deviceCapability(uint8_t index) {
    requireInitialized(0xFA4E0022u);
    return fakeDevice(index).capability;
}

void FakeGpuApi::init(std::string& log) {
    ORVO_CHECK(!initialized(), 0xFA4E0023u, 0);
    // Devices are added in list order, so that an index names the same device in the base class
    // and in fakeDevices_.
    for (const FakeGpuDevice& d : fakeDevices_) {
        auto info = std::make_unique<DeviceInfo>();
        info->setName(d.name);
        info->setAlternativeName(d.alternativeName);
        info->usable = d.usable ? 1 : 0;
        addDevice(std::move(info));
    }
    log += std::string(apiName()) + ": " + std::to_string(fakeDevices_.size()) + " fake device(s)\n";
    markInitialized();
    buildDeviceLabels();
}

// --- contexts ---

void FakeGpuApi::createContext(uint8_t deviceIndex, uint8_t slotIndex) {
    requireInitialized(0xFA4E0030u);
    checkDeviceIndex(deviceIndex, 0xFA4E0031u);
    // The slot number travels in the record's bytes field. Raising here, before any thread data is
    // built, means a failed creation leaves no context behind.
    recordOrRaise(FakeGpuCall::CreateContext, deviceIndex, slotIndex, deviceIndex);
    auto data = std::make_unique<ThreadData>();
    data->context = newObject<GpuNativeContext>();
    data->deviceIndex = deviceIndex;
    data->slotIndex = slotIndex;
    addThreadData(std::move(data));
}

void FakeGpuApi::adoptContext(GpuStream stream, uint8_t deviceIndex, uint8_t slotIndex) {
    requireInitialized(0xFA4E0032u);
    checkDeviceIndex(deviceIndex, 0xFA4E0033u);
    recordOrRaise(FakeGpuCall::AdoptContext, deviceIndex, slotIndex, deviceIndex);
    auto data = std::make_unique<ThreadData>();
    data->context = newObject<GpuNativeContext>();
    data->deviceIndex = deviceIndex;
    data->slotIndex = slotIndex;
    // Marks the stream as borrowed: destroyContext then keeps its device entry, and releaseContext
    // skips synchronizing.
    data->adopted = 1;
    // The foreign stream takes the first table entry as already in use, so acquireStream hands out
    // others and counts this one towards kMaxStreams.
    data->streams.push_back(stream);
    data->streamsInUse = 1;
    data->current = stream;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        streamDevice_[stream] = deviceIndex;
    }
    addThreadData(std::move(data));
}

void FakeGpuApi::acquireContext(GpuNativeContext context) {
    requireInitialized(0xFA4E0034u);
    // Moves a context parked by releaseContext to the calling thread. The claim comes first
    // because the device index for a raised error is read from its data.
    ThreadData& t = static_cast<ThreadData&>(claimParkedThreadData(context));
    recordOrRaise(FakeGpuCall::AcquireContext, reinterpret_cast<uint64_t>(context), 0, t.deviceIndex);
}

void FakeGpuApi::destroyContext() {
    ThreadData& t = thread(0xFA4E0035u);
    // An injected failure is only counted and the teardown goes on, so the thread does not keep
    // its context.
    if (record(FakeGpuCall::DestroyContext, reinterpret_cast<uint64_t>(t.context), 0)) {
        std::lock_guard<std::mutex> guard(mutex_);
        ++loggedFailures_;
    }
    {
        std::lock_guard<std::mutex> guard(mutex_);
        if (!t.adopted)
            for (GpuStream s : t.streams) streamDevice_.erase(s);
    }
    // Comes last because the steps above still read t.
    removeThreadData(&t);
}

void FakeGpuApi::releaseContext(GpuNativeContext* outContext) {
    ThreadData& t = thread(0xFA4E0036u);
    // Pending work is finished before the context leaves the thread. If synchronize raises, the
    // context is neither recorded as released nor parked.
    if (!t.synchronized && !t.adopted) synchronize();
    if (record(FakeGpuCall::ReleaseContext, reinterpret_cast<uint64_t>(t.context), 0)) {
        std::lock_guard<std::mutex> guard(mutex_);
        ++loggedFailures_;
    }
    if (outContext) *outContext = t.context;
    // The next thread to claim this context starts without a current stream, while the stream
    // table stays with the context.
    t.current = nullptr;
    parkThreadData(t);
}

// --- streams and events ---

GpuStream FakeGpuApi::acquireStream() {
    ThreadData& t = thread(0xFA4E0040u);
    recordOrRaise(FakeGpuCall::AcquireStream, 0, 0, t.deviceIndex);
    // Counts streams in use, not streams ever made: with 32 handed out the next request fails, and
    // releasing one makes room again.
    if (t.streamsInUse >= kMaxStreams) failGPU(kind_, t.deviceIndex, gekTooManyStreams, 0, "", "acquireStream");
    // A new stream is made only when no idle one is left. With 3 in the table and 2 in use, the
    // third is returned again and no object is created.
    if (t.streamsInUse == static_cast<int64_t>(t.streams.size())) {
        GpuStream s = newObject<GpuStream>();
        t.streams.push_back(s);
        std::lock_guard<std::mutex> guard(mutex_);
        streamDevice_[s] = t.deviceIndex;
    }
    return t.streams[static_cast<size_t>(t.streamsInUse++)];
}

void FakeGpuApi::releaseStream(GpuStream stream) {
    ThreadData& t = thread(0xFA4E0041u);
    if (record(FakeGpuCall::ReleaseStream, reinterpret_cast<uint64_t>(stream), 0)) {
        std::lock_guard<std::mutex> guard(mutex_);
        ++loggedFailures_;
    }
    for (int64_t i = 0; i < t.streamsInUse; ++i) {
        if (t.streams[static_cast<size_t>(i)] == stream) {
            // Swapping with the last used entry keeps the used streams in front. Releasing A from
            // [A, B, C] gives [C, B, A] with 2 in use, and the next acquire returns A. A stream
            // not in use changes nothing.
            std::swap(t.streams[static_cast<size_t>(i)], t.streams[static_cast<size_t>(t.streamsInUse - 1)]);
            --t.streamsInUse;
            // Otherwise the thread's current stream could be one that is idle or handed out again.
            if (t.current == stream) t.current = nullptr;
            return;
        }
    }
}

GpuStream FakeGpuApi::currentStream() { return thread(0xFA4E0042u).current; }

void FakeGpuApi::setCurrentStream(GpuStream stream) { thread(0xFA4E0043u).current = stream; }

int32_t FakeGpuApi::flushCurrentStream() { return flushStream(thread(0xFA4E0044u).current); }

int32_t FakeGpuApi::flushStream(GpuStream stream) {
    ThreadData& t = thread(0xFA4E0045u);
    // Copies are complete when they return, so a flush has only its record to make. An injected
    // failure raises, which leaves 0 as the sole return value.
    recordOrRaise(FakeGpuCall::FlushStream, reinterpret_cast<uint64_t>(stream), 0, t.deviceIndex);
    return 0;
}

GpuEvent FakeGpuApi::createEvent(GPUHostCallback* callback, uint8_t /*noTiming*/) {
    ThreadData& t = thread(0xFA4E0046u);
    recordOrRaise(FakeGpuCall::CreateEvent, reinterpret_cast<uint64_t>(callback), 0, t.deviceIndex);
    t.synchronized = false;
    if (callback) {
        // Set before the callback is queued or run, so another thread that runs the queue finds it
        // already pending.
        callback->pending.store(1, std::memory_order_release);
        bool deferred;
        {
            std::lock_guard<std::mutex> guard(mutex_);
            deferred = deferCallbacks_;
            // The queue keeps the raw pointer, so a deferred callback must stay alive until it has
            // run. Reading the flag and queueing share one lock, so the choice cannot change in
            // between.
            if (deferred) queuedCallbacks_.push_back(callback);
        }
        // Not deferred: the fake device has already reached the event.
        if (!deferred) runHostCallback(callback);
    }
    return newObject<GpuEvent>();
}

void FakeGpuApi::destroyEvent(GpuEvent* event) {
    // Called for its check alone: the thread needs its data even when there is no event to
    // destroy.
    thread(0xFA4E0047u);
    if (!event || !*event) return;
    // A failed destroy is counted, and the caller's handle is cleared all the same.
    if (record(FakeGpuCall::DestroyEvent, reinterpret_cast<uint64_t>(*event), 0)) {
        std::lock_guard<std::mutex> guard(mutex_);
        ++loggedFailures_;
    }
    *event = nullptr;
}

void FakeGpuApi::waitAndDestroy(GpuEvent* event) {
    ThreadData& t = thread(0xFA4E0048u);
    // The bytes field tells the waits apart in the records: 0 here, 1 for the CPU wait. If this
    // raises, the event is not destroyed and the caller keeps its handle. Deferred callbacks are
    // not run by either wait.
    recordOrRaise(FakeGpuCall::WaitEvent, event ? reinterpret_cast<uint64_t>(*event) : 0, 0, t.deviceIndex);
    destroyEvent(event);
}

void FakeGpuApi::waitOnCPUAndDestroy(GpuEvent* event) {
    ThreadData& t = thread(0xFA4E0049u);
    recordOrRaise(FakeGpuCall::WaitEvent, event ? reinterpret_cast<uint64_t>(*event) : 0, 1, t.deviceIndex);
    destroyEvent(event);
}

int64_t FakeGpuApi::timeBetweenEvents(GpuEvent start, GpuEvent end) {
    thread(0xFA4E004Au);
    // Counts objects created between the two rather than real time: 0x7010 to 0x7030 gives 2.
    // Streams and contexts made in between add to it, as they share the same counter.
    return static_cast<int64_t>((reinterpret_cast<uint64_t>(end) - reinterpret_cast<uint64_t>(start)) / 0x10);
}

// The handle value grows with each created object, so later events get larger timestamps. No
// thread data is needed.
int64_t FakeGpuApi::getEventTimestamp(GpuEvent event) { return static_cast<int64_t>(reinterpret_cast<uint64_t>(event)); }

bool FakeGpuApi::getEventStatus(GpuEvent /*event*/) {
    thread(0xFA4E004Bu);
    return true;
}

bool FakeGpuApi::hasByteAddressableStore() {
    thread(0xFA4E004Cu);
    return true;
}

void FakeGpuApi::synchronize() {
    ThreadData& t = thread(0xFA4E004Du);
    recordOrRaise(FakeGpuCall::Synchronize, 0, 0, t.deviceIndex);
    // Drains the queue shared by all threads, not just this thread's callbacks. An injected
    // failure raises before this, leaving the callbacks queued and the flag unchanged.
    runHostCallbacks();
    t.synchronized = true;
}

void FakeGpuApi::ensureSynchronized() {
    if (!thread(0xFA4E004Eu).synchronized) synchronize();
}

// Sets the flag alone: nothing is recorded and no deferred callback runs.
void FakeGpuApi::markSynchronized() { thread(0xFA4E004Fu).synchronized = true; }

// --- memory ---

GpuDeviceHandle FakeGpuApi::mallocGPU(uint64_t bytes) {
    ThreadData& t = thread(0xFA4E0050u);
    if (bytes == 0) return 0;
    // Rounds up to a multiple of 16, so 1 becomes 16 and 17 becomes 32. The record, the block and
    // the statistics all use the rounded size. A request for 0 bytes has already returned handle 0
    // without a record.
    bytes = (bytes + 15) & ~uint64_t{15};
    recordOrRaise(FakeGpuCall::MallocGPU, 0, bytes, t.deviceIndex);
    GpuDeviceHandle handle;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        handle = nextHandle_++ << 32;  // far from any host address: misuse as a pointer faults
        Block& block = blocks_[handle];
        block.data.reset(static_cast<uint8_t*>(std::calloc(bytes, 1)));
        ORVO_CHECK(block.data != nullptr, 0xFA4E0056u, bytes);
        block.size = bytes;
        records_.back().address = handle;
    }
    // Reported after the lock is released. freeGPU passes the same handle with -1 in place of a
    // size.
    UpdateMallocGPUStats(t.slotIndex, t.context, handle, static_cast<int64_t>(bytes));
    return handle;
}

void FakeGpuApi::freeGPU(GpuDeviceHandle handle) {
    ThreadData& t = thread(0xFA4E0051u);
    if (handle == 0) return;
    if (record(FakeGpuCall::FreeGPU, handle, 0)) {
        std::lock_guard<std::mutex> guard(mutex_);
        ++loggedFailures_;
        return;  // only logged: the block stays allocated, as after a failed native free
    }
    {
        std::lock_guard<std::mutex> guard(mutex_);
        auto it = blocks_.find(handle);
        // An unknown handle, including one already freed, is counted as both an invalid access and
        // a logged failure, and the statistics are left alone.
        if (it == blocks_.end()) {
            ++invalidAccesses_;
            ++loggedFailures_;
            return;
        }
        records_.back().bytes = it->second.size;
        blocks_.erase(it);
    }
    UpdateMallocGPUStats(t.slotIndex, t.context, handle, -1);
}

bool FakeGpuApi::pinMemory(void* host, uint64_t bytes) {
    // record stands first so that the call is logged even when pinning is switched off. No context
    // is needed to pin or unpin.
    if (record(FakeGpuCall::PinMemory, reinterpret_cast<uint64_t>(host), bytes) || !pinAccepted_) {
        std::lock_guard<std::mutex> guard(mutex_);
        ++loggedFailures_;
        return false;
    }
    std::lock_guard<std::mutex> guard(mutex_);
    // Pinning the same address again replaces its size and keeps a single entry, so one unpin
    // removes it.
    pinned_[reinterpret_cast<uint64_t>(host)] = bytes;
    return true;
}

void FakeGpuApi::unpinMemory(void* host) {
    if (record(FakeGpuCall::UnpinMemory, reinterpret_cast<uint64_t>(host), 0)) {
        std::lock_guard<std::mutex> guard(mutex_);
        ++loggedFailures_;
        return;
    }
    std::lock_guard<std::mutex> guard(mutex_);
    // Only the exact address given to pinMemory matches; an address inside a pinned range counts
    // as an invalid access.
    if (pinned_.erase(reinterpret_cast<uint64_t>(host)) == 0) {
        ++invalidAccesses_;
        ++loggedFailures_;
    }
}

bool FakeGpuApi::directTransferFlag() {
    // The lookup only enforces that the calling thread has thread data; the answer is fixed.
    thread(0xFA4E0052u);
    return true;
}

bool FakeGpuApi::directTransferFlag2() {
    thread(0xFA4E0053u);
    return true;
}

int32_t FakeGpuApi::currentMaxThreadsPerBlock() { return fakeDevice(thread(0xFA4E0054u).deviceIndex).maxThreadsPerBlock; }

uint8_t FakeGpuApi::currentDeviceIndex() { return thread(0xFA4E0055u).deviceIndex; }

const char* FakeGpuApi::errorString(int32_t nativeCode) const {
    switch (nativeCode) {
        case 0: return "no error";
        case kInvalidValue: return "invalid argument";
        // The same code that isOutOfMemoryError recognizes and failCall injects by default, so a
        // plain injection looks like exhausted memory.
        case 2: return "out of memory";
        default: return "unknown error";
    }
}

}  // namespace orvo::test
