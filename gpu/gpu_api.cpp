/*
 * Implements the parts of the device interface that the back ends share: the device list with its
 * labels and the list of per-thread context data. A thread data is owned by the thread whose id it
 * carries, or parked with owner 0. It is added by addThreadData, may move between threads through
 * parkThreadData and claimParkedThreadData, and ends in removeThreadData. lock_ guards that list,
 * while the device list is read without it.
 */
#include "gpu/gpu_api.h"

#include <cstdio>
#include <cstring>

#include "runtime/atomics.h"
#include "runtime/fatal_error.h"

namespace orvo {

std::atomic<GPUApi*> gpuApis[kGpuApiCount] = {};

GPUApi* gpuApiAt(int32_t apiIndex) {
    if (apiIndex < 0 || apiIndex >= kGpuApiCount) return nullptr;
    // The acquire load lets a caller that sees the pointer also see what was written to the object
    // before a matching release store.
    return gpuApis[apiIndex].load(std::memory_order_acquire);
}

namespace {

// Copies text into out (kDeviceLabelSize characters), cutting it.
void copyLabel(char* out, const std::string& text) {
    size_t n = text.size() < kDeviceLabelSize - 1 ? text.size() : kDeviceLabelSize - 1;
    std::memcpy(out, text.data(), n);
    out[n] = 0;
}

}  // namespace

GPUApi::~GPUApi() = default;

GPUApi::BaseDeviceInfo& GPUApi::deviceInfo(uint8_t index) {
    checkDeviceIndex(index, 0x6D1E0A01u);
    return *devices_[index];
}

const GPUApi::BaseDeviceInfo& GPUApi::deviceInfo(uint8_t index) const {
    checkDeviceIndex(index, 0x6D1E0A02u);
    return *devices_[index];
}

int GPUApi::deviceCount() const { return static_cast<int>(devices_.size()); }

const char* GPUApi::deviceName(uint8_t index) const {
    checkDeviceIndex(index, 0x6D1E0A03u);
    return devices_[index]->name.c_str();
}

void GPUApi::requireInitialized(uint32_t siteId) const { ORVO_CHECK(initialized(), siteId, 0); }

void GPUApi::checkDeviceIndex(uint8_t index, uint32_t siteId) const {
    ORVO_CHECK(index < deviceCount(), siteId, index);
}

void GPUApi::addDevice(std::unique_ptr<BaseDeviceInfo> device) {
    // Keeps the highest index at 254, so no real device can collide with kNoDevice. The index
    // stored below equals the position in devices_, which the index checks rely on.
    ORVO_CHECK(devices_.size() < kNoDevice, 0x6D1E0A04u, devices_.size());
    device->deviceIndex = static_cast<uint8_t>(devices_.size());
    devices_.push_back(std::move(device));
}

bool GPUApi::testDevice(uint8_t index, const std::string& /*tempPath*/, std::string& log) {
    char line[512];
    std::snprintf(line, sizeof line, "Checking %s GPU %d:\n", apiName(), index + 1);
    log += line;

    char name[kDeviceLabelSize], alternative[kDeviceLabelSize];
    deviceLabel(index, name, 0);
    deviceLabel(index, alternative, 1);
    std::string shown = name;
    // Kind 1 falls back to the name when there is no alternative name, so the two texts are then
    // equal and the brackets are left out.
    if (std::strcmp(name, alternative) != 0) shown = shown + " (" + alternative + ")";
    log += "GPU device name is: " + shown + "\n";

    bool limited = false;
    uint64_t total = 0, available = 0;
    bool ok = getDeviceMemory(index, limited, total, available, true);
    if (ok) {
        char limitText[64] = "";
        if (limited) std::snprintf(limitText, sizeof limitText, ", limited to %d MB in 32-bit mode", 2048);
        // All ones means that the free amount is unknown, so only the total is printed. The shift
        // by 20 turns bytes into MB: 8589934592 becomes 8192.
        if (available == ~uint64_t{0}) {
            std::snprintf(line, sizeof line, "%d MB total%s\n", static_cast<int>(total >> 20), limitText);
        } else {
            std::snprintf(line, sizeof line, "%d MB total (%d MB available during initialization%s)\n",
                          static_cast<int>(total >> 20), static_cast<int>(available >> 20), limitText);
        }
        log += line;
    } else {
        log += "Could not determine the amount of GPU memory\n";
    }
    return ok;
}

// The caller must hold lock_. An id of 0 would match a parked entry, so pass only real thread ids.
GPUApi::BaseThreadData* GPUApi::findOwnedLocked(uint64_t threadId) {
    for (auto& data : threadData_)
        if (data->ownerThreadId.load(std::memory_order_relaxed) == threadId) return data.get();
    return nullptr;
}

GPUApi::BaseThreadData* GPUApi::currentThreadData() {
    if (!initialized()) return nullptr;
    os::LockGuard guard(lock_);
    // The pointer is used after the lock is left. It stays valid because the list holds owning
    // pointers and the object goes away only when its entry is removed.
    return findOwnedLocked(currentThreadId());
}

int64_t GPUApi::threadDataCount() {
    os::LockGuard guard(lock_);
    return static_cast<int64_t>(threadData_.size());
}

GPUApi::BaseThreadData& GPUApi::requireThreadData(uint32_t siteId) {
    BaseThreadData* data = currentThreadData();
    ORVO_CHECK(data != nullptr, siteId, 0);
    return *data;
}

GPUApi::BaseThreadData& GPUApi::addThreadData(std::unique_ptr<BaseThreadData> data) {
    const uint64_t me = currentThreadId();
    os::LockGuard guard(lock_);
    // A thread may own one entry at most, since findOwnedLocked returns the first match and a
    // second entry could not be reached.
    ORVO_CHECK(findOwnedLocked(me) == nullptr, 0x6D1E0A05u, me);
    data->ownerThreadId.store(me, std::memory_order_relaxed);
    threadData_.push_back(std::move(data));
    return *threadData_.back();
}

void GPUApi::removeThreadData(BaseThreadData* data) {
    // Locals are destroyed in reverse order, so this must stay declared ahead of the guard; the
    // other way round the destructor would run while lock_ is held.
    std::unique_ptr<BaseThreadData> removed;  // deleted after the lock is left
    os::LockGuard guard(lock_);
    for (auto it = threadData_.begin(); it != threadData_.end(); ++it) {
        if (it->get() == data) {
            removed = std::move(*it);
            threadData_.erase(it);
            return;
        }
    }
}

GPUApi::BaseThreadData& GPUApi::claimParkedThreadData(GpuNativeContext context) {
    const uint64_t me = currentThreadId();
    os::LockGuard guard(lock_);
    ORVO_CHECK(findOwnedLocked(me) == nullptr, 0x6D1E0A06u, me);
    for (auto& data : threadData_) {
        // The owner test and the store below happen under one lock, so two threads cannot both
        // claim the same parked context.
        if (data->ownerThreadId.load(std::memory_order_relaxed) == 0 && data->nativeContext() == context) {
            data->ownerThreadId.store(me, std::memory_order_relaxed);
            return *data;
        }
    }
    ORVO_CHECK(false, 0x6D1E0A07u, me);
    __builtin_unreachable();
}

void GPUApi::parkThreadData(BaseThreadData& data) {
    os::LockGuard guard(lock_);
    data.ownerThreadId.store(0, std::memory_order_relaxed);
}

// The lock covers only the search, because claiming a context through claimParkedThreadData takes
// lock_ itself. Since the list may change in between, every round searches from the beginning. The
// loop ends when no parked entry has a native context, so destroyContext must leave none behind
// for the context just acquired.
void GPUApi::releaseParkedContexts() {
    for (;;) {
        GpuNativeContext context = nullptr;
        {
            os::LockGuard guard(lock_);
            for (auto& data : threadData_) {
                if (data->ownerThreadId.load(std::memory_order_relaxed) == 0 && data->nativeContext()) {
                    context = data->nativeContext();
                    break;
                }
            }
        }
        if (!context) return;
        acquireContext(context);
        destroyContext();
    }
}

void GPUApi::deviceLabel(uint8_t index, char* out, int kind) const {
    checkDeviceIndex(index, 0x6D1E0A08u);
    const BaseDeviceInfo& d = *devices_[index];
    // Candidates in order of preference; the first text that is not empty wins. An unknown kind
    // leaves all three null and reaches the generic text at the end.
    const std::string* order[3] = {nullptr, nullptr, nullptr};
    switch (kind) {
        case 0: order[0] = &d.name; break;
        case 1: order[0] = &d.alternativeName; order[1] = &d.name; break;
        case 2: order[0] = &d.label; order[1] = &d.name; order[2] = &d.alternativeName; break;
        default: break;
    }
    for (const std::string* text : order) {
        if (text && !text->empty()) {
            copyLabel(out, *text);
            return;
        }
    }
    std::snprintf(out, kDeviceLabelSize, "%s device %d", apiName(), index);
}

// Works from the names and never from earlier labels, so a repeated call gives the same result.
// Devices named A, B, A become "A #1", "B" and "A #2".
void GPUApi::buildDeviceLabels() {
    const size_t n = devices_.size();
    std::vector<std::string> display(n);
    for (size_t i = 0; i < n; ++i)
        display[i] = !devices_[i]->name.empty() ? devices_[i]->name : devices_[i]->alternativeName;

    std::vector<int> number(n, 0);
    for (size_t i = 0; i < n; ++i) {
        // A number other than 0 means that the device already belongs to the group of an earlier
        // one.
        if (number[i] != 0) continue;
        int next = 2;
        for (size_t j = i + 1; j < n; ++j)
            if (number[j] == 0 && display[j] == display[i]) number[j] = next++;
        // next moves past 2 only when a duplicate was found, so a name that occurs once keeps 0
        // and gets no suffix.
        if (next > 2) number[i] = 1;
    }

    for (size_t i = 0; i < n; ++i) {
        char label[kDeviceLabelSize];
        if (display[i].empty()) {
            std::snprintf(label, sizeof label, "%s device %d", apiName(), static_cast<int>(i));
        } else {
            char suffix[16] = "";
            if (number[i] != 0) std::snprintf(suffix, sizeof suffix, " #%d", number[i]);
            // The name is shortened rather than the suffix, so long equal names still differ: "
            // #2" takes 3 characters and leaves 124 for the name.
            const size_t room = kDeviceLabelSize - 1 - std::strlen(suffix);
            std::string name = display[i].substr(0, room);
            std::snprintf(label, sizeof label, "%s%s", name.c_str(), suffix);
        }
        devices_[i]->label = label;
    }
}

}  // namespace orvo
